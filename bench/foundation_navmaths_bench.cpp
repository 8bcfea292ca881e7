// Rhumb-line course and distance run for every leg, track point and instrument update, so
// their cost per pair of positions matters.
#include "TPUMar1.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_RhumbLineDistanceAndCourse(benchmark::State& state) {
    // A spread of legs: short coastal hops, ocean crossings and some across the antimeridian.
    struct TLegEnds {
        double bA, lA, bB, lB;
    };
    std::vector<TLegEnds> legs;
    for (int i = 0; i < 256; ++i) {
        const double bA = -70 + (i * 37) % 140, lA = -179 + (i * 53) % 358;
        legs.push_back({bA, lA, bA + ((i % 7) - 3) * 0.37, lA + ((i % 11) - 5) * 0.91});
    }
    std::size_t n = 0;
    for (auto _ : state) {
        const auto& leg = legs[n++ & 255];
        benchmark::DoNotOptimize(LOXODROOMVERHEID(leg.bA, leg.lA, leg.bB, leg.lB));
        benchmark::DoNotOptimize(LOXODROOMKOERS(leg.bA, leg.lA, leg.bB, leg.lB));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = distance+course pairs");
}
BENCHMARK(BM_RhumbLineDistanceAndCourse);

BENCHMARK_MAIN();
