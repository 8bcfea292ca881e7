#pragma once

// The nearness tests of a whole catalogue against one route, answered through a spatial index
// of the route's segments and points. The free functions PositionNearRoute and LineNearRoute
// compare an item with every segment of the route; with long routes and thousands of products
// that is far too slow for a filter run on the main thread. This index asks the same questions
// of only the segments and points whose boxes lie within reach, and answers each candidate with
// the very same distance and crossing tests, so its answers are those of the full loops.

#include "uNautiloftGeometry.h"

#include <cstddef>
#include <memory>

class TRouteNearness {
public:
    // aRoute: X = longitude, Y = latitude (as the route and track pages hand it over).
    explicit TRouteNearness(TPolygon aRoute);
    ~TRouteNearness();
    TRouteNearness(const TRouteNearness&) = delete;
    TRouteNearness& operator=(const TRouteNearness&) = delete;

    const TPolygon& Route() const { return fRoute; }
    // As PositionNearRoute(aPosition, Route()); aPosition: X = latitude.
    bool PositionNear(const QPointF& aPosition) const;
    // As LineNearRoute(aLine, Route()); aLine: X = latitude.
    bool LineNear(const TPolygon& aLine) const;
    // True when a route point lies inside the ring (X = latitude), as PointInPolygon decides.
    bool AnyPointInside(const TPolygon& aRing) const;

private:
    struct TIndex;
    TPolygon fRoute;
    std::unique_ptr<TIndex> fIndex;
};
