/*
 * Hosts the chart in one widget and joins the parts that work on it, among them routes, tracks,
 * notices, notes, watch functions and mouse tools. The constructor builds these parts in an order
 * set by the references they take from one another, and gives them callbacks for what they need
 * from the frame. Map events come in through handlers on the map: mouse presses, moves and
 * releases go to the frame first and then to the active tool, while keys go to the tool first.
 * Changed settings arrive through one subscription and are sorted by property. Many of the
 * remaining methods pass their call on to the part that holds the data. The destructor unhooks the
 * parts from the map before the members go.
 */
#include "uFrameMap.h"

#include "uAISManager.h"
#include "uBackgroundJobs.h"
#include "uChartImages.h"
#include "uContentFrameRoute.h"
#include "uContentFrameTrack.h"
#include "uControlUtils.h"
#include "uDM_Language.h"
#include "uDM_UpdateService.h"
#include "uDirectories.h"
#include "uDlgUpdateUnavailable.h"
#include "uDlgWorkOfflineConfirmation.h"
#include "uFrameInfoboxCustom.h"
#include "uFrameMapAIS.h"
#include "uFrameMapAdvisedRoutes.h"
#include "uFrameMapBarometer.h"
#include "uFrameMapLayers.h"
#include "uFrameMapNautiloft.h"
#include "uFrameMapNotes.h"
#include "uFrameMapNotices.h"
#include "uFrameMapPointOnRoute.h"
#include "uFrameMapRouteRequests.h"
#include "uFrameMapRoutes.h"
#include "uFrameMapTrackPlayback.h"
#include "uFrameMapTracks.h"
#include "uFrameMapWatch.h"
#include "uFrameSearchbar.h"
#include "uGlobalParams.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uMapSettings.h"
#include "uMapTools.h"
#include "uMyShip.h"
#include "uOverlays.h"
#include "uRouteEditMode.h"
#include "uSearchEngine.h"
#include "uSettingsObject.h"

#include <algorithm>

#include <QDial>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpSocket>
#include <QToolButton>
#include <QVBoxLayout>

// The destructor sets this back to null, but only when it still points at the frame being
// destroyed, so a newer frame stored here is left in place.
TFrameMap* FrameMap = nullptr;

namespace {
// Used both as the height of a row and to work out the popup's height, so the two must stay the
// same value.
constexpr int cMapTypeItemHeight = 50;
// The popup grows no taller than this many rows; a longer list scrolls inside it.
constexpr int cMapTypeMaxRows = 6;
// The longest a probe waits for a connection, and so roughly how long an unreachable host keeps
// its "Controleren..." text once its job runs.
constexpr int cHostCheckTimeoutMs = 3000;
// The set passed to OnShowInstruments when an info page is closed.
constexpr int cDefaultInstruments = 0;

// A port-80 probe on a background thread; the answer is queued to the main thread.
void CheckHostOnPool(const QString& aHost, std::function<void(bool)> aDone) {
    // Host and callback are captured by value, because the job can run after this function has
    // returned and the caller's references have ended.
    StartBackgroundJob([aHost, aDone] {
        // Declared outside the logged call so that the result outlives the socket. It stays false
        // unless the connection was made.
        bool available = false;
        RunLogged("TFrameMap.CheckHost", [&] {
            // The socket is created inside the job, so it belongs to the thread that waits on it;
            // a QTcpSocket must not be used from another thread than its own.
            QTcpSocket socket;
            socket.connectToHost(aHost, 80);
            // This call blocks, which is why the probe may not run on the main thread: the chart
            // would stand still for up to three seconds per host.
            available = socket.waitForConnected(cHostCheckTimeoutMs);
        });
        QueueToMain([aDone, available] { aDone(available); });
    });
}
} // namespace

// fChartSources and fTileErrors receive Map, so Map must be declared before them in the class:
// members are initialised in the order of declaration, whatever the order written here.
// CheckHostAsync is a plain function member, so another check can take the place of the network
// probe; an empty one turns the checks off.
TFrameMap::TFrameMap(QWidget* aOwner)
    : QWidget(aOwner), CheckHostAsync(CheckHostOnPool), Map(new TECNativeMap()), fChartSources(Map),
      fTileErrors(Map) {
    Log(QStringLiteral("TFrameMap.Create - start"));
    // Painting is held until the frame is built; the matching call near the end of the constructor
    // must be reached, or the widget stays blank.
    setUpdatesEnabled(false);
    // This comes first because it creates the containers that the later steps use: CreateInfoPane
    // needs tiMain and layoutMain, and the floating frames need layoutMapControls. Likewise
    // btnMeasureDistance has to exist before CreateActions gives it its action.
    CreateControls();
    CreateRightButtons();
    CreateInfoPane();
    CreateActions();
    CreateMoreActions();
    fFloatingFrames = std::make_unique<TFloatingFrames>(layoutMapControls, layoutMain, Map);
    // The windows keep clear of the chart's controls and of the window's panels over its top.
    fFloatingFrames->CoveredTop = [this] { return fCoveredTop; };

    gMap = Map;
    Map->SetOnlyLocal(gMapOnlyLocal);
    Map->SetRotationAnimation(false);
    layoutDial->hide();

    fShapes = std::make_unique<TECMapShapes>(Map);
    fShip = std::make_unique<TShipMarker>(Map, fShapes.get());
    // The first use of MapContext, which dereferences Map, fShapes, fInfoPane and fFloatingFrames.
    // All four must exist by now, so no part that takes a context can move above them.
    fWatch = std::make_unique<TFrameMapWatch>(MapContext(), *fShip);
    // The return value tells whether the question could be put at all, not what was answered.
    // Without an OnNotifyAsk handler it is false and aOnResult is not called; otherwise the answer
    // comes through aOnResult, where any result other than Yes counts as a refusal.
    fWatch->AskUser = [this](const QString& aQuestion, std::function<void(bool)> aOnResult) {
        if (!OnNotifyAsk)
            return false;
        OnNotifyAsk(
            this, TMsgDlgType::mtConfirmation, aQuestion,
            [aOnResult](int aModalResult) { aOnResult(aModalResult == cModalYes); }, TAudioType::atNone,
            QString());
        return true;
    };
    fWatch->OnRecordingBegin = [this] { RecordingBegin(); };
    fWatch->OnRecordingEnd = [this] { RecordingEnd(); };
    fWatch->CreateButtons(layoutMapControls);
    fShip->OnVisibilityChanged = [this] {
        // Notified only when the availability of course-up differs from the state kept in
        // fMapUpDisplayEnabled; the buttons and the outside handler below follow every visibility
        // change.
        if (CanUseCourseUp() != fMapUpDisplayEnabled)
            NotifyMapUpDisplay(Map->RotationAngle());
        SetButtons();
        if (OnShipVisibilityChanged)
            OnShipVisibilityChanged(this);
    };
    // The markers are handed over as a getter, because CreateAISMarkers runs only after this
    // object has been built.
    fAIS = std::make_unique<TFrameMapAIS>(MapContext(), [this] { return fAISMarkers; });
    CreateAISMarkers();
    fScaleMap.OnChange = [this](TECNativeScaleMap* aSender) { DoNotifyScale(aSender); };
    fScaleMap.SetMap(Map);

    Map->SetLongClickTime(1500);
    Map->SetPrechargingTiles(false);
    Map->SetDrawOversize(true); // rotation leaves no blank corners
    Map->SetTouchZoom(true);
    Map->SetTouchRotate(true);
    Map->SetDoubleClickZoom(true);
    Map->SetMouseWheelZoom(true);
    Map->SetMouseWheelZoomOnMouse(true);
    Map->SetDragging(true);
    Map->SetTileThreads(TTileThreads::ttFour);
    Map->SetActive(false);
    Map->SetZoom(18);
    BindMapEvents();
    // The start zoom was set before the map's zoom handler was bound, so the readout is brought up
    // to date by hand.
    UpdateZoomInfo();

    // One handler serves added, changed and failed routes. It looks up OnRouteRequestResult at the
    // time of the call, so the observer can be attached here although that handler is assigned
    // further down, once the route requests exist.
    const auto routeResult = [this](TECThreadDataRoute* aData) {
        if (OnRouteRequestResult)
            OnRouteRequestResult(aData);
    };
    fRequestObserver.OnAddRoute = routeResult;
    fRequestObserver.OnChangeRoute = routeResult;
    fRequestObserver.OnErrorRoute = routeResult;
    Map->Observers().Attach(&fRequestObserver);
    CreateMapPointers();
    CreateDataLayers();
    CreateControlStrip();
    CreateSearchbar();
    // The hooks capture the frame and look up its members when they are called, not now. That lets
    // the routes be built before some of the parts their hooks reach.
    TRouteHooks routeHooks;
    routeHooks.NotifyAsk = [this](TMsgDlgType aType, const QString& aText,
                                  std::function<void(int)> aOnResult) {
        NotifyAsk(aType, aText, std::move(aOnResult));
    };
    routeHooks.ShowMapPointer = [this](double aLat, double aLng) { ShowMapPointer(aLat, aLng); };
    routeHooks.HideMapPointer = [this] { HideMapPointer(); };
    routeHooks.ShipPosition = [this](double& aLat, double& aLng) { return TryGetShipPosition(aLat, aLng); };
    routeHooks.ShowInstruments = [this](int aInstrumentSet) {
        if (OnShowInstruments)
            OnShowInstruments(this, aInstrumentSet);
    };
    routeHooks.SetPageAttributes = [this](QWidget* aPage) { SetPageAttributes(aPage); };
    routeHooks.KeepPointsOnRouteScan = [this](std::unique_ptr<TGetPointsOnRouteThread> aScan) {
        AddPointsOnRouteThread(std::move(aScan));
    };
    // Dereferences fNotices, which is created well after the routes. The hook can be stored now
    // but must not be called before construction has got that far.
    routeHooks.ShowPointOnRoute = [this](TECShape* aShape) {
        ShowPointOnRouteOnMap(MapContext(), *fNotices, *fDataLayers, aShape);
    };
    routeHooks.MapAreaSize = [this] { return layoutMap->size(); };
    TTrackHooks trackHooks;
    trackHooks.Notify = [this](TMsgDlgType aType, const QString& aText, TAudioType aAudioType,
                               const QString& aAudioFile, bool aAutoHide) {
        // Notify reports a result through its last argument; the track hook has no use for it, so
        // it is dropped.
        int ignored = 0;
        Notify(aType, aText, aAudioType, aAudioFile, aAutoHide, ignored);
    };
    // These copies have to be taken before routeHooks is moved into the routes below. After the
    // move its functions can no longer be relied on.
    trackHooks.NotifyAsk = routeHooks.NotifyAsk;
    trackHooks.ShowInstruments = routeHooks.ShowInstruments;
    trackHooks.SetPageAttributes = routeHooks.SetPageAttributes;
    trackHooks.KeepPointsOnRouteScan = routeHooks.KeepPointsOnRouteScan;
    trackHooks.ShowPointOnRoute = routeHooks.ShowPointOnRoute;
    trackHooks.UpdateTripRecordControl = [this] { UpdateTripRecordControl(); };
    trackHooks.TrackingBegin = [this] { TrackingBegin(); };
    trackHooks.TrackingEnd = [this] { TrackingEnd(); };
    trackHooks.IsTracking = [this] { return IsTracking(); };
    fRoutes = std::make_unique<TFrameMapRoutes>(MapContext(), std::move(routeHooks));
    // Following a route ends a trip recording first, when the user agrees.
    fRoutes->TripRecordingCloseQuery = [this](std::function<void(bool)> aOnAllowed) {
        fWatch->CloseQueryTripRecordingAsync(
            std::move(aOnAllowed),
            InlineText(QStringLiteral("Er wordt een reis opgenomen. Opname stoppen en de route starten?")));
    };
    TRouteRequestHooks requestHooks;
    requestHooks.Notify = [this](TMsgDlgType aType, const QString& aText, TAudioType aAudioType,
                                 const QString& aAudioFile, bool aAutoHide) {
        int ignored = 0;
        Notify(aType, aText, aAudioType, aAudioFile, aAutoHide, ignored);
    };
    requestHooks.NotifyAsk = [this](TMsgDlgType aType, const QString& aText,
                                    std::function<void(int)> aOnResult) {
        NotifyAsk(aType, aText, std::move(aOnResult));
    };
    // Gives a position only when there is a fix and its marker is visible. Otherwise it returns
    // false and leaves both arguments as they were, so the caller must test the result before
    // using them.
    requestHooks.ShipOnChart = [this](double& aLat, double& aLng) {
        if (!fShipFix.Present || !fShipFix.MarkerVisible)
            return false;
        aLat = fShipFix.Latitude;
        aLng = fShipFix.Longitude;
        return true;
    };
    // Takes references to the routes and the data layers, so both must have been built before it.
    fRouteRequests = std::make_unique<TFrameMapRouteRequests>(MapContext(), *this, *fRoutes, *fDataLayers,
                                                              fSearchBar, std::move(requestHooks));
    // Routes and requests need each other. The requests get the routes by reference in their
    // constructor, and the routes get the requests afterwards by pointer.
    fRoutes->SetRouteRequests(fRouteRequests.get());
    // Completes the path from the map's request observer: the observer calls this handler, which
    // gives the data to the route requests.
    OnRouteRequestResult = [this](TECThreadDataRoute* aData) {
        if (fRouteRequests)
            fRouteRequests->Observe_DoMapPostProcessRoute(aData);
    };
    // The info pane was given a wrapper around this function in CreateInfoPane, before it was set.
    // Until this line that wrapper answers false.
    RouteRequestRunning = [this] { return fRouteRequests && fRouteRequests->DeterminingRoute(); };
    OnRouteFromInfobox = [this](TObject* aSender, TECShapeMarker* aMarker) {
        if (fRouteRequests)
            fRouteRequests->DoRouteFromInfobox(aSender, aMarker);
    };
    if (actRouteNew)
        connect(actRouteNew, &QAction::triggered, this, [this] { fRouteRequests->AddRoute(); });
    if (actRouteDestination)
        connect(actRouteDestination, &QAction::triggered, this, [this] {
            // The position is read when the action is triggered, so the destination is the chart
            // position that the map reports for the mouse at that moment.
            const TLatLng at = Map->MouseLatLng();
            fRouteRequests->AddRoute(at.Latitude, at.Longitude);
        });
    if (QAction* home = fPopupMenu->itemRouteNew_Homeport)
        connect(home, &QAction::triggered, this, [this] { fRouteRequests->AddRouteHomePort(); });
    TRouteEditHooks editHooks;
    editHooks.ShowShadowLineAndTarget = [this] { ShowShadowLineAndTarget(); };
    editHooks.HideShadowLineAndTarget = [this] { HideShadowLineAndTarget(); };
    editHooks.MapPointer = [this] { return MapPointer(); };
    editHooks.HideMapPointer = [this] { HideMapPointer(); };
    editHooks.HideMapTarget = [this] { HideMapTarget(); };
    editHooks.ShowPopupMenu = [this](QMenu* aMenu, double aLat, double aLng) {
        ShowPopupMenu(aMenu, aLat, aLng, nullptr);
    };
    editHooks.MoveMouseTo = [this](double aLat, double aLng) { MoveMouseTo(aLat, aLng); };
    // Built after the routes and the requests because it holds both by reference; the two calls
    // below give them the way back to it.
    fRouteEdit = std::make_unique<TRouteEditMode>(MapContext(), *this, actRouteEditEnd, *fRoutes,
                                                  *fRouteRequests, std::move(editHooks));
    fRouteRequests->SetRouteEdit(fRouteEdit.get());
    fRoutes->SetRouteEdit(fRouteEdit.get());
    ActiveRouteEditable = [this] {
        return fRouteEdit && fRoutes && fRouteEdit->Editing(fRoutes->GetCurrRoute());
    };
    // Needs fRouteEdit, because the route-edit tool is constructed with a reference to it.
    CreateMapTools();
    // Tracks on the chart; it takes the routes' start of a navigation track.
    fTracks = std::make_unique<TFrameMapTracks>(MapContext(), *fRoutes, *fRouteRequests, *fRouteEdit, *fWatch,
                                                fSearchBar, std::move(trackHooks));
    // A replay puts the own ship on the track's first point.
    fTracks->Playback().OnPlaceShip = [this](double aLat, double aLng, double aSoG, double aCoG,
                                             double aCtS) {
        UpdateBoatPosition(aLat, aLng, aSoG, aCoG, aCtS);
    };
    fTracks->Playback().OnShowShip = [this] { ShipShow(); };
    // The planner's route alternatives on the chart, with their chooser; the requests remove
    // them when a request ends.
    fAdvisedRoutesView = std::make_unique<TFrameMapAdvisedRoutes>(MapContext(), *fRoutes, layoutRight);
    // The notices are created later than this view, so until then a marker simply has no notice.
    fAdvisedRoutesView->NoticeOfShape = [this](const TECShape* aMarker) {
        return fNotices ? fNotices->NoticeOfShape(aMarker) : nullptr;
    };
    fAdvisedRoutesView->OnShowMarkerDetails = [this](TECShapeMarker* aMarker) { DisplayDetails(aMarker); };
    fAdvisedRoutesView->InstallAsPlannerHost();
    // Passed as a function, so that the requests can clear the alternatives without being given
    // the view itself.
    fRouteRequests->RemoveAdvisedRoutesFrame = [this] { fAdvisedRoutesView->RemoveAdvisedRoutesFrame(); };
    // The strip's anchor-watch and man-overboard buttons start the watch functions; the watch
    // part's own buttons stay hidden so that each function has one button on the chart.
    connect(actStartAnchorwatch, &QAction::triggered, this, [this] { fWatch->StartAnchorwatch(); });
    connect(actStartMoB, &QAction::triggered, this, [this] { fWatch->StartMOB(); });
    if (fWatch->rectWatchButtons)
        fWatch->rectWatchButtons->hide();

    // A longer or shorter attribution may want another row of the bottom strip.
    fChartSources.OnCopyrightChanged = [this](const QString& aText) {
        lblCopyrightMap->setText(aText);
        if (layoutControls)
            ResizeControlsOnMap();
    };
    fChartSources.OnAfterLoadOverlays = [this] {
        SetButtons();
        if (OnAfterLoadOverlays)
            OnAfterLoadOverlays(this);
    };
    TNoticePanels panels;
    panels.RegisterInfoboxClass = [this](TGroupType aGroupType, std::type_index aClass,
                                         TInfoboxMaker aMaker) {
        RegisterInfoboxClass(aGroupType, aClass, std::move(aMaker));
    };
    panels.InfoboxShow = [this](const std::shared_ptr<TECShape>& aItem) { InfoboxShow(aItem); };
    panels.InfoboxHide = [this] { InfoboxHide(); };
    panels.Infobox = [this] { return Infobox(); };
    panels.StatusbarHide = [this] { StatusbarHide(); };
    panels.DisplayDetails = [this](TECShapeMarker* aMarker) { DisplayDetails(aMarker); };
    panels.SetPageAttributes = [this](QWidget* aPage) { SetPageAttributes(aPage); };
    panels.RouteFromInfobox = [this](TObject* aSender, TECShapeMarker* aMarker) {
        if (OnRouteFromInfobox)
            OnRouteFromInfobox(aSender, aMarker);
    };
    // From here on the hooks and handlers above that look up fNotices can reach it.
    fNotices = std::make_unique<TFrameMapNotices>(MapContext(), *this, std::move(panels));
    fNautiloftItems = std::make_unique<TFrameMapNautiloft>(MapContext());
    fRoutes->SetMapNautiloft(fNautiloftItems.get());
    fTracks->SetMapNautiloft(fNautiloftItems.get());
    fNautiloftItems->ShowBounds = [] { return paramNautiloftShowBounds; };
    // The search's hits may be products of the catalogue being replaced.
    fNautiloftItems->OnClearSearch = [this] {
        if (fSearchBar) {
            fSearchBar->ClearResults();
            fSearchBar->HideResults();
        }
        if (SearchEngine)
            SearchEngine->ClearResults();
    };
    // Holding the hide button hides the notices with the data layers.
    fDataLayers->OnExtraHideGroups = [this, previous = std::move(fDataLayers->OnExtraHideGroups)] {
        // The capture moves the handler that was already installed into the new one before the
        // assignment replaces it. The names it returns are kept and the notice group's name is
        // added after them.
        QStringList names = previous ? previous() : QStringList();
        if (const TECShapes* notices = fNotices->NoticeGroup())
            names << notices->Name();
        return names;
    };
    // The empty page stays in front at first; Initialize selects it as well.
    tcMain->setCurrentWidget(tiNoMap);
    setUpdatesEnabled(true);
    fNotes = std::make_unique<TFrameMapNotes>(MapContext(), *fDataLayers);
    fNotes->OnRoute = [this](TObject* Sender, TECShapeMarker* aMarker) {
        fRouteRequests->DoRouteFromUserNote(Sender, aMarker);
    };
    fNotes->OnMarkerMove = [this](double aLat, double aLng) {
        if (OnMapCursorChange)
            OnMapCursorChange(Map, aLat, aLng);
    };
    // Comes after the notes and the alternatives view, since it dereferences both, as well as
    // fMapTools.
    CreateFeatureTools();
    connect(actTakeNote, &QAction::triggered, this, [this] { fNotes->actTakeNoteExecute(); });
    connect(actShowNotes, &QAction::triggered, this, [this] { fNotes->actShowNotesExecute(); });
    OnNewUserLayerItem = [this](TNoteCollection* aLayer, double aLat, double aLng) {
        fNotes->DoNewUserLayerItem(aLayer, aLat, aLng);
    };
    // Subscribed last, because SettingChanged uses parts such as fRouteRequests without testing
    // them. A change that arrived halfway through construction would find them null. Without a
    // Settings object there is no subscription, and the frame does not follow later changes.
    if (Settings)
        fSettingsSubscription = Settings->Subscribe(
            [this](TObject* aSender, TPropID aProperty) { SettingChanged(aSender, aProperty); });
    Log(QStringLiteral("TFrameMap.Create - end"));
}

// The call carries the property's identity but not its value, so the branches re-read what they
// need from Settings or from the sender. Properties not listed are ignored on purpose, as the
// subscription is not limited to the ones handled here.
void TFrameMap::SettingChanged(TObject* Sender, TPropID aProperty) {
    switch (aProperty) {
    case TPropID::pidMyShip_ShipName:
    case TPropID::pidMyShip_VesselType:
    case TPropID::pidMyShip_BoatAppearance:
        UpdateBoatAppearance();
        break;
    case TPropID::pidMyShip_ShowVector:
        ShowHideVector();
        break;
    case TPropID::pidMyShip_VectorLengthMeter:
        UpdateVectorLength();
        break;
    case TPropID::pidMyShip_KeepCentered:
        SetKeepCentered();
        break;
    case TPropID::pidMyShip_LookAhead:
        UpdateLastBoatPosition();
        break;
    case TPropID::pidMyShip_NominalSpeed:
        UpdateNominalSpeed();
        break;
    case TPropID::pidMapSettings_UseLocalCache:
        PrepareLocalCache();
        break;
    case TPropID::pidMapSettings_MaxDaysInCache:
        SetMaxDaysInCache();
        break;
    case TPropID::pidMapSettings_UseMouseWheelZoom:
        if (Settings && Settings->MapSettings())
            Map->SetMouseWheelZoom(Settings->MapSettings()->UseMouseWheelZoom());
        break;
    case TPropID::pidGeneralSettings_FormatLatitude:
        // The argument is a set; each of these branches passes the one unit or format that
        // changed.
        UpdateUnitsAndFormats({TUnitAndFormat::uafLatitudeFormat});
        break;
    case TPropID::pidGeneralSettings_FormatLongitude:
        UpdateUnitsAndFormats({TUnitAndFormat::uafLongitudeFormat});
        break;
    case TPropID::pidGeneralSettings_FormatCourse:
        UpdateUnitsAndFormats({TUnitAndFormat::uafCourseFormat});
        break;
    case TPropID::pidGeneralSettings_FormatSpeed:
        UpdateUnitsAndFormats({TUnitAndFormat::uafSpeedFormat});
        break;
    case TPropID::pidGeneralSettings_UnitSpeed:
        UpdateUnitsAndFormats({TUnitAndFormat::uafSpeedUnit});
        break;
    case TPropID::pidGeneralSettings_FormatDistance:
        UpdateUnitsAndFormats({TUnitAndFormat::uafDistanceFormat});
        break;
    case TPropID::pidGeneralSettings_FormatTime:
        UpdateUnitsAndFormats({TUnitAndFormat::uafTimeFormat});
        break;
    case TPropID::pidGeneralSettings_UnitDistance:
        UpdateUnitsAndFormats({TUnitAndFormat::uafDistanceUnit});
        break;
    case TPropID::pidRouteSettings_PointsOnRouteSensitivity:
        UpdatePointsOnRoute();
        break;
    case TPropID::pidRouteService_Enabled:
        fRouteRequests->UpdateRoutingServices();
        break;
    case TPropID::pidRouteService_AccountForShipDimensions:
    case TPropID::pidRouteService_LoweringMastAllowed:
        // These two settings only ask the map to repaint; no route is requested again here.
        Map->update();
        break;
    case TPropID::pidOverlay_IsDefaultTileServer:
        // The flag is tested as well as the type: a source that has just stopped being the default
        // also counts as a change of this property, and must not be put on the map.
        if (auto* overlay = dynamic_cast<TOverlay*>(Sender); overlay && overlay->IsDefaultTileServer())
            SetTileServer(overlay);
        break;
    case TPropID::pidOverlay_Visible:
        // Both showing and hiding go through ShowOverlay. A sender that is not an overlay is
        // ignored.
        if (auto* overlay = dynamic_cast<TOverlay*>(Sender))
            ShowOverlay(overlay);
        break;
    case TPropID::pidAIS_ShowLabel:
    case TPropID::pidAIS_ShowSpeed:
    case TPropID::pidAIS_ShowCourse:
    case TPropID::pidAIS_ShowTrail:
    case TPropID::pidAIS_HideNonMovingTargets:
        // The AIS markers follow their display options at once.
        if (Settings && Settings->AISSettings())
            ApplyAISSettings();
        break;
    case TPropID::pidNotices_Visible:
        // An update rebuilds the notices: the markers follow the flag once it is done.
        if (DM_UpdateService && DM_UpdateService->IsUpdating())
            break;
        // Without Settings there are no notices to follow, and the markers stay as they are.
        if (const TCustomNotices* notices = Settings ? Settings->Notices() : nullptr) {
            if (notices->Visible())
                DisplayNoticeMarkers();
            else
                HideNoticeMarkers();
        }
        break;
    default:
        break;
    }
}

void TFrameMap::DisplayRouteAsync(TRoute* aRoute, std::function<void(TContentFrameRoute*)> aOnDone) {
    fRoutes->DisplayRouteAsync(aRoute, std::move(aOnDone));
}
void TFrameMap::PreviewRoute(TRoute* aPrevious, TRoute* aRoute) {
    fRoutes->PreviewRoute(aPrevious, aRoute);
}
void TFrameMap::AddRoute() {
    fRouteRequests->AddRoute();
}
void TFrameMap::AddRouteHomePort() {
    fRouteRequests->AddRouteHomePort();
}

// The map is a child widget, so the QWidget base deletes it after the frame's own members have
// gone. What those members have hooked to the map must therefore be released here, while both
// sides still exist. The order matters: first what can call in, then windows and pages, then the
// map's hooks.
TFrameMap::~TFrameMap() {
    fDestroying = true;
    // Otherwise a delayed DoShowMap could still be pending for a frame that is being taken down.
    timerShowMap.stop();
    fSettingsSubscription.reset(); // no setting reaches a frame that is going
    // The windows and pages go before the members their handlers use.
    fFloatingFrames->Shutdown();
    if (fMapTools)
        fMapTools->Uninstall(); // the map's mode is the handle's again
    fInfoPane->Destroy();
    SetAISListener_Map(nullptr);
    // The measuring and scale objects are members and go before the map does, so they let go of it
    // first.
    fMapMeasure.SetMap(nullptr);
    fScaleMap.SetMap(nullptr);
    // The observer is a member too; left attached, the map would keep a pointer to it after its
    // destruction.
    if (Map)
        Map->Observers().Detach(&fRequestObserver);
    if (Map) {
        // Done after the hooks are released, so that stopping the map's work no longer reaches the
        // measuring, scale or request objects.
        Map->SetActive(false);
        Map->ClearTileThreads();
    }
    // Cleared only when it is this frame's map, so that another frame's map stays registered.
    if (gMap == Map)
        gMap = nullptr;
    if (FrameMap == this)
        FrameMap = nullptr;
}

// Builds a new context on each call, with references to the four basic parts and callbacks that
// capture the frame. A part that keeps one must not outlive the frame, and no context can be made
// before those four parts exist.
TMapContext TFrameMap::MapContext() {
    // The six empty entries are the callbacks, filled in by name below. A callback added to the
    // struct needs an entry here and an assignment below.
    TMapContext context{*Map, *fShapes, *fInfoPane, *fFloatingFrames, {}, {}, {}, {}, {}, {}};
    context.Notify = [this](TMsgDlgType aType, const QString& aText, bool aAutoHide) {
        Notify(aType, aText, aAutoHide);
    };
    context.CenterOnMap = [this](double aLat, double aLng) { MapCenterOnMap(aLat, aLng); };
    context.CoveredTop = [this] { return CoveredTop(); };
    context.Center = [this](double aLat, double aLng) { return MapCenter(aLat, aLng); };
    context.Refresh = [this](const QString& aSource, bool aForced) { MapRefresh(aSource, aForced); };
    context.AddCloseHook = [this](TMapCloseHook aHook) { AddCloseHook(std::move(aHook)); };
    return context;
}

void TFrameMap::CreateMapTools() {
    // The pan tool is given to the constructor rather than added like the others. Its callback
    // closes the search results.
    fMapTools = std::make_unique<TMapTools>(std::make_unique<TMapToolPan>([this] {
        if (fSearchBar)
            fSearchBar->HideResults();
    }));
    // The tool set takes ownership of each tool. What Add returns is kept in a member so that the
    // frame can name the tool later, for instance to switch it on.
    fRouteEditTool = fMapTools->Add(std::make_unique<TMapToolRouteEdit>(*fRouteEdit));
    fMeasureTool = fMapTools->Add(std::make_unique<TMapToolMeasure>(fMapMeasure, *fShapes, *Map,
                                                                    btnMeasureDistance, actMeasureDistance));
    // Whatever the tool, a click on the chart closes the webshop's cards.
    fMapTools->OnBeforeClick = [this](double, double) {
        if (fNautiloftItems)
            fNautiloftItems->HideCatalogItemsAndMarks();
    };
    TECMapShapes& shapes = *fShapes;
    // The handler already present is taken over and called after the tools, so a double click on a
    // shape still reaches whoever set it earlier. Assigning without this would silently cut that
    // handler off.
    auto dbl = std::move(shapes.OnShapeDblClick);
    shapes.OnShapeDblClick = [this, dbl](TECNativeMap* aMap, TECShape* aShape) {
        fMapTools->DoubleClick(aShape);
        if (dbl)
            dbl(aMap, aShape);
    };
    fMapTools->Install();
}

// The tools that what happens on the chart switches on: a long press on a note places it, the
// planner's alternatives on the chart are chosen there.
void TFrameMap::CreateFeatureTools() {
    auto placeNote = std::make_unique<TMapToolPlaceNote>(*fMapTools, *fNotes);
    // The raw pointer is taken before the tool is moved into the tool set, which owns it from then
    // on. The notes need this pointer to the concrete type in order to switch the tool on.
    fPlaceNoteTool = placeNote.get();
    fMapTools->Add(std::move(placeNote));
    fNotes->SetPlaceTool(fPlaceNoteTool);
    fChooseAlternativeTool =
        fMapTools->Add(std::make_unique<TMapToolChooseAlternative>(*fMapTools, *fAdvisedRoutesView));
    TFrameMapAdvisedRoutes& alternatives = *fAdvisedRoutesView;
    // The mouse events of the alternatives' lines go through the tool set instead of straight to
    // the chooser, so the tools decide what a click or hover on a line means.
    alternatives.OnLineMouseUp = [this](TECShape* aLine) { fMapTools->ShapeMouseUp(aLine); };
    alternatives.OnLineMouseOver = [this](TECShape* aLine) { fMapTools->ShapeMouseOver(aLine); };
    alternatives.OnLineMouseOut = [this](TECShape* aLine) { fMapTools->ShapeMouseOut(aLine); };
    // The chooser's tool follows the choice itself: it becomes the active tool when the
    // alternatives appear and is left when they are removed, so the frame needs no separate state
    // for it.
    alternatives.OnChoiceShown = [this] { fMapTools->SetActive(fChooseAlternativeTool); };
    alternatives.OnChoiceRemoved = [this] { fMapTools->Leave(fChooseAlternativeTool); };
}

// Runs on each move of the map as well as on a change of its bounds, so that windows tied to a
// chart position keep up while the chart is being dragged. The infobox is handled apart from the
// other floating frames.
void TFrameMap::RepositionMapAttachedFrames() {
    if (fInfobox)
        fInfobox->MovePosition();
    fFloatingFrames->RepositionAttached();
}

void TFrameMap::CreateInfoPane() {
    fInfoPane = new TInfoPane(this);
    fInfoPane->Create(tiMain, layoutMain);
    // Two steps are needed because the pane is built before RouteRequestRunning is set; an empty
    // function counts as no request running.
    fInfoPane->RouteRequestRunning = [this] { return RouteRequestRunning && RouteRequestRunning(); };
    fInfoPane->OnPageAdded = [this](QWidget* aPage) {
        SetPageAttributes(aPage);
        UpdateTripRecordControl();
    };
    // Closing a page also undoes what the page may have left on the chart: the pointer is hidden
    // and the default instruments come back.
    fInfoPane->OnPageClosed = [this] {
        HideMapPointer();
        if (OnShowInstruments)
            OnShowInstruments(this, cDefaultInstruments);
        UpdateTripRecordControl();
    };
    fInfoPane->OnActivePageChanged = [this](TCustomContentFrame* aFrame) {
        // Pages can change before the alternatives view has been built, hence the test.
        if (fAdvisedRoutesView)
            fAdvisedRoutesView->UpdateNoticeRouteSelectionMode(aFrame);
    };
    fInfoPane->OnNotify = [this](TObject* aSender, TMsgDlgType aType, const QString& aText, TAudioType aAudio,
                                 const QString& aFile, bool aAutoHide, int& aResult) {
        DoNotify(aSender, aType, aText, aAudio, aFile, aAutoHide, aResult);
    };
    fInfoPane->OnNotifyAsk = [this](TObject* aSender, TMsgDlgType aType, const QString& aText,
                                    std::function<void(int)> aOnResult, TAudioType aAudio,
                                    const QString& aFile) {
        DoNotifyAsk(aSender, aType, aText, std::move(aOnResult), aAudio, aFile);
    };
}

// Builds a stack of two pages, one with the chart and one empty. Within the chart page the widgets
// nest as layoutMain, layoutMapControls, layoutMap and Map.
void TFrameMap::CreateControls() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    tcMain = new QStackedWidget(this);
    root->addWidget(tcMain);

    tiMain = new QWidget(tcMain);
    tiMain->setObjectName(QStringLiteral("tiMain"));
    auto* mainLayout = new QVBoxLayout(tiMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    layoutMain = new QWidget(tiMain);
    mainLayout->addWidget(layoutMain);
    auto* mapsLayout = new QVBoxLayout(layoutMain);
    mapsLayout->setContentsMargins(0, 0, 0, 0);
    // This widget gets no layout here, so the buttons and labels created on it below can lie over
    // the chart. In return their places have to be computed by hand, in PlaceControls.
    layoutMapControls = new QWidget(layoutMain);
    mapsLayout->addWidget(layoutMapControls);
    layoutMap = new QWidget(layoutMapControls);
    auto* mapLayout = new QVBoxLayout(layoutMap);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    Map->setParent(layoutMap);
    Map->SetName(QStringLiteral("Map"));
    mapLayout->addWidget(Map);
    // Lets eventFilter see the resizes that call for a new placement of the controls.
    layoutMapControls->installEventFilter(this);

    tiNoMap = new QWidget(tcMain);
    tiNoMap->setObjectName(QStringLiteral("tiNoMap"));
    tiNoMap->setAutoFillBackground(true);
    tcMain->addWidget(tiMain);
    tcMain->addWidget(tiNoMap);

    lblCopyrightMap = new QLabel(layoutMapControls);
    lblCopyrightMap->setStyleSheet(QStringLiteral("background: rgba(255,255,255,160); padding: 1px 4px;"));
    imgMapTypes = new QToolButton(layoutMapControls);
    imgMapTypes->setFixedSize(48, 48);
    imgMapTypes->setIconSize(QSize(44, 44));
    connect(imgMapTypes, &QToolButton::clicked, this, [this] { imgMapTypesClick(); });

    sbZoomIn = new QToolButton(layoutMapControls);
    sbZoomIn->setText(QStringLiteral("+"));
    sbZoomOut = new QToolButton(layoutMapControls);
    sbZoomOut->setText(QStringLiteral("-"));
    txtZoomLevel = new QLabel(layoutMapControls);
    txtZoomLevel->setAlignment(Qt::AlignCenter);
    for (QWidget* w : {static_cast<QWidget*>(sbZoomIn), static_cast<QWidget*>(sbZoomOut),
                       static_cast<QWidget*>(txtZoomLevel)})
        w->setFixedSize(36, 36);
    connect(sbZoomIn, &QToolButton::clicked, this, [this] { ZoomIn(); });
    connect(sbZoomOut, &QToolButton::clicked, this, [this] { ZoomOut(); });

    layoutDial = new QWidget(layoutMapControls);
    layoutDial->setFixedSize(120, 150);
    auto* dialLayout = new QVBoxLayout(layoutDial);
    dialLayout->setContentsMargins(0, 0, 0, 0);
    arcDial = new QDial(layoutDial);
    arcDial->setRange(-180, 180);
    // Lets the dial turn on past 180 to -180, which is the same direction, instead of stopping
    // there.
    arcDial->setWrapping(true);
    // Double clicks on the dial are taken by eventFilter.
    arcDial->installEventFilter(this);
    lblDialValue = new QLabel(layoutDial);
    lblDialSource = new QLabel(layoutDial);
    lblDialValue->setAlignment(Qt::AlignCenter);
    lblDialSource->setAlignment(Qt::AlignCenter);
    dialLayout->addWidget(arcDial);
    dialLayout->addWidget(lblDialValue);
    dialLayout->addWidget(lblDialSource);

    // A popup window closes by itself on a click outside it, so no code is needed for a choice
    // that is abandoned.
    popupMapTypes = new QFrame(this, Qt::Popup);
    popupMapTypes->setFrameShape(QFrame::StyledPanel);
    auto* popupLayout = new QVBoxLayout(popupMapTypes);
    popupLayout->setContentsMargins(4, 4, 4, 4);
    lbMapTypes = new QListWidget(popupMapTypes);
    lbMapTypes->setIconSize(QSize(44, 44));
    popupLayout->addWidget(lbMapTypes);
    connect(lbMapTypes, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* aItem) { lbMapTypesItemClick(aItem); });

    CreateScaleBar();

    timerShowMap.setInterval(cShowMapDelayMs);
    // The timer would repeat, so it is stopped first: each start leads to one DoShowMap. Starting
    // it again before it fires begins the delay anew.
    connect(&timerShowMap, &QTimer::timeout, this, [this] {
        timerShowMap.stop();
        DoShowMap();
    });
}

void TFrameMap::CreateActions() {
    // An action made here is added to the frame, without which its shortcut would not work. The
    // shortcut holds while the frame or one of its children has the focus. An empty key sequence
    // means no shortcut.
    auto make = [this](const QString& aText, const QString& aHint, const QKeySequence& aKey) {
        auto* action = new QAction(aText, this);
        action->setToolTip(aHint);
        action->setShortcut(aKey);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        return action;
    };
    actRefreshMap = make(InlineText(QStringLiteral("Ververs kaart")),
                         InlineText(QStringLiteral("Ververs de kaart")), QKeySequence(Qt::Key_F5));
    // Has no text or hint because it is meant for the keyboard alone; it differs from the plain
    // refresh in passing true for forced.
    actRefreshMapForced = make(QString(), QString(), QKeySequence(Qt::CTRL | Qt::Key_F5));
    actZoomIn =
        make(InlineText(QStringLiteral("Vergroot")), InlineText(QStringLiteral("Vergroot")), QKeySequence());
    actZoomOut =
        make(InlineText(QStringLiteral("Verklein")), InlineText(QStringLiteral("Verklein")), QKeySequence());
    connect(actRefreshMap, &QAction::triggered, this,
            [this] { MapRefresh(QStringLiteral("hotkey F5"), false); });
    connect(actRefreshMapForced, &QAction::triggered, this,
            [this] { MapRefresh(QStringLiteral("hotkey Ctrl+F5"), true); });
    connect(actZoomIn, &QAction::triggered, this, [this] { ZoomIn(); });
    connect(actZoomOut, &QAction::triggered, this, [this] { ZoomOut(); });
    actMeasureDistance = make(InlineText(QStringLiteral("Meet afstand")),
                              InlineText(QStringLiteral("Meet een afstand")), QKeySequence());
    // A checkable action has already changed its checked state when triggered is emitted, so
    // actMeasureDistanceExecute finds the new state.
    actMeasureDistance->setCheckable(true);
    actMeasureDistance->setIcon(QIcon(QPixmap::fromImage(MeasureIconImage())));
    connect(actMeasureDistance, &QAction::triggered, this, [this] { actMeasureDistanceExecute(); });
    // The button takes its text, icon and checked state from the action, so the two cannot drift
    // apart.
    btnMeasureDistance->setDefaultAction(actMeasureDistance);
}

// These handlers are bound before the constructor creates fMapTools, so those that pass an event
// on to the tools test it first.
void TFrameMap::BindMapEvents() {
    Map->OnTilesTimeout = [this](TECNativeMap*) { fTileErrors.MapTilesTimeout(); };
    Map->OnErrorConnexion = [this](const TTileErrorInfo* aSender) { fTileErrors.MapErrorConnexion(aSender); };
    // The offer to work offline stands over the window and waits for its answer; the chart,
    // the boat data and the timers go on meanwhile.
    fTileErrors.OnAskWorkOffline = [this](TInternetDoubleCheckResult aResult,
                                          std::function<void(bool)> aDone) {
        TDlgWorkOfflineConfirmation::QueryConfirm(aResult, std::move(aDone), window());
    };
    // The dialog's pointer is read at each question, so the answer follows the dialog as it opens
    // and closes.
    fTileErrors.IsUpdateUnavailableDialogOpen = [] { return DlgUpdateUnavailable != nullptr; };
    Map->OnChangeMapBounds = [this](TECNativeMap*) {
        MapChangeMapBounds();
        RepositionMapAttachedFrames();
    };
    Map->OnChangeMapZoom = [this](TECNativeMap*) { MapChangeMapZoom(); };
    Map->OnMapMove = [this](TECNativeMap*) { RepositionMapAttachedFrames(); };
    // The frame's own part of the mouse (keep-centred, the cursor position), then the tool's.
    Map->OnMapMouseMove = [this](TECNativeMap*, double aLat, double aLng) {
        MapMapMouseMove(aLat, aLng);
        if (fMapTools)
            fMapTools->MouseMove(aLat, aLng);
    };
    Map->OnMapMouseDown = [this](TECNativeMap*, double aLat, double aLng) {
        MapMapMouseDown(aLat, aLng);
        if (fMapTools)
            fMapTools->MousePress(aLat, aLng);
    };
    Map->OnMapMouseUp = [this](TECNativeMap*, double aLat, double aLng) {
        MapMapMouseUp(aLat, aLng);
        if (fMapTools)
            fMapTools->MouseRelease(aLat, aLng);
    };
    Map->installEventFilter(this); // its arrow keys
    // ViewChanged also comes for changes other than a resize, so the size is compared with the
    // last one seen. It is stored before KeepInViewAfterResize runs: if that call moves the view
    // and the signal comes again, the sizes are equal and the handler returns at once.
    connect(Map, &TECNativeMap::ViewChanged, this, [this] {
        if (Map->size() == fLastMapSize)
            return;
        fLastMapSize = Map->size();
        KeepInViewAfterResize();
    });
    Map->OnMapClick = [this](TECNativeMap*, double aLat, double aLng) { MapMapClick(aLat, aLng); };
}

// Watches three widgets: the chart area for resizes, the map for keys and the dial for double
// clicks. Returning true swallows the event; everything else goes on to its widget.
bool TFrameMap::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == layoutMapControls && aEvent->type() == QEvent::Resize) {
        PlaceControls();
        StatusbarPositionUpdate();
    }
    if (aWatched == Map && (aEvent->type() == QEvent::KeyPress || aEvent->type() == QEvent::KeyRelease)) {
        const auto& key = *static_cast<QKeyEvent*>(aEvent);
        // The active tool has first say. A key that it uses neither pans the chart nor reaches the
        // map widget.
        if (fMapTools && fMapTools->Key(key))
            return true;
        MapKeyPan(key);
    }
    if (aWatched == arcDial && aEvent->type() == QEvent::MouseButtonDblClick) {
        // The label's text decides which action runs, so this literal has to match what is written
        // into lblDialSource for the ship.
        if (lblDialSource->text() == QStringLiteral("Ship"))
            DoDialDblClick_Ship();
        else
            DoDialDblClick_Map();
        return true;
    }
    return QWidget::eventFilter(aWatched, aEvent);
}

// Needed after a resize of the chart area, and also after a change of chart source, since that can
// alter what the controls show and so the room they take.
void TFrameMap::PlaceControls() {
    ResizeControlsOnMap();
    ResizeSearchbar();
}

// Must run after construction, and loads the map settings before anything else: the cache, its age
// limit and the centring below are set from them. Parts that may not exist are tested.
void TFrameMap::Initialize() {
    tcMain->setCurrentWidget(tiNoMap);
    if (Settings) {
        Settings->LoadProperties(TSettingsGroups{TSettingsGroup::sgMapSettings});
        if (TMapSettings* map = Settings->MapSettings())
            map->ToLog();
    }
    PrepareLocalCache();
    SetMaxDaysInCache();
    SetMapUpMode(TMapUpMode::mumNorthUp, true);
    SetKeepCentered();
    UpdateZoomInfo();
    if (fBarometerView)
        fBarometerView->Initialize();
    if (fNotes)
        fNotes->Initialize();
}

// Chart sources ------------------------------------------------------------------------------

void TFrameMap::InitializeOverlays() {
    fChartSources.InitializeOverlays(Settings);
    // The button can show the current source only after the sources have been read in, so this
    // follows InitializeOverlays.
    UpdateBtnMapTypes(GetCurrentTileServerOverlay());
    UpdateZoomInfo();
    SetButtons();
}

bool TFrameMap::SetTileServer(TOverlay* aOverlay) {
    const bool done = fChartSources.SetTileServer(aOverlay);
    // The readout and the controls are refreshed even when the source was not accepted; the caller
    // learns that from the return value.
    UpdateZoomInfo();
    PlaceControls();
    return done;
}

void TFrameMap::ShowOverlay(TOverlay* aOverlay) {
    fChartSources.ShowOverlay(aOverlay);
    PlaceControls();
}

// The overlay is found by its name in the list. When there is no list, or no overlay of that name,
// a warning is logged and the chart stays as it is.
void TFrameMap::ShowOpenSeamap(bool aEnable) {
    TOverlays* overlays = fChartSources.Overlays();
    TOverlay* overlay = overlays ? overlays->OverlayByName(QStringLiteral("OpenSeamap")) : nullptr;
    if (!overlay) {
        LogWarning(InlineText(QStringLiteral("OpenSeamap gegevens zijn niet beschikbaar")));
        return;
    }
    overlay->SetVisible(aEnable);
    ShowOverlay(overlay);
    Log(QStringLiteral("TFrameMap.SetOpenSeamap: %1").arg(aEnable ? 1 : 0));
}

// Does nothing, and logs nothing, when the source is not in the list. The change is put between
// BeginUpdate and EndUpdate so that the map handles it as one.
void TFrameMap::ShowOpenStreetMap() {
    TOverlays* overlays = fChartSources.Overlays();
    if (TOverlay* overlay =
            overlays ? overlays->OverlayByName(QStringLiteral("OpenStreetmap_(DE)")) : nullptr) {
        Map->BeginUpdate();
        overlays->SetDefaultTileServer(overlay, false);
        Map->EndUpdate();
    }
}

void TFrameMap::ShowZevro() {
    TOverlays* overlays = fChartSources.Overlays();
    if (TOverlay* overlay = overlays ? overlays->OverlayByName(QStringLiteral("Zevro")) : nullptr) {
        Map->BeginUpdate();
        overlays->SetDefaultTileServer(overlay, false);
        Map->EndUpdate();
    }
}

void TFrameMap::ShowSatellite() {
    // Set on the map itself with a built-in source, not through fChartSources as SetTileServer
    // does.
    Map->SetTileServer(TTileServer::tsArcGisWorldImagery);
}

void TFrameMap::UpdateBtnMapTypes(TOverlay* aOverlay) {
    // With no overlay the button keeps the picture and hint it has.
    if (!aOverlay)
        return;
    if (aOverlay->Thumbnail() && !aOverlay->Thumbnail()->isNull())
        imgMapTypes->setIcon(QIcon(QPixmap::fromImage(*aOverlay->Thumbnail())));
    else
        imgMapTypes->setText(aOverlay->Displayname().left(4));
    imgMapTypes->setToolTip(fChartSources.MapTypeHint(aOverlay));
}

// Fills the list afresh at each opening, shows it above the button and then checks each source's
// host in the background. The list is therefore usable at once, and the answers fill in the second
// lines as they come.
void TFrameMap::imgMapTypesClick() {
    if (popupMapTypes->isVisible())
        return;
    lbMapTypes->clear();
    const std::vector<TMapTypeEntry> entries = fChartSources.MapTypeEntries();
    if (entries.empty())
        return; // no chart sources at all: nothing to choose from, no empty box
    for (const TMapTypeEntry& entry : entries) {
        auto* item = new QListWidgetItem(lbMapTypes);
        item->setSizeHint(QSize(0, cMapTypeItemHeight));
        if (entry.Header) {
            item->setText(entry.Text);
            // Without flags a heading can be neither selected nor clicked. It also gets no overlay
            // in its data, which is how the loop below recognises it.
            item->setFlags(Qt::NoItemFlags);
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
            continue;
        }
        item->setText(entry.Text + QLatin1Char('\n') + entry.Detail);
        // Only the address of the overlay is stored, and the item does not own it. The list is
        // cleared at each opening, so the addresses are no older than the last time the popup was
        // shown.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(entry.Overlay)));
        // The plain name is kept apart because the visible text is rewritten with the state of the
        // check. The callback uses it to rebuild the text and to recognise the row.
        item->setData(Qt::UserRole + 1, entry.Text);
        item->setCheckState(entry.Checked ? Qt::Checked : Qt::Unchecked);
        if (entry.Overlay->Thumbnail() && !entry.Overlay->Thumbnail()->isNull())
            item->setIcon(QIcon(QPixmap::fromImage(*entry.Overlay->Thumbnail())));
    }
    // With 9 entries this gives 6 rows, so 6 * 50 = 300 pixels plus the margins, and the list
    // scrolls. With 2 entries it gives 100 pixels plus the margins. Headings count as rows.
    const int rows = std::min(static_cast<int>(entries.size()), cMapTypeMaxRows);
    const QMargins list = lbMapTypes->contentsMargins(), frame = popupMapTypes->layout()->contentsMargins();
    const int height =
        rows * cMapTypeItemHeight + list.top() + list.bottom() + frame.top() + frame.bottom() + 4;
    popupMapTypes->resize(320, height);
    // The middle of the button's top edge, in screen coordinates. The popup is centred on it and
    // stands above it: for an anchor at (400, 700) and a popup of 320 by 312, its corner lands on
    // (240, 388).
    const QPoint anchor = imgMapTypes->mapToGlobal(QPoint(imgMapTypes->width() / 2, 0));
    ShowPopupAt(popupMapTypes, QPoint(anchor.x() - popupMapTypes->width() / 2, anchor.y() - height),
                imgMapTypes);

    // Each opening gets its own number, which its callbacks carry. Answers to an earlier opening
    // no longer match and are dropped.
    const int generation = ++fPopupGeneration;
    for (int i = 0; i < lbMapTypes->count(); ++i) {
        QListWidgetItem* item = lbMapTypes->item(i);
        auto* overlay = static_cast<TOverlay*>(item->data(Qt::UserRole).value<void*>());
        // Headings are skipped. Without a check function the sources keep their description
        // instead of waiting for an answer that will not come.
        if (!overlay || !CheckHostAsync)
            continue;
        const QString name = item->data(Qt::UserRole + 1).toString();
        item->setText(name + QLatin1Char('\n') + InlineText(QStringLiteral("Controleren...")));
        // The list belongs to the popup, which belongs to the frame, so a null pointer also means
        // that the frame is gone. The callback must test it before it touches any member of the
        // frame.
        QPointer<QListWidget> list = lbMapTypes;
        // What the answer needs from the overlay is copied now, so that the callback does not have
        // to use the overlay's pointer, which may have become invalid by then.
        const bool offline = overlay->SupportsOfflineTiles();
        const QString description = fChartSources.Description(overlay);
        CheckHostAsync(overlay->Host(), [this, list, i, generation, name, offline,
                                         description](bool aAvailable) {
            // A late answer of an earlier opening, or for an item that is gone, changes nothing.
            if (!list || !popupMapTypes->isVisible() || generation != fPopupGeneration || i >= list->count())
                return;
            // The row is looked up again by its index; a captured item pointer would dangle after
            // clear, which deletes the items.
            QListWidgetItem* item = list->item(i);
            if (item->data(Qt::UserRole + 1).toString() != name)
                return;
            // The answer changes only the second line. An unavailable source can still be picked,
            // which is of use when its tiles can be shown offline.
            const QString detail =
                aAvailable
                    ? description
                    : InlineText(offline ? QStringLiteral("Offline werken mogelijk, zie 'Kaart instellingen'")
                                         : QStringLiteral("Service niet beschikbaar"));
            item->setText(name + QLatin1Char('\n') + detail);
        });
    }
}

void TFrameMap::lbMapTypesItemClick(QListWidgetItem* aItem) {
    popupMapTypes->hide();
    auto* overlay = aItem ? static_cast<TOverlay*>(aItem->data(Qt::UserRole).value<void*>()) : nullptr;
    // A click that brings no overlay just closes the popup.
    if (!overlay)
        return;
    // PickMapType stands first in the condition, so it runs for overlays of every type. The button
    // and the readout change only when a base map was picked successfully, since other overlays do
    // not replace the current map.
    if (fChartSources.PickMapType(overlay) && overlay->OverlayType() == TOverlayType::otMap) {
        UpdateBtnMapTypes(overlay);
        UpdateZoomInfo();
        PlaceControls();
    }
}

void TFrameMap::UpdateMapCopyright() {
    // The text is set before the placement, because its length counts when the controls are laid
    // out.
    lblCopyrightMap->setText(fChartSources.MapCopyright());
    PlaceControls();
}

void TFrameMap::PrepareLocalCache() {
    // Missing settings count as the cache being off, and that is passed on too, so the chart
    // sources are always told a definite state.
    const bool use = Settings && Settings->MapSettings() && Settings->MapSettings()->UseLocalCache();
    fChartSources.PrepareLocalCache(use, gTileCacheDir);
}

void TFrameMap::SetMaxDaysInCache() {
    // Without map settings the limit already in force stays.
    if (Settings && Settings->MapSettings())
        fChartSources.SetMaxDaysInCache(Settings->MapSettings()->MaxDaysInCache());
}

bool TFrameMap::ClearCache() {
    return fChartSources.ClearCache(gTileCacheDir);
}
void TFrameMap::EnablePrechargingTiles() {
    // The constructor leaves precharging off, so the map loads no tiles ahead until this has been
    // called.
    Map->SetPrechargingTiles(true);
}
void TFrameMap::ResetInitialize() {
    fChartSources.ResetInitialize();
}
void TFrameMap::ResetFinalize() {
    fChartSources.ResetFinalize();
}

// Notices and webshop products: the parts that hold them do the work.
void TFrameMap::DisplayNotices() {
    fNotices->DisplayNotices();
}
void TFrameMap::DisplayNoticesAndMarkers() {
    fNotices->DisplayNoticesAndMarkers();
}
void TFrameMap::DisplayNoticeMarkers() {
    fNotices->DisplayNoticeMarkers();
}
void TFrameMap::HideNoticeMarkers() {
    fNotices->HideNoticeMarkers();
}
TECShapeMarker* TFrameMap::NoticeMarkerByHash(const QString& aHashMD5) const {
    return fNotices->NoticeMarkerByHash(aHashMD5);
}
void TFrameMap::UpdateNoticeConsumers() {
    fNotices->UpdateNoticeConsumers();
}
void TFrameMap::InitializeUpdate(TUpdateType aUpdateType) {
    fNotices->InitializeUpdate(aUpdateType);
}
void TFrameMap::UpdateProgress(const QString& aMsg, TUpdateType aUpdateType, bool aLastMsg) {
    fNotices->UpdateProgress(aMsg, aUpdateType, aLastMsg);
}
void TFrameMap::FinalizeUpdate(TUpdateType aUpdateType) {
    fNotices->FinalizeUpdate(aUpdateType);
}
void TFrameMap::SetNautiloft(TNautiloft* aValue) {
    // The catalogue is limited to the base chart's bounds (none set: no limit).
    double north = 0, east = 0, south = 0, west = 0;
    // The map fills these in by reference; the area is set before the catalogue, so that the limit
    // already holds when the products arrive.
    Map->BoundingBox(north, east, south, west);
    // Longitude is x and latitude is y, with north as the top. As latitude grows northward, the
    // height is negative: north 53, south 51, west 3 and east 7 give a width of 4 and a height of
    // -2.
    fNautiloftItems->SetSupportedArea(QRectF(QPointF(west, north), QPointF(east, south)));
    fNautiloftItems->SetNautiloft(aValue);
}
void TFrameMap::NLF_ShowCatalogItem(TCatalogItem* aItem) {
    fNautiloftItems->NLF_ShowCatalogItem(aItem);
}
void TFrameMap::NLF_HideCatalogItem(TCatalogItem* aItem) {
    fNautiloftItems->NLF_HideCatalogItem(aItem);
}
void TFrameMap::NLF_HideCatalogItems() {
    fNautiloftItems->NLF_HideCatalogItems();
}
void TFrameMap::UpdateNominalSpeed() {
    fRoutes->UpdateNominalSpeed();
}

void TFrameMap::UpdatePointsOnRoute() {
    // The route page and the track page are tested separately: either may be absent, and when both
    // are there both are updated.
    if (TContentFrameRoute* page = fRoutes->RoutePage())
        page->UpdatePointsOnRoute();
    if (TContentFrameTrack* page = fTracks->TrackPage())
        page->UpdatePointsOnRoute();
}
