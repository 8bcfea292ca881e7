/*
 * Checks whether a route can be planned and copies points between a route and its drawn line, in
 * either direction. The three copying functions do nothing without a route or a line.
 */
#include "uRouteUtils.h"

#include "uRoute.h"
#include "uRoutingService.h"

namespace {

// A line passed in wins over the route's own shape. The cast gives null when there is no shape or
// it is not a TRouteLine.
TRouteLine* LineOf(TRoute* aRoute, TRouteLine* aLine) {
    if (aLine != nullptr)
        return aLine;
    return dynamic_cast<TRouteLine*>(aRoute->RouteShape());
}

void MoveOnto(TWaypoint* aWaypoint, double aLat, double aLng) {
    // Skips the setters when the position is already exactly equal.
    if (aWaypoint->Latitude() != aLat || aWaypoint->Longitude() != aLng) {
        aWaypoint->SetLatitude(aLat);
        aWaypoint->SetLongitude(aLng);
    }
}

} // namespace

bool RouteRequirementsMet(TRoute* aRoute) {
    if (aRoute == nullptr || aRoute->RouteService() == nullptr)
        return false;
    const int count = aRoute->Waypoints()->Count();
    const bool vias = aRoute->RouteService()->Features().Contains(TRouteServiceFeature::rsfViapoints);
    // Three waypoints pass only with via point support; none or one never passes.
    if (!(count == 2 || (count > 2 && vias)))
        return false;
    return aRoute->Waypoints()->IsValid();
}

void CorrectWayPointsFromShape(TRoute* aRoute, TRouteLine* aLine) {
    if (aRoute == nullptr)
        return;
    TRouteLine* line = LineOf(aRoute, aLine);
    if (line == nullptr)
        return;
    aRoute->DisableUpdate();
    TWaypoints* wpts = aRoute->Waypoints();
    const int n = line->PointCount();
    if (wpts->Count() > 0 && n > 0)
        MoveOnto(wpts->First(), line->PointLatitude(0), line->PointLongitude(0));
    // Two waypoints are required because with one, First and Last are the same point, which would
    // end up at the line's end instead of its start.
    if (wpts->Count() >= 2 && n >= 2)
        MoveOnto(wpts->Last(), line->PointLatitude(n - 1), line->PointLongitude(n - 1));
    aRoute->EnableUpdate();
    aRoute->CalcRouteDistance();
}

void UpdateRoutePointsFromShape(TRoute* aRoute, TRouteLine* aLine) {
    if (aRoute == nullptr)
        return;
    TRouteLine* line = LineOf(aRoute, aLine);
    if (line == nullptr)
        return;
    // Deleting from the back keeps the remaining indices unchanged. A line without points leaves
    // the route with no route points.
    while (aRoute->RoutePoints()->Count() > 0)
        aRoute->DeleteRoutePoint(aRoute->RoutePoints()->Count() - 1);
    aRoute->DisableUpdate();
    for (int i = 0; i < line->PointCount(); ++i)
        aRoute->AddRoutepoint(line->PointLatitude(i), line->PointLongitude(i));
    aRoute->EnableUpdate();
    aRoute->CalcRouteDistance();
}

void UpdateShapeFromRoutePoints(TRoute* aRoute, TRouteLine* aLine) {
    if (aRoute == nullptr)
        return;
    TRouteLine* line = LineOf(aRoute, aLine);
    if (line == nullptr)
        return;
    // Not ready while the points are replaced, so a half-built line is not drawn.
    line->SetReady(false);
    line->ClearPoints();
    for (const TWaypoint* p : *aRoute->RoutePoints()) {
        if (!p->NoPositionAvailable())
            line->AddPoint(p->Latitude(), p->Longitude(), -9999);
    }
    line->SetReady(true);
}
