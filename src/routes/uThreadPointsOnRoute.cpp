#include "uThreadPointsOnRoute.h"

#include "uECShapes.h"
#include "uGuardedCall.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uRouteCorridor.h"
#include "uSettingsObject.h"
#include "uWaypoint.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
constexpr double cMetresPerNM = 1852;
constexpr double cNarrowHalfWidthM = 50;
constexpr auto cProgressInterval = std::chrono::milliseconds(100);

bool IsNarrowCorridorKind(TGroupType aKind) {
    return aKind == TGroupType::gtLocks || aKind == TGroupType::gtBridgesFixed ||
           aKind == TGroupType::gtBridgesMovable;
}

TVec2D Rounded(const TVec2D& aPt) {
    return TVec2D{std::round(aPt.X), std::round(aPt.Y)};
}
} // namespace

// What one run works with: its snapshot of the settings and the inputs copied from the tree.
struct TGetPointsOnRouteThread::TRun {
    std::shared_ptr<const TWaypoints> Waypoints;
    TSettings* Settings = nullptr;
    TGroupTypes Layers;
    double SensitivityNM = 0;
    bool RevealNotices = true;

    struct TLayerInput {
        TGroupType Kind = TGroupType::gtNone;
        TECShapeArray Markers;
    };
    std::vector<TNoticeMarker> Notices;
    std::vector<TLayerInput> LayerInputs;
    bool NoticesRevealed = false;
    std::unique_ptr<TPointsOnRoute> Result;
};

TGetPointsOnRouteThread::TGetPointsOnRouteThread(bool CreateSuspended) {
    if (!CreateSuspended)
        Start();
}

TGetPointsOnRouteThread::~TGetPointsOnRouteThread() {
    Terminate();
    WaitFor();
}

void TGetPointsOnRouteThread::Start() {
    std::lock_guard lock(fLock);
    if (fStarted)
        return;
    fStarted = true;
    fThread = std::thread([this] { Execute(); });
}

void TGetPointsOnRouteThread::WaitFor() {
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

TPointsOnRoute* TGetPointsOnRouteThread::GetPointsOnRoute() const {
    std::lock_guard lock(fLock);
    return FPointsOnRoute.get();
}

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

void TGetPointsOnRouteThread::FireNotifyEvent(const TScanNotifyEvent& aEvent) {
    TScanNotifyEvent handler;
    {
        std::lock_guard lock(fLock);
        handler = aEvent;
    }
    if (!handler)
        return;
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

void TGetPointsOnRouteThread::ReportProgress() {
    ++fProgressValue;
    if (fProgressMax == 0)
        return;
    const int percent = static_cast<int>(static_cast<long long>(fProgressValue) * 100 / fProgressMax);
    const bool last = fProgressValue == fProgressMax && percent > fLastReportedPercent;
    if (!last && percent < fLastReportedPercent + 5)
        return;
    // Beyond the 5 % steps, a short scan must not flood the main thread's queue either.
    const auto now = std::chrono::steady_clock::now();
    if (!last && now - fLastReportTime < cProgressInterval)
        return;
    fLastReportedPercent = percent;
    fLastReportTime = now;
    if (!Terminated())
        FireProgressEvent(fOnThreadProgress, fProgressValue, fProgressMax);
}

void TGetPointsOnRouteThread::Execute() {
    pthread_setname_np(pthread_self(), "PointsOnRoute");
    TRun run;
    {
        std::lock_guard lock(fLock);
        run.Waypoints = FWaypoints;
        run.Settings = FSettings;
        run.Layers = FLayersToCheck;
        run.SensitivityNM = fSensitivityNM;
        run.RevealNotices = fRevealNotices;
    }
    // The run fills a list of its own and hands it over at its end, so nobody reaches the
    // list while it is being filled.
    run.Result = std::make_unique<TPointsOnRoute>();
    FireNotifyEvent(FOnThreadStart);
    try {
        Scan(run);
    } catch (...) {
        LogCurrentException("TGetPointsOnRouteThread.Execute");
        std::lock_guard lock(fLock);
        fFatalException = std::current_exception();
    }
    {
        std::lock_guard lock(fLock);
        FPointsOnRoute = std::move(run.Result);
    }
    fFinished = true;
    FireNotifyEvent(FOnThreadFinished);
    FireNotifyEvent(fOnTerminate);
}

void TGetPointsOnRouteThread::Scan(TRun& aRun) {
    const TWaypoints* wpts = aRun.Waypoints.get();
    if (!wpts || wpts->Count() < 2 || !wpts->IsValid() || !aRun.Settings)
        return;
    TPointsOnRoute* result = aRun.Result.get();

    const double wideM = aRun.SensitivityNM * cMetresPerNM;
    const double narrowM = std::min(cNarrowHalfWidthM, wideM);
    TLocalPlane plane;
    plane.InitFromWaypoints(wpts);

    // Copy what is read of the settings tree, and nothing more, under the monitor.
    const bool withNotices = aRun.Layers.Contains(TGroupType::gtNotifications);
    {
        std::lock_guard monitor(SettingsSaveLock());
        if (withNotices)
            if (const TCustomNotices* notices = aRun.Settings->Notices())
                aRun.Notices = notices->ReadNoticeMarkers();
        if (const TLayers* layers = aRun.Settings->Layers())
            for (const TLayer* layer : layers->Layers()) {
                const TGroupType kind = layer->GT();
                if (!aRun.Layers.Contains(kind) || !layer->Loaded() || layer->IsLoading() || !layer->Shapes())
                    continue;
                aRun.LayerInputs.push_back({kind, layer->Shapes()->Markers().ReadSnapshot()});
            }
    }
    long long steps = wpts->Count() + static_cast<long long>(aRun.Notices.size());
    for (const auto& input : aRun.LayerInputs)
        steps += static_cast<long long>(input.Markers.size());
    fProgressMax = static_cast<int>(std::min<long long>(steps, INT32_MAX / 2));
    fProgressValue = 0;
    fLastReportedPercent = 0;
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
    const TGeosContext geos; // this thread's own
    const TRouteCorridor wide(geos, path, wideM);
    if (Terminated())
        return;
    const TRouteCorridor narrow(geos, path, narrowM);
    if (Terminated())
        return;

    if (withNotices && wide.PolygonCount() > 0)
        for (const TNoticeMarker& notice : aRun.Notices) {
            if (Terminated())
                return;
            ReportProgress();
            if (!notice.Marker)
                continue;
            const TVec2D pt = plane.ToLocalXY(notice.Latitude, notice.Longitude);
            if (!wide.Rect().Contains(pt) || !wide.Contains(Rounded(pt)))
                continue;
            if (aRun.RevealNotices && !aRun.NoticesRevealed) {
                aRun.NoticesRevealed = true;
                // The notices belong to the main thread: show them from there.
                QueueToMain([settings = aRun.Settings] {
                    RunLogged("TGetPointsOnRouteThread.RevealNotices", [&] {
                        if (TCustomNotices* notices = settings->Notices())
                            notices->SetVisible(true);
                    });
                });
            }
            result->AddUnique(notice.Marker.get());
        }
    if (Terminated())
        return;

    if (wide.PolygonCount() > 0 || narrow.PolygonCount() > 0)
        for (const auto& input : aRun.LayerInputs) {
            const TRouteCorridor& corridor = IsNarrowCorridorKind(input.Kind) ? narrow : wide;
            if (corridor.PolygonCount() == 0)
                continue;
            for (const std::shared_ptr<TECShape>& marker : input.Markers) {
                if (Terminated())
                    return;
                ReportProgress();
                const TVec2D pt = plane.ToLocalXY(marker->Latitude(), marker->Longitude());
                if (corridor.Rect().Contains(pt) && corridor.Contains(Rounded(pt)))
                    result->AddUnique(marker.get());
            }
        }
    if (Terminated())
        return;

    fProgressMax += result->Count();
    result->SortBy(wpts, [this] { ReportProgress(); });
}
