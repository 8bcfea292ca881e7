#pragma once

// The routes on the chart: a route opens in its page of the info pane or shows as a
// preview, and is drawn as a line in "_routegroup" with start, via and finish markers styled
// from the route settings; its page's requests (show, delete, duplicate, use) are carried out
// here. Made with the chart's context and the frame's hooks (TRouteHooks); the route requests,
// the route editing and the webshop products are made later and handed over by the map frame,
// which owns it, one per frame.
//
// Contract:
// - Main thread only. A route is on the map exactly while its RouteShape is set; the line
//   belongs to its shape group and the route's RouteShape (a TRouteLineShape) to this object.
// - The route page is closed through the info pane; when it closes, editing ends, the line
//   leaves the map and the page saves (or discards a never-saved empty) route.
// - Every callback of DisplayRouteAsync is called exactly once (nil when nothing opened).

#include "uFrameMapPointOnRoute.h"
#include "uFrameMapRoutesSearch.h"
#include "uMapContext.h"
#include "uRoute.h"
#include "uRouteFit.h"
#include "uRouteLineShape.h"

#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWidget;
class TECShape;
class TECShapeLine;
class TECShapeMarker;
class TContentFrameRoute;
class TCustomContentFrame;
class TFrameMapNautiloft;
class TFrameMapRouteRequests;
class TRouteEditMode;
class TWaypoints;
class TWaypoint;
enum class TPageType;

// What the routes use of the map frame: its questions, the map pointer, the own ship, the
// instruments and tab colours of a page, the points-on-route scans, a point on a route shown on
// the chart and the size of the map area.
struct TRouteHooks {
    TMapNotifyAsk NotifyAsk;
    std::function<void(double aLat, double aLng)> ShowMapPointer;
    std::function<void()> HideMapPointer;
    // The own ship's position; false without.
    std::function<bool(double& aLat, double& aLng)> ShipPosition;
    // The instrument set of the status area.
    std::function<void(int aInstrumentSet)> ShowInstruments;
    // The tab colours of a new page.
    std::function<void(QWidget* aPage)> SetPageAttributes;
    // Keeps a started points-on-route scan until it ends.
    TKeepPointsOnRouteScan KeepPointsOnRouteScan;
    // A point picked in a page's list of points on the route, shown on the chart.
    std::function<void(TECShape* aShape)> ShowPointOnRoute;
    // The size of the area the map fills, the viewport a line is fitted in (unset: no fitting).
    std::function<QSize()> MapAreaSize;
};

class TFrameMapRoutes {
public:
    static constexpr int cEndPointZOffset = 10;
    static constexpr int cFitMargin = 10;

    TFrameMapRoutes(TMapContext aContext, TRouteHooks aHooks);
    ~TFrameMapRoutes();
    TFrameMapRoutes(const TFrameMapRoutes&) = delete;
    TFrameMapRoutes& operator=(const TFrameMapRoutes&) = delete;

    static QString RouteGroupName() { return QStringLiteral("_routegroup"); }

    // Pages and previews.
    void DisplayRouteAsync(TRoute* aRoute, std::function<void(TContentFrameRoute* aFrame)> aOnDone);
    void PreviewRoute(TRoute* aPrevious, TRoute* aRoute);
    bool RouteBodyAvailable(TRoute* aRoute);
    TRoute* GetCurrRoute() const; // of the active page
    TRoute* GetOpenRoute() const; // of the open route page, active or not
    TContentFrameRoute* RoutePage() const;
    QWidget* RoutePageWidget() const;
    void UseRoute(TRoute* aRoute) { DoUseRoute(nullptr, aRoute); }
    // The ship's cruising speed changed: the open route page shows its times again.
    void UpdateNominalSpeed();

    // The line.
    void CreateRouteOnMap(TRoute* aRoute);
    void RemoveRouteFromMap(TRoute* aRoute);
    void RemoveRouteShape(TRoute* aRoute);
    void RemoveMapObjects(QWidget* aPage);
    // Fits aLine in the chart clear of the side menu and of the window's panels over the chart's
    // top; aTopObscured: how far down something more covers the chart (the alternatives'
    // chooser). Where the line cannot fit below it, it fits as if nothing more covered the chart.
    void ShowFullShape(TECShapeLine* aLine, int aTopObscured = 0);
    bool FitShapeLineInSafeViewport(TECShapeLine* aLine, int aLeftObscured, int aMarginLeft, int aMarginTop,
                                    int aMarginRight, int aMarginBottom);
    // Every route line on the chart, the line of the route a followed track shows and the
    // advised routes' widths, restyled from the route settings.
    void UpdateRouteAppearance();
    void UpdateRouteShapeAppearance(TECShapeLine* aLine);
    void UpdateRouteShapeColors(TECShapeLine* aLine);
    void UpdateRouteShapeSize(TECShapeLine* aLine);
    void UpdateShapeEndPoints(TECShapeLine* aLine, const TWaypoints* aWaypoints);
    void UpdateRouteShapeEndPoints(TRoute* aRoute);

    // The route page's requests.
    void DoDeleteRoute(TObject* Sender, TRoute* aRoute, bool aConfirmation);
    void DoDuplicateRoute(TObject* Sender, TRoute* aRoute);
    void DoUseRoute(TObject* Sender, TRoute* aRoute);
    void DoShowRoute(TObject* Sender, TRoute* aRoute);
    void DoShowWayPoint(TObject* Sender, TRoute* aRoute, TWaypoint* aWaypoint);
    void DoShowAndCenterWayPoint(TObject* Sender, TRoute* aRoute, TWaypoint* aWaypoint);
    void DoTitleChange(TObject* Sender);
    void DoRouteChanged(TObject* Sender, TRoute* aRoute);
    void DoRouteReady(TObject* Sender);
    // Starts the scan of the points along a route page's route; its result reaches the page
    // when it is still open and no later scan was asked for meanwhile.
    void DoRequestPointsOnRoute(TObject* Sender, TWaypoints* aWaypoints);

    // The circle around the route point a navigation track heads for (one at most; its id,
    // -1 when none).
    int CreateWptGeofence(TWaypoint* aWaypoint);
    void RemoveWptGeofence();
    void UpdateWptCircleRadius();
    void DoIntendedRoutepointChanged(TObject* Sender, TWaypoint* aWaypoint);
    int WptGeofenceID() const { return fWptGeofenceID; }

    // The partners made after this object (each may stay unset: what it does is then skipped).
    // The planner requests determine a manual route's line and guard the page's requests.
    void SetRouteRequests(TFrameMapRouteRequests* aRequests) { fRequests = aRequests; }
    // Editing a route on its line.
    void SetRouteEdit(TRouteEditMode* aRouteEdit) { fRouteEdit = aRouteEdit; }
    // The webshop products: a route page's advice, and the products' cards that go with a page.
    void SetMapNautiloft(TFrameMapNautiloft* aProducts) { fProducts = aProducts; }

    // Width of the main window's side menu over the chart's left edge (0 when unset).
    std::function<int()> SideMenuWidth;
    // Starting a route as a navigation track (the tracks on the chart take it from here);
    // unset: the route cannot be started and that is logged.
    std::function<void(TRoute* aRoute)> OnUseRouteDeferred;
    // Asks whether a trip recording may stop before a route starts (unset: yes).
    std::function<void(std::function<void(bool)> aOnAllowed)> TripRecordingCloseQuery;
    // The shell's part of a new route page (catalogue, search, sync), after the frame's own.
    std::function<void(TContentFrameRoute* aFrame)> OnWireRoutePage;
    // Makes the route page (the route panel unless replaced).
    std::function<TContentFrameRoute*()> MakeRoutePage;
    // The route lines of the tracks on the chart (a followed track shows its route): they are
    // drawn in the route settings' look too.
    std::function<std::vector<TECShapeLine*>()> TrackRouteLines;

private:
    void RegisterPageType();
    // The route settings and the waypoint circle's radius, heard from the settings tree.
    void SettingChanged(TPropID aProperty);
    void WirePage(TContentFrameRoute* aFrame);
    void OpenNewPage(TRoute* aRoute, std::function<void(TContentFrameRoute*)> aOnDone);
    void AfterPageShown(QPointer<QWidget> aPage, TRoute* aRoute);
    void PageClosing(QWidget* aPage, TPageType aType, TCustomContentFrame* aFrame);
    void DeleteRoute(TRoute* aRoute);
    void NotifyFileNotFound();

    void NotifyAsk(TMsgDlgType aType, const QString& aText, std::function<void(int)> aOnResult) const {
        if (fHooks.NotifyAsk)
            fHooks.NotifyAsk(aType, aText, std::move(aOnResult));
    }
    void HideMapPointer() const {
        if (fHooks.HideMapPointer)
            fHooks.HideMapPointer();
    }
    bool RequestBusy(const QString& aSource) const;

    TMapContext fContext;
    TRouteHooks fHooks;
    TFrameMapRouteRequests* fRequests = nullptr;
    TRouteEditMode* fRouteEdit = nullptr;
    TFrameMapNautiloft* fProducts = nullptr;
    std::int32_t fWptGeofenceID = -1;
    std::map<const TRoute*, std::unique_ptr<TRouteLineShape>> fLines;
    std::function<void(QWidget*, TPageType, TCustomContentFrame*)> fPreviousPageClosing;
    // The route pages' waypoint search over the program's search engine.
    TFrameMapRoutesSearch fWaypointSearch;
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
    std::shared_ptr<std::function<void(TObject*, TPropID)>> fSettingsSubscription;
};
