// Every subsystem logs from the main thread and from workers at once; the log must keep up
// with a busy boat-data engine without holding its threads back.
#include "uLogging.h"

#include "TestSupport.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

// 1,000,000 numbered lines from 4 threads into a real log file.
static void BM_LogFromFourThreads(benchmark::State& state) {
    constexpr int kThreads = 4;
    constexpr int kLinesPerThread = 250000;
    for (auto _ : state) {
        state.PauseTiming();
        TTempDir dir;
        if (!TryLogStart(dir.File("Log.txt"))) {
            state.SkipWithError("the log could not be started");
            return;
        }
        state.ResumeTiming();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                const QString text =
                    QStringLiteral("TNMEAParserConsumer.Execute: thread %1 sentence $GPRMC,123519,A,"
                                   "4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A")
                        .arg(t);
                for (int i = 0; i < kLinesPerThread; ++i)
                    Log(text);
            });
        for (auto& th : threads)
            th.join();
        state.PauseTiming();
        LogStop();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kThreads * kLinesPerThread);
    state.SetLabel("items = log lines");
}
BENCHMARK(BM_LogFromFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Masking runs on every line, so its cost on ordinary lines and on lines with a secret.
static void BM_MaskSecrets(benchmark::State& state) {
    const QString plain =
        QStringLiteral("TRouteCollection.LoadFromFile: 12 routes loaded from /home/user/Routes");
    const QString secret =
        QStringLiteral("GET https://tiles.example.com/v1/12/2101/1345.png?apikey=abc123&lang=nl");
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MaskSecrets((flip = !flip) ? plain : secret));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MaskSecrets);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
