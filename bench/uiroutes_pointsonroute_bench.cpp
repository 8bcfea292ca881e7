// The points-on-route list of the route panel with 2,000 points along a route of 200 legs
// due east along the equator, as the panel shows a scan's result: filling the list from a
// new result, and one ship fix (the list's progress along the route and every row's text).
#include "BenchMain.h"
#include "uECShapes.h"
#include "uFramePointsOnRoute.h"
#include "uMarkerTypes.h"
#include "uWaypoint.h"

#include <QApplication>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int cPoints = 2000;
constexpr int cLegs = 200;
constexpr double cRouteEndDeg = 2.0; // 120 NM
constexpr double cMetresPerDegree = 111120;

struct TBenchList {
    TBenchList() : Group(TGroupTypeHelper::ToString(TGroupType::gtHarbours)) {
        for (int i = 0; i <= cLegs; ++i)
            Waypoints.AppendWpt(0, 0.001 + cRouteEndDeg * i / cLegs);
        for (int i = 0; i < cPoints; ++i) {
            const double along = 0.001 + cRouteEndDeg * (i + 0.5) / cPoints;
            TECShapeMarker* m = Group.Markers().Add((i % 7 - 3) * 20 / cMetresPerDegree, along);
            m->SetName(QStringLiteral("Haven %1").arg(i));
            List.AddUnique(m);
        }
        List.SortBy(&Waypoints);
    }
    TECShapes Group;
    TWaypoints Waypoints;
    TPointsOnRoute List;
};

void BM_FillTheListWith2000Points(benchmark::State& aState) {
    TBenchList data;
    TFramePointsOnRoute frame(nullptr);
    frame.resize(400, 800);
    frame.show();
    for (auto _ : aState) {
        frame.SetPointsOnRoute(&data.List);
        benchmark::DoNotOptimize(frame.lbPointsOnRoute->count());
    }
    aState.SetItemsProcessed(aState.iterations() * cPoints);
}
BENCHMARK(BM_FillTheListWith2000Points)->Unit(benchmark::kMillisecond);

void BM_OneFixOver2000Points(benchmark::State& aState) {
    TBenchList data;
    TFramePointsOnRoute frame(nullptr);
    frame.resize(400, 800);
    frame.show();
    frame.SetPointsOnRoute(&data.List);
    double time = 46000.5;
    double lng = 0.001;
    for (auto _ : aState) {
        // The ship moves on by about 20 m a fix, as a boat at 8 kn with a fix every 5 s.
        time += 5.0 / 86400;
        lng += 20 / cMetresPerDegree;
        if (lng > cRouteEndDeg)
            lng = 0.001;
        frame.Update(time, 0, lng, 8, 90, 90);
    }
    aState.SetItemsProcessed(aState.iterations() * cPoints);
}
BENCHMARK(BM_OneFixOver2000Points)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
