// The main window's language: the whole window translated again, the language switch that
// cycles through the user's languages without storing one, the default names of serial
// devices, and the stops before a full data update.

#include "uFormMain.h"
#include "uFormMain_Commands.h"
#include "uFormMain_EngineEvents.h"
#include "uFormMain_SideBar.h"
#include "uFrameSettings_custom.h"
#include "uSideMenu.h"

#include "uAppSettings.h"
#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uDM_UpdateService.h"
#include "uFormMain_Updates.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameNotification.h"
#include "uGeneralSettings.h"
#include "uIterativeLanguages.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMarkerLayerAccess.h"
#include "uNMEASource.h"
#include "uNMEASource_COM_Types.h"
#include "uNotices.h"
#include "uSettingsObject.h"

void TFormMain::Translate() {
    Log(QStringLiteral("TFormMain.Translate"));
    if (NotifyDlg)
        NotifyDlg->NotifyClose(false);
    UpdateMarkerLayerLanguage();
    const TGeneralSettings* general = fSettings ? fSettings->GeneralSettings() : nullptr;
    if (general && fSettings->Layers())
        fSettings->Layers()->UpdateLanguage(general->Language());
    if (fStrip)
        fStrip->Translate();
    actSwitchLanguage->setText(InlineText(QStringLiteral("Wissel tussen NL en EN")));
    if (general && fSettings->AppSettings())
        fSettings->AppSettings()->SetLanguage(general->Language());
    SetAppCaption();
    Translate_NMEAEngine();
    SetInstrumentsFormat({TInstrument::instrMouseCoords, TInstrument::instrGPSCoords, TInstrument::instrCoG,
                          TInstrument::instrSoG, TInstrument::instrCtS});
    // The GPS hint is a text of the current language too.
    if (fEngineEvents && fEngine)
        fEngineEvents->ShowGPSState(fEngine->States());
    TranslateNotices();
    if (fSideBar && fSideBar->Menu()) {
        fSideBar->Menu()->Translate();
        if (TFrameSettings_Custom* page = fSideBar->Menu()->CurrSettings())
            page->Translate();
    }
    // The webshop's catalogue carries the texts of one language: it is fetched anew.
    if (fUpdates)
        fUpdates->PerformUpdate_Nautiloft();
}

// The stored notices list's title: the heading of its group in the search results.
void TFormMain::TranslateNotices() {
    if (auto* notices = fSettings ? dynamic_cast<TNotices*>(fSettings->Notices()) : nullptr)
        notices->SetTitle(InlineText(QStringLiteral("Scheepvaartberichten")));
}

void TFormMain::Translate_NMEAEngine() {
    TNMEASources* sources = fEngine ? fEngine->Sources() : nullptr;
    if (!sources)
        return;
    // A combined GPS and AIS device carries the AIS name.
    const std::pair<TDeviceType, const char*> names[] = {{TDeviceType::dtUndetermined, "Onbekend apparaat"},
                                                         {TDeviceType::dtInvalid, "Ongeldig apparaat"},
                                                         {TDeviceType::dtGPS, "GPS apparaat"},
                                                         {TDeviceType::dtGPSAIS, "AIS apparaat"},
                                                         {TDeviceType::dtAIS, "AIS apparaat"},
                                                         {TDeviceType::dtMeteo, "Meteo apparaat"}};
    for (const auto& [type, dutch] : names)
        sources->SetDefaultCOMName(type, InlineText(QString::fromUtf8(dutch)));
}

void TFormMain::SwitchLanguage() {
    if (!DM_Language || !fCommands)
        return;
    const QString next = fCommands->IterativeLanguages().NextISO();
    Log(QStringLiteral("TFormMain.SwitchLanguage: ") + next);
    if (next.isEmpty() || !DM_Language->LangManEngine.SetCurrentLanguage(next.toLower()))
        return;
    // The stored language stays what the user chose in the settings.
    Translate();
}

void TFormMain::StopTimers() {
    timerDelayedStartup.stop();
    timerAutoSave.stop();
    timerUpdate.stop();
    timerDeferredNtMUpdate.stop();
    timerNightRefresh.stop();
    timerReloadDataLayersAfterUpdate.stop();
    if (fEngineEvents)
        fEngineEvents->DataSupplierSelectionTimer().stop();
}

void TFormMain::StopBkGndTasks() {
    // A data layer load still running is abandoned; the update service ends its run.
    if (fFrameMap)
        fFrameMap->DataLayers().StopLoadLayers();
    if (DM_UpdateService)
        DM_UpdateService->Terminate();
}

void TFormMain::StartGPSSimulation() {
    Notify(TMsgDlgType::mtWarning,
           InlineText(
               QStringLiteral("De GPS wordt gesimuleerd. Functies zoals de ankerwacht werken nu niet op de "
                              "werkelijke positie")));
}

void TFormMain::StopGPSSimulation() {
    if (NotifyDlg)
        NotifyDlg->NotifyAsk(
            TMsgDlgType::mtCustom,
            InlineText(QStringLiteral("De GPS simulatie is stopgezet. De GPS wordt weer aangesloten.")),
            nullptr, TAudioType::atNone);
}
