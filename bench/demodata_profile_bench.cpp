// The first run of the demo profile as scripts/run.sh makes it: the shores from gmt, the whole
// region at zoom 8 to 13 and its overviews (the Netherlands at 5 to 9, the North Sea at 5 to 7),
// the layers, the voyage and the settings. Target: well inside the two
// minutes that a new user waits at most (a few seconds here).
#include "BenchMain.h"
#include "uDemoProfile.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_DemoProfileFirstRun(benchmark::State& aState) {
    if (TDemoCoastline::GmtProgram().isEmpty()) {
        aState.SkipWithError("gmt is not installed (Debian packages gmt and gmt-gshhg-full)");
        return;
    }
    for (auto _ : aState) {
        aState.PauseTiming();
        QTemporaryDir dir;
        TDemoOptions options; // the shipped region and zoom levels
        options.Root = dir.filePath(QStringLiteral("demo"));
        aState.ResumeTiming();
        const TDemoReport report = MakeDemoProfile(options);
        benchmark::DoNotOptimize(report.TileCount);
        aState.counters["tiles"] = double(report.TileCount);
        aState.counters["MB"] = double(report.DatabaseBytes + report.VoyageBytes) / 1048576.0;
    }
}
BENCHMARK(BM_DemoProfileFirstRun)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
