// The main window's small services: its caption, the start-up switches and timer states that
// a data update or reset puts aside and brings back, the log handlers other components are
// bound to, the hook that writes every triggered action to the usage log, the sensor relay,
// the map-up and internet instruments' clicks and the switch between online and offline
// working of the chart.

#include "uFormMain.h"
#include "uFormMain_Reset.h"

#include "uActionExecuteHook.h"
#include "uCheckInternet.h"
#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uFormat.h"
#include "uFrameMap.h"
#include "uGlobalParams.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uMainWindowHooks.h"
#include "uMyShip.h"
#include "uRWO_Ship.h"
#include "uSettingsObject.h"
#include "uVersionInfo.h"

#include <QAction>

void TFormMain::BindServices() {
    fEngine->OnLog = [this](TObject* Sender, const QString& aText) { DoLog(Sender, aText); };
    if (RWOShip)
        RWOShip->OnSensorChanged = [this](TObject* Sender, TSensorKind aKind) {
            DoSensorChanged(Sender, aKind);
        };
    fFrameMap->TileErrors().OnSetOfflineWorking = [this](const QString& aReason) {
        SetOfflineWorking(true, true, aReason);
    };
    TInstrumentStrip::OnClick(fStrip->rectGPS, [this] { rectGPSClick(); });
    TInstrumentStrip::OnClick(fStrip->rectSoG, [this] { rectSoGClick(); });
    TInstrumentStrip::OnClick(fStrip->rectMapUpMode, [this] { rectMapUpModeClick(); });
    TInstrumentStrip::OnClick(fStrip->rectInternet, [this] { rectInternetClick(); });
    fActionHook = new TActionExecuteHook(this);
    fActionHook->OnActionExecute = [this](QAction* aAction, bool& aHandled) {
        DoActionExecute(aAction, aHandled);
    };
}

// Caption ------------------------------------------------------------------------------------------

void TFormMain::SetAppCaption() {
    QString caption = GetTitle();
    if (fSettings) {
        const TMyShip* ship = fSettings->MyShip();
        if (ship && !ship->Shipname().isEmpty() && ship->VesselType() != TVesselType::vtUnKnown)
            caption = Format(InlineText(QStringLiteral("%s - voor %s")), {caption, ship->Shipname()});
        if (paramDebugModus)
            caption = Format(QStringLiteral("%s - DEBUGMODUS"), {caption});
    }
    setWindowTitle(caption);
}

// Start-up switches and timer states ---------------------------------------------------------------

void TFormMain::SaveStartupStates() {
    fStartupStates = ::SaveStartupStates();
}

void TFormMain::DisableStartupStates() {
    ::DisableStartupStates();
}

void TFormMain::RestoreStartupStates() {
    if (!fStartupStates)
        return;
    ::RestoreStartupStates(*fStartupStates);
    fStartupStates.reset();
}

// The window's timers whose states an update puts aside, in the order they are saved and
// restored. The update orchestration's timerDeferredNtMUpdate (after timerUpdate) and
// timerNightRefresh (after timerAutoSave) take their places here when they exist.
TNamedTimers TFormMain::StateTimers() {
    return {{QStringLiteral("timerUpdate"), &timerUpdate},
            {QStringLiteral("timerAutoSave"), &timerAutoSave},
            {QStringLiteral("timerDelayedStartup"), &timerDelayedStartup}};
}

void TFormMain::SaveTimerStates() {
    fTimerStates = ::SaveTimerStates(StateTimers());
}

void TFormMain::RestoreTimerStates() {
    if (!fTimerStates)
        return;
    ::RestoreTimerStates(StateTimers(), *fTimerStates);
    fTimerStates.reset();
}

// Log handlers ---------------------------------------------------------------------------------------

void TFormMain::DoLog(const QString& aText, TLogLevel aLevel) {
    Log(aText, aLevel);
}

void TFormMain::DoLog(TObject*, const QString& aText) {
    Log(aText);
}

void TFormMain::DoUpdateLog(TObject*, const QString& aText, TUpdateType aUpdateType, bool) {
    Log(Format(QStringLiteral("Update %s: %s"), {TUpdateTypeHelper::ToString(aUpdateType), aText}));
}

void TFormMain::DoActionExecute(QAction* aAction, bool& aHandled) {
    aHandled = false;
    LogUsage(Format(QStringLiteral("User triggered action %s"), {TActionExecuteHook::ActionName(aAction)}));
}

// Boat data and instruments ------------------------------------------------------------------------

void TFormMain::DoSensorChanged(TObject*, TSensorKind aKind) {
    if (fFrameMap)
        fFrameMap->SensorChanged(aKind);
}

void TFormMain::rectMapUpModeClick() {
    if (fFrameMap)
        fFrameMap->CycleMapUpMode();
}

void TFormMain::rectInternetClick() {
    SetOfflineWorking(false, true,
                      QStringLiteral("TFormMain.rectInternetClick - Local-only map mode disabled by user"));
    const TLayers* layers = fSettings ? fSettings->Layers() : nullptr;
    if (layers && layers->GetHasLayers())
        return;
    // Without data layers the chart has nothing but its background: the initial data update
    // brings them when the update services answer.
    QueueToMain([this, alive = std::weak_ptr<bool>(fAlive)] {
        if (const auto a = alive.lock(); !a || !*a)
            return;
        if (fReset) {
            fReset->ResetServicesAvailableAsync([this, alive](bool aAvailable) {
                if (const auto b = alive.lock(); !b || !*b || !fReset)
                    return;
                if (aAvailable)
                    fReset->StartInitialDataUpdate(
                        QStringLiteral("offline mode switched off without data layers"));
                else
                    Log(QStringLiteral("TFormMain.rectInternetClick - offline mode switched off without data "
                                       "layers; the update services do not answer"));
            });
            return;
        }
        if (!TMainWindowHooks::ResetServicesAvailable || !TMainWindowHooks::ResetServicesAvailable())
            return;
        LogWarning(QStringLiteral("TFormMain.rectInternetClick - offline mode switched off without data "
                                  "layers; no initial data update can be started"));
    });
}

void TFormMain::SetOfflineWorking(bool aValue, bool aRefreshMap, const QString& aLogMessage) {
    gMapOnlyLocal = aValue;
    gAreaTilesOnlyLocal = aValue;
    if (fFrameMap)
        fFrameMap->Map->SetOnlyLocal(aValue);
    if (CheckInternet)
        CheckInternet->SetOfflineByUser(aValue);
    if (aRefreshMap && fFrameMap)
        fFrameMap->MapRefresh(
            aLogMessage.isEmpty() ? QStringLiteral("TFormMain.SetOfflineWorking") : aLogMessage, true);
    UpdateInternetInstrument();
    if (!aLogMessage.isEmpty())
        Log(aLogMessage);
}

void TFormMain::UpdateInternetInstrument() {
    ShowInstruments(fInstruments);
}
