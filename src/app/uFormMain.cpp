#include "uFormMain.h"
#include "uAccountSessionStart.h"
#include "uContentFrameRoute.h"
#include "uDeployment.h"
#include "uDlgInfoCustom.h"
#include "uFloatingFrames.h"
#include "uFormMain_Badges.h"
#include "uFormMain_Commands.h"
#include "uFormMain_EngineEvents.h"
#include "uFormMain_Inspector.h"
#include "uFormMain_LayerLoading.h"
#include "uFormMain_Monitors.h"
#include "uFormMain_Nautiloft.h"
#include "uFormMain_Reset.h"
#include "uFormMain_RouteSync.h"
#include "uFormMain_ServicePages.h"
#include "uFormMain_SideBar.h"
#include "uFormMain_Updates.h"
#include "uFrameMapLayers.h"
#include "uFrameMapNotices.h"
#include "uFrameMapRoutes.h"
#include "uInstrumentStrip.h"
#include "uMarkerLayerAccess.h"
#include "uNautiloft.h"
#include "uRouteSettings.h"
#include "uRoutingServices.h"

#include "uFrameNotification.h"

#include "uAISManager.h"
#include "uActionExecuteHook.h"
#include "uAdvisedRouteSummary.h"
#include "uAppSettings.h"
#include "uAreaCatalog.h"
#include "uAreaTileCache.h"
#include "uChartSources.h"
#include "uCheckInternet.h"
#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uDirectories.h"
#include "uECMapShapes.h"
#include "uECNativeMap.h"
#include "uFormPlacement.h"
#include "uFormSplash.h"
#include "uFormat.h"
#include "uFrameMap.h"
#include "uFrameMapTrackPlayback.h"
#include "uFrameMapTracks.h"
#include "uFrameSettings_map.h"
#include "uGeneralSettings.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uGuardedCall.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMainWindowHooks.h"
#include "uMapSettings.h"
#include "uMarkerLayerFile.h"
#include "uMyShip.h"
#include "uNMEAFilter.h"
#include "uNMEASource.h"
#include "uNewsItems.h"
#include "uNotices.h"
#include "uOnlineConfig.h"
#include "uOverlays.h"
#include "uPowerState.h"
#include "uQuillApplication.h"
#include "uRWO_AIS.h"
#include "uRWO_AIS_Monitor.h"
#include "uRWO_Ship.h"
#include "uRoutingServices_BuiltIn.h"
#include "uSession.h"
#include "uSettingsObject.h"
#include "uShipFit.h"
#include "uSideMenu.h"
#include "uUpdateFetchTasks.h"
#include "uVersionInfo.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

TFormMain* FormMain = nullptr;

std::function<void(TFrameMap*)> TMainWindowHooks::LoadLayers;
std::function<std::function<void()>(TFrameMap*)> TMainWindowHooks::PrepareMapDocumentsSave;
std::function<bool()> TMainWindowHooks::ResetServicesAvailable;
std::function<void()> TMainWindowHooks::PerformReset;

void TMainWindowHooks::Clear() {
    LoadLayers = nullptr;
    PrepareMapDocumentsSave = nullptr;
    ResetServicesAvailable = nullptr;
    PerformReset = nullptr;
}

namespace {

constexpr int cMinimalWidth = 1024;
constexpr int cMinimalHeight = 768;
} // namespace

TFormMain::TFormMain() {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Quillmere"));
    resize(1176, 664);
    FormMain = this;

    timerDelayedStartup.setSingleShot(true);
    timerDelayedStartup.setInterval(50);
    connect(&timerDelayedStartup, &QTimer::timeout, this, [this] { timerDelayedStartupTimer(); });
    timerAutoSave.setInterval(15000);
    connect(&timerAutoSave, &QTimer::timeout, this, [this] { timerAutoSaveTimer(); });
    timerUpdate.setInterval(300000);
    timerDeferredNtMUpdate.setInterval(30000);
    timerReloadDataLayersAfterUpdate.setInterval(250);

    layoutMain = new QWidget(this);
    layoutMain->setObjectName(QStringLiteral("layoutMain"));
    layoutMain->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(layoutMain);
    layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(layoutMain);
    fExceptionPolicy.SetScreenshotSource(layoutMain);

    AfterConstruction();
}

TFormMain::~TFormMain() {
    *fAlive = false;
    // The route sync's queued steps and workers go while the settings they use are still here.
    fRouteSync.reset();
    fAccountSession.reset();
    SetDlgInfoShell(TDlgInfoShell());
    if (fActionHook)
        fActionHook->OnActionExecute = nullptr;
    StopTimers();
    // A run still on its way ends before the settings and the map frame it reports to go.
    fReset.reset();
    fUpdates.reset();
    if (auto* app = dynamic_cast<TQuillApplication*>(QCoreApplication::instance()))
        app->OnException = nullptr;
    // A save still on its way holds no reference to the window, only to the settings: it
    // must end before they go.
    if (fAutoSaveTask)
        while (!fAutoSaveTask->WaitFor(50)) {
        }
    // The side bar's pages and relays reach into the map frame and the settings.
    fSideBar.reset();
    // The map frame reads the settings while it goes, so it goes first.
    delete fFrameMap;
    fFrameMap = nullptr;
    // The engine's last events during its stop find no window to go to.
    if (fEngineEvents)
        fEngineEvents->Unbind();
    // The monitors are linked into the readers' and the parser's handlers: they go first.
    if (fMonitors)
        fMonitors->ClearAllMonitors();
    if (fEngine)
        RunLogged("TFormMain.FormDestroy", [&] { fEngine->Stop(); });
    // The AIS log viewer is subscribed to the engine's values: it goes before the engine does.
    delete TFormAISLogViewer::Instance();
    RWOShip.reset();
    RWO_AIS.reset();
    if (NMEAEngine == fEngine.get())
        NMEAEngine = nullptr;
    fEngine.reset();
    if (Settings == fSettings.get())
        Settings = nullptr;
    fSettings.reset();
    if (AISManager == fAISManager.get())
        AISManager = nullptr;
    fAISManager.reset();
    if (FormMain == this)
        FormMain = nullptr;
}

// Construction -------------------------------------------------------------------------------

void TFormMain::AfterConstruction() {
    StopWatchStart();
    Log(QStringLiteral("TFormMain.AfterConstruction - start"));
    // With "debugging" the exceptions go to the debugger's view instead of the policy.
    if (auto* app = dynamic_cast<TQuillApplication*>(QCoreApplication::instance()); app && !paramDebugging)
        app->OnException = [this](const std::exception& e) { fExceptionPolicy.DoApplicationException(e); };

    LogDirectories();
    LogVersionInfo();
    LogCmdLineParams(QCoreApplication::arguments().mid(1));
    gLogDetailed = paramLogDetailed.load();

    CreateAISManager();

    // The AIS button listens to the registry before anything else does.
    CreateInstrumentStrip();
    CreateEngine();

    InstallFactories();
    LoadStartupSettings();

    CreateFrameMap();

    RWOShip = TRWOShip::Create(fEngine->RWOSubscriptionManager());
    RWO_AIS = TRWO_AIS::Create(fEngine->RWOSubscriptionManager(), fAISManager.get());
    fAutoSaveTask.reset();

    CreateModalOverlay();

    // The active routes and tracks change on the main thread with every fix and page, so the
    // save writes them there, in the auto-save's preparing step; the pool task writes the rest.
    if (!TMainWindowHooks::PrepareMapDocumentsSave)
        TMainWindowHooks::PrepareMapDocumentsSave = [](TFrameMap* aFrameMap) {
            if (aFrameMap)
                aFrameMap->Save();
            return std::function<void()>();
        };
    BindNavigation();
    BindServices();
    CreateAISPopup();
    InitializeInstruments();

    // The one notification bar, above the overlay while it asks.
    TFrameNotification::New(layoutMain);
    NotifyDlg->OnModalStateChanged = [this](bool aModal) { ShowModalOverlay(aModal); };
    // The man-overboard and anchor buttons among them must stay reachable whatever the bar
    // says or asks.
    NotifyDlg->ControlsRegion = [this] { return ChartControlsRegion(); };
    // A link in a message runs only what the program's own messages link to.
    NotifyDlg->OnRunCommands = [](const QString& aCommands) { DoCommandLink(aCommands); };
    fCommands = std::make_unique<TFormMainCommands>(*this);
    InstallCommandsDlgInfoShell();
    // A line typed in the search bar that starts with "/" runs every command.
    fFrameMap->OnRunCommand = [](const QString& aCommand) { DoCommands(aCommand); };
    fSideBar = std::make_unique<TFormMainSideBar>(*this);
    fLayerLoading = std::make_unique<TFormMainLayerLoading>(
        *fFrameMap, [this] { return fSideBar ? fSideBar->Menu() : nullptr; },
        [this] { return fSettings ? fSettings->Layers() : nullptr; });

    CreateCloseProgress();

    actSwitchLanguage = new QAction(InlineText(QStringLiteral("Wissel tussen NL en EN")), this);
    actSwitchLanguage->setObjectName(QStringLiteral("actSwitchLanguage"));
    actSwitchLanguage->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    connect(actSwitchLanguage, &QAction::triggered, this, [this] { SwitchLanguage(); });
    addAction(actSwitchLanguage);
    Translate_NMEAEngine();

    SetAppCaption();

    CreateRouteSync();
    CreateUpdates();
    Log(QStringLiteral("TFormMain.AfterConstruction - end"));
}

// The AIS registry, with the targets the last session cached.
void TFormMain::CreateAISManager() {
    fAISManager = std::make_unique<TAISManager>();
    AISManager = fAISManager.get();
    RunLogged("TFormMain.AfterConstruction", [&] {
        fAISManager->Cache().LoadFromFile(gAISCacheFilename);
        fAISManager->Cache().CleanCache();
    });
}

// What the settings tree and the update run are built from, before the settings load.
void TFormMain::InstallFactories() {
    // The settings' map group holds the catalogue of downloaded chart areas, and offline-capable
    // charts are served from those areas first.
    TLocalAreaCatalog::InstallFactory();
    TChartSources::AreaTileCacheFactory = [](TECNativeMap* aMap) {
        return std::make_shared<TAreaTileCache>(aMap);
    };

    // The route services the settings tree builds its registry from.
    RegisterBuiltInRouteServices();
    // The version 2 planner's summaries of its alternatives, with the passability of their
    // locks and bridges for the own ship (judged on the routing thread from a copy of the
    // ship's dimensions, through the verdict cache).
    Zevro2_SetSummaryCalculator(MakePointsOnRouteSummaryCalculator(OwnShipFitFacts));
    // The settings keep the update service's news, tips and notices lists.
    InstallNewsItemsFactory();
    InstallNoticesFactory();
    // The update run's tasks per update type (admin tasks, tips, news, the announcement with its
    // installer, the short message, notices, area catalogue, data files, tile servers).
    TUpdateFetchTasks::Install();
}

// The settings the window needs before the chart: the general and the program's own groups,
// and the online services' hosts from this profile.
void TFormMain::LoadStartupSettings() {
    Log(QStringLiteral("AfterConstruction: TSettings.Create"));
    fSettings = std::make_unique<TSettings>(
        gIniFilename, [this](TObject* Sender, TPropID aProperty) { DoSettingChanged(Sender, aProperty); });
    Settings = fSettings.get();
    Log(QStringLiteral("AfterConstruction: Settings.LoadProperties( [sgGeneralSettings]"));
    fSettings->LoadProperties(TSettingsGroups{TSettingsGroup::sgGeneralSettings});
    TGeneralSettings* general = fSettings->GeneralSettings();
    RunLogged("TFormMain.AfterConstruction", [&] { ApplyPreventSleep(general->PreventSleep()); });
    if (paramHasLanguageISO && Session)
        general->SetLanguage(TLanguageHelper::FromISO(Session->LanguageISO()));
    fSettings->AppSettings()->SetLanguage(general->Language());
    timerAutoSave.setInterval(std::max(1, general->AutoSaveIntervalSec()) * 1000);
    gLogGPS = general->LogGPS() || paramLogDetailed;
    gLogUsage = general->LogUsage() || paramLogDetailed;
    gLogJSON = paramLogDetailed.load();
    if (!paramShowLogOnExit)
        paramShowLogOnExit = general->LogShowOnExit();
    fIsClosing = false;

    Log(QStringLiteral("AfterConstruction: Settings.LoadProperties( [sgAppSettings]"));
    fSettings->LoadProperties(TSettingsGroups{TSettingsGroup::sgAppSettings});
    TranslateNotices();
    // The checker's servers and its switch come from this profile before any online question.
    TOnlineConfig::ApplyHosts(TDeployment::Ini());
    TOnlineConfig::ApplySupportDesk(TDeployment::Ini());
    if (CheckInternet)
        CheckInternet->SetSkipTest(paramDisableInternetCheck);
}

// The chart, with the notification and instrument hooks it asks the window for.
void TFormMain::CreateFrameMap() {
    Log(QStringLiteral("AfterConstruction: TFrameMap.Create start"));
    fFrameMap = new TFrameMap(layoutMain);
    ::FrameMap = fFrameMap;
    layoutMain->layout()->addWidget(fFrameMap);
    fFrameMap->lower();
    fFrameMap->OnNotifyAsk = [this](QObject* Sender, TMsgDlgType, const QString& aText,
                                    std::function<void(int)> aOnResult, TAudioType,
                                    const QString&) { DoNotifyAsk(Sender, aText, std::move(aOnResult)); };
    fFrameMap->OnNotify = [](QObject*, TMsgDlgType aType, const QString& aText, TAudioType aAudioType,
                             const QString& aAudioFile, bool aAutoHide, int& aResult) {
        if (NotifyDlg)
            aResult =
                static_cast<int>(NotifyDlg->Notify(aType, aText, aAudioType, aAudioFile, aAutoHide, true));
    };
    // The chart asks for the instruments of its pages; the update mark stays as it is.
    fFrameMap->OnShowInstruments = [this](QObject*, int aInstrumentSet) {
        if (fStrip)
            ShowInstruments(InstrumentsForMapSet(aInstrumentSet, fInstruments));
    };
    Log(QStringLiteral("AfterConstruction: TFrameMap.Create end"));
}

// The dark overlay that swallows clicks while a question waits for its answer.
void TFormMain::CreateModalOverlay() {
    fModalOverlay = new QWidget(layoutMain);
    fModalOverlay->setObjectName(QStringLiteral("fModalOverlay"));
    fModalOverlay->setAttribute(Qt::WA_StyledBackground, true);
    fModalOverlay->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 80);"));
    fModalOverlay->hide();
}

// The veil with the progress bar the close shows.
void TFormMain::CreateCloseProgress() {
    rectClose = new QWidget(layoutMain);
    rectClose->setObjectName(QStringLiteral("rectClose"));
    rectClose->setAttribute(Qt::WA_StyledBackground, true);
    rectClose->setStyleSheet(QStringLiteral("#rectClose { background-color: rgba(255, 255, 255, 178); }"));
    auto* closeLayout = new QVBoxLayout(rectClose);
    closeLayout->addStretch();
    pbClose = new QProgressBar(rectClose);
    pbClose->setRange(0, 100);
    pbClose->setMaximumWidth(400);
    closeLayout->addWidget(pbClose, 0, Qt::AlignHCenter);
    closeLayout->addStretch();
    rectClose->hide();
}

// The route sync with the account, and the route pages' way to it.
void TFormMain::CreateRouteSync() {
    fRouteSync = std::make_unique<TRouteSyncController>(this);
    fRouteSync->OnNotify = [this](TMsgDlgType aType, const QString& aText) { Notify(aType, aText); };
    fRouteSync->OnLog = [this](const QString& aText, TLogLevel aLevel) { DoLog(aText, aLevel); };
    fRouteSync->OnCloseUnderWay = [this] { return fCloseQueryPending || fIsClosing; };
    // A route saved as its page closes reaches the account through the same sync; a link in
    // the page's warning line runs what the program's own messages link to.
    if (fFrameMap)
        fFrameMap->Routes().OnWireRoutePage = [this](TContentFrameRoute* aFrame) {
            aFrame->OnSyncRoute = [this](TObject*, TRoute* aRoute) {
                if (fRouteSync)
                    fRouteSync->SyncRoute(aRoute);
            };
            aFrame->OnCommandLink = [](const QString& aTarget) { DoCommandLink(aTarget); };
        };
}

// The update orchestration and the resets, bound to the chart, the side bar and the badges;
// the update service itself is bound in the delayed start-up.
void TFormMain::CreateUpdates() {
    fUpdates = std::make_unique<TFormMainUpdates>(*this);
    fReset = std::make_unique<TFormMainReset>(*this, *fUpdates);
    BindMainInspector(*this);
    // A notices update shows on the chart's notices page and markers.
    fUpdates->OnMapNoticesInitializeUpdate = [this] {
        if (fFrameMap)
            fFrameMap->InitializeUpdate(TUpdateType::utNtM);
    };
    fUpdates->OnMapUpdateProgress = [this](const QString& aMsg, TUpdateType aType, bool aLastMsg) {
        if (fFrameMap)
            fFrameMap->UpdateProgress(aMsg, aType, aLastMsg);
    };
    fUpdates->OnMapNoticesFinalizeUpdate = [this] {
        if (fFrameMap)
            fFrameMap->FinalizeUpdate(TUpdateType::utNtM);
    };
    if (fFrameMap)
        fFrameMap->MapNotices().OnRequestUpdate = [this](QObject*) {
            if (fUpdates)
                fUpdates->RequestUpdate(TUpdateResetTrigger::urtUpdateNtM, TUpdateTypes{TUpdateType::utNtM});
        };
    // The webshop's catalogue update, once the delayed start-up has made the webshop.
    fUpdates->OnPerformUpdateNautiloft = [this] {
        const TGeneralSettings* general = fSettings ? fSettings->GeneralSettings() : nullptr;
        if (fNautiloftPart)
            fNautiloftPart->PerformUpdate(general ? general->Language() : ProgramLanguage());
    };
    // The map settings page, when shown, lists the areas again after an update of the catalog.
    fUpdates->OnRefreshAreaCatalog = [this] {
        TSideMenu* menu = fSideBar ? fSideBar->Menu() : nullptr;
        if (auto* page = menu ? dynamic_cast<TFrameSettings_Map*>(menu->CurrSettings()) : nullptr;
            page && page->isVisible())
            page->RefreshCatalog();
    };
    // A track played from the tracks page opens its playback page on the chart.
    fSideBar->OnPlaybackTrack = [this](TTrack* aTrack) {
        if (fFrameMap)
            fFrameMap->Tracks().Playback().DisplayTrackPlayback(aTrack);
    };
    BindAboutPage(*fUpdates, fSideBar->Menu());
    // Whoever reads news or tips, and every update run, refreshes the unread counts on screen.
    fSideBar->OnUpdateBadges = [this] { UpdateMainBadges(*this); };
    fUpdates->OnResetBadges = [this] { ResetMainBadges(*this); };
    BindNewsViewer(*fUpdates, this, [this] {
        if (fSideBar && fSideBar->OnUpdateBadges)
            fSideBar->OnUpdateBadges();
    });
}

void TFormMain::CreateEngine() {
    fEngine = std::make_unique<TNMEAEngine>();
    NMEAEngine = fEngine.get();
    const QString sourcesFile = gNMEAEngineDir + QStringLiteral("SourceProfiles.json");
    if (paramRemoveSources && QFile::exists(sourcesFile)) {
        Log(QStringLiteral("TFormMain.AfterConstruction - removing ") + sourcesFile);
        QFile::remove(sourcesFile);
    }
    RunLogged("TFormMain.AfterConstruction", [&] {
        fEngine->Sources()->LoadFromFile(sourcesFile);
        fEngine->SetSourcesFileName(sourcesFile);
    });
    RunLogged("TFormMain.AfterConstruction", [&] {
        fEngine->Filter()->LoadFromFile(gNMEAEngineDir + QStringLiteral("SourceFilters.json"));
    });
    fEngine->Filter()->SetEnabled(true);
    fEngine->Filter()->SetEnableBoundingBoxFilter(false);
    fEngine->SetLogDetailed(paramLogDetailed);
    if (paramLogDetailed)
        fEngine->SetCOMPort_LogfileMask(gLogDir + QStringLiteral("Log_COM_%d.txt"));
}

void TFormMain::DoSettingChanged(TObject*, TPropID aProperty) {
    // Changes while the settings load during the construction are not reactions to the user.
    if (!fFrameMap)
        return;
    // What the chart shows, the map frame and its features hear from the settings tree
    // themselves; here is what belongs to the main window.
    switch (aProperty) {
    case TPropID::pidMyShip_LoweringMastAllowed:
        if (Settings && Settings->RouteSettings() && Settings->RouteSettings()->RouteServices())
            Settings->RouteSettings()->RouteServices()->SetLoweringMastAllowed(
                Settings->MyShip()->LoweringMastAllowed());
        break;
    case TPropID::pidMyShip_AccountForShipDimensions:
        if (Settings && Settings->RouteSettings() && Settings->RouteSettings()->RouteServices())
            Settings->RouteSettings()->RouteServices()->SetAccountForShipDimensions(
                Settings->MyShip()->AccountForShipDimensions());
        break;
    case TPropID::pidMyShip_ShipName:
    case TPropID::pidMyShip_VesselType:
        SetAppCaption();
        break;
    case TPropID::pidMyShip_KeepCentered:
        if (fStrip)
            SetButtons();
        break;
    case TPropID::pidGeneralSettings_Language:
        Translate();
        // The catalogue's requests ask for the new language from now on, also when its
        // refresh for it cannot run yet.
        if (fNautiloftPart && fNautiloftPart->Nautiloft() && fSettings->GeneralSettings())
            fNautiloftPart->Nautiloft()->SetLanguage(fSettings->GeneralSettings()->Language());
        break;
    case TPropID::pidGeneralSettings_FormatLatitude:
    case TPropID::pidGeneralSettings_FormatLongitude:
        SetInstrumentsFormat({TInstrument::instrMouseCoords, TInstrument::instrGPSCoords});
        break;
    case TPropID::pidGeneralSettings_FormatCourse:
        SetInstrumentsFormat({TInstrument::instrCoG, TInstrument::instrCtS});
        break;
    case TPropID::pidGeneralSettings_FormatSpeed:
    case TPropID::pidGeneralSettings_UnitSpeed:
        SetInstrumentsFormat({TInstrument::instrSoG});
        break;
    case TPropID::pidGeneralSettings_PreventSleep:
        if (Settings && Settings->GeneralSettings())
            RunLogged("TFormMain.DoSettingChanged",
                      [&] { ApplyPreventSleep(Settings->GeneralSettings()->PreventSleep()); });
        break;
    case TPropID::pidAIS_ShowLabel:
    case TPropID::pidAIS_ShowSpeed:
    case TPropID::pidAIS_ShowCourse:
    case TPropID::pidAIS_ShowTrail:
    case TPropID::pidAIS_HideNonMovingTargets:
        if (fStrip)
            SetButtons();
        break;
    default:
        break;
    }
}

// A question for the user on the notification bar, answered once (Yes gives 6). The rest of
// the window lies under the overlay until then.
void TFormMain::DoNotifyAsk(QObject*, const QString& aText, std::function<void(int)> aOnResult) {
    if (!NotifyDlg) {
        aOnResult(static_cast<int>(TModalResult::mrCancel));
        return;
    }
    NotifyDlg->NotifyAsk(TMsgDlgType::mtConfirmation, aText,
                         [aOnResult](TModalResult aResult) { aOnResult(static_cast<int>(aResult)); });
}

QRegion TFormMain::ChartControlsRegion() const {
    if (!fFrameMap)
        return {};
    TFloatingFrames& frames = fFrameMap->FloatingFrames();
    const QWidget* area = frames.Area();
    if (!area || !area->isVisibleTo(layoutMain))
        return {};
    // The strip over the chart's top by its own panels, not as the band it covers.
    QRegion region = frames.ControlsRegion(false).translated(area->mapTo(layoutMain, QPoint(0, 0)));
    if (fStrip && fStrip->isVisibleTo(layoutMain))
        for (const QWidget* panel : fStrip->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (panel->isVisibleTo(layoutMain))
                region += QRect(panel->mapTo(layoutMain, QPoint(0, 0)), panel->size());
    return region;
}

void TFormMain::ShowModalOverlay(bool aOn) {
    if (!fModalOverlay)
        return;
    if (aOn) {
        fModalOverlay->setGeometry(layoutMain->rect());
        // Clicks on the chart's controls go through: a man overboard does not wait for an answer.
        const QRegion controls = ChartControlsRegion();
        if (controls.isEmpty())
            fModalOverlay->clearMask();
        else
            fModalOverlay->setMask(QRegion(layoutMain->rect()) - controls);
        fModalOverlay->show();
        fModalOverlay->raise();
    } else {
        fModalOverlay->hide();
    }
}

// First show -----------------------------------------------------------------------------------

void TFormMain::showEvent(QShowEvent* aEvent) {
    QMainWindow::showEvent(aEvent);
    if (fShownOnce)
        return;
    fShownOnce = true;
    RunLogged("TFormMain.FormShow", [&] { FormShow(); });
}

void TFormMain::FormShow() {
    Log(QStringLiteral("TFormMain.FormShow - start"));
    PlaceOnDisplay();
    fSettings->LoadProperties(TSettingsGroups{TSettingsGroup::sgAISSettings});
    fFrameMap->ApplyAISSettings();
    fFrameMap->Initialize();
    ShowInstruments(DefaultInstruments);
    ClearInstruments(AllInstruments);
    PlaceStrip();
    timerDelayedStartup.start();
    if (FormSplash)
        FormSplash->CloseForm();
    UpdateMainBadges(*this);
    Log(QStringLiteral("TFormMain.FormShow - end"));
}

void TFormMain::PlaceOnDisplay() {
    QScreen* primary = QGuiApplication::primaryScreen();
    const QSizeF desktop = primary ? QSizeF(primary->availableVirtualSize()) : QSizeF(size());
    Log(Format(QStringLiteral("Desktop w x h: %0.1f, %0.1f"), {desktop.width(), desktop.height()}));
    Log(Format(QStringLiteral("  Minimal constraints w x h: %d, %d"), {cMinimalWidth, cMinimalHeight}));
    TGeneralSettings* general = fSettings->GeneralSettings();
    bool maximise = false;
    if (desktop.width() <= cMinimalWidth || desktop.height() <= cMinimalHeight) {
        setMinimumSize(0, 0);
        // The whole display first: without a window manager (a kiosk, a bare X server) nothing
        // carries out the maximising, and the bounds of a larger display would stay.
        if (primary)
            setGeometry(primary->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
        Log(Format(QStringLiteral("  SetSmallDisplay w x h: %0.1f, %0.1f"),
                   {desktop.width(), desktop.height()}));
    } else {
        setMinimumSize(cMinimalWidth, cMinimalHeight);
        if (general->HasFormBounds()) {
            setGeometry(general->FormPsnX(), general->FormPsnY(), general->FormWidth(),
                        general->FormHeight());
            Log(Format(QStringLiteral("  SetNormalDisplayA w x h: %d, %d"),
                       {general->FormWidth(), general->FormHeight()}));
            // A window closed maximised comes back maximised, over its last normal bounds.
            maximise = general->FormMaximized();
        } else {
            setWindowState(windowState() | Qt::WindowMaximized);
            Log(Format(QStringLiteral("  SetNormalDisplayB w x h: %0.1f, %0.1f"),
                       {desktop.width(), desktop.height()}));
        }
    }
    EnsureVisible();
    if (maximise) {
        setWindowState(windowState() | Qt::WindowMaximized);
        Log(QStringLiteral("  SetNormalDisplayA: maximised, as it was closed"));
    }
}

void TFormMain::EnsureVisible() {
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return; // the window manager keeps a maximised window on its display
    std::vector<QRectF> workAreas;
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Display 0 is the primary one, as the system counts them.
    if (QScreen* primary = QGuiApplication::primaryScreen())
        workAreas.push_back(primary->availableGeometry());
    for (QScreen* screen : screens)
        if (screen != QGuiApplication::primaryScreen())
            workAreas.push_back(screen->availableGeometry());
    const QRect placed = KeepOnDisplay(QRectF(geometry()), workAreas);
    // The minimum size must not keep the window larger than the work area it was fitted to.
    setMinimumSize(std::min(minimumWidth(), placed.width()), std::min(minimumHeight(), placed.height()));
    setGeometry(placed);
    Log(QStringLiteral("  EnsureVisible: clamped form to display work area"));
}
