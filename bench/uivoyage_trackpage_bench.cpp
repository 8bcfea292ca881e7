// The page of a route being sailed with a recording of a million points (about eleven days of
// a fix a second) on a five-point route, over the default settings. Measured: one fix through
// the page (the instruments, the arrival-speed label and the points on the route), and opening
// the page of that track once its points are in memory.

#include "BenchMain.h"
#include "TestSupport.h"
#include "uContentFrameTrack.h"
#include "uSettingsObject.h"
#include "uTrack.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>

namespace {

constexpr int cPoints = 1000000;
constexpr TDateTime cStart = 46000.5;

struct TTrackRig {
    TTrackRig() : Root(Dir.File(QStringLiteral("main.ini")), nullptr) {
        Settings = &Root;
        for (int i = 0; i < 5; ++i) {
            Track.Waypoints()->AppendWpt(52.0 + 0.1 * i, 5.0)->SetName(QStringLiteral("P%1").arg(i + 1));
            Track.RoutePoints()->AppendWpt(52.0 + 0.1 * i, 5.0)->SetName(QStringLiteral("P%1").arg(i + 1));
        }
        Track.RoutePoints()->DetermineLegs();
        for (int i = 0; i < cPoints; ++i) {
            auto* p = new TTrackpoint(52.0 + 0.4 * i / cPoints, 5.0, 5, 0, 0);
            p->SetDateTimeUTC(cStart + i / 86400.0);
            Track.TrackPoints()->AddPoint(p);
        }
        Track.SetBodyLoaded(true);
        Track.Start();
    }
    ~TTrackRig() {
        Track.Stop();
        Settings = nullptr;
    }
    TTempDir Dir;
    TSettings Root;
    TTrack Track;
};

TTrackRig& Rig() {
    static TTrackRig rig;
    return rig;
}

void BM_TrackPageOneFix(benchmark::State& aState) {
    TTrackRig& rig = Rig();
    TContentFrameTrack page(nullptr);
    page.resize(800, 700);
    page.SetTrack(&rig.Track);
    int i = 0;
    for (auto _ : aState) {
        const double t = cStart + (cPoints + i) / 86400.0;
        page.Update(t, 52.2 + 0.00001 * (i % 1000), 5.0, 5.5, 1, 1);
        ++i;
    }
    page.SetTrack(nullptr);
}
BENCHMARK(BM_TrackPageOneFix)->Unit(benchmark::kMicrosecond);

void BM_OpenTrackPage(benchmark::State& aState) {
    TTrackRig& rig = Rig();
    for (auto _ : aState) {
        TContentFrameTrack page(nullptr);
        page.resize(800, 700);
        page.SetTrack(&rig.Track);
        benchmark::DoNotOptimize(page.lbRoute->count());
        page.SetTrack(nullptr);
    }
}
BENCHMARK(BM_OpenTrackPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
