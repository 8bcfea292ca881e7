/*
 * Turns mouse actions on the current route's line into changes of its waypoints and route points,
 * and keeps the line's handles, the route page and the map hooks in step. RouteShape_EditStart
 * puts the line in edit mode and attaches the edit callbacks, which stay until RouteShape_EditEnd
 * takes them off. The line's points, the route points and the waypoints are separate lists,
 * matched by index or by rounded position. A change in the number of line points is handled by
 * DoShapePathChange, a move by the two drag handlers. Handles carry their point as tag object and
 * their kind as a property, which the mouse handlers and the popup menus read back.
 */
#include "uRouteEditMode.h"

#include "uContentFrameRoute.h"
#include "uDM_Language.h"
#include "uECCanvas.h"
#include "uECCluster.h"
#include "uECMapShapes.h"
#include "uECShapes.h"
#include "uFrameMapRouteRequests.h"
#include "uFrameMapRoutes.h"
#include "uGeneralSettings.h"
#include "uInfoPane.h"
#include "uLogging.h"
#include "uMaritimeConverters.h"
#include "uRouteSettings.h"
#include "uRouteUtils.h"
#include "uRoutingService_Manual.h"
#include "uSettingsObject.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

namespace {

// The key under which a handle stores its point type as text: CreateOrShapeBVEPoint writes it and
// TypeOf reads it back.
const QString cPointTypeProperty = QStringLiteral("_pointtype");
constexpr int cHandleZOffset = 10;

double R6(double aValue) {
    return TGeoPoint::RoundTo6(aValue);
}

// Rounds both sides, so coordinates that went through different calculations can still be compared
// with ==. Matching line points to waypoints throughout this code rests on it.
bool SameRounded(const TGeoPoint& aPoint, double aLat, double aLng) {
    return R6(aPoint.Latitude()) == R6(aLat) && R6(aPoint.Longitude()) == R6(aLng);
}

// The first waypoint at exactly that position (after rounding), or null.
TWaypoint* WaypointAt(const TWaypoints* aList, double aLat, double aLng) {
    for (TWaypoint* w : *aList)
        if (SameRounded(*w, aLat, aLng))
            return w;
    return nullptr;
}

// Without settings the thickness is 4, which gives waypoint handles of 20 pixels and route point
// handles of 10.
int RouteThickness() {
    return Settings && Settings->RouteSettings() ? Settings->RouteSettings()->RouteThickness() : 4;
}

// The route's tag object holds its page. The result is null when the route has no page or the tag
// is of another class, so callers must test it.
TContentFrameRoute* PageOf(const TRoute* aRoute) {
    return aRoute ? dynamic_cast<TContentFrameRoute*>(aRoute->TagObject()) : nullptr;
}

// A null shape gives bveNone, so a caller may ask for the type before it tests the shape.
TPointType TypeOf(const TECShape* aShape) {
    return aShape ? TPointTypeFromString(aShape->getProperty(cPointTypeProperty)) : TPointType::bveNone;
}

// Handles of plain route points point at the route point with their index: after the route
// points were made again from the line, they are given the new ones.
void RetagRouteHandles(TECShapeLine* aLine, TRoute* aRoute) {
    // Only handles exist to be retagged while the line is editable. Begin, via and end handles are
    // skipped because their tag is a waypoint, which outlives a rebuild of the route points. A
    // handle with an index past the new list gets a null tag rather than a stale pointer.
    if (!aLine->Editable())
        return;
    const int count = aLine->Count();
    for (int i = 0; i < count; ++i)
        if (TECShapePOI* handle = aLine->Handle(i); handle && TypeOf(handle) == TPointType::bveRoute)
            handle->SetTagObject(i < aRoute->RoutePoints()->Count() ? aRoute->RoutePoints()->Items(i)
                                                                    : nullptr);
}

} // namespace

TRouteEditMode::TRouteEditMode(TMapContext aContext, QWidget& aOwner, QAction* aRouteEditEnd,
                               TFrameMapRoutes& aRoutes, TFrameMapRouteRequests& aRequests,
                               TRouteEditHooks aHooks)
    : fContext(std::move(aContext)), fRoutes(aRoutes), fRequests(aRequests), fHooks(std::move(aHooks)) {
    popupBVEPoint = new QMenu(&aOwner);
    itemDeleteBVEPoint = popupBVEPoint->addAction(InlineText(QStringLiteral("Verwijder")));
    // The menu is the context object of the connection, so the connection ends when the menu is
    // destroyed.
    QObject::connect(itemDeleteBVEPoint, &QAction::triggered, popupBVEPoint,
                     [this] { itemDeleteBVEPointClick(); });
    // The end-editing action belongs to the caller and is only shown in this menu as well.
    // Triggering it anywhere runs actRouteEditEndExecute.
    if (aRouteEditEnd) {
        itemRouteReady = aRouteEditEnd;
        popupBVEPoint->addAction(itemRouteReady);
        QObject::connect(aRouteEditEnd, &QAction::triggered, popupBVEPoint,
                         [this] { actRouteEditEndExecute(); });
    }
    popupRoutePoint = new QMenu(&aOwner);
    itemDeleteRoutePoint = popupRoutePoint->addAction(InlineText(QStringLiteral("Verwijder")));
    QObject::connect(itemDeleteRoutePoint, &QAction::triggered, popupRoutePoint,
                     [this] { itemDeleteRoutePointClick(); });

    TECMapShapes& shapes = fContext.Shapes;
    shapes.OnEditMapClick = [this](TECNativeMap*, double aLat, double aLng) { MapEditMapClick(aLat, aLng); };
    // A double click on the line reaches MapShapeDblClick through the route tool (uMapTools.h).
    auto down = std::move(shapes.OnShapeMouseDown);
    // The handler that was set before is kept and called after this one, so both see every mouse
    // press.
    shapes.OnShapeMouseDown = [this, down](TECNativeMap* aMap, TECShape* aShape) {
        MapShapeMouseDown(aShape);
        if (down)
            down(aMap, aShape);
    };
    auto drag = std::move(shapes.OnShapeDrag);
    // The earlier drag handler runs only when MapShapeDrag leaves the drag uncancelled.
    shapes.OnShapeDrag = [this, drag](TECNativeMap* aMap, TECShape* aShape, bool& aCancel) {
        MapShapeDrag(aShape, aCancel);
        if (!aCancel && drag)
            drag(aMap, aShape, aCancel);
    };
}

TRouteEditMode::~TRouteEditMode() {
    fContext.Shapes.OnEditMapClick = nullptr;
}

// The common guard of the handlers: gives the current route only if it has a line and, when aLine
// is given, only if that is the same line. Events from another route's line thus give null. Pass
// null to accept whichever line the current route has.
TRoute* TRouteEditMode::CurrentRoute(const TECShape* aLine) const {
    TRoute* route = fRoutes.GetCurrRoute();
    TECShapeLine* line = RouteLineOf(route);
    if (!line || (aLine && aLine != line))
        return nullptr;
    return route;
}

QString TRouteEditMode::PositionTextOf(const TWaypoint* aWaypoint) const {
    const TGeneralSettings* general = Settings ? Settings->GeneralSettings() : nullptr;
    return general
               ? PositionAsString(aWaypoint->Latitude(), aWaypoint->Longitude(), general->FormatLatitude(),
                                  general->FormatLongitude(), general->Language())
               : PositionAsString(aWaypoint->Latitude(), aWaypoint->Longitude(), TMask::DDMMmm,
                                  TMask::DDDMMmm, TLanguage::lngEnglish);
}

bool TRouteEditMode::Editing(const TRoute* aRoute) const {
    const TECShapeLine* line = RouteLineOf(aRoute);
    return line && line->Editable();
}

void TRouteEditMode::BindLine(TECShapeLine* aLine) {
    aLine->OnCreatePoint = [this](TECShapeLine* aSender, TECShapes* aGroup, TECShapePOI*& aPoint, double aLat,
                                  double aLng, int aIndex) {
        DoCreateBVEPoint(aSender, aGroup, aPoint, aLat, aLng, aIndex);
    };
    // The shadow line gives way while the mouse is on the line itself. On leaving it comes back
    // only if some line is still being edited.
    aLine->OnShapeMouseOver = [this](TECShape*) { fHooks.HideShadowLineAndTarget(); };
    aLine->OnShapeMouseOut = [this](TECShape*) {
        if (fContext.Shapes.EditedLine())
            fHooks.ShowShadowLineAndTarget();
    };
}

// Starting and ending ---------------------------------------------------------------------------

void TRouteEditMode::RouteShape_EditStart(TRoute* aRoute) {
    // Does nothing for a line that is already editable, so callers such as WaypointDelete and
    // ProcessClickedCoordinates may call it without testing first.
    TECShapeLine* line = RouteLineOf(aRoute);
    if (!line || line->Editable())
        return;
    // Drops a double-click still waiting for its point, and drag pointers that may belong to an
    // earlier session.
    fTempPointProcessed = true;
    fDragWaypoint = nullptr;
    fDragRoutepoint = nullptr;
    fHooks.HideMapPointer();
    line->SetReady(false);
    fContext.Shapes.EditLine(line);
    line->SetReady(true);
    // The edit callbacks are set after EditLine, so they do not react to changes that entering the
    // edit mode itself may raise.
    line->OnEditDblClick = [this](TECShapeLine* S, int I, double La, double Ln, bool& C) {
        DoRouteShapeDblClickEditLine(S, I, La, Ln, C);
    };
    line->OnEditDrag = [this](TECShapeLine* S, int I, double La, double Ln, bool& C) {
        DoRouteShapeDragEdit(S, I, La, Ln, C);
    };
    line->OnEditDragEnd = [this](TECShapeLine* S, int I, double La, double Ln, bool& C) {
        DoRouteShapeDragEnd(S, I, La, Ln, C);
    };
    line->OnEditableChange = [](TECShape*) {};
    line->OnShapePathChange = [this](TECShape* S) { DoShapePathChange(S); };
    fHooks.ShowShadowLineAndTarget();

    // Records only the groups that were clickable. A group that was already unclickable is not in
    // the list and so is not switched on by RouteShape_EditEnd. Groups whose name contains the
    // route group name stay clickable, because the handles in them must receive the mouse.
    fTempShapesList.clear();
    for (TECShapes* group : fContext.Shapes.Groups()) {
        if (group->Name().contains(TFrameMapRoutes::RouteGroupName()) || !group->Clickable())
            continue;
        group->SetClickable(false);
        group->ClusterManager().Clickable = false;
        fTempShapesList.push_back(group);
    }
    if (TContentFrameRoute* page = PageOf(aRoute))
        page->SetEditModus(true);
}

void TRouteEditMode::RouteShape_EditEnd(TRoute* aRoute) {
    TECShapeLine* line = RouteLineOf(aRoute);
    if (!line || !line->Editable())
        return;
    fDragWaypoint = nullptr;
    fDragRoutepoint = nullptr;
    // Another line may have become the edited one in the meantime; that one is left alone.
    if (fContext.Shapes.EditedLine() == line)
        fContext.Shapes.EditLine(nullptr);
    line->SetEditable(false);
    line->OnEditDblClick = nullptr;
    line->OnEditDrag = nullptr;
    line->OnEditDragEnd = nullptr;
    line->OnEditableChange = nullptr;
    line->OnShapePathChange = nullptr;
    fHooks.HideShadowLineAndTarget();
    // A group may have been removed from the map during the editing, so each saved pointer is
    // first looked up in the present list and is used only when found there.
    const std::vector<TECShapes*> groups = fContext.Shapes.Groups();
    for (TECShapes* group : fTempShapesList)
        if (std::find(groups.begin(), groups.end(), group) != groups.end()) {
            group->SetClickable(true);
            group->ClusterManager().Clickable = true;
        }
    fTempShapesList.clear();
    if (TContentFrameRoute* page = PageOf(aRoute))
        page->SetEditModus(false);
}

void TRouteEditMode::actRouteEditEndExecute() {
    TRoute* route = fRoutes.GetCurrRoute();
    if (!route)
        return;
    TContentFrameRoute* page = PageOf(route);
    // The page is told before the editing ends, while the line is still in edit mode.
    if (page)
        page->RouteSuggestionReceived();
    RouteShape_EditEnd(route);
    fRoutes.UpdateRouteShapeEndPoints(route);
    fHooks.HideMapTarget();
    // A route left without waypoints has its page closed. This is the last step, as closing may
    // take the page away and nothing here may use it afterwards.
    if (route->Waypoints()->Count() == 0 && page)
        if (QWidget* widget = fContext.InfoPane.PageByFrame(page))
            fContext.InfoPane.ClosePage(widget, true);
}

// Handles ----------------------------------------------------------------------------------------

TECShapePOI* TRouteEditMode::CreateOrShapeBVEPoint(TECShapeLine* aLine, int aIndex, TPointType aType,
                                                   TWaypoint* aWaypoint, TECShapePOI* aExisting) {
    // An index outside the line gives null. Otherwise a handle is taken in this order: aExisting
    // if it lies in the line's own group, the handle the line already has at aIndex, or a new one.
    // Calling it again for a point therefore restyles the handle instead of adding a second one.
    if (!aLine || aIndex < 0 || aIndex >= aLine->Count())
        return nullptr;
    TECShapePOI* poi =
        aExisting && aExisting->getGroup() == &aLine->Shapes() ? aExisting : aLine->Handle(aIndex);
    const bool made = !poi;
    if (made) {
        const TECLinePoint p = aLine->Point(aIndex);
        poi = aLine->Shapes().Pois().AddPoi(p.Latitude, p.Longitude);
        poi->SetPOIShape(TPOIShape::poiEllipse);
        poi->SetUnitPixel(true);
    }
    // Waypoint handles are larger than route point handles: with a thickness of 12 they are 24 and
    // 12 pixels.
    const int thickness = RouteThickness();
    const bool route = aType == TPointType::bveRoute;
    const int size = route ? RoutePointSize(thickness) : BVESize(thickness);
    // For bveRoute the tag is an item of the route points, for the other types an item of the
    // waypoints. DoBVEMouseDown uses the type to choose the list in which it selects the tag, so
    // the two must be set together.
    poi->SetTagObject(aWaypoint);
    poi->setProperty(cPointTypeProperty, ToString(aType));
    poi->setWidth(size);
    poi->setHeight(size);
    poi->SetColor(0xFFFFFFFF);
    poi->SetBorderColor(0xFF000000);
    poi->SetBorderSize(route ? 1 : 2);
    // The name is also the text that DoBVEAfterDraw paints, so via and route handles, with an
    // empty name, stay without a letter.
    poi->SetName(aType == TPointType::bveBegin ? InlineText(QStringLiteral("S"))
                 : aType == TPointType::bveEnd ? InlineText(QStringLiteral("F"))
                                               : QString());
    poi->SetShowHint(false);
    poi->SetSelected(aWaypoint && aWaypoint->Selected());
    // The z-index also marks a handle that has been set up here: it is set last, and a handle that
    // already has the right value skips the callbacks. For a line at z-index 5 that value is 16. A
    // handle made by the line itself, at another height, gets its callbacks on the first pass.
    if (made || poi->ZIndex() != aLine->ZIndex() + cHandleZOffset + 1) {
        poi->OnShapeAfterDraw = [](TECCanvas& aCanvas, QRectF& aRect, TECShape* aShape) {
            DoBVEAfterDraw(aCanvas, aRect, aShape);
        };
        poi->OnShapeMouseDown = [this](TECShape* aShape) { DoBVEMouseDown(aShape); };
        poi->OnShapeRightClick = [this](TECShape* aShape) { DoBVERightClick(aShape); };
        poi->OnShapeMouseOver = [this](TECShape*) { fHooks.HideShadowLineAndTarget(); };
        poi->OnShapeMouseOut = [this](TECShape*) {
            if (fContext.Shapes.EditedLine())
                fHooks.ShowShadowLineAndTarget();
        };
        // Above the end-point markers (line + 10) that share the line's group: in front of
        // them without a search of the whole group for every one of thousands of handles.
        poi->SetZIndex(aLine->ZIndex() + cHandleZOffset + 1);
    }
    return poi;
}

// Chooses the handle for a line point by its position: a pending double-click becomes a new via
// waypoint, a point on a waypoint gets that waypoint's handle, and the rest become plain route
// points. Without a current route on this line, aPoint is left as it came.
void TRouteEditMode::DoCreateBVEPoint(TECShapeLine* Sender, TECShapes*, TECShapePOI*& aPoint,
                                      double aLatitude, double aLongitude, int aIndex) {
    TRoute* route = CurrentRoute(Sender);
    if (!route)
        return;
    // The line takes over the rounded position, so that later comparisons with waypoints and with
    // the stored double-click position find the same numbers.
    const double lat = R6(aLatitude), lng = R6(aLongitude);
    if (lat != aLatitude || lng != aLongitude) {
        Sender->BeginUpdate(); // a rounding is no path change of its own
        Sender->MovePoint(aIndex, lat, lng);
        Sender->EndUpdate();
    }
    // True only for the point that DoRouteShapeDblClickEditLine announced. If no waypoint can be
    // inserted, the code falls through and the point is treated like the others.
    if (fTempPointAdded && !fTempPointProcessed && lat == fTempPointLat && lng == fTempPointLng) {
        if (TWaypoint* via = InsertBVEPoint(route, aIndex)) {
            if (TContentFrameRoute* page = PageOf(route))
                page->SelectWptListItem(via);
            aPoint = CreateOrShapeBVEPoint(Sender, aIndex, TPointType::bveVia, via, aPoint);
            fTempPointAdded = false;
            fTempPointProcessed = true;
            return;
        }
    }
    const TWaypoints* wpts = route->Waypoints();
    // First is tested before Last, so the only waypoint of a route gets the begin handle.
    if (TWaypoint* w = WaypointAt(wpts, lat, lng)) {
        const TPointType type = w == wpts->First()  ? TPointType::bveBegin
                                : w == wpts->Last() ? TPointType::bveEnd
                                                    : TPointType::bveVia;
        aPoint = CreateOrShapeBVEPoint(Sender, aIndex, type, w, aPoint);
        return;
    }
    // When the line is already longer than the route point list, an index past that list leaves
    // aPoint unchanged. RetagRouteHandles repairs tags after the list has been rebuilt.
    if (aIndex < route->RoutePoints()->Count())
        aPoint = CreateOrShapeBVEPoint(Sender, aIndex, TPointType::bveRoute,
                                       route->RoutePoints()->Items(aIndex), aPoint);
}

void TRouteEditMode::DoBVEAfterDraw(TECCanvas& aCanvas, const QRectF& aRect, TECShape* aShape) {
    if (!aShape || aShape->Name().isEmpty())
        return;
    QPainter& painter = aCanvas.Painter();
    painter.save();
    QFont font = painter.font();
    font.setBold(true);
    // The letter takes 60 percent of the height, cut to whole pixels, with a minimum of 8: a
    // height of 24 gives 14, a height of 10 gives 8.
    font.setPixelSize(std::max(8, static_cast<int>(aRect.height() * 0.6)));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(aRect.translated(1, 1), Qt::AlignCenter, aShape->Name());
    painter.restore();
}

// Copies the selected flag of each tagged point to its handle. Change the selection in the route's
// lists first, then call this. Handles without a point as tag keep their state.
void TRouteEditMode::UpdateBVEPointsSelectedState(TECShapes& aPoints) {
    for (int i = 0; i < aPoints.Pois().Count(); ++i) {
        TECShape* handle = aPoints.Pois().Item(i);
        if (const auto* point = dynamic_cast<const TGeoPoint*>(handle->TagObject()))
            handle->SetSelected(point->Selected());
    }
}

void TRouteEditMode::SelectWaypoint(TECShapeLine* aLine, TWaypoint* aWaypoint) {
    if (!aLine || !aLine->HasShapes())
        return;
    TECShapes& group = aLine->Shapes();
    for (int i = 0; i < group.Pois().Count(); ++i) {
        TECShape* handle = group.Pois().Item(i);
        // The test for a null aWaypoint matters: a handle with a null tag would otherwise match it
        // and lead to a call on null. Passing null deselects all the handles.
        handle->SetSelected(handle->TagObject() == aWaypoint && aWaypoint && aWaypoint->Selected());
    }
}

// Selects the handle's point in its own list and clears the selection in the other one, so that a
// waypoint and a route point are not selected together. The flags change before the handles are
// refreshed from them.
void TRouteEditMode::DoBVEMouseDown(TECShape* aShape) {
    TRoute* route = CurrentRoute(nullptr);
    if (!route || !aShape || !aShape->getGroup())
        return;
    auto* point = dynamic_cast<TWaypoint*>(aShape->TagObject());
    const TPointType type = TypeOf(aShape);
    if (!point || type == TPointType::bveNone)
        return;
    TContentFrameRoute* page = PageOf(route);
    if (type == TPointType::bveRoute) {
        route->Waypoints()->UnselectAll();
        route->RoutePoints()->Select(point);
        UpdateBVEPointsSelectedState(*aShape->getGroup());
        // A plain route point is no waypoint, so the selection in the page's list is cleared.
        if (page)
            page->SelectWptListItem(nullptr);
        return;
    }
    route->RoutePoints()->UnselectAll();
    route->Waypoints()->Select(point);
    UpdateBVEPointsSelectedState(*aShape->getGroup());
    if (page)
        page->SelectWptListItem(point);
}

void TRouteEditMode::DoBVERightClick(TECShape* aShape) {
    const TPointType type = TypeOf(aShape);
    if (!aShape || type == TPointType::bveNone)
        return;
    DoBVEMouseDown(aShape); // the menu acts on the handle's point
    if (type == TPointType::bveRoute) {
        fHooks.ShowPopupMenu(popupRoutePoint, aShape->Latitude(), aShape->Longitude());
        return;
    }
    // Remembered after the menu closes: ProcessClickedCoordinates starts the editing again on a
    // chart click if the last waypoint handle right-clicked was the end. A right-click on a plain
    // route point returns earlier and leaves the flag as it was.
    fBVEEndPointRightClicked = type == TPointType::bveEnd;
    fHooks.ShowPopupMenu(popupBVEPoint, aShape->Latitude(), aShape->Longitude());
}

// Acts on the selection that DoBVERightClick made just before it showed the menu. WaypointDelete
// ignores a null selection.
void TRouteEditMode::itemDeleteBVEPointClick() {
    if (TRoute* route = fRoutes.GetCurrRoute())
        WaypointDelete(route, route->Waypoints()->Selected());
}

void TRouteEditMode::itemDeleteRoutePointClick() {
    if (TRoute* route = fRoutes.GetCurrRoute())
        RoutePointDelete(route, route->RoutePoints()->Selected());
}

// Changing the route -----------------------------------------------------------------------------

TWaypoint* TRouteEditMode::InsertBVEPoint(TRoute* aRoute, int aIndex) {
    // Makes a waypoint at line point aIndex and puts it in route order, by finding the waypoint it
    // must precede. Gives null for an index outside the line, for fewer than two waypoints, or
    // when no waypoint lies further along the line.
    TECShapeLine* line = RouteLineOf(aRoute);
    if (!line || aIndex < 0 || aIndex >= line->Count())
        return nullptr;
    const TECLinePoint p = line->Point(aIndex);
    TWaypoints* wpts = aRoute->Waypoints();
    TWaypoint* before = nullptr;
    // With two waypoints there is one place between them, so no search is needed.
    if (wpts->Count() == 2) {
        before = wpts->Items(1);
    } else if (wpts->Count() > 2) {
        const int count = line->Count();
        // Takes the first waypoint, in route order, that stands on a line point after aIndex. With
        // waypoints on line points 0, 4 and 9 and aIndex 6, points 7 to 9 are searched: the first
        // two waypoints are not there, the third is, so the new one goes before it.
        for (TWaypoint* w : *wpts) {
            for (int k = aIndex + 1; k < count && !before; ++k) {
                const TECLinePoint q = line->Point(k);
                if (SameRounded(*w, q.Latitude, q.Longitude))
                    before = w;
            }
            if (before)
                break;
        }
    }
    if (!before)
        return nullptr;
    TWaypoint* w = aRoute->InsertBefore(before);
    if (!w)
        return nullptr;
    // The name is made from the position, so the position is set first.
    w->SetPosition(p.Latitude, p.Longitude);
    w->SetSource(TWaypointSource::wsMap);
    const TGeneralSettings* general = Settings ? Settings->GeneralSettings() : nullptr;
    if (general)
        w->UpdateName(general->FormatLatitude(), general->FormatLongitude(), general->Language());
    else
        w->SetName(w->DisplayName());
    return w;
}

void TRouteEditMode::RoutePointDelete(TRoute* aRoute, TWaypoint* aRoutePoint) {
    TECShapeLine* line = RouteLineOf(aRoute);
    if (!line || !aRoutePoint)
        return;
    // Searches by position, as the point is known by its object and not by its index on the line.
    // Only the first match is deleted, and the loop must stop there because the indexes have
    // shifted. The route follows through DoShapePathChange, which is attached only while the line
    // is being edited.
    for (int i = 0; i < line->Count(); ++i) {
        const TECLinePoint p = line->Point(i);
        if (SameRounded(*aRoutePoint, p.Latitude, p.Longitude)) {
            line->Delete(i); // the path change updates the route
            return;
        }
    }
}

void TRouteEditMode::WaypointDelete(TRoute* aRoute, TWaypoint* aWaypoint) {
    // A waypoint that is not in this route's list is ignored, so a late call with an old selection
    // changes nothing.
    if (!aRoute || !aWaypoint || aRoute->Waypoints()->IndexOf(aWaypoint) < 0)
        return;
    TFrameMapRoutes& routes = fRoutes;
    // For a manual route the waypoints are the source: the route points and then the shape are
    // rebuilt from them, and editing goes on.
    if (aRoute->IsManual()) {
        aRoute->DeleteWaypoint(aWaypoint);
        // A route without waypoints falls back to building from departure to destination.
        if (aRoute->Waypoints()->Count() == 0)
            if (auto* manual = dynamic_cast<TRouteService_Manual*>(aRoute->RouteService());
                manual && manual->ManualDirection() == TManualDirection::mdDestinationToDeparture)
                manual->SetManualDirection(TManualDirection::mdDepartureToDestination);
        aRoute->UpdateRoutepointsFromWaypoints();
        UpdateShapeFromRoutePoints(aRoute);
        RouteShape_EditStart(aRoute);
    } else if (aRoute->Waypoints()->Count() > 2) {
        TGeoArray linePoints;
        if (TECShapeLine* line = RouteLineOf(aRoute))
            for (int i = 0; i < line->Count(); ++i)
                linePoints.push_back({line->Point(i).Latitude, line->Point(i).Longitude});
        if (aRoute->IdenticalLists(linePoints)) {
            aRoute->DeleteWaypoint(aWaypoint);
            aRoute->UpdateRoutepointsFromWaypoints();
            routes.CreateRouteOnMap(aRoute);
        } else if (aRoute->HasManualCorrections()) {
            // Corrected route points must survive, so they are not rebuilt from the waypoints;
            // only the one on the waypoint's position is removed. This comes before DeleteWaypoint
            // because the search still reads the waypoint's position.
            if (TWaypoint* p =
                    WaypointAt(aRoute->RoutePoints(), aWaypoint->Latitude(), aWaypoint->Longitude()))
                aRoute->DeleteRoutePoint(p);
            aRoute->DeleteWaypoint(aWaypoint);
            routes.CreateRouteOnMap(aRoute);
        } else {
            aRoute->DeleteWaypoint(aWaypoint);
        }
    } else {
        // A planner route keeps its departure and destination slots.
        aWaypoint->Clear();
        aRoute->UpdateRoutepointsFromWaypoints();
        routes.CreateRouteOnMap(aRoute);
    }
    if (!aRoute->IsManual())
        fHooks.HideMapPointer();
    if (TContentFrameRoute* page = PageOf(aRoute))
        page->UpdateDisplay();
}

// The line's edits ---------------------------------------------------------------------------------

void TRouteEditMode::DoRouteShapeDblClickEditLine(TECShapeLine* Sender, int aIndex, double aLat, double aLng,
                                                  bool& aCancel) {
    if (!Sender)
        return;
    const TECLinePoint at = Sender->Point(aIndex);
    const bool onPoint =
        aIndex >= 0 && aIndex < Sender->Count() && at.Latitude == aLat && at.Longitude == aLng;
    if (onPoint) {
        aCancel = true; // points are not deleted by a double-click
        return;
    }
    // Announces the point that the line is about to add. DoCreateBVEPoint recognises it by this
    // position, which is rounded here because it compares with rounded values.
    fTempPointAdded = true;
    fTempPointLat = R6(aLat);
    fTempPointLng = R6(aLng);
    fTempPointProcessed = false;
}

// Serves both ends: aFirst makes the begin of the route, otherwise the end. A waypoint already on
// that line point is reused, and only a new one is inserted or appended, with an empty name.
void TRouteEditMode::MakeBegin(TRoute* aRoute, TECShapeLine* aLine, int aIndex, bool aFirst) {
    const TECLinePoint p = aLine->Point(aIndex);
    TWaypoint* w = WaypointAt(aRoute->Waypoints(), p.Latitude, p.Longitude);
    if (!w) {
        w = aFirst ? aRoute->InsertFirst(p.Latitude, p.Longitude)
                   : aRoute->AddWaypoint(p.Latitude, p.Longitude);
        if (w)
            w->SetName(QString());
    }
    CreateOrShapeBVEPoint(aLine, aIndex, aFirst ? TPointType::bveBegin : TPointType::bveEnd, w);
}

void TRouteEditMode::DoShapePathChange(TECShape* Sender) {
    // While a planner request runs, changes of the line are not taken as edits by the user.
    if (fRequests.DeterminingRoute())
        return;
    TRoute* route = CurrentRoute(Sender);
    if (!route)
        return;
    auto* line = static_cast<TECShapeLine*>(Sender);
    TContentFrameRoute* page = PageOf(route);
    // The line has already changed while the route points still show the old state, so the counts
    // tell what happened: from 10 to 11 is an added point, from 10 to 9 a deleted one.
    const int points = line->Count();
    const int before = route->RoutePoints()->Count();
    if (points == before)
        return; // a move: the drag handlers do the work
    if (points > before) {
        // Rebuild first, then retag: the handles need pointers to the new route points.
        UpdateRoutePointsFromShape(route);
        RetagRouteHandles(line, route);
        route->SetHasManualCorrections(true);
        if (page)
            page->UpdateDisplay();
        return;
    }
    // A point was deleted. Only the waypoint that stood on it goes with it.
    const int index = line->LastPathIndex;
    bool changed = false;
    // The index counts in the old list, so the deleted position must be read before
    // UpdateRoutePointsFromShape replaces that list below.
    if (index >= 0 && index < before) {
        const TWaypoint* deleted = route->RoutePoints()->Items(index);
        if (TWaypoint* w = WaypointAt(route->Waypoints(), deleted->Latitude(), deleted->Longitude())) {
            // The map pointer is hidden only if it stands on the waypoint that is about to go, and
            // the comparison needs the waypoint while it still exists.
            if (TECShapePOI* pointer = fHooks.MapPointer();
                pointer && pointer->Visible() && SameRounded(*w, pointer->Latitude(), pointer->Longitude()))
                fHooks.HideMapPointer();
            route->DeleteWaypoint(w);
            changed = true;
        }
    }
    fTempPointProcessed = true;
    bool ended = false;
    // When an end of the line is deleted, its neighbour takes over the role. Of a two-point line
    // without its first point, the former end waypoint remains; it is reused and its handle
    // becomes "S".
    if (index == 0) {
        if (points > 0) {
            MakeBegin(route, line, 0, true);
            changed = true;
        } else {
            ended = true;
        }
    } else if (index > points - 1) {
        // Deleting the last of 10 points gives index 9 and 9 points left, so point 8 becomes the
        // end. If a single point remains it is not made the end as well.
        if (points == 0) {
            ended = true;
        } else if (points > 1) {
            MakeBegin(route, line, points - 1, false);
            changed = true;
        }
    }
    if (changed && page)
        page->UpdateDisplay();
    UpdateRoutePointsFromShape(route);
    RetagRouteHandles(line, route);
    route->SetHasManualCorrections(true);
    // Nothing is left to edit, so the editing ends. The corrections flag set just above is cleared
    // again for the empty route.
    if (points == 0 || ended) {
        RouteShape_EditEnd(route);
        route->SetHasManualCorrections(false);
    }
}

void TRouteEditMode::DoRouteShapeDragEdit(TECShapeLine* Sender, int aIndex, double aLat, double aLng, bool&) {
    fHooks.MoveMouseTo(aLat, aLng);
    auto* route = Sender ? dynamic_cast<TRoute*>(Sender->TagObject()) : nullptr;
    if (!route)
        return;
    TContentFrameRoute* page = PageOf(route);
    // Only until a waypoint is found: the choice made at the start of the drag is kept until
    // DoRouteShapeDragEnd, so later events move the same waypoint even when it passes over another
    // one.
    if (!fDragWaypoint) {
        if (route->IsAutomatic()) {
            // The waypoint on the point where the drag began, else a new via point there.
            const TECLinePoint from = Sender->Point(aIndex);
            fDragWaypoint = WaypointAt(route->Waypoints(), from.Latitude, from.Longitude);
            fDragRoutepoint =
                aIndex < route->RoutePoints()->Count() ? route->RoutePoints()->Items(aIndex) : nullptr;
            // Dragging a plain route point turns it into a via waypoint, which counts as a manual
            // correction.
            if (!fDragWaypoint) {
                fDragWaypoint = InsertBVEPoint(route, aIndex);
                if (fDragWaypoint) {
                    fDragWaypoint->SetSource(TWaypointSource::wsMap);
                    route->Waypoints()->Select(fDragWaypoint);
                    route->SetHasManualCorrections(true);
                    if (page)
                        page->UpdateDisplay();
                }
            }
        } else {
            // Outside the automatic case the line index is used directly as the waypoint index,
            // which relies on one line point for each waypoint.
            fDragWaypoint =
                aIndex < route->Waypoints()->Count() ? route->Waypoints()->Items(aIndex) : nullptr;
            if (fDragWaypoint) {
                fDragWaypoint->SetSource(TWaypointSource::wsMap);
                if (page)
                    page->SelectWptListItem(fDragWaypoint);
            }
            fDragRoutepoint =
                aIndex < route->RoutePoints()->Count() ? route->RoutePoints()->Items(aIndex) : nullptr;
        }
    }
    // With no waypoint to move the route stays as it is, and the next drag event tries again.
    if (!fDragWaypoint)
        return;
    // The route point under the waypoint moves along, so that the two keep matching by position.
    if (fDragRoutepoint)
        fDragRoutepoint->SetPosition(aLat, aLng);
    fDragWaypoint->SetPosition(aLat, aLng);
    fDragWaypoint->SetName(PositionTextOf(fDragWaypoint));
    if (page)
        page->UpdateWaypoint(fDragWaypoint);
}

void TRouteEditMode::DoRouteShapeDragEnd(TECShapeLine* Sender, int aIndex, double aLat, double aLng, bool&) {
    fHooks.MoveMouseTo(aLat, aLng);
    auto* route = Sender ? dynamic_cast<TRoute*>(Sender->TagObject()) : nullptr;
    // The drag pointers are looked up in their lists again before use, because the waypoint or
    // route point may have been removed since the drag began.
    if (route && fDragWaypoint && route->Waypoints()->IndexOf(fDragWaypoint) >= 0) {
        if (fDragRoutepoint && route->RoutePoints()->IndexOf(fDragRoutepoint) >= 0)
            fDragRoutepoint->SetPosition(aLat, aLng);
        fDragWaypoint->SetPosition(aLat, aLng);
        fDragWaypoint->SetName(PositionTextOf(fDragWaypoint));
        route->SetHasManualCorrections(true);
        // A point that became a waypoint by the drag gets that waypoint's handle.
        const TWaypoints* wpts = route->Waypoints();
        const TPointType type = fDragWaypoint == wpts->First()  ? TPointType::bveBegin
                                : fDragWaypoint == wpts->Last() ? TPointType::bveEnd
                                                                : TPointType::bveVia;
        // No existing handle is passed, so the one at aIndex is taken and restyled: a dragged
        // plain route point grows to the size of a via handle and its tag changes to the waypoint.
        CreateOrShapeBVEPoint(Sender, aIndex, type, fDragWaypoint);
        if (TContentFrameRoute* page = PageOf(route)) {
            page->UpdateWaypoint(fDragWaypoint);
            page->FillTotalDistance();
        }
    }
    // Cleared even when the route was not changed, as the next drag must make its own choice.
    fDragWaypoint = nullptr;
    fDragRoutepoint = nullptr;
}

// Map events --------------------------------------------------------------------------------------

void TRouteEditMode::ProcessClickedCoordinates(double aLat, double aLng) {
    if (gMapModus != TMapModus::mmEditRoute)
        return;
    TRoute* route = fRoutes.GetCurrRoute();
    if (!route)
        return;
    if (TContentFrameRoute* page = PageOf(route))
        page->SetFromPoint(aLat, aLng);
    // Has an effect only when the line is not being edited at this moment; RouteShape_EditStart
    // returns at once otherwise.
    if (fBVEEndPointRightClicked)
        RouteShape_EditStart(route);
}

void TRouteEditMode::MapMapClick(double aLat, double aLng) {
    // While a line is edited, chart clicks arrive through OnEditMapClick. Leaving them out here
    // keeps one click from being processed twice.
    if (!fContext.Shapes.EditedLine())
        ProcessClickedCoordinates(aLat, aLng);
}

void TRouteEditMode::MapShapeDblClick(TECShape* aShape) {
    if (gMapModus != TMapModus::mmEditRoute)
        return;
    TRoute* route = fRoutes.GetCurrRoute();
    // Testing aShape first keeps a null shape from matching a route that has no line.
    if (aShape && aShape == RouteLineOf(route))
        RouteShape_EditStart(route);
}

void TRouteEditMode::MapShapeMouseDown(TECShape* aShape) {
    if (fRequests.DeterminingRoute())
        return;
    TRoute* route = fRoutes.GetCurrRoute();
    TECShapeLine* line = RouteLineOf(route);
    // In the edit modus the handles deal with the selection, so a press on the line selects in the
    // page only outside it.
    if (!route || gMapModus == TMapModus::mmEditRoute || !aShape || aShape != line)
        return;
    const int segment = line->HoveredSegment;
    // For an automatically calculated route only the values 0 and Count() - 1 are passed to the
    // page, since points in between need not be waypoints. Other routes pass on whatever segment
    // is hovered.
    if (!route->AutoCalculated() || segment == 0 || segment == line->Count() - 1)
        if (TContentFrameRoute* page = PageOf(route))
            page->SelectWptListItem(segment);
}

void TRouteEditMode::MapShapeDrag(TECShape* aShape, bool& aCancel) {
    // Sets aCancel for every shape, overwriting the value that came in: true for a shape named
    // exactly "route", false for others, which the earlier drag handler may then treat.
    aCancel = aShape && aShape->Name() == QLatin1String("route");
}
