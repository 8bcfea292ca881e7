// A route sync's preparation over a large account: scanning a routes folder of 2,000 route
// files (headers only) and planning them against 2,000 stored routes. Target: 500 ms.

#include "TestSupport.h"
#include "uLocalRoutes.h"
#include "uRoute.h"
#include "uZevroAPI_RemoteRoutesTypes.h"
#include "uZevroAPI_SyncTypes.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int cRoutes = 2000;

// Half the files are paired with a stored route, a quarter never synced, a quarter paired
// with a route the service no longer has; the other stored routes come down as downloads.
struct TAccount {
    TTempDir Dir;
    TRemoteRoutes Stored;
    TAccount() {
        for (int i = 0; i < cRoutes; ++i) {
            TRemoteRoute* stored = Stored.Add();
            stored->ID = QUuid::createUuid();
            stored->Name = QStringLiteral("Stored %1").arg(i);
            stored->Filename = QStringLiteral("route_%1.kmz").arg(i);
        }
        for (int i = 0; i < cRoutes; ++i) {
            TRoute route;
            route.DisableUpdate();
            route.SetTitle(QStringLiteral("Route %1").arg(i));
            for (int p = 0; p < 50; ++p)
                route.AddRoutepoint(52.0 + p * 1e-3, 5.0 + p * 1e-3);
            if (i % 2 == 0) {
                route.SyncData().SetLocalRouteStatus(TLocalRouteStatus::lrsSynced);
                route.SyncData().RemoteRoute() = *Stored.Items(i);
            } else if (i % 4 == 3) {
                route.SyncData().SetLocalRouteStatus(TLocalRouteStatus::lrsSynced);
                route.SyncData().RemoteRoute().ID = QUuid::createUuid();
            }
            route.SaveToFile(Dir.File(QStringLiteral("Route %1.rte").arg(i)));
        }
    }
};

TAccount& Account() {
    static TAccount account;
    return account;
}

void BM_ScanAndPlan(benchmark::State& state) {
    TAccount& account = Account();
    for (auto _ : state) {
        TLocalRoutes local;
        local.SetRootDir(account.Dir.Path());
        local.Update();
        TRemoteRoutes remote;
        remote.CopyFrom(account.Stored);
        const auto actions = PlanSyncActions(local, remote, false);
        benchmark::DoNotOptimize(actions->Count());
    }
    state.SetItemsProcessed(state.iterations() * cRoutes);
}
BENCHMARK(BM_ScanAndPlan)->Unit(benchmark::kMillisecond);

// The decision table alone, on a folder scanned once.
void BM_Plan(benchmark::State& state) {
    TAccount& account = Account();
    TLocalRoutes scanned;
    scanned.SetRootDir(account.Dir.Path());
    scanned.Update();
    for (auto _ : state) {
        state.PauseTiming();
        TLocalRoutes local;
        for (int i = 0; i < scanned.Count(); ++i)
            local.Add(std::make_unique<TLocalRoute>(*scanned.Items(i)));
        TRemoteRoutes remote;
        remote.CopyFrom(account.Stored);
        state.ResumeTiming();
        const auto actions = PlanSyncActions(local, remote, false);
        benchmark::DoNotOptimize(actions->Count());
    }
}
BENCHMARK(BM_Plan)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
