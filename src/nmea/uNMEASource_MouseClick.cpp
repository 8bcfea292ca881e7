#include "uNMEASource_MouseClick.h"

#include "uReaderKinds.h"
#include "uReadingThread_MouseClick.h"

TNMEASource_MouseClick::TNMEASource_MouseClick() {
    fOptions->SetStartWithApp(false);
    fOptions->SetForNavigationData(true);
    fOptions->SetForNavigationData_VDO(false);
    fOptions->SetForAISData(false);
    fOptions->SetUseChecksumValidation(false);
    fSentenceTypes = TSentenceTypes{TSentenceType::stRMC};
}

bool TNMEASource_MouseClick::CheckConnectivity() {
    TNMEASource::CheckConnectivity();
    fNMEAAvailable = true;
    fSentenceTypes = TSentenceTypes{TSentenceType::stRMC};
    fDetectedTraffic = TTrafficTypes{TTrafficType::ttNavigationData};
    return true;
}

void RegisterMouseClickReaderClass() {
    // Clicks come when the user clicks: no data for a while is no fault.
    RegisterReaderKind<TNMEASource_MouseClick>(0, [](TNMEASource_MouseClick&, const TReaderArgs& aArgs) {
        return std::make_unique<TMouseClickReadingThread>(aArgs);
    });
}

namespace {
// The source list creates mouse-click sources through this unit, so the engine knows their
// reader as soon as the program runs.
[[maybe_unused]] const bool gMouseClickReaderRegistered = (RegisterMouseClickReaderClass(), true);
} // namespace
