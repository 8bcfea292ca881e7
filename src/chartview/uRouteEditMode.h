#pragma once

// Editing a route on its line: the open route's line goes into the map's edit mode and gets
// the frame's handles on its points (begin "S", via, end "F" and plain route points); drags,
// double-clicks and deletions on the line become changes of the route's waypoints and route
// points, and clicks on the chart feed the route page. While a line is edited, every other
// clickable shape group is made unclickable and given back afterwards.
//
// Contract: main thread only. Made with the chart's context, the routes, the route requests and
// the map frame's pointers (TRouteEditHooks); made and owned by the map frame, which hands it
// the map's clicks; the handlers do nothing without a current route with a line, or while a
// planner request runs.

#include "uMapContext.h"
#include "uRoute.h"
#include "uRouteTypes.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QObject;
class QWidget;
class TECCanvas;
class TECShape;
class TECShapeLine;
class TECShapePOI;
class TECShapes;
class TFrameMapRouteRequests;
class TFrameMapRoutes;
class TWaypoint;

// What the editing uses of the map frame: the map pointer, the target and the route editor's
// shadow line, the chart's popup menu and the cursor position it shows.
struct TRouteEditHooks {
    std::function<void()> ShowShadowLineAndTarget;
    std::function<void()> HideShadowLineAndTarget;
    std::function<TECShapePOI*()> MapPointer;
    std::function<void()> HideMapPointer;
    std::function<void()> HideMapTarget;
    std::function<void(QMenu* aMenu, double aLat, double aLng)> ShowPopupMenu;
    std::function<void(double aLat, double aLng)> MoveMouseTo;
};

class TRouteEditMode {
public:
    // aOwner: the parent of the popup menus; aRouteEditEnd: the action that ends the editing
    // (may be null).
    TRouteEditMode(TMapContext aContext, QWidget& aOwner, QAction* aRouteEditEnd, TFrameMapRoutes& aRoutes,
                   TFrameMapRouteRequests& aRequests, TRouteEditHooks aHooks);
    ~TRouteEditMode();
    TRouteEditMode(const TRouteEditMode&) = delete;
    TRouteEditMode& operator=(const TRouteEditMode&) = delete;

    // Handle sizes from the route thickness (pixels).
    static int BVESize(int aRouteThickness) { return aRouteThickness > 9 ? 2 * aRouteThickness : 20; }
    static int RoutePointSize(int aRouteThickness) { return aRouteThickness < 10 ? 10 : aRouteThickness; }

    // The events a route line has for its whole life (point creation, hover).
    void BindLine(TECShapeLine* aLine);

    void RouteShape_EditStart(TRoute* aRoute);
    void RouteShape_EditEnd(TRoute* aRoute);
    bool Editing(const TRoute* aRoute) const;
    void actRouteEditEndExecute();

    TECShapePOI* CreateOrShapeBVEPoint(TECShapeLine* aLine, int aIndex, TPointType aType,
                                       TWaypoint* aWaypoint, TECShapePOI* aExisting = nullptr);
    void DoCreateBVEPoint(TECShapeLine* Sender, TECShapes* aGroup, TECShapePOI*& aPoint, double aLatitude,
                          double aLongitude, int aIndex);
    void UpdateBVEPointsSelectedState(TECShapes& aPoints);
    void SelectWaypoint(TECShapeLine* aLine, TWaypoint* aWaypoint);
    TWaypoint* InsertBVEPoint(TRoute* aRoute, int aIndex);
    void WaypointDelete(TRoute* aRoute, TWaypoint* aWaypoint);
    void RoutePointDelete(TRoute* aRoute, TWaypoint* aRoutePoint);
    void DoWaypointDelete(TObject*, TRoute* aRoute, TWaypoint* aWaypoint) {
        WaypointDelete(aRoute, aWaypoint);
    }
    void ProcessClickedCoordinates(double aLat, double aLng);

    // Edits of the line, raised by the map.
    void DoRouteShapeDblClickEditLine(TECShapeLine* Sender, int aIndex, double aLat, double aLng,
                                      bool& aCancel);
    void DoRouteShapeDragEdit(TECShapeLine* Sender, int aIndex, double aLat, double aLng, bool& aCancel);
    void DoRouteShapeDragEnd(TECShapeLine* Sender, int aIndex, double aLat, double aLng, bool& aCancel);
    void DoShapePathChange(TECShape* Sender);

    // Map events.
    void MapMapClick(double aLat, double aLng);
    void MapEditMapClick(double aLat, double aLng) { ProcessClickedCoordinates(aLat, aLng); }
    void MapShapeDblClick(TECShape* aShape);
    void MapShapeMouseDown(TECShape* aShape);
    void MapShapeDrag(TECShape* aShape, bool& aCancel);

    // Handles.
    void DoBVEMouseDown(TECShape* aShape);
    void DoBVERightClick(TECShape* aShape);
    static void DoBVEAfterDraw(TECCanvas& aCanvas, const QRectF& aRect, TECShape* aShape);
    void itemDeleteBVEPointClick();
    void itemDeleteRoutePointClick();

    void ResetEndPointRightClicked() { fBVEEndPointRightClicked = false; }
    bool EndPointRightClicked() const { return fBVEEndPointRightClicked; }
    // The groups made unclickable while editing.
    const std::vector<TECShapes*>& TempShapesList() const { return fTempShapesList; }

    QMenu* popupBVEPoint = nullptr;
    QAction* itemDeleteBVEPoint = nullptr;
    QAction* itemRouteReady = nullptr;
    QMenu* popupRoutePoint = nullptr;
    QAction* itemDeleteRoutePoint = nullptr;

private:
    TRoute* CurrentRoute(const TECShape* aLine) const;
    // The waypoint's position as the user's formats write it: a dragged waypoint is named so.
    QString PositionTextOf(const TWaypoint* aWaypoint) const;
    void MakeBegin(TRoute* aRoute, TECShapeLine* aLine, int aIndex, bool aFirst);

    TMapContext fContext;
    TFrameMapRoutes& fRoutes;
    TFrameMapRouteRequests& fRequests;
    TRouteEditHooks fHooks;
    std::vector<TECShapes*> fTempShapesList;
    TWaypoint* fDragWaypoint = nullptr;
    TWaypoint* fDragRoutepoint = nullptr;
    double fTempPointLat = 0;
    double fTempPointLng = 0;
    bool fTempPointAdded = false;
    bool fTempPointProcessed = true;
    bool fBVEEndPointRightClicked = false;
    std::unique_ptr<QObject> fMenuOwner;
};
