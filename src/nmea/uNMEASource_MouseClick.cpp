#include "uNMEASource_MouseClick.h"

#include "uDM_NMEAEngine.h"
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
    TNMEAEngine::RegisterReaderClass(
        QStringLiteral("TNMEASource_MouseClick"), 0,
        [](TNMEASource&, const TReaderArgs& a) -> std::unique_ptr<TReadingThread> {
            return std::make_unique<TMouseClickReadingThread>(
                a.SourceID, a.ValidateChecksum, a.Queue, a.Filter, a.NMEATimeOut, a.OnNotify, a.OnLog,
                a.OnSentenceReceived, a.OnProgress, a.OnError, a.OnNMEATimeOut);
        });
}

namespace {
// The source list creates mouse-click sources through this unit, so the engine knows their
// reader as soon as the program runs.
[[maybe_unused]] const bool gMouseClickReaderRegistered = (RegisterMouseClickReaderClass(), true);
} // namespace
