// Loading and saving a long route: a planner line of 10,000 points, as a route file and
// through the GPX exchange.

#include "TestSupport.h"
#include "uRoute.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int cPoints = 10000;

void Fill(TRoute& aRoute) {
    aRoute.DisableUpdate();
    aRoute.SetTitle(QStringLiteral("Long route"));
    aRoute.AddWaypoint(52.0, 5.0);
    aRoute.AddWaypoint(52.0 + cPoints * 1e-4, 5.0 + cPoints * 1e-4);
    for (int i = 0; i < cPoints; ++i)
        aRoute.AddRoutepoint(52.0 + i * 1e-4, 5.0 + i * 1e-4)->SetName(QStringLiteral("P%1").arg(i));
    aRoute.EnableUpdate();
    aRoute.CalcRouteDistance();
}

void BM_SaveRouteFile(benchmark::State& state) {
    TTempDir dir;
    TRoute route;
    Fill(route);
    const QString file = dir.File("long.rte");
    for (auto _ : state)
        benchmark::DoNotOptimize(route.SaveToFile(file));
    state.SetItemsProcessed(state.iterations() * cPoints);
}
BENCHMARK(BM_SaveRouteFile)->Unit(benchmark::kMillisecond);

void BM_LoadRouteFile(benchmark::State& state) {
    TTempDir dir;
    {
        TRoute route;
        Fill(route);
        route.SaveToFile(dir.File("long.rte"));
    }
    for (auto _ : state) {
        TRoute route;
        route.DisableUpdate();
        route.SetFilename(dir.File("long.rte"));
        route.LoadFromFile(true);
        benchmark::DoNotOptimize(route.RoutePoints()->Count());
    }
    state.SetItemsProcessed(state.iterations() * cPoints);
}
BENCHMARK(BM_LoadRouteFile)->Unit(benchmark::kMillisecond);

void BM_ExportGPX(benchmark::State& state) {
    TTempDir dir;
    TRoute route;
    Fill(route);
    route.SetFilename(dir.File("long.rte"));
    for (auto _ : state)
        benchmark::DoNotOptimize(route.Export(TRouteFormat::rfGPX, TRouteConvention::rcNone));
    state.SetItemsProcessed(state.iterations() * cPoints);
}
BENCHMARK(BM_ExportGPX)->Unit(benchmark::kMillisecond);

void BM_ImportGPX(benchmark::State& state) {
    TTempDir dir;
    QString file;
    {
        TRoute route;
        Fill(route);
        route.SetFilename(dir.File("long.rte"));
        file = route.Export(TRouteFormat::rfGPX, TRouteConvention::rcNone);
    }
    for (auto _ : state) {
        TRoute route;
        benchmark::DoNotOptimize(route.Import(file));
    }
    state.SetItemsProcessed(state.iterations() * cPoints);
}
BENCHMARK(BM_ImportGPX)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
