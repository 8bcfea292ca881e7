/*
 * Runs the main window's side bar: it makes the menu, registers the page types and connects each
 * page to the chart, the settings and the services. The menu calls back for a page's settings
 * object, for its wiring and once it is shown. Page requests that need the whole chart go through
 * Queue, which lets the click finish, closes the side bar and then acts. Routes and tracks are
 * remembered by GUID across such a delay and looked up again, since the page may have removed
 * them. The GUID of the previewed route is kept, so that hiding the menu can take the preview off
 * the chart.
 */
#include "uFormMain_SideBar.h"

#include "uAISSettings.h"
#include "uAccountSessionStart.h"
#include "uAccountSettings.h"
#include "uAppSettings.h"
#include "uCheckInternet.h"
#include "uCommandEngine.h"
#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uDateTime.h"
#include "uDialogCentring.h"
#include "uDlgShowTips.h"
#include "uECNativeMap.h"
#include "uFMX.ShellUtils.h"
#include "uFormMain.h"
#include "uFormMain_Monitors.h"
#include "uFormMain_Nautiloft.h"
#include "uFormMain_RoutesPage.h"
#include "uFormMain_ServicePages.h"
#include "uFormat.h"
#include "uFrameFloat_Terminal.h"
#include "uFrameMap.h"
#include "uFrameMapNotes.h"
#include "uFrameMapRouteRequests.h"
#include "uFrameMapRoutes.h"
#include "uFrameMapTracks.h"
#include "uFrameSearchbar.h"
#include "uFrameSettings_about.h"
#include "uFrameSettings_account.h"
#include "uFrameSettings_charts.h"
#include "uFrameSettings_customlist.h"
#include "uFrameSettings_feedback.h"
#include "uFrameSettings_general.h"
#include "uFrameSettings_help.h"
#include "uFrameSettings_layers.h"
#include "uFrameSettings_library.h"
#include "uFrameSettings_map.h"
#include "uFrameSettings_myship.h"
#include "uFrameSettings_nautiloft.h"
#include "uFrameSettings_news.h"
#include "uFrameSettings_routes.h"
#include "uFrameSettings_routesettings.h"
#include "uFrameSettings_sourcemanager.h"
#include "uFrameSettings_tracks.h"
#include "uFrameSettings_tracksettings.h"
#include "uFrameSettings_userlayers.h"
#include "uFrame_MyShip_Dashboard.h"
#include "uGeneralSettings.h"
#include "uGlobalParams.h"
#include "uGuardedCall.h"
#include "uHomeHarbourGroups.h"
#include "uLayers.h"
#include "uLocalLibrary.h"
#include "uLogging.h"
#include "uMapSettings.h"
#include "uMyShip.h"
#include "uNewsItems.h"
#include "uNightRefresh.h"
#include "uNoteCollections.h"
#include "uOverlays.h"
#include "uRoute.h"
#include "uRouteSettings.h"
#include "uRoutes.h"
#include "uSession.h"
#include "uSharedUtils.h"
#include "uSideMenu.h"
#include "uTrackHelpers.h"
#include "uTrackSettings.h"
#include "uTracks.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

TFormMainSideBar::TFormMainSideBar(TFormMain& aOwner)
    : fOwner(aOwner), fMenu(new TSideMenu(&aOwner, aOwner.layoutMain)) {
    // The pages of the settings area: each is made through the settings factory by its type.
    TFormMainNautiloft::RegisterPage();
    // Registration comes before the menu's callbacks are set, so every type is known to the
    // factory before a page can be wired here.
    TFrameSettings_sourcemanager::Register();
    TFrameSettings_General::Register();
    TFrameSettings_MyShip::Register();
    TFrameSettings_Account::Register();
    TFrameSettings_UserLayers::Register();
    TFrameSettings_Map::Register();
    TFrameSettings_Charts::Register();
    TFrameSettings_layers::Register();
    TFrameSettings_library::Register();
    TFrameSettings_RouteSettings::Register();
    TFrameSettings_Tracks::Register();
    TFrameSettings_TrackSettings::Register();
    TFrameSettings_Routes::Register();
    TFrameSettings_About::Register();
    TFrameSettings_Help::Register();
    TFrameSettings_News::Register();
    TFrameSettings_Feedback::Register();

    TSideMenu* menu = fMenu.data();
    menu->OnObjectOf = [this](TSettingsType aType) { return SettingsObjectOf(aType); };
    menu->OnWirePage = [this](TFrameSettings_Custom* aPage, TSettingsType aType, QListWidgetItem* aSender) {
        WirePage(aPage, aType, aSender);
    };
    menu->OnPageShown = [this](TFrameSettings_Custom* aPage, TSettingsType aType) {
        PageShown(aPage, aType);
    };
    menu->OnHidden = [this] { MultiViewHidden(); };
    menu->OnNotices = [this] {
        // The notices need the whole chart: the side bar goes first. The notices layer draws
        // them on the chart once it is there.
        Queue([this] {
            CloseSidebar();
            if (TFrameMap* map = fOwner.FrameMap())
                map->DisplayNoticesAndMarkers();
        });
    };
    // The click is handled to its end before the window starts closing.
    menu->OnQuit = [this] { Queue([this] { actExitApp->trigger(); }); };
    menu->OnServiceState = [] {
        // Built afresh at each call from the application settings; without settings the menu gets
        // the default state. The two unread counts are the ones the help and news pages store
        // before they ask for a badge refresh.
        TServiceMenuState state;
        if (TAppSettings* app = Settings ? Settings->AppSettings() : nullptr) {
            state.UnreadTips = app->fNewTipsCount;
            state.UnreadNews = app->fNewMessageCount;
            // A new version that is already installed no longer counts: IsNewVersion() and
            // IsInstalled() both true give false.
            state.NewVersion =
                app->AppInfo() && app->AppInfo()->IsNewVersion() && !app->AppInfo()->IsInstalled();
            state.LibraryHasContent = app->LocalLibrary() && app->LocalLibrary()->HasContent();
        }
        return state;
    };
    // The own ship's card above the main menu, fresh each time the side bar opens.
    fDashboard = new TFrameMyShipDashboard(menu->layoutDashboard);
    menu->layoutDashboard->layout()->addWidget(fDashboard);
    // The global Settings may still be null here. The card then gets no ship, and OnStartShowing
    // below sets the ship again at each opening.
    fDashboard->SetMyShip(Settings ? Settings->MyShip() : nullptr);
    fDashboard->Refresh();
    menu->OnStartShowing = [this] {
        UpdateMicroMessage();
        if (fDashboard) {
            fDashboard->SetMyShip(Settings ? Settings->MyShip() : nullptr);
            fDashboard->Refresh();
        }
    };

    if (TFrameMap* map = fOwner.FrameMap()) {
        // Captures a guarded copy of the menu pointer instead of this, so the chart reads a
        // covered width of 0 once the menu has gone.
        map->Routes().SideMenuWidth = [guard = fMenu] { return guard ? guard->CoveredWidth() : 0; };
        TFrameMapRouteRequests& requests = map->RouteRequests();
        // The capture copies the handler set earlier before the assignment replaces it, so both
        // run: the earlier one first, then the side bar's. Assigning without this copy would
        // silence the other listener.
        requests.OnBeforeRouteRequest = [this, previous = requests.OnBeforeRouteRequest](QObject* Sender) {
            if (previous)
                previous(Sender);
            DoBeforeRouteRequest();
        };
        requests.OnAfterRouteRequest = [this, previous = requests.OnAfterRouteRequest](QObject* Sender) {
            if (previous)
                previous(Sender);
            DoAfterRouteRequest();
        };
    }
    LinkMasterButton();
    CreateActions();

    // Must exist before SetTimerNightRefreshInterval, which uses fNightRefresh without a null
    // check. The timer itself belongs to the main window.
    fNightRefresh =
        std::make_unique<TNightRefresh>(fOwner.timerNightRefresh, [this] { timerNightRefreshTimer(); });
    SetTimerNightRefreshInterval();
    // Shows the message that is due now; otherwise it would first appear at the next night refresh
    // or opening of the side bar.
    UpdateMicroMessage();
}

TFormMainSideBar::~TFormMainSideBar() {
    // These hooks sit in the chart and were set by this object, two of them with a pointer to it,
    // so they are emptied before it goes.
    if (TFrameMap* map = fOwner.FrameMap()) {
        map->Routes().SideMenuWidth = nullptr;
        map->RouteRequests().OnBeforeRouteRequest = nullptr;
        map->RouteRequests().OnAfterRouteRequest = nullptr;
    }
    // Deletes the menu here and with it the calls still waiting in Queue, which capture this
    // object. If the menu has gone already the guarded pointer is null, and deleting null does
    // nothing.
    delete fMenu.data();
}

TSideMenu* TFormMainSideBar::Menu() const {
    return fMenu.data();
}

// Makes each action the same way through one local function: a child of the main window, with an
// object name, added to the window and run through RunLogged under that name. The lambdas use
// fMenu directly, so the actions count on the menu being there.
void TFormMainSideBar::CreateActions() {
    auto make = [this](QAction*& aAction, const char* aName, const QString& aText,
                       std::function<void()> aOnTrigger) {
        aAction = new QAction(aText, &fOwner);
        aAction->setObjectName(QString::fromUtf8(aName));
        // Only the pointer aName is captured, not its characters, so callers must pass text that
        // outlives the action, as the string literals below do. The window is the connection's
        // context, which ends it when the window goes.
        QObject::connect(aAction, &QAction::triggered, &fOwner,
                         [aName, aOnTrigger = std::move(aOnTrigger)] { RunLogged(aName, aOnTrigger); });
        fOwner.addAction(aAction);
    };
    make(actGotoSubmenu, "actGotoSubmenu", InlineText(QStringLiteral("Terug")),
         [this] { fMenu->GotoSubmenu(); });
    make(actGotoMenu, "actGotoMenu", InlineText(QStringLiteral("Terug")), [this] { fMenu->GotoMenu(); });
    make(actGotoMenuArea, "actGotoMenuArea", QString(), [this] { fMenu->GotoMenuArea(); });
    make(actNewRoute, "actNewRoute", InlineText(QStringLiteral("Nieuwe route")), [this] { DoAddRoute(); });
    make(actNewRouteManual, "actNewRouteManual", InlineText(QStringLiteral("Nieuwe handmatige route")),
         [this] {
             // After the new route has started on the chart (DoAddRoute's queued call).
             DoAddRoute();
             // Both queued calls have the same receiver, and Qt delivers them in the order they
             // were posted: AddRoute has been called by the time the manual service is selected.
             // Selecting it directly here would come before the route was started.
             Queue([this] {
                 if (TFrameMap* map = fOwner.FrameMap())
                     map->RouteRequests().SelectManualService();
             });
         });
    make(actSettingsKoppelingen, "actSettingsKoppelingen", QStringLiteral("Settings | Koppelingen"), [this] {
        fOwner.ExecCommand(TCommand::cmdGoto, QStringLiteral("SETTINGS-CONNECTIONS"), QString());
    });
    make(actExitApp, "actExitApp", InlineText(QStringLiteral("Afsluiten")), [this] {
        CloseSidebar();
        fOwner.close();
    });
}

void TFormMainSideBar::LinkMasterButton() {
    // Each link in the chain may be missing, and then nothing is linked: the chart, its search bar
    // or the button.
    TFrameMap* map = fOwner.FrameMap();
    if (fMenu && map && map->SearchBar() && map->SearchBar()->btnMenu)
        fMenu->DoLinkMasterButton(map->SearchBar()->btnMenu);
}

void TFormMainSideBar::Queue(std::function<void()> aCall) {
    // Runs aCall from the event loop, after the handler that asked for it has returned, even
    // though both are on the same thread. The menu is the receiver: when it is destroyed first, Qt
    // drops the waiting call. A page can therefore ask for the side bar to close without being
    // taken away in the middle of its own click handler.
    QMetaObject::invokeMethod(
        fMenu.data(), [aCall = std::move(aCall)] { RunLogged("TFormMain.QueuedRelay", [&] { aCall(); }); },
        Qt::QueuedConnection);
}

void TFormMainSideBar::CloseSidebar() {
    if (fMenu)
        fMenu->HideMaster();
}

TFrameSettings_Custom* TFormMainSideBar::ShowSettingsDetails(TSettingsType aType, TObject* aObject) {
    // Null stands in the place of the list item, since no menu entry was clicked. The result is
    // null when the menu has gone.
    return fMenu ? fMenu->ShowSettingsDetails(nullptr, aType, aObject) : nullptr;
}

TObject* TFormMainSideBar::SettingsObjectOf(TSettingsType aType) const {
    // Gives the object a page of this type works on, or null when there are no settings or the
    // type has none. The objects stay the property of the settings; the pages get bare pointers.
    TSettings* s = fOwner.SettingsRoot();
    if (!s)
        return nullptr;
    switch (aType) {
    case TSettingsType::stGeneralSettings:
        return s->GeneralSettings();
    case TSettingsType::stMapSettings:
        return s->MapSettings();
    case TSettingsType::stRouteSettings:
        return s->RouteSettings();
    case TSettingsType::stTrackSettings:
        return s->TrackSettings();
    case TSettingsType::stMyShipSettings:
        return s->MyShip();
    case TSettingsType::stAccountSettings:
        return s->AccountSettings();
    case TSettingsType::stMaps:
        return s->Overlays();
    case TSettingsType::stLayers:
        return s->Layers();
    case TSettingsType::stUserLayers:
        return s->Collections();
    case TSettingsType::stRoutes:
        return s->Routes();
    case TSettingsType::stTracks:
        return s->Tracks();
    // These seven service types share one object, the application settings, which also hold the
    // tips, the news and the library.
    case TSettingsType::stApplicationSettings:
    case TSettingsType::stFeedback:
    case TSettingsType::stHelpOnline:
    case TSettingsType::stAbout:
    case TSettingsType::stNews:
    case TSettingsType::stTips:
    case TSettingsType::stLibrary:
        return s->AppSettings();
    case TSettingsType::stNautiloft:
        // The shop's data comes from its own part of the main window, not from the settings, and
        // that part may be absent.
        return fOwner.NautiloftPart() ? fOwner.NautiloftPart()->Nautiloft() : nullptr;
    // The source manager has no settings object; WirePage hands it the engine and its sources
    // instead.
    case TSettingsType::stNMEASourceManager:
    case TSettingsType::stNone:
        return nullptr;
    }
    // The switch has no default, so a compiler can warn about a type added later. This return
    // covers a value outside the list.
    return nullptr;
}

// The pages --------------------------------------------------------------------------------

void TFormMainSideBar::WirePage(TFrameSettings_Custom* aPage, TSettingsType aType, QListWidgetItem* aSender) {
    // First come the settings and callbacks shared by the page types, then one branch for the kind
    // of page, which ends the method. The earlier branches go by the page's class, the later ones
    // by aType. A new kind of page needs its branch before the source manager's test, because that
    // one returns for the types it does not handle. aPage must not be null.
    aPage->SetExpertModus(paramExpertModus);
    aPage->OnLog = [this](const QString& aText, TLogLevel aLevel) { fOwner.DoLog(aText, aLevel); };
    aPage->OnCloseSidebar = [this](TObject*) { CloseSidebar(); };
    if (auto* shop = dynamic_cast<TFrameSettings_Nautiloft*>(aPage)) {
        // Without the shop's part the page keeps only the shared callbacks set above.
        if (fOwner.NautiloftPart())
            fOwner.NautiloftPart()->WirePage(shop);
        return;
    }
    if (auto* layers = dynamic_cast<TFrameSettings_UserLayers*>(aPage)) {
        // Showing a collection's notes needs the whole chart: the side bar goes first, then
        // the chart's notes window lists them. The collection is looked up again: the page
        // may have removed it meanwhile.
        layers->OnShowUserCollection = [this](TObject*, TNoteCollection* aCollection) {
            Queue([this, aCollection] {
                CloseSidebar();
                TSettings* settings = fOwner.SettingsRoot();
                TNoteCollections* collections = settings ? settings->Collections() : nullptr;
                TFrameMap* map = fOwner.FrameMap();
                if (!collections || !map || !aCollection)
                    return;
                // aCollection may point to a removed collection by now, so it is only compared
                // with the addresses in the list and handed on once it has been found there.
                const std::vector<TNoteCollection*>& all = collections->NoteCollections();
                if (std::find(all.begin(), all.end(), aCollection) != all.end())
                    map->Notes().ShowNotes(aCollection);
            });
        };
        // The chart's part in the page's edits of a collection.
        layers->OnRemoveNoteCollectionFromMap = [this](TObject*, TNoteCollection* aCollection) {
            if (TFrameMap* map = fOwner.FrameMap(); map && aCollection)
                map->Notes().RemoveNoteCollectionFromMap(aCollection);
        };
        layers->OnBeforeEditLayer = [this](TObject*, TNoteCollection* aCollection) {
            if (TFrameMap* map = fOwner.FrameMap(); map && aCollection)
                map->Notes().HideNotes(aCollection);
        };
        layers->OnLayerChanged = [this](TObject*, TNoteCollection* aCollection) {
            if (TFrameMap* map = fOwner.FrameMap(); map && aCollection) {
                map->Notes().UserLayerChanged(aCollection);
                map->MapRefresh(QStringLiteral("TFormMain.DoUserLayerChanged"), false);
            }
        };
        return;
    }
    if (auto* shipPage = dynamic_cast<TFrameSettings_MyShip*>(aPage)) {
        // The harbour groups are read from the chart's shapes; without a chart the page gets no
        // source for them.
        if (TFrameMap* map = fOwner.FrameMap())
            shipPage->SetHomeHarbourGroupsSource(HomeHarbourGroupsOf(&map->Shapes()));
        return;
    }
    if (auto* accountPage = dynamic_cast<TFrameSettings_Account*>(aPage)) {
        // The session may have been settled before this page existed, so its state is shown at
        // once. Later changes arrive through AccountSessionChanged.
        ShowAccountSession(accountPage);
        return;
    }
    if (auto* mapPage = dynamic_cast<TFrameSettings_Map*>(aPage)) {
        mapPage->OnScaleChange = [this](TObject*, float aValue) {
            if (TFrameMap* map = fOwner.FrameMap())
                map->UpdateScale(aValue);
        };
        // The page deletes the buffered tile files itself, on a pool thread and only files of
        // the tile layout; the chart forgets the tiles it holds in memory.
        mapPage->OnClearCache = [this](TObject*) {
            if (TFrameMap* map = fOwner.FrameMap(); map && map->Map)
                map->Map->ClearCache();
        };
        return;
    }
    if (auto* tracksPage = dynamic_cast<TFrameSettings_Tracks*>(aPage)) {
        tracksPage->OnUpdateTotals = [this](TObject*, TTracks* aTracks) {
            // Counts with ListedCount, as PageShown does, so the title follows one rule whether
            // the page has just opened or its list has changed.
            DoUpdateTrackTotals(TFrameSettings_Tracks::ListedCount(aTracks));
        };
        tracksPage->OnCreateRouteFromTrack = [this](TObject*, TTrack* aTrack) {
            if (!aTrack)
                return;
            // The source wraps the track and lives on the stack, so the conversion has to be
            // finished when this handler returns. That is why it is called directly and not
            // through Queue.
            TTrackRouteSource source(*aTrack);
            RunLogged("TFormMain.DoCreateRouteFromTrack", [&] { DoCreateRouteFromTrack(&source); });
        };
        // Playback needs the whole chart: the side bar goes first, then the player opens.
        tracksPage->OnPlaybackTrack = [this](TObject*, TTrack* aTrack) {
            // The handler is tested here and once more in the queued call, as it may have been
            // taken away in between. With none set the side bar stays open.
            if (!aTrack || !OnPlaybackTrack)
                return;
            // The GUID is kept instead of the pointer, because the track may be deleted before the
            // queued call runs. If it is not found then, the side bar has closed and no player
            // opens.
            const QUuid guid = aTrack->GUID();
            Queue([this, guid] {
                CloseSidebar();
                TTracks* tracks = Settings ? Settings->Tracks() : nullptr;
                if (!tracks || !OnPlaybackTrack)
                    return;
                for (const auto& track : tracks->Tracks())
                    if (track->GUID() == guid) {
                        OnPlaybackTrack(track.get());
                        // Ends the search at once, so the loop does not go on through a list that
                        // the handler may have changed.
                        return;
                    }
            });
        };
        tracksPage->OnPreviewTrack = [this](TObject*, TTrack* aPrevTrack, TTrack* aTrack) {
            if (TFrameMap* map = fOwner.FrameMap())
                map->Tracks().PreviewTrack(aPrevTrack, aTrack);
        };
        tracksPage->OnGetActiveTrack = [this]() -> TTrack* {
            TFrameMap* map = fOwner.FrameMap();
            return map ? map->Tracks().GetOpenTrack() : nullptr;
        };
        return;
    }
    if (auto* routesPage = dynamic_cast<TFrameSettings_Routes*>(aPage)) {
        routesPage->OnAddRoute = [this](TObject*) { DoAddRoute(); };
        routesPage->OnShowRoute = [this](TObject*, TRoute* aRoute) { DoShowRoute(aRoute); };
        routesPage->OnUseRoute = [this](TObject*, TRoute* aRoute) { DoUseRoute(aRoute); };
        routesPage->OnPreviewRoute = [this](TObject*, TRoute* aPrevious, TRoute* aRoute) {
            DoPreviewRoute(aPrevious, aRoute);
        };
        routesPage->OnUpdateTotals = [this](TObject*, const std::vector<TRoute*>& aRoutes) {
            UpdateRouteTotals(&aRoutes);
        };
        routesPage->OnGetActiveRoute = [this]() -> TRoute* {
            TFrameMap* map = fOwner.FrameMap();
            return map ? map->Routes().GetOpenRoute() : nullptr;
        };
        // The controller is passed as a function rather than a pointer, so that each request gets
        // the one that exists at that time.
        BindRoutesPageSync(routesPage, [this] { return fOwner.RouteSync(); });
        BindRoutesPageTrash(routesPage, &fOwner);
        // Comes after the two bindings: showing the page may start a sync, which needs the route
        // to the controller to be in place.
        DisplayRoutesPageOnOpen(routesPage, Settings ? Settings->RouteSettings() : nullptr, CheckInternet);
        return;
    }
    // From here the type chooses the branch. The functions called check the page's class
    // themselves and do nothing for a page that does not match.
    if (aType == TSettingsType::stAbout) {
        WireAboutPage(fOwner, aPage);
        return;
    }
    if (aType == TSettingsType::stNews) {
        // OnUpdateBadges is read when the page reports, not copied now, so a handler that is set
        // or replaced after the page was made is still the one called.
        WireNewsPage(aPage, fMenu->btnBack2, fMenu->lblSettings, [this] {
            if (OnUpdateBadges)
                OnUpdateBadges();
        });
        return;
    }
    if (aType == TSettingsType::stFeedback) {
        WireFeedbackPage(fOwner, aPage);
        return;
    }
    if (aType == TSettingsType::stHelpOnline) {
        WireHelpPage(aPage, [this] {
            if (OnUpdateBadges)
                OnUpdateBadges();
        });
        return;
    }
    // The rest of the method is for the source manager page alone.
    if (aType != TSettingsType::stNMEASourceManager)
        return;
    auto* page = dynamic_cast<TFrameSettings_sourcemanager*>(aPage);
    if (!page)
        return;
    page->SetBackButton(fMenu->btnBack2);
    // The back button may be restored only if the page was opened from a list item; a null sender
    // means it was opened in another way.
    page->SetAllowRestoreBackButton(aSender != nullptr);
    page->SetTitleLabel(fMenu->lblSettings);
    page->SetExpertModus(paramExpertModus);
    // Without an engine the page opens with no engine and no sources set, but its callbacks are
    // still bound.
    if (TNMEAEngine* engine = fOwner.Engine()) {
        page->SetEngine(engine);
        page->SetSources(engine->Sources());
    }
    page->SetOnStartSource(
        [this](TObject* Sender, TNMEASource* aSource) { fOwner.DoStartSource(Sender, aSource); });
    page->SetOnStopSource(
        [this](TObject* Sender, TNMEASource* aSource) { fOwner.DoStopSource(Sender, aSource); });
    // Copies the stored AIS options into the page. The save handler below copies the same five
    // back, so an option added here has to be added there too.
    if (TAISSettings* ais = Settings ? Settings->AISSettings() : nullptr) {
        page->SetShowLabel(ais->ShowLabel());
        page->SetShowSpeed(ais->ShowSpeed());
        page->SetShowCourse(ais->ShowCourse());
        page->SetHideNonMovingTargets(ais->HideNonMovingTargets());
        page->SetShowTrail(ais->ShowTrail());
    }
    // DoSaveAISSettings: only while the page is still the one shown.
    QPointer<TFrameSettings_sourcemanager> guard(page);
    page->SetOnSaveAISSettings([this, guard](TObject*) {
        TAISSettings* ais = Settings ? Settings->AISSettings() : nullptr;
        // A page that has been replaced must not write its old values over the settings, hence the
        // comparison with the current page besides the null checks.
        if (!guard || !ais || fMenu->CurrSettings() != guard.data())
            return;
        ais->SetShowLabel(guard->ShowLabel());
        ais->SetShowSpeed(guard->ShowSpeed());
        ais->SetShowCourse(guard->ShowCourse());
        ais->SetHideNonMovingTargets(guard->HideNonMovingTargets());
        ais->SetShowTrail(guard->ShowTrail());
        // By now the settings hold all five values, so they are saved together, and the chart is
        // told to apply them after that.
        ais->SaveProperties();
        if (TFrameMap* map = fOwner.FrameMap())
            map->ApplyAISSettings();
    });
    page->SetonDeliverySettingsChanged([this](TObject*) {
        // The monitors may not exist; the changed delivery settings then have no queue monitor to
        // update.
        if (fOwner.Monitors())
            fOwner.Monitors()->Manager().UpdateQueueMonitor();
    });
}

void TFormMainSideBar::ShowRouteWarning(TFrameSettings_Custom* aPage) {
    // Takes the first state that holds, in the order recording, sailing a route, route request: if
    // the chart is both recording and tracking, the recording text is shown. A warning also
    // disables the page's functions. With nothing going on, only the warning is hidden.
    auto* list = dynamic_cast<TFrameSettings_Customlist*>(aPage);
    TFrameMap* map = fOwner.FrameMap();
    if (!list || !map)
        return;
    QString warning;
    // RouteRequestRunning, in the last test of this chain, is an optional callback and is tested
    // for being set before it is called.
    if (map->IsRecording())
        warning = QStringLiteral("Op dit moment wordt een route opgenomen");
    else if (map->IsTracking())
        warning = QStringLiteral("Op dit moment wordt een route gevaren");
    else if (map->RouteRequestRunning && map->RouteRequestRunning())
        warning = QStringLiteral("Op dit moment wordt een routeadvies opgevraagd");
    if (warning.isEmpty()) {
        list->HideWarning();
        return;
    }
    list->ShowWarning(InlineText(warning));
    list->EnableFunctions(false);
}

void TFormMainSideBar::AccountSessionChanged() {
    // Passes a changed session on to the current page only: the account page shows the new state
    // and the own ship page checks the account again. Other pages need nothing, and an account
    // page opened later reads the state when it is wired.
    TFrameSettings_Custom* page = fMenu ? fMenu->CurrSettings() : nullptr;
    if (auto* accountPage = dynamic_cast<TFrameSettings_Account*>(page))
        ShowAccountSession(accountPage);
    else if (auto* shipPage = dynamic_cast<TFrameSettings_MyShip*>(page))
        shipPage->CheckForValidAccount();
}

void TFormMainSideBar::ShowAccountSession(TFrameSettings_Account* aPage) {
    const TAccountSessionStart* session = fOwner.AccountSession();
    // The user's own steps on the page (a login, a new account) are left alone.
    if (!session || !aPage || aPage->LoggingIn() ||
        aPage->tcMain->currentWidget() != aPage->tiAccountExisting)
        return;
    // Each state is turned into the page's own response method, so the page looks the same as
    // after an answer to a login. A service error and a missing connection share one response.
    switch (session->State()) {
    case TAccountSessionState::assLoggedIn:
        aPage->Response_Processed();
        break;
    case TAccountSessionState::assNoAccount:
        aPage->Response_NoAccount();
        break;
    case TAccountSessionState::assInvalidPassword:
        aPage->Response_InvalidPassword();
        break;
    case TAccountSessionState::assServiceError:
    case TAccountSessionState::assNoConnection:
        aPage->Response_NoConnection();
        break;
    default:
        // Logged out: the tab as it stands, the login form and no logout button.
        aPage->DisplayAccountExisting();
        break;
    }
}

void TFormMainSideBar::PageShown(TFrameSettings_Custom* aPage, TSettingsType aType) {
    // Adds what depends on the moment of showing: the warning about a running activity and the
    // number in the title. Both are for the routes and tracks pages; other types pass through
    // unchanged.
    if (aType == TSettingsType::stRoutes) {
        ShowRouteWarning(aPage);
        TRoutes* routes = Settings ? Settings->Routes() : nullptr;
        // Holds bare pointers just for the count below. Without settings it stays empty, and the
        // title then has no number.
        std::vector<TRoute*> list;
        if (routes)
            for (const auto& route : routes->Routes())
                list.push_back(route.get());
        UpdateRouteTotals(&list);
    } else if (aType == TSettingsType::stTracks) {
        ShowRouteWarning(aPage);
        TTracks* tracks = Settings ? Settings->Tracks() : nullptr;
        DoUpdateTrackTotals(TFrameSettings_Tracks::ListedCount(tracks));
    }
}

namespace {
// The routes or tracks page now shown, or null.
TFrameSettings_Customlist* RouteOrTrackPage(TSideMenu* aMenu) {
    // The type is tested as well as the class, because other pages may also derive from the list
    // page and must not get the route warning.
    TFrameSettings_Custom* page = aMenu ? aMenu->CurrSettings() : nullptr;
    if (!page ||
        (page->SettingsType() != TSettingsType::stRoutes && page->SettingsType() != TSettingsType::stTracks))
        return nullptr;
    return dynamic_cast<TFrameSettings_Customlist*>(page);
}
} // namespace

void TFormMainSideBar::DoBeforeRouteRequest() {
    // Reaches only a page that is already open. One opened during the request gets the same text
    // from ShowRouteWarning, provided the chart reports the request as running.
    if (TFrameSettings_Customlist* page = RouteOrTrackPage(fMenu.data())) {
        page->ShowWarning(InlineText(QStringLiteral("Op dit moment wordt een routeadvies opgevraagd")));
        page->EnableFunctions(false);
    }
}

void TFormMainSideBar::DoAfterRouteRequest() {
    // Looks the page up again: the user may have opened another one during the request, and then
    // there is nothing to undo.
    if (TFrameSettings_Customlist* page = RouteOrTrackPage(fMenu.data())) {
        page->HideWarning();
        page->EnableFunctions(true);
    }
}

void TFormMainSideBar::MultiViewHidden() {
    // Takes the preview off the chart by passing the route as the previous one with no successor.
    // If the route has been deleted meanwhile, TempRoute gives null and the chart is not called.
    if (TRoute* route = TempRoute())
        if (TFrameMap* map = fOwner.FrameMap())
            RunLogged("TFormMain.MultiViewHidden", [&] { map->PreviewRoute(route, nullptr); });
    // Cleared in either case, so a second hide does not end the same preview again.
    fTempRoute = QUuid();
}

// Routes ------------------------------------------------------------------------------------

TRoute* TFormMainSideBar::RouteByGUID(const QUuid& aGUID) const {
    TRoutes* routes = Settings ? Settings->Routes() : nullptr;
    // A null GUID means that no route is meant, so it is refused before the search, even if a
    // route in the list had one.
    if (aGUID.isNull() || !routes)
        return nullptr;
    // The list is searched from the start and the first match is returned. The pointer belongs to
    // the list, so callers use it at once and keep the GUID if they need the route later.
    for (const auto& route : routes->Routes())
        if (route->GUID() == aGUID)
            return route.get();
    return nullptr;
}

TRoute* TFormMainSideBar::TempRoute() const {
    return RouteByGUID(fTempRoute);
}

void TFormMainSideBar::DoAddRoute() {
    // Queued because the request comes from a page or an action in the side bar that is about to
    // close.
    Queue([this] {
        CloseSidebar();
        if (TFrameMap* map = fOwner.FrameMap())
            map->AddRoute();
    });
}

void TFormMainSideBar::DoShowRoute(TRoute* aRoute) {
    if (!aRoute)
        return;
    // The GUID is taken while the route certainly exists; the pointer is not used after this
    // method. If the route has gone by the time the call runs, the side bar still closes and the
    // chart shows nothing new.
    Queue([this, guid = aRoute->GUID()] {
        CloseSidebar();
        TRoute* route = RouteByGUID(guid);
        if (TFrameMap* map = fOwner.FrameMap(); map && route)
            map->DisplayRouteAsync(route, nullptr);
    });
}

void TFormMainSideBar::DoUseRoute(TRoute* aRoute) {
    if (!aRoute)
        return;
    // Follows the same path as DoShowRoute, but ends in UseRoute on the chart's routes.
    Queue([this, guid = aRoute->GUID()] {
        CloseSidebar();
        TRoute* route = RouteByGUID(guid);
        if (TFrameMap* map = fOwner.FrameMap(); map && route)
            map->Routes().UseRoute(route);
    });
}

void TFormMainSideBar::DoPreviewRoute(TRoute* aPrevious, TRoute* aRoute) {
    // Called directly, since the side bar stays open beside a preview. aPrevious is the route
    // whose preview ends and aRoute the one that starts; either may be null.
    if (TFrameMap* map = fOwner.FrameMap())
        map->PreviewRoute(aPrevious, aRoute);
    // Remembered for MultiViewHidden. Without a new route the null GUID says that nothing is being
    // previewed.
    fTempRoute = aRoute ? aRoute->GUID() : QUuid();
}

void TFormMainSideBar::UpdateRouteTotals(const std::vector<TRoute*>* aRoutes) {
    if (!fMenu)
        return;
    const QString text = InlineText(QStringLiteral("Routes"));
    // The number appears only when there is something to count: three routes give "Routes (3)",
    // and an empty or missing list gives plain "Routes". The cast is there because %d takes an
    // int.
    fMenu->lblSettings->setText(
        !aRoutes || aRoutes->empty()
            ? text
            : Format(QStringLiteral("%s (%d)"), {text, static_cast<int>(aRoutes->size())}));
}

void TFormMainSideBar::DoUpdateTrackTotals(int aCount) {
    if (!fMenu)
        return;
    const QString text = InlineText(QStringLiteral("Tracks"));
    // Zero and negative counts both give the plain title; 12 gives "Tracks (12)".
    fMenu->lblSettings->setText(aCount <= 0 ? text : Format(QStringLiteral("%s (%d)"), {text, aCount}));
}

void TFormMainSideBar::DoCreateRouteFromTrack(TRouteTrackSource* aTrack) {
    TRoutes* routes = Settings ? Settings->Routes() : nullptr;
    // A missing route list, a missing track and a track that AddFromTrack turns down all leave
    // route null and end in the same warning.
    TRoute* route = routes && aTrack ? routes->AddFromTrack(aTrack) : nullptr;
    if (route)
        // The title is the user's text and goes into a message that shows markup.
        fOwner.Notify(
            TMsgDlgType::mtInformation,
            Format(InlineText(QStringLiteral("Route \"%s\" is gemaakt.")), {route->Title().toHtmlEscaped()}));
    else
        fOwner.Notify(TMsgDlgType::mtWarning,
                      InlineText(QStringLiteral("Deze track kan niet worden omgezet naar een route.")));
}

// The night refresh ---------------------------------------------------------------------------

void TFormMainSideBar::SetTimerNightRefreshInterval() {
    // Needs fNightRefresh, which the constructor makes just before it calls this.
    fNightRefresh->Arm();
}

void TFormMainSideBar::timerNightRefreshTimer() {
    // Whether a message is due depends on the current time, so the answer can change while the
    // program keeps running with the side bar untouched.
    UpdateMicroMessage();
}

void TFormMainSideBar::UpdateMicroMessage() {
    if (!fMenu)
        return;
    TAppSettings* app = Settings ? Settings->AppSettings() : nullptr;
    TLocalMicroMessage* msg = app ? app->MicroMsg() : nullptr;
    // When no message is due an empty text is set, which replaces one shown earlier; simply
    // returning would leave an expired message in the menu.
    if (msg && msg->MustShow(NowLocal()))
        fMenu->SetMicroMessage(msg->Title(), msg->Bitmap());
    else
        fMenu->SetMicroMessage(QString());
}

// Openers -----------------------------------------------------------------------------------

void TFormMainSideBar::ShowSession() {
    TFrameMap* map = fOwner.FrameMap();
    TFrameFloat_Terminal* terminal = map ? map->GetTerminal() : nullptr;
    // Nothing is printed unless there is a chart with a terminal and a session.
    if (!terminal || !Session)
        return;
    terminal->PrintHdr(QStringLiteral("/SESSION"));
    // The labels in the lines below are padded to one width, so that the colons line up in the
    // terminal. Translations have to keep the padding for the same effect.
    terminal->Print(
        Format(InlineText(QStringLiteral("Eerste keer gebruikt: %s")), {DT2Str(Session->SessionFirst())}));
    terminal->Print(
        Format(InlineText(QStringLiteral("Sessie start        : %s")), {DT2Str(Session->SessionStart())}));
    terminal->Print(
        Format(InlineText(QStringLiteral("Sessie einde        : %s")), {DT2Str(Session->SessionEnd())}));
    terminal->Print(Format(InlineText(QStringLiteral("Aantal sessies      : %d")),
                           {static_cast<int>(Session->SessionCount())}));
    terminal->Print(Format(InlineText(QStringLiteral("Gebruiksduur        : %d")),
                           {static_cast<int>(Session->CumSessionDuration())}));
    terminal->Print(
        Format(InlineText(QStringLiteral("Laatste update      : %s")), {DT2Str(Session->LastUpdate())}));
    terminal->PrintCRLF();
}

// Opens a book only if it is a plain file inside the library's directory and not executable;
// anything else is logged and answered with false. A missing library gives an empty root, which
// refuses every file.
bool TFormMainSideBar::DoBookClicked(const QString& aFilename) {
    TAppSettings* app = Settings ? Settings->AppSettings() : nullptr;
    TLocalLibrary* library = app ? app->LocalLibrary() : nullptr;
    const QFileInfo file(aFilename);
    // Both paths are made canonical before they are compared, which resolves links and "..": with
    // root /data/books, the name /data/books/../x.pdf becomes /data/x.pdf and falls outside. Qt
    // gives an empty path for a file that does not exist, and the test below turns that down too.
    const QString root = library ? QFileInfo(library->RootDir()).canonicalFilePath() : QString();
    const QString path = file.canonicalFilePath();
    // The slash after the root matters: with root /data/books, the file /data/books2/a.pdf begins
    // with the same letters but not with /data/books/.
    const bool inside = !root.isEmpty() && !path.isEmpty() && path.startsWith(root + QLatin1Char('/'));
    if (!inside || !file.isFile() || file.isExecutable()) {
        Log(QStringLiteral("TFormMain.DoBookClicked: refused ") + aFilename, TLogLevel::llWarning);
        return false;
    }
    // Opens the resolved path, the one that was tested, and not the name as it came in.
    return ShowURL(path);
}

namespace {
// The tips dialog's view of the update service's news-item list.
class TNewsItemTips : public TTipsList {
public:
    // Keeps a reference and copies nothing, so the list must outlive this view and a changed item
    // is seen at once. The methods pass the index on unchecked; it has to lie between 0 and
    // Count() - 1.
    explicit TNewsItemTips(TNewsItems& aItems) : fItems(aItems) {}
    int Count() const override { return fItems.Count(); }
    QString Title(int aIndex) const override { return fItems.Item(aIndex)->Title(); }
    QString Body(int aIndex) const override { return fItems.Item(aIndex)->Body(); }
    void SetMarkAsRead(int aIndex, bool aValue) override { fItems.Item(aIndex)->SetMarkAsRead(aValue); }

private:
    TNewsItems& fItems;
};
} // namespace

TDlgShowTips* TFormMainSideBar::ShowTips(TNewsItems* aTips) {
    // Null tells the caller that no dialog was opened, because there is no list or it has no
    // items.
    if (!aTips || aTips->IsEmpty())
        return nullptr;
    // The dialog gets only the bare pointer, while this shared pointer ends with the method. The
    // copy captured by the close handler below is what keeps the view alive.
    auto tips = std::make_shared<TNewsItemTips>(*aTips);
    auto* dialog = new TDlgShowTips(&fOwner);
    dialog->SetTips(tips.get());
    dialog->OnUpdateBadges = [this](TObject*) {
        if (OnUpdateBadges)
            OnUpdateBadges();
    };
    new TCentreOnWindow(dialog, &fOwner);
    // The view lives until the dialog has closed.
    dialog->ShowAsync([tips](TModalResult) {});
    return dialog;
}

QImage TFormMainSideBar::Snip() {
    QWidget* layout = fOwner.layoutMain;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A null image is returned when there is nothing to grab or no clipboard; the clipboard then
    // keeps its content.
    if (!layout || !clipboard)
        return {};
    // Grabs the widget as drawn, with its children. The same picture goes to the clipboard and to
    // the caller.
    const QImage image = layout->grab().toImage();
    clipboard->setImage(image);
    return image;
}
