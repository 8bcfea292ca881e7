#pragma once

// The scan along a route on its own thread (the scan itself is TRouteCorridorScan, see
// uRouteCorridorScan.h): the wide and the narrow corridor around the route (GEOS), the
// notices to mariners and the markers of the chosen layer kinds tested against them, and
// the hits returned as a TPointsOnRoute measured and sorted along the route. Locks and
// bridges are tested against the narrow corridor (50 m, or the wide one's half-width when
// that is smaller), everything else against the wide one, whose half-width is the
// points-on-route sensitivity.
//
// Threads and ownership:
//  - SetWaypoints copies the route on the caller's thread; the scan reads only that copy, so
//    the caller's route may be edited while the scan runs.
//  - The settings monitor (SettingsSaveLock) is held only while the scan copies what it
//    reads of the settings tree: the layer list's groups (each group's markers through the
//    group's read lock into shared pointers) and the notices. The tests against the
//    corridors and the sorting run without it.
//  - The scan changes nothing the main thread owns: showing the notices layer when a notice
//    lies in the corridor is queued to the main thread. Start, progress, finished and
//    terminate events are queued to the main thread too, and are dropped when the thread
//    object was freed before they ran.
//  - Terminate is checked before every step and for every waypoint, notice and marker, so a
//    cancelled scan ends within a few milliseconds; the finished event comes all the same,
//    with the points found until then (unsorted).
//  - Progress is reported per 5 %, at most once per 100 ms, and always for the last step.

#include "uMarkerTypes.h"
#include "uObject.h"
#include "uPointsOnRoute.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TSettings;
class TWaypoints;

using TProgressEvent = std::function<void(TObject* Sender, int aValue, int aMax)>;
using TScanNotifyEvent = std::function<void(TObject* Sender)>;

class TGetPointsOnRouteThread : public TObject {
public:
    // With CreateSuspended false the run starts at once (with whatever was set: nothing).
    explicit TGetPointsOnRouteThread(bool CreateSuspended = true);
    // Terminates the run and waits for its end; a result not taken over is freed.
    ~TGetPointsOnRouteThread() override;
    TGetPointsOnRouteThread(const TGetPointsOnRouteThread&) = delete;
    TGetPointsOnRouteThread& operator=(const TGetPointsOnRouteThread&) = delete;

    // Once; later calls do nothing.
    void Start();
    void Terminate() { fTerminated = true; }
    bool Terminated() const { return fTerminated; }
    // Waits for the run to end (not from the run itself).
    void WaitFor();
    bool Finished() const { return fFinished; }
    // What ended the run when a step raised; null otherwise.
    std::exception_ptr FatalException() const;

    double Sensitivity() const;
    void SetSensitivity(double aValueNM);
    TObject* CallingObject() const;
    void SetCallingObject(TObject* aValue);
    // A copy of the route as it is now; null clears it.
    void SetWaypoints(const TWaypoints* aValue);
    std::shared_ptr<const TWaypoints> Waypoints() const;
    TGroupTypes LayersToCheck() const;
    void SetLayersToCheck(const TGroupTypes& aValue);
    TSettings* Settings() const;
    void SetSettings(TSettings* aValue);
    void SetRevealNotices(bool aValue);
    // The result (read under the lock): null until the run has ended; the receiver of the
    // finished event takes it over.
    TPointsOnRoute* GetPointsOnRoute() const;
    TPointsOnRoute* PointsOnRoute() const { return GetPointsOnRoute(); }
    std::unique_ptr<TPointsOnRoute> TakePointsOnRoute();

    void SetOnThreadStart(TScanNotifyEvent aValue);
    void SetOnThreadFinished(TScanNotifyEvent aValue);
    void SetOnThreadProgress(TProgressEvent aValue);
    // Queued after the finished event, as the run's very last act; the owner frees the
    // thread object there.
    void SetOnTerminate(TScanNotifyEvent aValue);

private:
    void Execute();
    void FireNotifyEvent(const TScanNotifyEvent& aEvent);
    void FireProgressEvent(const TProgressEvent& aEvent, int aValue, int aMax);

    mutable std::mutex fLock;
    TObject* fCallingObject = nullptr;
    std::shared_ptr<const TWaypoints> FWaypoints;
    TGroupTypes FLayersToCheck;
    TSettings* FSettings = nullptr;
    std::unique_ptr<TPointsOnRoute> FPointsOnRoute;
    TScanNotifyEvent FOnThreadFinished;
    double fSensitivityNM = 0;
    TProgressEvent fOnThreadProgress;
    TScanNotifyEvent FOnThreadStart;
    TScanNotifyEvent fOnTerminate;
    bool fRevealNotices = true;
    std::exception_ptr fFatalException;

    std::atomic<bool> fTerminated{false};
    std::atomic<bool> fFinished{false};
    bool fStarted = false;
    std::thread fThread;
    // Queued events check it on the main thread, so none runs after the object is gone.
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
};
