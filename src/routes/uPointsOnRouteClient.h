#pragma once

// What a page that asks for the points along its route hears of its scan: the start, the
// progress and the result, which it then owns. Route and track pages both speak it, so the
// chart relays every scan the same way. Main thread only.

#include <memory>

class TPointsOnRoute;

class TPointsOnRouteClient {
public:
    virtual ~TPointsOnRouteClient() = default;
    virtual void StartPointsOnRoute() = 0;
    virtual void ProgressPointsOnRoute(int aValue, int aMax) = 0;
    virtual void FinishPointsOnRoute(std::unique_ptr<TPointsOnRoute> aPointsOnRoute) = 0;
};
