// Loading a long voyage: a track file of 1,000,000 recorded fixes (about six days at one fix
// every half second), with its body, as the track pages and the playback do. Reports the
// time per load, the peak resident memory of the process and how far the load raised it.
// Also the hour-glitch repair over such a voyage, which must stay linear in its length.

#include "BenchMain.h"
#include "TestSupport.h"
#include "uTrack.h"
#include "uTracks.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

namespace {

constexpr int cPoints = 1000000;

// Written once per run: both benchmarks read the same file.
QString WriteLongTrack() {
    static TTempDir dir;
    static QString written;
    if (!written.isEmpty())
        return written;
    const QString file = dir.File("long.trk");
    TTrack track;
    track.SetTitle(QStringLiteral("Long voyage"));
    for (int i = 0; i < cPoints; ++i) {
        auto* p = new TTrackpoint(52.0 + i * 1e-6, 5.0 + i * 1e-6, 6.5, 45, 47);
        p->SetDateTimeUTC(45500.0 + i / 172800.0);
        track.TrackPoints()->AddPoint(p);
    }
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    track.SaveToStream(&out);
    written = file;
    return file;
}

void BM_LoadTrackFile(benchmark::State& state) {
    const QString file = WriteLongTrack();
    double peak = 0, growth = 0;
    for (auto _ : state) {
        // Memory the previous round freed goes back first, so the peak is this load's own.
        malloc_trim(0);
        const double before = ProcessStatusMiB("VmRSS");
        ResetPeakMemory();
        TTrack track;
        track.SetFilename(file);
        track.LoadFromFile(true);
        benchmark::DoNotOptimize(track.TrackPoints()->Count());
        if (track.TrackPoints()->Count() != cPoints)
            state.SkipWithError("the track did not load completely");
        peak = ProcessStatusMiB("VmHWM");
        growth = peak - before;
    }
    state.SetItemsProcessed(state.iterations() * cPoints);
    state.counters["peak_rss_MiB"] = peak;
    state.counters["load_peak_growth_MiB"] = growth;
    state.counters["file_MiB"] = static_cast<double>(QFile(file).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadTrackFile)->Unit(benchmark::kMillisecond);

void BM_LoadTrackHeader(benchmark::State& state) {
    const QString file = WriteLongTrack();
    for (auto _ : state) {
        TTrack track;
        track.SetFilename(file);
        track.LoadFromFile(false);
        benchmark::DoNotOptimize(track.TrackpointsCount());
    }
}
BENCHMARK(BM_LoadTrackHeader)->Unit(benchmark::kMicrosecond);

// The hour-glitch repair of a whole voyage: 1,000,000 fixes where in every other hour all
// fixes but the first and the last were stored two hours off (the worst case: long runs of
// glitched points, each one repaired).
void BM_RepairHourGlitches(benchmark::State& state) {
    constexpr int cPoints = 1000000;
    constexpr int cPerHour = 7200; // a fix every half second
    std::int64_t repaired = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto points = std::make_unique<TTrackpoints>();
        for (int i = 0; i < cPoints; ++i) {
            const int hour = i / cPerHour;
            const int k = i % cPerHour;
            const int stored = hour % 2 == 1 && k != 0 && k != cPerHour - 1 ? hour + 2 : hour;
            auto* p = new TTrackpoint(52, 4.5);
            p->SetDateTimeUTC(45000 + hour / 24 + (stored % 24 + k / 7200.0) / 24.0);
            points->AddPoint(p);
        }
        state.ResumeTiming();
        repaired += points->CleanData();
        state.PauseTiming();
        points.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * cPoints);
    state.counters["repaired"] = static_cast<double>(repaired / state.iterations());
}
BENCHMARK(BM_RepairHourGlitches)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
