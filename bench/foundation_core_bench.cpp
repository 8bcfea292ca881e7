// Format fills every log line and message text, so it sits on hot paths.
#include "uFormat.h"

#include <benchmark/benchmark.h>

static void BM_FormatLogPrefix(benchmark::State& state) {
    qint64 n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Format(QStringLiteral("#%.6d  %s"), {++n, QStringLiteral("TRoute.Save: done")}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatLogPrefix);

BENCHMARK_MAIN();
