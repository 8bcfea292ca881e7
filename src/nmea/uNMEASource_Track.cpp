#include "uNMEASource_Track.h"

#include "uDM_NMEAEngine.h"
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
    TNMEAEngine::RegisterReaderClass(
        QStringLiteral("TNMEASource_Track"), 30000,
        [](TNMEASource& aSource, const TReaderArgs& a) -> std::unique_ptr<TReadingThread> {
            auto& track = dynamic_cast<TNMEASource_Track&>(aSource);
            return std::make_unique<TTrackReadingThread>(
                a.SourceID, a.ValidateChecksum, a.Queue, a.Filter, a.NMEATimeOut, a.OnNotify, a.OnLog,
                a.OnSentenceReceived, a.OnProgress, a.OnError, a.OnNMEATimeOut, track.fTrackpoints,
                a.FilePlaybackSpeed, track.fOnTrackingDone, track.fOnTrackpointChange);
        });
}

namespace {
// The source list creates track sources through this unit, so the engine knows their reader
// as soon as the program runs.
[[maybe_unused]] const bool gTrackReaderRegistered = (RegisterTrackReaderClass(), true);
} // namespace
