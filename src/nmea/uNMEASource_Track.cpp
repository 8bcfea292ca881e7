#include "uNMEASource_Track.h"

#include "uReaderKinds.h"
#include "uReadingThread_Track.h"

TNMEASource_Track::TNMEASource_Track() {
    fOptions->SetForNavigationData(true);
    fSentenceTypes = TSentenceTypes{TSentenceType::stRMC};
}

bool TNMEASource_Track::CheckConnectivity() {
    TNMEASource::CheckConnectivity();
    fNMEAAvailable = true;
    fSentenceTypes = TSentenceTypes{TSentenceType::stRMC};
    fDetectedTraffic = TTrafficTypes{TTrafficType::ttNavigationData};
    return true;
}

void RegisterTrackReaderClass() {
    RegisterReaderKind<TNMEASource_Track>(30000, [](TNMEASource_Track& aSource, const TReaderArgs& aArgs) {
        return std::make_unique<TTrackReadingThread>(aArgs, aSource.fTrackpoints, aArgs.FilePlaybackSpeed,
                                                     aSource.fOnTrackingDone, aSource.fOnTrackpointChange);
    });
}

namespace {
// The source list creates track sources through this unit, so the engine knows their reader
// as soon as the program runs.
[[maybe_unused]] const bool gTrackReaderRegistered = (RegisterTrackReaderClass(), true);
} // namespace
