#pragma once

// One points-on-route scan, run synchronously on the caller's thread: the wide and the narrow
// corridor around the route (see uRouteCorridor.h), the notices to mariners and the markers of
// the chosen layer kinds tested against them, and the hits measured and sorted along the
// route. Locks and bridges are tested against the narrow corridor (50 m, or the wide one's
// half-width when that is smaller), everything else against the wide one, whose half-width
// is the sensitivity. The scan thread (uThreadPointsOnRoute.h) runs one of these; the route
// planner's summaries run one per alternative on the routing thread.
//
// Contract:
//  - Input that cannot be scanned (no route, fewer than two waypoints, a waypoint without a
//    valid position, no settings) leaves the result empty; CanScan tells beforehand.
//  - The settings monitor (SettingsSaveLock) is held only while the scan copies what it reads
//    of the settings tree: the layer list's groups (each group's markers through the group's
//    read lock into shared pointers) and the notices. The tests and the sorting run without it.
//  - The scan changes nothing the settings tree owns: with RevealNotices, showing the notices
//    layer when a notice lies in the corridor is queued to the main thread.
//  - aTerminated (may be null) is checked before every step and for every waypoint, notice
//    and marker; a terminated scan keeps the points found until then, unsorted.
//  - Progress: aOnProgress (may be empty) gets (steps done, steps in all) per 5 %, at most once
//    per 100 ms, and always for the last step.
//  - Every hit's layer kind is kept (gtNotifications for a notice's marker), so a reader needs
//    no access to the groups the markers live in.
//  - Raises what a step raises (GEOS failures as EQuillError); the result keeps what was found.

#include "uMarkerTypes.h"
#include "uPointsOnRoute.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>

class TECShape;
class TSettings;
class TWaypoints;

struct TRouteCorridorScanInput {
    std::shared_ptr<const TWaypoints> Waypoints;
    TSettings* Settings = nullptr;
    TGroupTypes Layers;
    double SensitivityNM = 0;
    bool RevealNotices = true;
};

class TRouteCorridorScan {
public:
    using TProgress = std::function<void(int aValue, int aMax)>;

    TRouteCorridorScan(TRouteCorridorScanInput aInput, const std::atomic<bool>* aTerminated = nullptr,
                       TProgress aOnProgress = {});
    TRouteCorridorScan(const TRouteCorridorScan&) = delete;
    TRouteCorridorScan& operator=(const TRouteCorridorScan&) = delete;

    static bool CanScan(const TRouteCorridorScanInput& aInput);
    // Once.
    void Execute();

    TPointsOnRoute& Result() { return *fResult; }
    std::unique_ptr<TPointsOnRoute> TakeResult() { return std::move(fResult); }
    // The layer kind a hit was found in; gtNone for a shape the scan did not find.
    TGroupType KindOf(const TECShape* aShape) const;

private:
    bool Terminated() const { return fTerminated && fTerminated->load(); }
    void ReportProgress();

    TRouteCorridorScanInput fInput;
    const std::atomic<bool>* fTerminated;
    TProgress fOnProgress;
    std::unique_ptr<TPointsOnRoute> fResult = std::make_unique<TPointsOnRoute>();
    std::unordered_map<const TECShape*, TGroupType> fKinds;

    int fLastReportedPercent = 0;
    int fProgressMax = 0;
    int fProgressValue = 0;
    std::chrono::steady_clock::time_point fLastReportTime;
};
