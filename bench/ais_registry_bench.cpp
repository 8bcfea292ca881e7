// AIS traffic of a very busy area into the target registry: 10,000 vessels whose position
// reports arrive as the engine publishes them ("ais_1_vdm" through the subscription
// manager), are converted, merged by MMSI, measured against the own ship, kept in the name
// cache and told to three listeners (status button, map markers, target list). The program
// needs 200,000 reports a second; the aim is 500,000 on one core. Also the name-cache
// lookup by MMSI that every report makes.
#include "BenchMain.h"
#include "uAISManager.h"
#include "uRWOSubscriptionManager.h"
#include "uRWO_AIS.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int cTargets = 10000;

// What a listener of the program does per call at the least: look at the target.
class TCountingListener : public IAISListener {
public:
    void DoBeforeTargetDelete(TObject*, TAISTarget*) override { ++Calls; }
    void DoTargetAdded(TObject*, TAISTarget* t) override { Calls += t->MMSI() & 1; }
    void DoTargetUpdated(TObject*, TAISTarget* t) override { Sum += t->Latitude(); }
    void DoTargetLifespan(TObject*, TAISTarget*) override { ++Calls; }
    void DoDeleteAllTargets() override {}
    std::int64_t Calls = 0;
    double Sum = 0;
};

// Reports of every vessel in turn, each one a little further along, as published values.
std::vector<TValue> Reports(int aRounds) {
    std::mt19937 random(31);
    std::uniform_real_distribution<double> lat(51.5, 53.5), lng(3.0, 6.0);
    std::vector<TAISMsg_1> ships(cTargets);
    for (int i = 0; i < cTargets; ++i) {
        TAISMsg_1& m = ships[static_cast<std::size_t>(i)];
        std::memset(&m, 0, sizeof m);
        m.msgid = 1;
        m.userid = 244000000 + i;
        m.nav_status = i % 9;
        m.rot = static_cast<std::int16_t>(i % 21 - 10);
        m.sog = 20 + i % 120;
        m.latitude = static_cast<std::int32_t>(lat(random) * 600000);
        m.longitude = static_cast<std::int32_t>(lng(random) * 600000);
        m.cog = (i * 37) % 3600;
        m.true_heading = (i * 37 / 10) % 360;
        m.manoeuvre = i % 3 == 0 ? 2 : 0; // every third ship shows the blue sign
    }
    std::vector<TValue> values;
    values.reserve(static_cast<std::size_t>(cTargets * aRounds));
    for (int r = 0; r < aRounds; ++r)
        for (TAISMsg_1& m : ships) {
            m.latitude += 30; // about 5 m north every report
            values.push_back(TValue::From(m));
        }
    return values;
}

struct TRig {
    TRWOSubscriptionManager Subscriptions;
    TAISManager Registry;
    std::vector<std::unique_ptr<TCountingListener>> Listeners;
    std::shared_ptr<TRWO_AIS> Converter;

    TRig() {
        for (int i = 0; i < 3; ++i) {
            Listeners.push_back(std::make_unique<TCountingListener>());
            Registry.Subscribe(Listeners.back().get());
        }
        Converter = TRWO_AIS::Create(&Subscriptions, &Registry);
        Registry.SetShipPosition(52.4, 4.6);
    }
    ~TRig() {
        Subscriptions.UnsubscribeAll();
        Registry.UnSubscribeAll();
    }
};

} // namespace

static void BM_PositionReportsIntoTheRegistry(benchmark::State& state) {
    TRig rig;
    const std::vector<TValue> warmup = Reports(1);
    const QString key = QStringLiteral("ais_1_vdm");
    for (const TValue& v : warmup) // every vessel known, as after the first minutes
        rig.Subscriptions.Notify(key, 1, v, 45000.5);
    const std::vector<TValue> values = Reports(8);
    std::size_t i = 0;
    for (auto _ : state) {
        rig.Subscriptions.Notify(key, 1, values[i], 45000.5 + static_cast<double>(i) / 86400e3);
        if (++i == values.size())
            i = 0;
    }
    benchmark::DoNotOptimize(rig.Listeners[0]->Sum);
    if (rig.Registry.Targets().Count() != cTargets)
        state.SkipWithError("not every vessel became one target");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["targets"] = rig.Registry.Targets().Count();
}
BENCHMARK(BM_PositionReportsIntoTheRegistry);

static void BM_NameCacheLookup(benchmark::State& state) {
    TAISTargetsCache cache;
    for (int i = 0; i < cTargets; ++i) {
        auto item = std::make_unique<TAISTargetCachedItem>();
        item->fMMSI = 244000000 + i * 7;
        item->fVesselName = QStringLiteral("VESSEL %1").arg(i);
        cache.Add(std::move(item));
    }
    std::mt19937 random(5);
    std::vector<std::int32_t> keys(4096);
    for (auto& k : keys)
        k = 244000000 + static_cast<std::int32_t>(random() % (cTargets * 7)); // about one in seven is cached
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        found += cache.ItemByMMSI(keys[i]) != nullptr;
        i = (i + 1) & 4095;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_NameCacheLookup);

// The registry's lifespan timer needs the application object of the main thread.
int main(int argc, char** argv) {
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
