#include "uPointsOnRouteScans.h"

#include <algorithm>

TPointsOnRouteScans::~TPointsOnRouteScans() {
    for (TScan& scan : fScans)
        scan.Thread->Terminate();
    fScans.clear(); // each thread object waits for its run
}

TGetPointsOnRouteThread* TPointsOnRouteScans::Start(const void* aRouteKey,
                                                    std::unique_ptr<TGetPointsOnRouteThread> aThread) {
    if (!aThread)
        return nullptr;
    Cancel(aRouteKey);
    TGetPointsOnRouteThread* thread = aThread.get();
    thread->SetOnTerminate([this, alive = std::weak_ptr<int>(fAlive)](TObject* aSender) {
        if (!alive.expired())
            Ended(aSender);
    });
    fScans.push_back({aRouteKey, std::move(aThread)});
    thread->Start();
    return thread;
}

void TPointsOnRouteScans::Cancel(const void* aRouteKey) {
    for (TScan& scan : fScans)
        if (scan.RouteKey == aRouteKey && !scan.Cancelled) {
            scan.Cancelled = true;
            scan.Thread->SetCallingObject(nullptr);
            scan.Thread->Terminate();
        }
}

void TPointsOnRouteScans::CancelPointsOnRouteRequestsFor(TObject* aCallingObject) {
    for (TScan& scan : fScans)
        if (scan.Thread->CallingObject() == aCallingObject)
            scan.Thread->SetCallingObject(nullptr);
}

TGetPointsOnRouteThread* TPointsOnRouteScans::Current(const void* aRouteKey) const {
    for (const TScan& scan : fScans)
        if (scan.RouteKey == aRouteKey && !scan.Cancelled)
            return scan.Thread.get();
    return nullptr;
}

void TPointsOnRouteScans::Ended(TObject* aThread) {
    auto it = std::find_if(fScans.begin(), fScans.end(),
                           [aThread](const TScan& s) { return s.Thread.get() == aThread; });
    if (it == fScans.end())
        return;
    // Out of the list first, so a handler that reaches the list while the thread object is
    // freed finds it gone.
    std::unique_ptr<TGetPointsOnRouteThread> thread = std::move(it->Thread);
    fScans.erase(it);
    thread.reset(); // the run has queued its last call, so this join is immediate
}
