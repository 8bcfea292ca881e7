// The points-on-route scan of 20,000 markers (half harbours against the wide corridor of the
// shipped sensitivity, 0.2 NM; half locks and bridges against the 50 m narrow one) along a
// meandering route of 2,000 waypoints:
//  - the whole scan thread as the chart starts it, on a settings tree with its marker layers
//    (corridors, tests, sorting);
//  - the corridor tests alone, through GEOS prepared geometries beside a plain loop over the
//    corridor polygons' rings, both after the same bounding-rectangle filter.
#include "uECShapes.h"
#include "uLayers.h"
#include "uRouteCorridor.h"
#include "uRouteIndex.h"
#include "uSettingsObject.h"
#include "uThreadPointsOnRoute.h"
#include "uWaypoint.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int cRoutePoints = 2000;
constexpr int cMarkers = 20000;
constexpr double cSensitivityNM = 0.2; // the route settings' default
constexpr double cDegToRad = 0.017453292519943295;
constexpr double cMetresPerDegLat = 6371000 * cDegToRad;

// A route of 2,000 legs of about 400 m that turns up to 40° either way at every waypoint,
// and markers scattered up to 1 km either side of random places along it.
struct TScene {
    TScene() {
        std::mt19937 rnd(20261228);
        std::uniform_real_distribution<double> turn(-40, 40), unit(0, 1), beside(-1000, 1000);
        double lat = 52.0, lng = 4.0, heading = 90;
        for (int i = 0; i < cRoutePoints; ++i) {
            Route.AppendWpt(lat, lng);
            heading += turn(rnd);
            lat += 400 * std::cos(heading * cDegToRad) / cMetresPerDegLat;
            lng += 400 * std::sin(heading * cDegToRad) / (cMetresPerDegLat * std::cos(lat * cDegToRad));
        }
        for (int i = 0; i < cMarkers; ++i) {
            const int leg = static_cast<int>(unit(rnd) * (cRoutePoints - 1));
            const TWaypoint* a = Route[leg];
            const TWaypoint* b = Route[leg + 1];
            const double t = unit(rnd);
            const double mLat =
                a->Latitude() + (b->Latitude() - a->Latitude()) * t + beside(rnd) / cMetresPerDegLat;
            const double mLng = a->Longitude() + (b->Longitude() - a->Longitude()) * t +
                                beside(rnd) / (cMetresPerDegLat * std::cos(mLat * cDegToRad));
            Markers.push_back({mLat, mLng, i % 2 == 0});
        }
    }
    struct TMarker {
        double Lat, Lng;
        bool Narrow; // a lock or bridge
    };
    TWaypoints Route;
    std::vector<TMarker> Markers;
};

const TScene& Scene() {
    static const TScene scene;
    return scene;
}

void BM_ScanThread_20kMarkers_2000PointRoute(benchmark::State& state) {
    const TScene& scene = Scene();
    QTemporaryDir dir;
    TSettings root(dir.filePath("Quillmere.ini"), [](TObject*, TPropID) {});
    const char* files[][2] = {{"harbours.txt", "harbour"}, {"locks.txt", "lock"}};
    for (const auto& [file, kind] : files) {
        QFile f(dir.filePath(file));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("Markers\n[GroupSettings]\nGroupType=") + kind + "\n");
    }
    root.Layers()->SetRootDir(dir.path() + "/");
    TECShapes harbours("harbours"), locks("locks");
    for (TLayer* layer : root.Layers()->Layers()) {
        layer->SetShapes(layer->Filename() == "locks.txt" ? &locks : &harbours);
        layer->SetLoaded(true);
    }
    for (const auto& m : scene.Markers)
        (m.Narrow ? locks : harbours).Markers().Add(m.Lat, m.Lng);
    int found = 0;
    for (auto _ : state) {
        TGetPointsOnRouteThread thread(true);
        thread.SetSensitivity(cSensitivityNM);
        thread.SetWaypoints(&scene.Route);
        thread.SetLayersToCheck(POIsAlongsideRoute);
        thread.SetSettings(&root);
        thread.SetRevealNotices(false);
        thread.Start();
        thread.WaitFor();
        found = thread.PointsOnRoute()->Count();
    }
    state.counters["found"] = found;
    state.SetItemsProcessed(state.iterations() * cMarkers);
}
BENCHMARK(BM_ScanThread_20kMarkers_2000PointRoute)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pass of the scan's corridor tests over every marker: rectangle first, then the polygon.
template <bool kPrepared>
int TestAll(const std::vector<TVec2D>& aPts, const std::vector<bool>& aNarrow, const TRouteCorridor& aWide,
            const TRouteCorridor& aNarrowCorridor) {
    int hits = 0;
    for (std::size_t i = 0; i < aPts.size(); ++i) {
        const TRouteCorridor& c = aNarrow[i] ? aNarrowCorridor : aWide;
        if (!c.Rect().Contains(aPts[i]))
            continue;
        const TVec2D r{std::round(aPts[i].X), std::round(aPts[i].Y)};
        hits += kPrepared ? c.Contains(r) : c.ContainsNaive(r);
    }
    return hits;
}

void BM_CorridorTests_PreparedVsNaive(benchmark::State& state) {
    const TScene& scene = Scene();
    TLocalPlane plane;
    plane.InitFromWaypoints(&scene.Route);
    std::vector<TVec2D> path;
    for (const TWaypoint* w : scene.Route) {
        const TVec2D p = plane.ToLocalXY(w->Latitude(), w->Longitude());
        path.push_back({std::round(p.X), std::round(p.Y)});
    }
    std::vector<TVec2D> pts;
    std::vector<bool> narrow;
    for (const auto& m : scene.Markers) {
        pts.push_back(plane.ToLocalXY(m.Lat, m.Lng));
        narrow.push_back(m.Narrow);
    }
    const TGeosContext geos;
    const TRouteCorridor wide(geos, path, cSensitivityNM * 1852);
    const TRouteCorridor narrowCorridor(geos, path, 50);
    double preparedS = 0, naiveS = 0;
    int hitsPrepared = 0, hitsNaive = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        hitsPrepared = TestAll<true>(pts, narrow, wide, narrowCorridor);
        const auto t1 = std::chrono::steady_clock::now();
        hitsNaive = TestAll<false>(pts, narrow, wide, narrowCorridor);
        const auto t2 = std::chrono::steady_clock::now();
        preparedS += std::chrono::duration<double>(t1 - t0).count();
        naiveS += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(hitsPrepared);
        benchmark::DoNotOptimize(hitsNaive);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["prepared_ms"] = preparedS / n * 1000;
    state.counters["naive_ms"] = naiveS / n * 1000;
    state.counters["speedup"] = preparedS > 0 ? naiveS / preparedS : 0;
    state.counters["hits"] = hitsPrepared;
    if (hitsPrepared != hitsNaive)
        state.SkipWithError("the prepared and the plain test disagree");
}
BENCHMARK(BM_CorridorTests_PreparedVsNaive)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
