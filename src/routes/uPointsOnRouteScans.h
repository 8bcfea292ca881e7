#pragma once

// The running points-on-route scans of the chart, one per route at most: starting a scan for
// a route cancels the one still running for it (terminated, its requester cleared so that
// its result is dropped). A scan's thread object is freed on the main thread when its run
// has ended (its terminate event), or when the list goes.
//
// Main thread only.

#include "uThreadPointsOnRoute.h"

#include <memory>
#include <vector>

class TPointsOnRouteScans {
public:
    TPointsOnRouteScans() = default;
    ~TPointsOnRouteScans(); // terminates every scan and waits for them
    TPointsOnRouteScans(const TPointsOnRouteScans&) = delete;
    TPointsOnRouteScans& operator=(const TPointsOnRouteScans&) = delete;

    // Starts aThread (created suspended, configured) as the scan of the route aRouteKey (any
    // pointer that stands for the route, such as its waypoint list). Its terminate event is
    // taken by the list. Returns the thread, which the list owns.
    TGetPointsOnRouteThread* Start(const void* aRouteKey, std::unique_ptr<TGetPointsOnRouteThread> aThread);
    // Cancels the running scan of that route, if any.
    void Cancel(const void* aRouteKey);
    // Clears the requester of every scan asked for by aCallingObject, so their results are dropped.
    void CancelPointsOnRouteRequestsFor(TObject* aCallingObject);
    // Scans whose thread object still exists (running, or ended and not yet freed).
    int Count() const { return static_cast<int>(fScans.size()); }
    // The scan of that route that is still current (not cancelled); null when none.
    TGetPointsOnRouteThread* Current(const void* aRouteKey) const;

private:
    struct TScan {
        const void* RouteKey;
        std::unique_ptr<TGetPointsOnRouteThread> Thread;
        bool Cancelled = false;
    };
    void Ended(TObject* aThread);

    std::vector<TScan> fScans;
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
};
