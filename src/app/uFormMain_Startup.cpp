// The main window's delayed start-up: what runs 50 ms after the first show, once the window is
// on screen, so that the user sees the window while the data loads.

#include "uAccountSessionStart.h"
#include "uAdminTasks.h"
#include "uAppSettings.h"
#include "uCheckInternet.h"
#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uDeployment.h"
#include "uDeviceIdentity.h"
#include "uDirectories.h"
#include "uDlgAutoStartFailure.h"
#include "uDlgStartDisabled.h"
#include "uECMapShapes.h"
#include "uFormLogInfo.h"
#include "uFormMain.h"
#include "uFormMain_Nautiloft.h"
#include "uFormMain_Reset.h"
#include "uFormMain_SideBar.h"
#include "uFormMain_Updates.h"
#include "uFormat.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameMapNotices.h"
#include "uFrameSearchbar.h"
#include "uGeneralSettings.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uGuardedCall.h"
#include "uIniFile.h"
#include "uLanguageUtils.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMainWindowHooks.h"
#include "uNMEASource.h"
#include "uNautiloft.h"
#include "uNautiloftSource.h"
#include "uNotices.h"
#include "uNtMSource.h"
#include "uOnlineConfig.h"
#include "uSearchSources.h"
#include "uSettingsObject.h"
#include "uVersionInfo.h"
#include "uZevroAPIDataModule.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>

namespace {

bool TriggerLoadsLayers() {
    return gUpdateResetTrigger == TUpdateResetTrigger::urtNone ||
           gUpdateResetTrigger == TUpdateResetTrigger::urtUpdateParam;
}

} // namespace

void TFormMain::timerDelayedStartupTimer() {
    timerDelayedStartup.stop();
    // The language of the general settings becomes the one the texts are shown in.
    RunLogged("TFormMain.timerDelayedStartupTimer", [&] {
        const QString iso = TLanguageHelper::AsISO(fSettings->GeneralSettings()->Language());
        if (DM_Language && !iso.isEmpty())
            DM_Language->LangManEngine.SetCurrentLanguage(iso);
    });
    RunLogged("TFormMain.DelayedStartup", [&] { DelayedStartup(); });
}

void TFormMain::DelayedStartup() {
    // The "log" switch: the live log window opens over the shown main window and follows the
    // rest of the start-up.
    if (paramLog)
        TFormLogInfo::ShowFor(this);
    fFrameMap->InitializeOverlays();
    fFrameMap->RestoreView(fSettings->MapSettings());
    Log(QStringLiteral("TFormMain.DelayedStartup - start"));
    CheckDocumentsFolder();

    // The maker may have ended this version's support: the rest of the start-up waits for the
    // verdict, and a version past its end closes the window, which ends the program.
    if (AdminTasks) {
        std::lock_guard guard(AdminTasks->Lock());
        AdminTasks->SetKey(TOnlineConfig::AdminPassPhrase(TDeployment::Ini()));
        AdminTasks->LoadFromFile(QDir(gAdminTasksDir).filePath(QStringLiteral("Tasks.json")));
    }
    QPointer<TFormMain> self(this);
    TDlgStartDisabled::AllowedToContinue([self](bool aContinue) {
        if (!self)
            return;
        if (!aContinue) {
            Log(QStringLiteral("TFormMain.DelayedStartup - this version may no longer be used"));
            self->fStartRefused = true;
            self->fDelayedStartupDone = true;
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self)
                        self->close();
                },
                Qt::QueuedConnection);
            return;
        }
        RunLogged("TFormMain.DelayedStartup", [&] { self->DelayedStartupContinue(); });
        self->fDelayedStartupDone = true;
    });
}

void TFormMain::DelayedStartupContinue() {
    fSettings->LoadProperties(TSettingsGroups{TSettingsGroup::sgMyShip, TSettingsGroup::sgRouteSettings,
                                              TSettingsGroup::sgTrackSettings, TSettingsGroup::sgCollections,
                                              TSettingsGroup::sgAccount});
    // The account client learns which device it speaks for.
    PrepareZevroAPI(ZevroAPIDataModule, fSettings->GeneralSettings()->Language());
    StartAccountSession();
    SetAppCaption();
    RegisterSearchSources();
    // Loading raises no change notice, and a fix may have come first: the stored keep-centred
    // takes effect now, and its button shows it.
    fFrameMap->SetKeepCentered();
    SetButtons();

    if (TriggerLoadsLayers()) {
        fFrameMap->ShowMap(false);
        LoadLayersOnMap();
    }

    LogDetailed(QStringLiteral("TFormMain.DelayedStartup - load routes in settings start"));
    fSettings->LoadProperties(TSettingsGroups{TSettingsGroup::sgRoutes});
    Log(QStringLiteral("TFormMain.DelayedStartup - loaded routes in settings"));
    LogDetailed(QStringLiteral("TFormMain.DelayedStartup - load tracks in settings start"));
    fSettings->LoadProperties(TSettingsGroups{TSettingsGroup::sgTracks});
    Log(QStringLiteral("TFormMain.DelayedStartup - loaded tracks in settings"));

    if (!paramDisableAutosave)
        timerAutoSave.start();

    timerUpdate.setInterval(std::max(1, fSettings->AppSettings()->UpdateStartInterval()) * 1000);
    timerUpdate.stop();
    if (fUpdates)
        fUpdates->StartService();

    if (TriggerLoadsLayers()) {
        Log(QStringLiteral("TFormMain.DelayedStartup - autostarting NMEA sources"));
        AutoStartNMEASources();
    }

    StartNoticesAndNautiloft();

    const TLayers* layers = fSettings->Layers();
    if (gUpdateResetTrigger == TUpdateResetTrigger::urtNone && !paramDisableAutoUpdate &&
        (layers == nullptr || !layers->GetHasLayers()))
        gUpdateResetTrigger = TUpdateResetTrigger::urtInitialData;
    HandleStartupTrigger();

    StopWatchStop(QStringLiteral("TFormMain.DelayedStartup - end"));
    fFrameMap->EnablePrechargingTiles();
}

void TFormMain::LoadLayersOnMap() {
    LogDetailed(QStringLiteral("TFormMain.DelayedStartup - load layers in settings start"));
    fSettings->LoadProperties(TSettingsGroups{TSettingsGroup::sgLayers});
    Log(QStringLiteral("TFormMain.DelayedStartup - loaded layers in settings"));
    LogDetailed(QStringLiteral("TFormMain.DelayedStartup - load layers in map start"));
    if (TMainWindowHooks::LoadLayers && !paramDisableLoadLayers)
        TMainWindowHooks::LoadLayers(fFrameMap);
    Log(QStringLiteral("TFormMain.DelayedStartup - loaded layers in map"));
}

// The stored folder is the one of the previous close; a different one now means the user's
// routes and tracks are not where the program last found them.
void TFormMain::CheckDocumentsFolder() {
    const QString stored = fSettings->IniFile()
                               ? fSettings->IniFile()->ReadString(QStringLiteral("start"),
                                                                  QStringLiteral("accountpath"), QString())
                               : QString();
    if (stored.isEmpty() || stored == gDocumentsPath)
        return;
    LogWarning(
        Format(QStringLiteral("Account changed: expected userdata in %s. Created new structure in %s."),
               {stored, gDocumentsPath}));
    auto* box = new QMessageBox(
        QMessageBox::Information, InlineText(QStringLiteral("Zijn je gegevens verplaatst?")),
        Format(InlineText(QStringLiteral("De app verwachtte je routes en tracks in de map '%s', maar kon ze "
                                         "daar niet vinden. Je gegevens worden nu verwacht in '%s'.")),
               {stored, gDocumentsPath}),
        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("DocumentsMoved"));
    box->setAttribute(Qt::WA_DeleteOnClose, true);
    box->open();
}

void TFormMain::AutoStartNMEASources() {
    const std::vector<TNMEASource*> failed = fEngine->AutoStartSources();
    for (const TNMEASource* source : failed)
        LogWarning(Format(QStringLiteral("TFormMain.DelayedStartup - could not autostart '%s'"),
                          {source->DisplayName()}));
    if (failed.empty())
        return;
    // The user decides: try again (every source that should start and still does not), go
    // on, or no longer start these with the program. The sources are looked up again by
    // their ids when the answer comes.
    std::vector<int> ids;
    for (const TNMEASource* source : failed)
        ids.push_back(source->ID());
    QPointer<TFormMain> self(this);
    TDlgAutoStartFailure::ShowDialog(failed, [self, ids](TAutoStartResponse aResponse) {
        if (!self || self->fIsClosing)
            return;
        switch (aResponse) {
        case TAutoStartResponse::asrRetry:
            self->AutoStartNMEASources();
            break;
        case TAutoStartResponse::asrDisableAutoStart: {
            TNMEASources* sources = self->fEngine->Sources();
            for (const int id : ids)
                if (TNMEASource* source = sources->ByID(id))
                    source->Options().SetStartWithApp(false);
            RunLogged("TFormMain.AutoStartNMEASources", [&] { sources->SaveToFile(); });
            break;
        }
        case TAutoStartResponse::asrContinue:
            break;
        }
    });
}

void TFormMain::HandleStartupTrigger() {
    const TUpdateResetTrigger trigger = gUpdateResetTrigger;
    if (!gFirstTimeTriggers.Contains(trigger) && !gResetTriggers.Contains(trigger)) {
        if (!paramDisableAutoUpdate)
            timerUpdate.start();
        return;
    }
    // Whether the update services answer is asked without holding up the window.
    if (fReset) {
        const std::weak_ptr<bool> alive = fAlive;
        fReset->ResetServicesAvailableAsync([this, alive](bool aAvailable) {
            if (const auto a = alive.lock(); a && *a)
                RunLogged("TFormMain.DelayedStartup", [&] { StartupTriggerChecked(aAvailable); });
        });
        return;
    }
    StartupTriggerChecked(TMainWindowHooks::ResetServicesAvailable &&
                          TMainWindowHooks::ResetServicesAvailable());
}

void TFormMain::StartupTriggerChecked(bool aServicesAvailable) {
    const TUpdateResetTrigger trigger = gUpdateResetTrigger;
    if (aServicesAvailable && fReset) {
        fReset->PerformReset();
        return;
    }
    if (aServicesAvailable && TMainWindowHooks::PerformReset) {
        TMainWindowHooks::PerformReset();
        return;
    }
    if (trigger == TUpdateResetTrigger::urtFirstTimeUseParam ||
        trigger == TUpdateResetTrigger::urtResetParam) {
        fFrameMap->ShowMap(false);
        LogDetailed(QStringLiteral("TFormMain.DelayedStartup - load layers in settings start"));
        fSettings->LoadProperties(TSettingsGroups{TSettingsGroup::sgLayers});
        Log(QStringLiteral("TFormMain.DelayedStartup - loaded layers in settings"));
        const TLayers* layers = fSettings->Layers();
        if (layers && layers->GetHasLayers() && TMainWindowHooks::LoadLayers && !paramDisableLoadLayers)
            TMainWindowHooks::LoadLayers(fFrameMap);
    }
    gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
    if (!paramDisableAutoUpdate)
        timerUpdate.start();
}

void TFormMain::ReloadDataLayers() {
    if (!fSettings || !fFrameMap)
        return;
    fSettings->LoadProperties(TSettingsGroups{TSettingsGroup::sgLayers});
    TLayers* layers = fSettings->Layers();
    if (!layers)
        return;
    layers->RestoreVisibilityStates();
    fFrameMap->DataLayers().LoadDataLayers(layers);
}

void TFormMain::RegisterSearchSources() {
    if (!SearchEngine)
        return;
    if (!SearchEngine->HasSourceClass<TMapSource>()) {
        auto markers = std::make_unique<TMapSource>();
        QPointer<TECMapShapes> shapes = &fFrameMap->Shapes();
        markers->Map = [shapes] { return shapes ? shapes->Groups() : std::vector<TECShapes*>{}; };
        SearchEngine->RegisterSearchSource(std::move(markers));
        auto notices = std::make_unique<TNtMSource>();
        notices->Notices = dynamic_cast<TNotices*>(fSettings->Notices());
        SearchEngine->RegisterSearchSource(std::move(notices));
        auto notes = std::make_unique<TNoteCollectionsSource>();
        notes->NoteCollections = fSettings->Collections();
        SearchEngine->RegisterSearchSource(std::move(notes));
    }
    if (TFrameSearchbar* bar = fFrameMap->SearchBar())
        bar->SetSearchEngine(SearchEngine);
    // The note collections are loaded: their texts are made before the user types.
    SearchEngine->PrepareTexts();
}

// The notices on the chart and the webshop catalogue.
void TFormMain::StartNoticesAndNautiloft() {
    TFrameMapNotices& onMap = fFrameMap->MapNotices();
    onMap.MarkUpdateTriggerNtM = [] { gUpdateResetTrigger = TUpdateResetTrigger::urtUpdateNtM; };
    onMap.FirstTimeOrResetRun = [] {
        return gFirstTimeTriggers.Contains(gUpdateResetTrigger) ||
               gResetTriggers.Contains(gUpdateResetTrigger);
    };
    if (auto* notices = dynamic_cast<TNotices*>(fSettings->Notices())) {
        if (!notices->Loaded())
            RunLogged("TFormMain.DelayedStartup", [&] { notices->LoadFromFile(); });
        fFrameMap->UpdateNoticeConsumers();
    }
    if (!fNautiloftPart)
        fNautiloftPart = std::make_unique<TFormMainNautiloft>(
            fFrameMap, [this](TMsgDlgType aType, const QString& aText) { Notify(aType, aText); });
    RunLogged("TFormMain.DelayedStartup",
              [&] { fNautiloftPart->Create(fSettings->AppSettings(), gNautiloftDir, gNautiloftCacheDir); });
    if (SearchEngine && !SearchEngine->HasSourceClass<TNautiloftSource>()) {
        auto shop = std::make_unique<TNautiloftSource>();
        shop->Nautiloft = fNautiloftPart->Nautiloft();
        SearchEngine->RegisterSearchSource(std::move(shop));
    }
}

// The account logs in with what is stored once the window is up, when its service answers; the
// account and my-ship pages show the outcome.
void TFormMain::StartAccountSession() {
    if (!fAccountSession) {
        fAccountSession = std::make_unique<TAccountSessionStart>();
        fAccountSession->OnStateChanged = [this](TAccountSessionState) {
            if (fSideBar)
                fSideBar->AccountSessionChanged();
        };
    }
    fAccountSession->Start(fSettings->AccountSettings(), ZevroAPIDataModule, CheckInternet);
}
