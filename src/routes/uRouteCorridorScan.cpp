/*
 * Finds which notices and layer markers lie near a route and hands them over in route order.
 * Execute works in fixed stages: copy the inputs under the settings lock, project the waypoints
 * onto a local plane, build a wide and a narrow corridor, test the notices, then the layer
 * markers, and finally sort the hits. The hits and their kinds are filled together, so KindOf
 * answers for what the result holds. The progress counters are set once the inputs are counted,
 * and each later stage advances them through ReportProgress.
 */
#include "uRouteCorridorScan.h"

#include "uECShapes.h"
#include "uGuardedCall.h"
#include "uLayers.h"
#include "uMainThread.h"
#include "uRouteCorridor.h"
#include "uSettingsObject.h"
#include "uWaypoint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {
constexpr double cMetresPerNM = 1852;
constexpr double cNarrowHalfWidthM = 50;
constexpr auto cProgressInterval = std::chrono::milliseconds(100);

bool IsNarrowCorridorKind(TGroupType aKind) {
    return aKind == TGroupType::gtLocks || aKind == TGroupType::gtBridgesFixed ||
           aKind == TGroupType::gtBridgesMovable;
}

// The corridor path and the points tested against it go through the same rounding, so both lie on
// one whole-metre grid. Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
TVec2D Rounded(const TVec2D& aPt) {
    return TVec2D{std::round(aPt.X), std::round(aPt.Y)};
}

struct TLayerInput {
    TGroupType Kind = TGroupType::gtNone;
    TECShapeArray Markers;
};
} // namespace

// Only the pointer to the termination flag is kept, so the flag has to outlive the scan.
TRouteCorridorScan::TRouteCorridorScan(TRouteCorridorScanInput aInput, const std::atomic<bool>* aTerminated,
                                       TProgress aOnProgress)
    : fInput(std::move(aInput)), fTerminated(aTerminated), fOnProgress(std::move(aOnProgress)) {}

bool TRouteCorridorScan::CanScan(const TRouteCorridorScanInput& aInput) {
    const TWaypoints* wpts = aInput.Waypoints.get();
    return wpts && wpts->Count() >= 2 && wpts->IsValid() && aInput.Settings;
}

TGroupType TRouteCorridorScan::KindOf(const TECShape* aShape) const {
    const auto it = fKinds.find(aShape);
    return it == fKinds.end() ? TGroupType::gtNone : it->second;
}

// Counts one step and decides whether the receiver hears of it. With 40 steps in all, step 1 is 2
// % and stays silent, step 2 is 5 % and is reported, and step 4 at 10 % follows if 100 ms have
// passed since.
void TRouteCorridorScan::ReportProgress() {
    ++fProgressValue;
    if (fProgressMax == 0)
        return;
    // Multiplied in 64 bits, because the value times 100 would overflow an int above some 21
    // million steps.
    const int percent = static_cast<int>(static_cast<long long>(fProgressValue) * 100 / fProgressMax);
    const bool last = fProgressValue == fProgressMax && percent > fLastReportedPercent;
    if (!last && percent < fLastReportedPercent + 5)
        return;
    // Beyond the 5 % steps, a short scan must not flood the receiver either.
    const auto now = std::chrono::steady_clock::now();
    if (!last && now - fLastReportTime < cProgressInterval)
        return;
    fLastReportedPercent = percent;
    fLastReportTime = now;
    if (fOnProgress)
        fOnProgress(fProgressValue, fProgressMax);
}

void TRouteCorridorScan::Execute() {
    if (!CanScan(fInput))
        return;
    const TWaypoints* wpts = fInput.Waypoints.get();
    TPointsOnRoute* result = fResult.get();

    const double wideM = fInput.SensitivityNM * cMetresPerNM;
    // The narrow corridor is never wider than the wide one: 0.1 NM gives 185.2 m and 50 m, while
    // 0.02 NM gives 37.04 m for both.
    const double narrowM = std::min(cNarrowHalfWidthM, wideM);
    TLocalPlane plane;
    plane.InitFromWaypoints(wpts);

    // Copy what is read of the settings tree, and nothing more, under the monitor.
    const bool withNotices = fInput.Layers.Contains(TGroupType::gtNotifications);
    std::vector<TNoticeMarker> notices;
    std::vector<TLayerInput> layerInputs;
    {
        std::lock_guard monitor(SettingsSaveLock());
        if (withNotices)
            if (const TCustomNotices* list = fInput.Settings->Notices())
                notices = list->ReadNoticeMarkers();
        if (const TLayers* layers = fInput.Settings->Layers()) {
            // Layers of one kind share their group: each group is read once.
            std::vector<const TECShapes*> taken;
            for (const TLayer* layer : layers->Layers()) {
                const TGroupType kind = layer->GT();
                if (!fInput.Layers.Contains(kind) || !layer->Loaded() || layer->IsLoading() ||
                    !layer->Shapes() || std::find(taken.begin(), taken.end(), layer->Shapes()) != taken.end())
                    continue;
                // Only a group that is really read is remembered. A layer skipped as not loaded
                // therefore does not keep a later layer with the same group from supplying the
                // markers. The kind stored is that of the first layer that passes.
                taken.push_back(layer->Shapes());
                layerInputs.push_back({kind, layer->Shapes()->Markers().ReadSnapshot()});
            }
        }
    }
    // An upper bound of one step per waypoint, notice and marker; a stage skipped for an empty
    // corridor leaves its steps uncounted.
    long long steps = wpts->Count() + static_cast<long long>(notices.size());
    for (const auto& input : layerInputs)
        steps += static_cast<long long>(input.Markers.size());
    // Half the int range is left free, because the number of hits is added to this maximum before
    // the sorting.
    fProgressMax = static_cast<int>(std::min<long long>(steps, INT32_MAX / 2));
    fProgressValue = 0;
    fLastReportedPercent = 0;
    // Dated back by one interval so that the first 5 % step is not held up by the time limit.
    fLastReportTime = std::chrono::steady_clock::now() - cProgressInterval;
    if (Terminated())
        return;

    // The route path in whole metres.
    std::vector<TVec2D> path;
    path.reserve(static_cast<std::size_t>(wpts->Count()));
    for (const TWaypoint* w : *wpts) {
        if (Terminated())
            return;
        ReportProgress();
        path.push_back(Rounded(plane.ToLocalXY(w->Latitude(), w->Longitude())));
    }
    // Declared ahead of both corridors, so it is destroyed after them.
    const TGeosContext geos; // this thread's own
    const TRouteCorridor wide(geos, path, wideM);
    if (Terminated())
        return;
    const TRouteCorridor narrow(geos, path, narrowM);
    if (Terminated())
        return;

    bool noticesRevealed = false;
    if (withNotices && wide.PolygonCount() > 0)
        for (const TNoticeMarker& notice : notices) {
            if (Terminated())
                return;
            ReportProgress();
            if (!notice.Marker)
                continue;
            const TVec2D pt = plane.ToLocalXY(notice.Latitude, notice.Longitude);
            // The rectangle is asked first, so the corridor's own test runs only for points inside
            // it.
            if (!wide.Rect().Contains(pt) || !wide.Contains(Rounded(pt)))
                continue;
            if (fInput.RevealNotices && !noticesRevealed) {
                // Set before queueing, so one scan queues the call at most once however many
                // notices are hit.
                noticesRevealed = true;
                // The notices belong to the main thread: show them from there.
                QueueToMain([settings = fInput.Settings] {
                    RunLogged("TRouteCorridorScan.RevealNotices", [&] {
                        if (TCustomNotices* list = settings->Notices())
                            list->SetVisible(true);
                    });
                });
            }
            // The kind is stored only when the marker was newly added. Notices come before the
            // layers, so a marker found by both keeps gtNotifications.
            if (result->AddUnique(notice.Marker.get()))
                fKinds.emplace(notice.Marker.get(), TGroupType::gtNotifications);
        }
    if (Terminated())
        return;

    if (wide.PolygonCount() > 0 || narrow.PolygonCount() > 0)
        for (const auto& input : layerInputs) {
            const TRouteCorridor& corridor = IsNarrowCorridorKind(input.Kind) ? narrow : wide;
            if (corridor.PolygonCount() == 0)
                continue;
            for (const std::shared_ptr<TECShape>& marker : input.Markers) {
                if (Terminated())
                    return;
                ReportProgress();
                const TVec2D pt = plane.ToLocalXY(marker->Latitude(), marker->Longitude());
                if (corridor.Rect().Contains(pt) && corridor.Contains(Rounded(pt)) &&
                    result->AddUnique(marker.get()))
                    fKinds.emplace(marker.get(), input.Kind);
            }
        }
    if (Terminated())
        return;

    // The hits are counted only now, so the maximum grows here, before SortBy starts to report its
    // own steps.
    fProgressMax += result->Count();
    result->SortBy(wpts, [this] { ReportProgress(); });
}
