/*
 * Keeps each route shown on the chart paired with its line, and ties that pair to the info pane's
 * route page. Opening a route loads its body, gets conflicting pages closed, makes the page, draws
 * the line and wires the page's events to the handlers here; closing the page takes the line off
 * the map before the page closes its route. A preview draws the same kind of line without a page.
 * fLines owns the line shapes, while route and line hold plain pointers to them and to each other,
 * so RemoveRouteShape clears those before the entry goes. Work that finishes later holds a weak
 * reference to fAlive and gives up once this object is gone.
 */
#include "uFrameMapRoutes.h"

#include "uChartImages.h"
#include "uContentFrameRoute.h"
#include "uDM_Language.h"
#include "uECGeofence.h"
#include "uECMapShapes.h"
#include "uECNativeMap.h"
#include "uECShapes.h"
#include "uFormat.h"
#include "uFrameMapNautiloft.h"
#include "uFrameMapPointOnRoute.h"
#include "uFrameMapRouteRequests.h"
#include "uGuardedCall.h"
#include "uInfoPane.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uRouteEditMode.h"
#include "uRouteSettings.h"
#include "uRoutes.h"
#include "uSearchEngine.h"
#include "uSettingsObject.h"
#include "uThreadPointsOnRoute.h"
#include "uTrackSettings.h"

#include <QFileInfo>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

constexpr int cDefaultInstruments = 0;
// The answer to a question that DoDeleteRoute takes as consent; any other result leaves the route
// alone.
constexpr int cModalYes = 6;

// How the marker of one waypoint looks. XAnchor belongs to the image, 3 for the finish and 15 for
// the others; the vertical anchor is the same for all and is set in UpdateShapeEndPoints.
struct TEndPointLook {
    QString Name;
    QString Image;
    int XAnchor;
};

// With three waypoints, index 0 gives route_start, 1 gives route_via_1 and 2 gives route_finish.
// The start is tested first, so a single waypoint, both first and last, gets the start look.
TEndPointLook EndPointLook(int aIndex, int aCount) {
    if (aIndex == 0)
        return {QStringLiteral("route_start"), QStringLiteral("wpt start 32x32 blue"), 15};
    if (aIndex == aCount - 1)
        return {QStringLiteral("route_finish"), QStringLiteral("wpt finish 32x32 blue"), 3};
    return {QStringLiteral("route_via_%1").arg(aIndex), QStringLiteral("wpt2 via 32x32 black"), 15};
}

// Null while there are no settings; the callers that change a line's look then leave it as it is.
TRouteSettings* RouteSettings() {
    return Settings ? Settings->RouteSettings() : nullptr;
}

TRoutes* RoutesList() {
    return Settings ? Settings->Routes() : nullptr;
}

// Looks the pointer up in the route list; false without settings. Deleting and using a route ask
// this after a wait or a question, because the route may have left the list in the meantime.
bool Listed(const TRoute* aRoute) {
    TRoutes* routes = RoutesList();
    return routes && routes->Routes().IndexOf(aRoute) >= 0;
}

} // namespace

// The waypoint search gets a function instead of the engine itself, so SearchEngine is read when a
// search needs it and may be set or replaced after this object is made.
TFrameMapRoutes::TFrameMapRoutes(TMapContext aContext, TRouteHooks aHooks)
    : fContext(std::move(aContext)), fHooks(std::move(aHooks)), fWaypointSearch([] { return SearchEngine; }) {
    MakeRoutePage = [] { return new TContentFrameRoute(nullptr); };
    RegisterPageType();
    // Taken over before the assignment below replaces it. PageClosing passes pages of every type
    // on to this earlier handler, after its own work.
    fPreviousPageClosing = std::move(fContext.InfoPane.OnPageClosing);
    fContext.InfoPane.OnPageClosing = [this](QWidget* aPage, TPageType aType, TCustomContentFrame* aFrame) {
        PageClosing(aPage, aType, aFrame);
    };
    if (Settings)
        fSettingsSubscription =
            Settings->Subscribe([this](TObject*, TPropID aProperty) { SettingChanged(aProperty); });
}

// A change of the line's look restyles all lines at once; a new radius makes the waypoint circle
// anew, since the radius is given only when a circle is added.
void TFrameMapRoutes::SettingChanged(TPropID aProperty) {
    switch (aProperty) {
    case TPropID::pidRouteSettings_FillColor:
    case TPropID::pidRouteSettings_StrokeThickness:
    case TPropID::pidRouteSettings_StrokeColor:
    case TPropID::pidRouteSettings_Thickness:
        UpdateRouteAppearance();
        break;
    case TPropID::pidTrackSettings_WptCircleRadius:
        UpdateWptCircleRadius();
        break;
    default:
        break;
    }
}

// The subscription ends first, so no settings change can start restyling lines while they are
// being removed. The lines leave the map while fLines still owns their shapes.
TFrameMapRoutes::~TFrameMapRoutes() {
    fSettingsSubscription.reset();
    for (auto& [route, line] : fLines) {
        if (TECShapeLine* shape = line->Line())
            shape->Remove();
    }
}

void TFrameMapRoutes::RegisterPageType() {
    TPageTypeRow row = fContext.InfoPane.PageTypes().Row(TPageType::ptRoute); // keeps its place in the close
    row.Is = [](const TCustomContentFrame* aFrame) {
        return dynamic_cast<const TContentFrameRoute*>(aFrame) != nullptr;
    };
    // The subject is the page's route, the same pointer that the PageBySubject calls here pass to
    // find out whether a route already has a page.
    row.Subject = [](const TCustomContentFrame* aFrame) -> const void* {
        const auto* page = dynamic_cast<const TContentFrameRoute*>(aFrame);
        return page ? page->Route() : nullptr;
    };
    // The page closes its route itself once the route has left the map (PageClosing).
    row.CloseFrameWithPage = false;
    fContext.InfoPane.PageTypes().Register(std::move(row));
}

// Pages ---------------------------------------------------------------------------------------

void TFrameMapRoutes::UpdateNominalSpeed() {
    if (TContentFrameRoute* page = RoutePage())
        page->UpdateNominalSpeed();
}

TContentFrameRoute* TFrameMapRoutes::RoutePage() const {
    return fContext.InfoPane.GetContentFrameAs<TContentFrameRoute>(TPageType::ptRoute);
}

QWidget* TFrameMapRoutes::RoutePageWidget() const {
    return fContext.InfoPane.PageByType(TPageType::ptRoute);
}

// The route of the active page only: null when another kind of page is in front or the route page
// is already closing. GetOpenRoute is the wider question and also answers for a route page that
// lies behind another one.
TRoute* TFrameMapRoutes::GetCurrRoute() const {
    QWidget* page = fContext.InfoPane.ActivePage();
    if (!page || fContext.InfoPane.PageType(page) != TPageType::ptRoute ||
        fContext.InfoPane.IsPageClosing(page))
        return nullptr;
    auto* frame = dynamic_cast<TContentFrameRoute*>(fContext.InfoPane.GetContentFrame(page));
    return frame ? frame->Route() : nullptr;
}

TRoute* TFrameMapRoutes::GetOpenRoute() const {
    TContentFrameRoute* frame = RoutePage();
    return frame ? frame->Route() : nullptr;
}

void TFrameMapRoutes::NotifyFileNotFound() {
    if (fContext.Notify)
        fContext.Notify(TMsgDlgType::mtWarning, InlineText(QStringLiteral("Bestand niet gevonden")), true);
}

// A new route needs no file. Any other route needs one even when its body is already loaded: if
// the file has gone, the user gets the notice and the result is false. Loading can fail, so
// BodyLoaded is asked again afterwards instead of taking the load for granted.
bool TFrameMapRoutes::RouteBodyAvailable(TRoute* aRoute) {
    if (!aRoute)
        return false;
    const bool exists = QFileInfo::exists(aRoute->FullFilename());
    if (!aRoute->IsNew() && !exists) {
        NotifyFileNotFound();
        return false;
    }
    if (!aRoute->BodyLoaded() && exists)
        aRoute->LoadFromFile(true);
    const bool available = aRoute->IsNew() || aRoute->BodyLoaded();
    if (!available)
        NotifyFileNotFound();
    return available;
}

// Each way out reports through done, with the frame or with null on failure. The wrapper also
// takes care of an empty aOnDone, which OpenNewPage counts on because it calls its callback
// without a test.
void TFrameMapRoutes::DisplayRouteAsync(TRoute* aRoute, std::function<void(TContentFrameRoute*)> aOnDone) {
    auto done = [aOnDone](TContentFrameRoute* aFrame) {
        if (aOnDone)
            aOnDone(aFrame);
    };
    if (!aRoute) {
        LogWarning(QStringLiteral("TFrameMap.DisplayRoute - No route assigned"));
        done(nullptr);
        return;
    }
    if (!RouteBodyAvailable(aRoute)) {
        done(nullptr);
        return;
    }
    // A route that already has a page is brought to the front with the page and line it has; no
    // conflicting pages are closed and nothing is loaded again.
    if (QWidget* page = fContext.InfoPane.PageBySubject(TPageType::ptRoute, aRoute)) {
        fContext.InfoPane.PageControl->setCurrentWidget(page);
        fContext.InfoPane.ChangePage();
        fContext.InfoPane.ShowInfoPane(true, false, true, nullptr);
        done(dynamic_cast<TContentFrameRoute*>(fContext.InfoPane.GetContentFrame(page)));
        return;
    }
    // The answer may come after this object is gone, so the callback tests alive before it touches
    // a member. It can still call done then, because done holds its own copy of the caller's
    // callback.
    std::weak_ptr<int> alive = fAlive;
    fContext.InfoPane.ConflictingPagesClosedAsync([this, alive, aRoute, done](bool aClosed) {
        if (alive.expired()) {
            done(nullptr);
            return;
        }
        if (!aClosed) {
            LogWarning(QStringLiteral("TFrameMap.DisplayRoute - Conflicting page could not be closed"));
            done(nullptr);
            return;
        }
        OpenNewPage(aRoute, done);
    });
}

// Expects a route that is not null and a callback that is not empty. The page is wired before
// SetRoute, so any event raised while it takes in the route already finds its handler, and the
// line exists by then as well.
void TFrameMapRoutes::OpenNewPage(TRoute* aRoute, std::function<void(TContentFrameRoute*)> aOnDone) {
    if (!aRoute->BodyLoaded() && !aRoute->IsNew())
        aRoute->LoadFromFile(true);
    // Comes after the body is loaded and before the line, its markers and the page read the
    // waypoints, so all three see the same list.
    aRoute->RepairDuplicateManualRouteEndpoint();
    gMapModus = TMapModus::mmEditRoute;
    if (fRouteEdit)
        fRouteEdit->ResetEndPointRightClicked();
    TContentFrameRoute* frame = MakeRoutePage ? MakeRoutePage() : nullptr;
    if (!frame) {
        aOnDone(nullptr);
        return;
    }
    Log(Format(QStringLiteral("TFrameMap.DisplayRoute - displaying '%s'"), {aRoute->Title()}));
    // The counterpart is MarkRouteInactive in RemoveMapObjects, when the page closes.
    if (TRoutes* routes = RoutesList())
        routes->MarkRouteActive(aRoute);
    QWidget* page = fContext.InfoPane.AddPage(frame, aRoute->Title());
    // The route tab goes to the front: a page added at index 2 moves to 0. Index 0 is already
    // there, and -1 means the page is not in the tab control, so neither is moved.
    if (const int index = fContext.InfoPane.PageControl->indexOf(page); index > 0) {
        fContext.InfoPane.PageControl->tabBar()->moveTab(index, 0);
        fContext.InfoPane.PageControl->setCurrentWidget(page);
    }
    CreateRouteOnMap(aRoute);
    WirePage(frame);
    frame->SetRoute(aRoute);
    if (fProducts)
        fProducts->BindAdvicePage(frame);
    if (OnWireRoutePage)
        OnWireRoutePage(frame);
    if (fHooks.SetPageAttributes)
        fHooks.SetPageAttributes(page);
    fContext.InfoPane.PageControl->setCurrentWidget(page);
    fContext.InfoPane.ChangePage();
    // Two guards for two lifetimes: the QPointer turns null when the page is destroyed while the
    // pane is still opening, and alive expires with this object.
    QPointer<QWidget> guard(page);
    std::weak_ptr<int> alive = fAlive;
    fContext.InfoPane.ShowInfoPane(true, false, true, [this, alive, guard, aRoute] {
        if (!alive.expired())
            AfterPageShown(guard, aRoute);
    });
    // The caller gets its frame without waiting for AfterPageShown, so the line may not yet be
    // fitted into view and the focus not yet set.
    aOnDone(frame);
}

// Finishes the opening once the pane is shown. In the meantime the page may have closed or may
// hold another route; aRoute is used only after the frame proves to hold it still.
void TFrameMapRoutes::AfterPageShown(QPointer<QWidget> aPage, TRoute* aRoute) {
    if (!aPage || !fContext.InfoPane.PageIsOpen(aPage)) {
        Log(QStringLiteral(
            "TFrameMap.DisplayRouteAsync - page closed during show animation, callback skipped"));
        return;
    }
    auto* frame = dynamic_cast<TContentFrameRoute*>(fContext.InfoPane.GetContentFrame(aPage));
    if (!frame || frame->Route() != aRoute)
        return;
    ShowFullShape(RouteLineOf(aRoute));
    if (fHooks.ShowInstruments)
        fHooks.ShowInstruments(cDefaultInstruments);
    TWaypoints* wpts = aRoute->Waypoints();
    // An existing route, or one without waypoints, starts at its title. A new route with waypoints
    // starts in the list: if the last one is still blank (latitude, longitude and altitude all 0),
    // the focus goes there to be filled in, otherwise to the first.
    if (!aRoute->IsNew() || wpts->Count() == 0) {
        frame->FocusTitle();
    } else {
        const TWaypoint* last = wpts->Last();
        const bool lastEmpty = last->Latitude() == 0 && last->Longitude() == 0 && last->Altitude() == 0;
        if (lastEmpty)
            frame->FocusLastWptListItem();
        else
            frame->FocusFirstWptListItem();
    }
}

// Connects the page's events to this object. The handlers look up fRouteEdit, fRequests and the
// hooks when an event comes, not now, so these may be set after the page was wired.
void TFrameMapRoutes::WirePage(TContentFrameRoute* aFrame) {
    aFrame->OnDeleteRoute = [this](TObject* S, TRoute* R, bool C) { DoDeleteRoute(S, R, C); };
    aFrame->OnDuplicateRoute = [this](TObject* S, TRoute* R) { DoDuplicateRoute(S, R); };
    aFrame->OnWaypointDelete = [this](TObject* S, TRoute* R, TWaypoint* W) {
        if (fRouteEdit)
            fRouteEdit->DoWaypointDelete(S, R, W);
    };
    aFrame->OnUseRoute = [this](TObject* S, TRoute* R) { DoUseRoute(S, R); };
    aFrame->OnShowRoute = [this](TObject* S, TRoute* R) { DoShowRoute(S, R); };
    aFrame->OnShowWaypointPoint = [this](TObject* S, TRoute* R, TWaypoint* W) { DoShowWayPoint(S, R, W); };
    // Copies the handler assigned just above, so it has to stay below that assignment; selecting a
    // waypoint then does the same as showing it.
    aFrame->OnSelectWaypoint = aFrame->OnShowWaypointPoint;
    aFrame->OnShowAndCenterWaypointPoint = [this](TObject* S, TRoute* R, TWaypoint* W) {
        DoShowAndCenterWayPoint(S, R, W);
    };
    aFrame->OnRouteChanged = [this](TObject* S, TRoute* R) { DoRouteChanged(S, R); };
    aFrame->OnRecalcRoute = [this](TObject* S, TRoute* R, std::function<void(bool)> aResult) {
        if (fRequests)
            fRequests->DoRecalcRoute(S, R, std::move(aResult));
    };
    aFrame->OnTryGetShipPosition = [this](TObject*, double& aLat, double& aLng) {
        return fHooks.ShipPosition && fHooks.ShipPosition(aLat, aLng);
    };
    aFrame->OnTitleChange = [this](TObject* S) { DoTitleChange(S); };
    aFrame->OnRouteReady = [this](TObject* S) { DoRouteReady(S); };
    aFrame->OnRequestPointsOnRoute = [this](TObject* S, TWaypoints* W) { DoRequestPointsOnRoute(S, W); };
    aFrame->OnShowPointOnRouteOnMap = [this](TObject*, TECShape* aShape, bool&) {
        if (fHooks.ShowPointOnRoute)
            fHooks.ShowPointOnRoute(aShape);
    };
    // A new page starts without results of an earlier search.
    if (SearchEngine)
        SearchEngine->ClearResults();
    aFrame->SetSearch(&fWaypointSearch);
}

void TFrameMapRoutes::DoRequestPointsOnRoute(TObject* Sender, TWaypoints* aWaypoints) {
    // Without a keeper no scan starts.
    RequestPointsOnRoute(fHooks.KeepPointsOnRouteScan, Sender, aWaypoints, RouteSettings());
}

void TFrameMapRoutes::PageClosing(QWidget* aPage, TPageType aType, TCustomContentFrame* aFrame) {
    if (aType == TPageType::ptRoute) {
        // Goes before Close, because it finds the route through the frame and Close may discard a
        // new route.
        RemoveMapObjects(aPage);
        if (aFrame)
            aFrame->Close(); // saves the route, or discards a new one left without its ends
    }
    if (fPreviousPageClosing)
        fPreviousPageClosing(aPage, aType, aFrame);
}

// Undoes what opening the page put on the map. The map pointer is hidden whatever the page; the
// rest needs a route page that still has its route.
void TFrameMapRoutes::RemoveMapObjects(QWidget* aPage) {
    HideMapPointer();
    if (!aPage || fContext.InfoPane.PageType(aPage) != TPageType::ptRoute)
        return;
    auto* frame = dynamic_cast<TContentFrameRoute*>(fContext.InfoPane.GetContentFrame(aPage));
    TRoute* route = frame ? frame->Route() : nullptr;
    if (!route)
        return;
    // Editing ends while the route still has its line; after RemoveRouteShape there is none left
    // to end it on.
    if (fRouteEdit)
        fRouteEdit->RouteShape_EditEnd(route);
    RemoveRouteShape(route);
    if (fProducts)
        fProducts->HideCatalogItemsAndMarks();
    if (TRoutes* routes = RoutesList())
        routes->MarkRouteInactive(route);
}

// Moves the preview from one route to the next. A null aPrevious starts a preview and a null
// aRoute ends it; the same route twice changes nothing, so its line is not taken away and drawn
// again.
void TFrameMapRoutes::PreviewRoute(TRoute* aPrevious, TRoute* aRoute) {
    if (aPrevious && aRoute && aPrevious == aRoute)
        return;
    // A route with an open page keeps its line and body, since RemoveRouteFromMap would take both
    // away from under that page.
    if (aPrevious && !fContext.InfoPane.PageBySubject(TPageType::ptRoute, aPrevious)) {
        RemoveRouteFromMap(aPrevious);
        gMapModus = TMapModus::mmNone;
        Log(Format(QStringLiteral("TFrameMap.PreviewRoute - removing '%s' from map"), {aPrevious->Title()}));
    }
    if (aRoute && !fContext.InfoPane.PageBySubject(TPageType::ptRoute, aRoute) &&
        RouteBodyAvailable(aRoute)) {
        std::weak_ptr<int> alive = fAlive;
        // The new line is drawn only once the conflicting pages have closed; if one stays open
        // there is no preview, and the map mode is left alone.
        fContext.InfoPane.ConflictingPagesClosedAsync([this, alive, aRoute](bool aClosed) {
            if (alive.expired() || !aClosed)
                return;
            gMapModus = TMapModus::mmPreviewRoute;
            CreateRouteOnMap(aRoute);
            ShowFullShape(RouteLineOf(aRoute));
        });
    }
}

// The line ------------------------------------------------------------------------------------

void TFrameMapRoutes::CreateRouteOnMap(TRoute* aRoute) {
    if (!aRoute)
        return;
    if (!aRoute->BodyLoaded() && !aRoute->IsNew())
        aRoute->LoadFromFile(true);
    // A route that already has its line, for instance one that was previewed and is now opened,
    // keeps it; only the points and markers below are renewed.
    if (!RouteLineOf(aRoute)) {
        TECShapeLine* line = fContext.Shapes.Group(RouteGroupName())->Lines().AddLine();
        // The line counts as not ready until it has its tag, name, look and edit binding; the
        // matching call with true ends the setup.
        line->SetReady(false);
        auto shape = std::make_unique<TRouteLineShape>(line);
        aRoute->SetRouteShape(shape.get());
        // From here fLines owns the shape. Moving the unique_ptr leaves the shape at its address,
        // so the pointer given to the route just before stays valid until the entry is erased.
        fLines[aRoute] = std::move(shape);
        line->SetTagObject(aRoute);
        line->Clear();
        line->SetName(QStringLiteral("route"));
        UpdateRouteShapeAppearance(line);
        if (fRouteEdit)
            fRouteEdit->BindLine(line);
        line->SetReady(true);
    }
    // A manual route for which HasRoute is false goes to DetermineRoute to get its line; any other
    // route is drawn from its own points. Without fRequests such a manual route gets neither
    // points nor markers here.
    if (!aRoute->IsManual() || aRoute->HasRoute()) {
        UpdateShapeFromRoutePoints(aRoute);
        UpdateRouteShapeEndPoints(aRoute);
    } else if (fRequests) {
        fRequests->DetermineRoute(aRoute);
    }
}

void TFrameMapRoutes::RemoveRouteShape(TRoute* aRoute) {
    if (!aRoute)
        return;
    const auto it = fLines.find(aRoute);
    TECShapeLine* line = RouteLineOf(aRoute);
    if (line) {
        // Must come before the line is removed: a planner request that is filling this line ends
        // here, instead of delivering its result to a line that has left the map.
        if (fRequests)
            fRequests->LineGoing(line);
        // The line loses its way back to the route before it goes, so nothing that still reaches
        // the line during its removal finds the route through it.
        line->SetTagObject(nullptr);
        line->Remove();
    }
    // Cleared only if the route still points at the shape owned here, and before the erase below
    // destroys that shape; otherwise the route would keep a dangling pointer.
    if (it != fLines.end() && aRoute->RouteShape() == it->second.get())
        aRoute->SetRouteShape(nullptr);
    if (it != fLines.end())
        fLines.erase(it);
}

// Drops the body as well as the line, as PreviewRoute does with a route it leaves.
// CreateRouteOnMap and RouteBodyAvailable load a body again when it is needed.
void TFrameMapRoutes::RemoveRouteFromMap(TRoute* aRoute) {
    if (!aRoute)
        return;
    RemoveRouteShape(aRoute);
    aRoute->ClearBody();
}

// Tries to fit the line with ever less room kept free at the top, and stops at the first fit. With
// 40 covered and aTopObscured 100, the top margin is cFitMargin plus 100, then plus 40, then plus
// 0. The last try accepts that part of the line may lie under what covers the map.
void TFrameMapRoutes::ShowFullShape(TECShapeLine* aLine, int aTopObscured) {
    const int side = SideMenuWidth ? SideMenuWidth() : 0;
    const int covered = fContext.CoveredTop ? fContext.CoveredTop() : 0;
    const int top = std::max(covered, aTopObscured);
    if (FitShapeLineInSafeViewport(aLine, side, cFitMargin, cFitMargin + top, cFitMargin, cFitMargin))
        return;
    if (top > covered &&
        FitShapeLineInSafeViewport(aLine, side, cFitMargin, cFitMargin + covered, cFitMargin, cFitMargin))
        return;
    if (covered > 0)
        FitShapeLineInSafeViewport(aLine, side, cFitMargin, cFitMargin, cFitMargin, cFitMargin);
}

bool TFrameMapRoutes::FitShapeLineInSafeViewport(TECShapeLine* aLine, int aLeftObscured, int aMarginLeft,
                                                 int aMarginTop, int aMarginRight, int aMarginBottom) {
    if (!aLine || !fHooks.MapAreaSize)
        return false;
    // The leading :: is needed: inside this method the plain name means the member itself, which
    // hides the free function that does the fitting.
    return ::FitShapeLineInSafeViewport(
        fContext.Map, *aLine, QSizeF(fHooks.MapAreaSize()),
        {aLeftObscured, aMarginLeft, aMarginTop, aMarginRight, aMarginBottom});
}

void TFrameMapRoutes::UpdateRouteAppearance() {
    // The open route and a previewed one alike: every route line on the chart has one look.
    for (const auto& [route, shape] : fLines)
        if (TECShapeLine* line = shape->Line())
            UpdateRouteShapeAppearance(line);
    if (TrackRouteLines)
        for (TECShapeLine* line : TrackRouteLines())
            UpdateRouteShapeAppearance(line);
    // Advised lines follow the thickness but keep their own colours, hence the size half alone and
    // not the whole appearance.
    if (TECShapes* advised = fContext.Shapes.FindGroup(QStringLiteral("_advisedroutes")))
        for (int i = 0; i < advised->Lines().Count(); ++i)
            UpdateRouteShapeSize(advised->Lines().getLine(i));
}

// Writes only the values that differ and calls Update once at the end, so a line that already has
// the right colours is not updated at all. UpdateRouteShapeSize works the same way for the widths.
void TFrameMapRoutes::UpdateRouteShapeColors(TECShapeLine* aLine) {
    const TRouteSettings* settings = RouteSettings();
    if (!aLine || !settings)
        return;
    bool changed = false;
    if (aLine->Color() != settings->RouteFillColor()) {
        aLine->SetColor(settings->RouteFillColor());
        changed = true;
    }
    if (aLine->BorderColor() != settings->RouteStrokeColor()) {
        aLine->SetBorderColor(settings->RouteStrokeColor());
        changed = true;
    }
    if (changed)
        aLine->Update();
}

void TFrameMapRoutes::UpdateRouteShapeSize(TECShapeLine* aLine) {
    const TRouteSettings* settings = RouteSettings();
    if (!aLine || !settings)
        return;
    bool changed = false;
    if (aLine->Weight() != settings->RouteThickness()) {
        aLine->SetWeight(settings->RouteThickness());
        changed = true;
    }
    if (aLine->BorderSize() != settings->RouteStrokeThickness()) {
        aLine->SetBorderSize(settings->RouteStrokeThickness());
        changed = true;
    }
    if (changed)
        aLine->Update();
}

void TFrameMapRoutes::UpdateRouteShapeAppearance(TECShapeLine* aLine) {
    UpdateRouteShapeSize(aLine);
    UpdateRouteShapeColors(aLine);
    if (fContext.Refresh)
        fContext.Refresh(QStringLiteral("TFrameMap.UpdateRouteShapeAppearance"), false);
}

// Only adds markers, so a caller that renews them must clear the old ones first or they appear
// twice. Names follow the list index: with four waypoints of which index 1 is invalid, the markers
// are route_start, route_via_2 and route_finish.
void TFrameMapRoutes::UpdateShapeEndPoints(TECShapeLine* aLine, const TWaypoints* aWaypoints) {
    if (!aLine || !aWaypoints)
        return;
    const int count = aWaypoints->Count();
    for (int i = 0; i < count; ++i) {
        const TWaypoint* w = aWaypoints->Items(i);
        if (!w->IsValid())
            continue; // skipped, but the names of the others keep their list index
        const TEndPointLook look = EndPointLook(i, count);
        TECShapeMarker* marker = aLine->Shapes().Markers().Add(w->Latitude(), w->Longitude());
        marker->SetName(look.Name);
        const QImage image = RoutePointImage(look.Image);
        marker->SetGraphic(image, false);
        marker->setWidth(image.width());
        marker->setHeight(image.height());
        marker->setXAnchor(look.XAnchor);
        marker->setYAnchor(30);
        // Set relative to the line's own Z index, so the markers keep the same distance to their
        // line wherever that lies.
        marker->SetZIndex(aLine->ZIndex() + cEndPointZOffset);
        marker->SetShowHint(false);
    }
}

// A line that is being edited keeps the markers it has. On any other line they are cleared first,
// because UpdateShapeEndPoints only adds.
void TFrameMapRoutes::UpdateRouteShapeEndPoints(TRoute* aRoute) {
    TECShapeLine* line = RouteLineOf(aRoute);
    if (!line || line->Editable())
        return;
    line->Shapes().Markers().Clear();
    line->Shapes().setVisible(true);
    UpdateShapeEndPoints(line, aRoute->Waypoints());
}

// The page's requests ---------------------------------------------------------------------------

void TFrameMapRoutes::DoShowRoute(TObject*, TRoute* aRoute) {
    ShowFullShape(RouteLineOf(aRoute));
}

void TFrameMapRoutes::DoShowWayPoint(TObject*, TRoute* aRoute, TWaypoint* aWaypoint) {
    TECShapeLine* line = RouteLineOf(aRoute);
    if (!aWaypoint || !line)
        return;
    // While the line is being edited the waypoint is selected on it and the map centres there;
    // otherwise the map pointer marks the place and the map is not centred from here.
    if (line->Editable()) {
        if (fRouteEdit)
            fRouteEdit->SelectWaypoint(line, aWaypoint);
        if (fContext.Center)
            fContext.Center(aWaypoint->Latitude(), aWaypoint->Longitude());
    } else if (fHooks.ShowMapPointer) {
        fHooks.ShowMapPointer(aWaypoint->Latitude(), aWaypoint->Longitude());
    }
}

void TFrameMapRoutes::DoShowAndCenterWayPoint(TObject*, TRoute*, TWaypoint* aWaypoint) {
    if (!aWaypoint)
        return;
    // The zoom comes first, so that centring works at the final scale; with a maximum of 18 the
    // map goes to 16.
    fContext.Map.SetZoom(fContext.Map.MaxZoom() - 2);
    if (fContext.CenterOnMap)
        fContext.CenterOnMap(aWaypoint->Latitude(), aWaypoint->Longitude());
    if (fHooks.ShowMapPointer)
        fHooks.ShowMapPointer(aWaypoint->Latitude(), aWaypoint->Longitude());
}

// The sender has to be the route page's frame; any other sender, or a frame that no longer has a
// page, changes no tab.
void TFrameMapRoutes::DoTitleChange(TObject* Sender) {
    auto* frame = dynamic_cast<TContentFrameRoute*>(Sender);
    QWidget* page = frame ? fContext.InfoPane.PageByFrame(frame) : nullptr;
    if (!page)
        return;
    fContext.InfoPane.PageControl->setTabText(fContext.InfoPane.PageControl->indexOf(page),
                                              frame->GetTitle());
}

void TFrameMapRoutes::DoRouteChanged(TObject*, TRoute* aRoute) {
    if (!aRoute)
        return;
    UpdateShapeFromRoutePoints(aRoute);
    UpdateRouteShapeEndPoints(aRoute);
}

void TFrameMapRoutes::DoRouteReady(TObject*) {
    if (fRouteEdit)
        fRouteEdit->actRouteEditEndExecute();
}

// Whether there is a file is noted before the page closes, because closing may save or discard the
// route. After that the route is looked up again before it is used.
void TFrameMapRoutes::DeleteRoute(TRoute* aRoute) {
    const bool listed = aRoute && Listed(aRoute);
    const bool hadFile = listed && QFileInfo::exists(aRoute->FullFilename());
    if (QWidget* page = RoutePageWidget())
        fContext.InfoPane.ClosePage(page, false);
    // Closing may have discarded a new route that never got a file.
    if (!aRoute || !Listed(aRoute))
        return;
    // The file is tested again because closing may have just written it: a new route without a
    // file that is saved on closing has hadFile false but now exists on disk, and goes to the
    // trash. A route that never got a file only leaves the list.
    if (hadFile || QFileInfo::exists(aRoute->FullFilename()))
        aRoute->SaveToTrash();
    else if (TRoutes* routes = RoutesList())
        routes->Remove(aRoute);
    if (TRoutes* routes = RoutesList())
        routes->RefreshRoutes();
}

// Deleting, duplicating and using a route ask this first and stop when it is true. Without a
// request object nothing can be running, so the answer is false.
bool TFrameMapRoutes::RequestBusy(const QString& aSource) const {
    return fRequests && fRequests->RouteRequestBusy(aSource);
}

void TFrameMapRoutes::DoDeleteRoute(TObject*, TRoute* aRoute, bool aConfirmation) {
    if (RequestBusy(QStringLiteral("TFrameMap.DoDeleteRoute")))
        return;
    if (!aConfirmation) {
        DeleteRoute(aRoute);
        return;
    }
    std::weak_ptr<int> alive = fAlive;
    // The answer comes later, when this object or the route may be gone; both are checked again
    // before anything is deleted.
    NotifyAsk(TMsgDlgType::mtConfirmation, InlineText(QStringLiteral("Weet je het zeker?")),
              [this, alive, aRoute](int aResult) {
                  if (aResult == cModalYes && !alive.expired() && Listed(aRoute))
                      DeleteRoute(aRoute);
              });
}

void TFrameMapRoutes::DoDuplicateRoute(TObject*, TRoute* aRoute) {
    std::weak_ptr<int> alive = fAlive;
    // Queued so that the page's event has returned before the copy is displayed, which may close
    // the page that sent it. By then the original must still be the route of the open page, and
    // the request guard is asked at that moment, not at the click.
    QueueToMain([this, alive, aRoute] {
        if (alive.expired() || !aRoute || GetOpenRoute() != aRoute)
            return;
        if (RequestBusy(QStringLiteral("TFrameMap.DoDuplicateRoute")))
            return;
        TRoutes* routes = RoutesList();
        if (!routes)
            return;
        const QString title = Format(InlineText(QStringLiteral("%s - kopie")), {aRoute->Title()});
        if (TRoute* copy = routes->DuplicateRoute(aRoute, title))
            DisplayRouteAsync(copy, nullptr);
    });
}

// Runs in stages that may each take time: the queue, the question about a running trip recording,
// and the start itself. After each wait the route must still be listed, and this object alive.
void TFrameMapRoutes::DoUseRoute(TObject*, TRoute* aRoute) {
    if (!aRoute || RequestBusy(QStringLiteral("TFrameMap.DoUseRoute")))
        return;
    std::weak_ptr<int> alive = fAlive;
    QueueToMain([this, alive, aRoute] {
        if (alive.expired() || !Listed(aRoute))
            return;
        auto start = [this, alive, aRoute](bool aAllowed) {
            // RouteBodyAvailable stands last because it may read the file or show a notice, which
            // makes sense only for a route that is still wanted and listed.
            if (!aAllowed || alive.expired() || !Listed(aRoute) || !RouteBodyAvailable(aRoute))
                return;
            if (!OnUseRouteDeferred) {
                LogWarning(QStringLiteral("TFrameMap.DoUseRouteDeferred - no navigation tracks on this map"));
                return;
            }
            OnUseRouteDeferred(aRoute);
        };
        if (TripRecordingCloseQuery)
            TripRecordingCloseQuery(start);
        else
            start(true);
    });
}

// The waypoint circle -------------------------------------------------------------------------

int TFrameMapRoutes::CreateWptGeofence(TWaypoint* aWaypoint) {
    // The result -1 means no circle, the same value that fWptGeofenceID holds without one, so
    // callers can store the result as it is.
    if (!aWaypoint)
        return -1;
    const TTrackSettings* track = Settings ? Settings->TrackSettings() : nullptr;
    // The radius from the track settings, or 250 when there are none.
    const double radius = track ? track->WptCircleRadius() : 250;
    TECGeofenceCircle* circle = fContext.Map.Geofences().AddCircle(
        aWaypoint->Latitude(), aWaypoint->Longitude(), radius, QStringLiteral("WptGeofence"));
    if (!circle)
        return -1;
    // The way back from the circle to its waypoint; UpdateWptCircleRadius needs it to make the
    // circle anew.
    circle->Item = aWaypoint;
    circle->Color = 0xFF000080;
    circle->HoverColor = 0xFF000080;
    circle->Opacity = 20;
    circle->Hint = false;
    circle->Click = false;
    return circle->Id();
}

// The id is reset after the deletion, so a second call does nothing.
void TFrameMapRoutes::RemoveWptGeofence() {
    if (fWptGeofenceID == -1)
        return;
    fContext.Map.Geofences().Delete(fWptGeofenceID);
    fWptGeofenceID = -1;
}

// The waypoint is read from the old circle before that is deleted. If the circle or its waypoint
// cannot be found, CreateWptGeofence gets null and returns -1, and no circle is left.
void TFrameMapRoutes::UpdateWptCircleRadius() {
    if (fWptGeofenceID == -1)
        return;
    const TECGeofenceCircle* circle = fContext.Map.Geofences().ById(fWptGeofenceID);
    auto* waypoint = circle ? dynamic_cast<TWaypoint*>(circle->Item) : nullptr;
    RemoveWptGeofence();
    fWptGeofenceID = CreateWptGeofence(waypoint);
}

// The old circle goes before the new one is made, so at most one is kept; a null waypoint just
// removes it.
void TFrameMapRoutes::DoIntendedRoutepointChanged(TObject*, TWaypoint* aWaypoint) {
    RemoveWptGeofence();
    fWptGeofenceID = CreateWptGeofence(aWaypoint);
}
