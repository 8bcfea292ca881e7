#pragma once

// Around route planning: whether a route can be sent to its planner, and the exchange of
// points between a route and the map line that draws it.

#include "uObject.h"

class TRoute;

// The map line that shows a route, as these functions need it. The chart view's line shape
// implements it; a route keeps its line as RouteShape.
class TRouteLine : public TObject {
public:
    virtual int PointCount() const = 0;
    virtual double PointLatitude(int aIndex) const = 0;
    virtual double PointLongitude(int aIndex) const = 0;
    virtual void ClearPoints() = 0;
    virtual void AddPoint(double aLatitude, double aLongitude, double aAltitude) = 0;
    // A line that is not ready is not drawn while it is rebuilt.
    virtual void SetReady(bool aValue) = 0;
};

// The route has a service, 2 waypoints (or more when the service takes via points), and
// every waypoint lies strictly within the latitude and longitude range.
bool RouteRequirementsMet(TRoute* aRoute);
// Moves the first and last waypoint onto the ends of the planned line.
void CorrectWayPointsFromShape(TRoute* aRoute, TRouteLine* aLine = nullptr);
// Replaces the route points by the points of the line.
void UpdateRoutePointsFromShape(TRoute* aRoute, TRouteLine* aLine = nullptr);
// Rebuilds the line from the route points that have a position, at altitude -9999.
void UpdateShapeFromRoutePoints(TRoute* aRoute, TRouteLine* aLine = nullptr);
