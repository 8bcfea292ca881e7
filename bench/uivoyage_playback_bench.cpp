// Playback of a recorded track of a million points (about eleven and a half days of a fix a
// second) at "Snelst": the playback page with its player bar over the real boat-data engine,
// whose track reader sends every point as RMC through the main queue, the parser and the
// navigation values while the page follows each point. Nothing waits between the points, and
// the reader's 10 ms rest between its passes is switched off as in the NMEA playback
// benchmark (with it a reader hands over about a hundred points a second by design, and a
// million points would take hours): this is the pipeline's full rate. Measured: the main thread's longest
// stall (the largest gap between two turns of its event loop, seen by a 1 ms timer; the target is 16 ms at
// most in every run), with the points played per second; the page is shown and drawn before play is
// pressed, as the user sees it, and that opening is reported beside. The number of points comes from
// TRACK_PLAYBACK_BENCH_POINTS (default 1,000,000).

#include "BenchMain.h"
#include "TestSupport.h"
#include "uContentFrameTrackPlayback.h"
#include "uDM_NMEAEngine.h"
#include "uFrameFloat_TripPlaybackControls.h"
#include "uNMEASource_Track.h"
#include "uRWOSubscriptionManager.h"
#include "uReaderKinds.h"
#include "uReadingThread_Track.h"
#include "uSettingsObject.h"
#include "uTrack.h"
#include "uTracks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr TDateTime cStart = 46000.5;
constexpr int cSnelst = 4; // the speed list's last item

int PointCount() {
    const char* env = std::getenv("TRACK_PLAYBACK_BENCH_POINTS");
    return env ? std::max(2, std::atoi(env)) : 1000000;
}

// The program's track reader without the rest between its passes.
void RegisterFullRateTrackReader() {
    RegisterReaderKind<TNMEASource_Track>(30000, [](TNMEASource_Track& aSource, const TReaderArgs& aArgs) {
        auto reader =
            std::make_unique<TTrackReadingThread>(aArgs, aSource.fTrackpoints, aArgs.FilePlaybackSpeed,
                                                  aSource.fOnTrackingDone, aSource.fOnTrackpointChange);
        reader->SetPassInterval(std::chrono::milliseconds(0));
        return reader;
    });
}

class TPositionCounter : public IRWODataSubscriber {
public:
    void UpdateData(const QString&, std::int32_t, const TValue&, TDateTime) override { ++Count; }
    std::int64_t Count = 0;
};

// The settings, the engine and a listed track with its points in memory, as the tracks page
// hands a track to the playback.
struct TPlaybackRig {
    TPlaybackRig() : Root(Dir.File(QStringLiteral("main.ini")), nullptr) {
        Settings = &Root;
        RegisterFullRateTrackReader();
        Engine = std::make_unique<TNMEAEngine>();
        NMEAEngine = Engine.get();
        Engine->RWOSubscriptionManager()->Subscribe(QStringLiteral("position"), Positions);
        QDir().mkpath(Dir.File(QStringLiteral("tracks")));
        Root.Tracks()->SetRootDir(Dir.File(QStringLiteral("tracks")));
        Track = Root.Tracks()->Add();
        Track->SetTitle(QStringLiteral("Elf dagen"));
        Points = PointCount();
        for (int i = 0; i < Points; ++i) {
            auto* p =
                new TTrackpoint(52.0 + 0.4 * i / Points, 5.0 + 0.1 * (i % 100) / 100.0, 6.0, 10.0, 10.0);
            p->SetDateTimeUTC(cStart + i / 86400.0);
            Track->TrackPoints()->AddPoint(p);
        }
        Track->SetBodyLoaded(true);
    }
    ~TPlaybackRig() {
        Engine.reset();
        NMEAEngine = nullptr;
        Settings = nullptr;
    }

    TTempDir Dir;
    TSettings Root;
    std::unique_ptr<TNMEAEngine> Engine;
    std::shared_ptr<TPositionCounter> Positions = std::make_shared<TPositionCounter>();
    TTrack* Track = nullptr;
    int Points = 0;
};

TPlaybackRig& Rig() {
    static TPlaybackRig rig;
    return rig;
}

void BM_PlaybackSnelstMainThreadStall(benchmark::State& aState) {
    TPlaybackRig& rig = Rig();
    double longestStallMs = 0;
    double openingMs = 0;
    double seconds = 0;
    for (auto _ : aState) {
        auto* page = new TContentFrameTrackPlayback(nullptr);
        page->resize(800, 700);
        page->SetTrack(rig.Track);
        auto* controls = TFrameFloatCustom::Create<TFrameFloat_TripPlaybackControls>(
            nullptr, QStringLiteral("FrameTripPlaybackControls_bench"),
            rig.Dir.File(QStringLiteral("float.ini")));
        controls->resize(600, 97);
        page->SetControls(controls);
        page->show();
        controls->show();
        controls->cbSpeed->setCurrentIndex(cSnelst);
        // The page is on screen before the user presses play: its first layout and paint (the
        // first of the process also loads the fonts) are the page's opening, timed on their own.
        QElapsedTimer opening;
        opening.start();
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        openingMs = std::max(openingMs, static_cast<double>(opening.nsecsElapsed()) / 1e6);

        QEventLoop loop;
        QElapsedTimer clock;
        qint64 lastTurn = 0;
        double stall = 0;
        qint64 stallEnd = 0;
        QTimer sampler;
        sampler.setInterval(1);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (static_cast<double>(now - lastTurn) > stall) {
                stall = static_cast<double>(now - lastTurn);
                stallEnd = now;
            }
            lastTurn = now;
            if (controls->PlaybackState() == TPlaybackState::psStopped || now > 30 * 60 * 1000)
                loop.quit();
        });
        clock.start();
        controls->btnPlayClick();
        lastTurn = clock.elapsed();
        sampler.start();
        loop.exec();
        seconds += clock.elapsed() / 1000.0;
        if (stall > longestStallMs) {
            longestStallMs = stall;
            // Where in the run it ended, in percent: at the start, on the way or at the end.
            aState.counters["longest_stall_at_pct"] =
                100.0 * static_cast<double>(stallEnd) /
                std::max<double>(1.0, static_cast<double>(clock.elapsed()));
        }
        if (controls->PlaybackState() != TPlaybackState::psStopped)
            aState.SkipWithError("the playback did not end within 30 minutes");
        delete page; // frees the controls and removes the source
    }
    aState.counters["longest_stall_ms"] = longestStallMs;
    aState.counters["page_opening_ms"] = openingMs;
    aState.counters["points"] = rig.Points;
    aState.counters["points_per_s"] = benchmark::Counter(
        static_cast<double>(rig.Points) * static_cast<double>(aState.iterations()) / std::max(seconds, 1e-9));
}
BENCHMARK(BM_PlaybackSnelstMainThreadStall)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
