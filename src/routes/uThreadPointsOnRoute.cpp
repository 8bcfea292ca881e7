/*
 * Runs one scan for points along a route on a worker thread and reports to the main thread. The
 * setters store the inputs under fLock; Execute copies them once at its start, scans without
 * holding the lock, and publishes the result under it. Start, progress and end are queued to the
 * main thread as events. Inputs and handlers should therefore be set before Start, and the result
 * fetched after the finished event.
 */
#include "uThreadPointsOnRoute.h"

#include "uGuardedCall.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uRouteCorridorScan.h"
#include "uWaypoint.h"

#include <pthread.h>

// With CreateSuspended false the worker starts inside the constructor and may copy its inputs
// before the caller has set them; pass true to set them first and then call Start.
TGetPointsOnRouteThread::TGetPointsOnRouteThread(bool CreateSuspended) {
    if (!CreateSuspended)
        Start();
}

// Asks the run to stop and then waits for it, because Execute uses the members until its last
// line. Destroying a std::thread that is still joinable would also end the program.
TGetPointsOnRouteThread::~TGetPointsOnRouteThread() {
    Terminate();
    WaitFor();
}

void TGetPointsOnRouteThread::Start() {
    std::lock_guard lock(fLock);
    // An object runs once: later calls do nothing, even after the run has finished.
    if (fStarted)
        return;
    fStarted = true;
    fThread = std::thread([this] { Execute(); });
}

void TGetPointsOnRouteThread::WaitFor() {
    // A thread cannot join itself, so a call from the worker returns at once. So does a call
    // before Start or after an earlier join.
    if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
        fThread.join();
}

std::exception_ptr TGetPointsOnRouteThread::FatalException() const {
    std::lock_guard lock(fLock);
    return fFatalException;
}

double TGetPointsOnRouteThread::Sensitivity() const {
    std::lock_guard lock(fLock);
    return fSensitivityNM;
}

void TGetPointsOnRouteThread::SetSensitivity(double aValueNM) {
    std::lock_guard lock(fLock);
    fSensitivityNM = aValueNM;
}

TObject* TGetPointsOnRouteThread::CallingObject() const {
    std::lock_guard lock(fLock);
    return fCallingObject;
}

void TGetPointsOnRouteThread::SetCallingObject(TObject* aValue) {
    std::lock_guard lock(fLock);
    fCallingObject = aValue;
}

// The copy is made before the lock is taken, so the lock covers just the exchange of the pointer.
// Null removes the list. A run that has already taken the previous list keeps it alive through its
// own shared pointer.
void TGetPointsOnRouteThread::SetWaypoints(const TWaypoints* aValue) {
    std::shared_ptr<TWaypoints> copy;
    if (aValue) {
        // Waypoint by waypoint: the list's own stream copy would clear the change marks of
        // the caller's route, which then might not be saved.
        copy = std::make_shared<TWaypoints>();
        for (const TWaypoint* w : *aValue) {
            auto* c = new TWaypoint();
            c->Assign(w);
            copy->Add(c);
        }
    }
    std::lock_guard lock(fLock);
    FWaypoints = std::move(copy);
}

std::shared_ptr<const TWaypoints> TGetPointsOnRouteThread::Waypoints() const {
    std::lock_guard lock(fLock);
    return FWaypoints;
}

TGroupTypes TGetPointsOnRouteThread::LayersToCheck() const {
    std::lock_guard lock(fLock);
    return FLayersToCheck;
}

void TGetPointsOnRouteThread::SetLayersToCheck(const TGroupTypes& aValue) {
    std::lock_guard lock(fLock);
    FLayersToCheck = aValue;
}

TSettings* TGetPointsOnRouteThread::Settings() const {
    std::lock_guard lock(fLock);
    return FSettings;
}

void TGetPointsOnRouteThread::SetSettings(TSettings* aValue) {
    std::lock_guard lock(fLock);
    FSettings = aValue;
}

void TGetPointsOnRouteThread::SetRevealNotices(bool aValue) {
    std::lock_guard lock(fLock);
    fRevealNotices = aValue;
}

// The list still belongs to this object, so the pointer is good until TakePointsOnRoute moves it
// out or the object goes. It is null until a run has handed over its result.
TPointsOnRoute* TGetPointsOnRouteThread::GetPointsOnRoute() const {
    std::lock_guard lock(fLock);
    return FPointsOnRoute.get();
}

// Passes ownership to the caller; a second call returns null.
std::unique_ptr<TPointsOnRoute> TGetPointsOnRouteThread::TakePointsOnRoute() {
    std::lock_guard lock(fLock);
    return std::move(FPointsOnRoute);
}

void TGetPointsOnRouteThread::SetOnThreadStart(TScanNotifyEvent aValue) {
    std::lock_guard lock(fLock);
    FOnThreadStart = std::move(aValue);
}

void TGetPointsOnRouteThread::SetOnThreadFinished(TScanNotifyEvent aValue) {
    std::lock_guard lock(fLock);
    FOnThreadFinished = std::move(aValue);
}

void TGetPointsOnRouteThread::SetOnThreadProgress(TProgressEvent aValue) {
    std::lock_guard lock(fLock);
    fOnThreadProgress = std::move(aValue);
}

void TGetPointsOnRouteThread::SetOnTerminate(TScanNotifyEvent aValue) {
    std::lock_guard lock(fLock);
    fOnTerminate = std::move(aValue);
}

// The parameter refers to one of the object's own handler fields, so it is copied under the lock,
// where a setter cannot change it midway. The handler itself runs later, on the main thread and
// without the lock.
void TGetPointsOnRouteThread::FireNotifyEvent(const TScanNotifyEvent& aEvent) {
    TScanNotifyEvent handler;
    {
        std::lock_guard lock(fLock);
        handler = aEvent;
    }
    if (!handler)
        return;
    // The object may be gone by the time the main thread gets to this call. The weak pointer to
    // fAlive shows that, and the sender is not touched before the check; this relies on the object
    // being destroyed on the main thread.
    QueueToMain([alive = std::weak_ptr<int>(fAlive), handler = std::move(handler), sender = this] {
        if (alive.expired())
            return;
        RunLogged("TGetPointsOnRouteThread.FireNotifyEvent", [&] { handler(sender); });
    });
}

void TGetPointsOnRouteThread::FireProgressEvent(const TProgressEvent& aEvent, int aValue, int aMax) {
    TProgressEvent handler;
    {
        std::lock_guard lock(fLock);
        handler = aEvent;
    }
    if (!handler)
        return;
    QueueToMain(
        [alive = std::weak_ptr<int>(fAlive), handler = std::move(handler), sender = this, aValue, aMax] {
            if (alive.expired())
                return;
            RunLogged("TGetPointsOnRouteThread.FireProgressEvent", [&] { handler(sender, aValue, aMax); });
        });
}

void TGetPointsOnRouteThread::Execute() {
    // Linux allows thread names of at most 15 characters; this one has 13.
    pthread_setname_np(pthread_self(), "PointsOnRoute");
    TRouteCorridorScanInput input;
    {
        std::lock_guard lock(fLock);
        // One consistent copy of the inputs, so later setter calls do not affect this run. For the
        // settings just the pointer is copied, so the object behind it must outlive the run.
        input.Waypoints = FWaypoints;
        input.Settings = FSettings;
        input.Layers = FLayersToCheck;
        input.SensitivityNM = fSensitivityNM;
        input.RevealNotices = fRevealNotices;
    }
    // The run fills a list of its own and hands it over at its end, so nobody reaches the
    // list while it is being filled.
    TRouteCorridorScan scan(std::move(input), &fTerminated, [this](int aValue, int aMax) {
        // Once the run has been asked to stop, no further progress is queued.
        if (!Terminated())
            FireProgressEvent(fOnThreadProgress, aValue, aMax);
    });
    FireNotifyEvent(FOnThreadStart);
    try {
        scan.Execute();
    } catch (...) {
        // An exception leaving the thread's function would end the program, so it is logged and
        // kept for FatalException. The code after the handler still runs, so the end events are
        // sent after a failure too.
        LogCurrentException("TGetPointsOnRouteThread.Execute");
        std::lock_guard lock(fLock);
        fFatalException = std::current_exception();
    }
    {
        std::lock_guard lock(fLock);
        // Stored before fFinished is set and the end events are queued, so a handler for them
        // finds the result in place.
        FPointsOnRoute = scan.TakeResult();
    }
    fFinished = true;
    FireNotifyEvent(FOnThreadFinished);
    FireNotifyEvent(fOnTerminate);
}
