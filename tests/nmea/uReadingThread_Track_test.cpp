#include "SourceKindRig.h"
#include "TestSupport.h"
#include "uNMEADataMessageQueue.h"
#include "uNMEASource_Track.h"
#include "uNMEAUtils.h"
#include "uReadingThread_Track.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <mutex>

namespace {

constexpr double Minute = 1.0 / 1440.0;
constexpr double Second = 1.0 / 86400.0;

TDateTime At(int aHour, int aMinute, double aSeconds = 0) {
    return DateTimeFromQt(QDateTime(QDate(2024, 6, 1), QTime(aHour, aMinute), Qt::UTC)) + aSeconds * Second;
}

// A track northwards from 52°N 4°E, one point per given time, 0.01° apart.
std::unique_ptr<TTrackpoints> Track(const std::vector<TDateTime>& aTimes) {
    auto points = std::make_unique<TTrackpoints>(true);
    for (std::size_t i = 0; i < aTimes.size(); ++i) {
        auto* p =
            new TTrackpoint(52.0 + 0.01 * static_cast<double>(i), 4.0, 5.0 + static_cast<double>(i), 10.0);
        p->SetDateTimeUTC(aTimes[i]);
        points->AddPoint(p);
    }
    return points;
}

std::vector<TDateTime> EveryMinute(int aCount) {
    std::vector<TDateTime> times;
    for (int i = 0; i < aCount; ++i)
        times.push_back(At(12, 0) + i * Minute);
    return times;
}

int IndexOf(const TTrackpoints& aPoints, const TTrackpoint* aPoint) {
    for (int i = 0; i < aPoints.Count(); ++i)
        if (aPoints[i] == aPoint)
            return i;
    return -1;
}

// The waits a playback asked for, in order. Each returns at once unless Hold is set; a held
// wait lasts until the reader says to stop waiting (stop, pause or a jump).
struct TWaitRecorder {
    std::mutex Lock;
    std::vector<std::int64_t> Waits;
    std::atomic<bool> Hold{false};

    TTrackReadingThread::TPlaybackWait Wait() {
        return [this](std::int64_t aWaitMs, const std::function<bool()>& aStopWaiting) {
            {
                std::lock_guard guard(Lock);
                Waits.push_back(aWaitMs);
            }
            while (Hold && !aStopWaiting())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
    std::size_t Count() {
        std::lock_guard guard(Lock);
        return Waits.size();
    }
    std::vector<std::int64_t> All() {
        std::lock_guard guard(Lock);
        return Waits;
    }
};

// One reader on its own queue, with its reports collected on the main thread.
struct TReaderRig {
    TNMEADataMessageQueue Queue{1000, 100, 100};
    std::unique_ptr<TTrackpoints> Points;
    std::unique_ptr<TTrackReadingThread> Reader;
    std::vector<int> Changes; // index of every reported point
    int Done = 0;
    QStringList Logs;
    std::vector<std::pair<std::int64_t, std::int64_t>> Progress;
    std::vector<std::pair<std::int64_t, std::int64_t>> Controls;
    TWaitRecorder Waits;

    TReaderRig(std::unique_ptr<TTrackpoints> aPoints, double aSpeed) : Points(std::move(aPoints)) {
        Reader = std::make_unique<TTrackReadingThread>(
            3, true, &Queue, nullptr, 30000, nullptr, [this](TObject*, int, const QString& m) { Logs << m; },
            nullptr,
            [this](TObject*, int, std::int64_t aMax, std::int64_t aValue) {
                Progress.emplace_back(aMax, aValue);
            },
            nullptr, nullptr, Points.get(), aSpeed, [this](TObject*) { ++Done; },
            [this](TObject*, TTrackpoint* p) { Changes.push_back(IndexOf(*Points, p)); });
        Reader->SetLogDetailed(true);
        Reader->SetPlaybackWait(Waits.Wait());
    }
    ~TReaderRig() { Reader.reset(); } // the thread uses the fields below
    std::vector<TNMEADataMessage> Drain() {
        std::vector<TNMEADataMessage> out;
        TNMEADataMessage m;
        while (Queue.PopItem(m) == TWaitResult::wrSignaled)
            out.push_back(m);
        return out;
    }
    bool WaitChanges(std::size_t aCount) {
        return WaitFor([&] { return Changes.size() >= aCount; });
    }
};

} // namespace

TEST(TrackReadingThread, WaitIsTheRecordedGapDividedByTheSpeed) {
    struct Case {
        const char* Name;
        TDateTime Last, Next;
        double Speed;
        std::int64_t Expected;
    };
    const TDateTime t = At(12, 0);
    const Case cases[] = {
        {"a minute in real time", t, t + Minute, 1, 60000},
        {"a minute at ten times", t, t + Minute, 10, 6000},
        {"half speed", t, t + 1.5 * Second, 0.5, 3000},
        {"speed 0 waits nothing", t, t + Minute, 0, 0},
        {"negative speed waits nothing", t, t + Minute, -2, 0},
        {"no previous point", 0, t, 1, 0},
        {"point without a time", t, 0, 1, 0},
        {"out of order waits the difference", t + 30 * Second, t, 1, 30000},
        {"62.5 ms rounds to even 62", t, t + 1.0 * Second, 16, 62},
        {"187.5 ms rounds to even 188", t, t + 3.0 * Second, 16, 188},
        {"millisecond stamps", t, t + 0.25 * Second, 1, 250},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        EXPECT_EQ(TTrackReadingThread::PlaybackWaitMs(k.Last, k.Next, k.Speed), k.Expected);
    }
}

TEST(TrackReadingThread, ReleasesEveryPointAsRMCWithItsRecordedTimeThenEnds) {
    // Gaps of 60 s, 30 s, 1.5 s, none, and one step back in time.
    const std::vector<TDateTime> times = {At(12, 0),       At(12, 1),       At(12, 1, 30),
                                          At(12, 1, 31.5), At(12, 1, 31.5), At(12, 1, 20)};
    TReaderRig rig(Track(times), 10);
    rig.Reader->Start();
    ASSERT_TRUE(WaitFor([&] { return rig.Reader->Finished() && rig.Done == 1; }));

    // Paced on the recorded times: each gap divided by the speed, none before the first.
    EXPECT_EQ(rig.Waits.All(), (std::vector<std::int64_t>{6000, 3000, 150, 1150}));
    const auto got = rig.Drain();
    ASSERT_EQ(got.size(), times.size()); // a track that ended sends no end marker
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const TTrackpoint* p = (*rig.Points)[static_cast<int>(i)];
        EXPECT_EQ(got[i].Sentence,
                  ConstructRMCSentence(p->Lat(), p->Lng(), p->Course(), p->Speed(), times[i]));
        EXPECT_DOUBLE_EQ(got[i].UTCTimestamp, times[i]);
        EXPECT_EQ(got[i].SourceID, 3);
    }
    EXPECT_TRUE(
        got[1].Sentence.startsWith("$GPRMC,120100.000,A,5200.6000,N,00400.0000,E,6.0,10.0,010624,,*"));
    EXPECT_EQ(rig.Changes, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.Logs.value(0), "TTrackReadingThread: 6 points, playbackspeed  10.0");
    EXPECT_TRUE(rig.Logs.contains("End of trackpoints reached."));
    EXPECT_EQ(rig.Done, 1);
}

TEST(TrackReadingThread, ShortTracksEndAtOnce) {
    struct Case {
        const char* Name;
        int Points;
    };
    for (const Case& k : {Case{"empty track", 0}, Case{"one point", 1}}) {
        SCOPED_TRACE(k.Name);
        TReaderRig rig(Track(EveryMinute(k.Points)), 1);
        rig.Reader->Start();
        ASSERT_TRUE(WaitFor([&] { return rig.Reader->Finished() && rig.Done == 1; }));
        EXPECT_EQ(rig.Drain().size(), static_cast<std::size_t>(k.Points));
        EXPECT_TRUE(rig.Waits.All().empty());
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.Done, 1);
        EXPECT_EQ(rig.Reader->GetCountLines(), k.Points);
    }
}

TEST(TrackReadingThread, ReportsProgressEveryTenPoints) {
    TReaderRig rig(Track(EveryMinute(25)), 0);
    rig.Reader->SetOnUpdateControls([&](TObject*, int, std::int64_t aMax, std::int64_t aValue) {
        rig.Controls.emplace_back(aMax, aValue);
    });
    rig.Reader->Start();
    ASSERT_TRUE(WaitFor([&] { return rig.Reader->Finished() && rig.Done == 1; }));
    QCoreApplication::processEvents();
    using P = std::pair<std::int64_t, std::int64_t>;
    EXPECT_EQ(rig.Progress, (std::vector<P>{{25, 0}, {25, 10}, {25, 20}}));
    EXPECT_EQ(rig.Controls, (std::vector<P>{{25, 10}, {25, 20}}));
    EXPECT_TRUE(rig.Waits.All().empty()); // speed 0: no waiting at all
}

TEST(TrackReadingThread, AtFullSpeedWaitsForTheMainThreadBeyondABacklogOfPointEvents) {
    constexpr int cPoints = 500;
    TReaderRig rig(Track(EveryMinute(cPoints)), 0);
    rig.Reader->Start();
    // The main thread runs no events yet: the reader stops releasing points once the bound of
    // outstanding point events is reached (each released point's sentence is in the queue).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (rig.Queue.Length() < TTrackReadingThread::cMaxPendingPoints &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(rig.Queue.Length(), TTrackReadingThread::cMaxPendingPoints);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // unbounded, all 500 would be out
    EXPECT_EQ(rig.Queue.Length(), TTrackReadingThread::cMaxPendingPoints);
    EXPECT_TRUE(rig.Changes.empty());
    // Once the main thread takes them, every point is delivered, in order.
    ASSERT_TRUE(WaitFor([&] {
        rig.Drain();
        return rig.Reader->Finished() && rig.Done == 1;
    }));
    ASSERT_EQ(rig.Changes.size(), static_cast<std::size_t>(cPoints));
    for (int i = 0; i < cPoints; ++i)
        ASSERT_EQ(rig.Changes[static_cast<std::size_t>(i)], i);
}

TEST(TrackReadingThread, JumpsMoveThePositionAndEndTheWait) {
    // Points at 12:00 … 12:10; every wait is held until a jump ends it.
    TReaderRig rig(Track(EveryMinute(11)), 1);
    rig.Waits.Hold = true;
    rig.Reader->Start();
    auto waitingFor = [&](std::size_t aWaits) {
        return WaitFor([&] { return rig.Waits.Count() == aWaits; });
    };

    ASSERT_TRUE(rig.WaitChanges(1));
    ASSERT_TRUE(waitingFor(1));  // at 12:00, waiting for 12:01
    rig.Reader->FastBackward(5); // at the first point: nothing
    rig.Reader->FastForward(5);  // to 12:05; 12:06 comes next
    ASSERT_TRUE(rig.WaitChanges(2));
    ASSERT_TRUE(waitingFor(2));
    rig.Reader->FastBackward(2); // from 12:06 back to 12:04; 12:05 comes next
    ASSERT_TRUE(rig.WaitChanges(3));
    ASSERT_TRUE(waitingFor(3));
    rig.Reader->JumpToOffset(0); // to the first point; the second comes next
    ASSERT_TRUE(rig.WaitChanges(4));
    ASSERT_TRUE(waitingFor(4));
    rig.Reader->JumpToOffset(100);     // beyond the end: nothing
    rig.Reader->JumpToTime(At(12, 3)); // to 12:03; 12:04 comes next
    ASSERT_TRUE(rig.WaitChanges(5));
    ASSERT_TRUE(waitingFor(5));
    rig.Reader->FastForward(1000); // to the last point: the track has ended
    ASSERT_TRUE(WaitFor([&] { return rig.Reader->Finished() && rig.Done == 1; }));

    EXPECT_EQ(rig.Changes, (std::vector<int>{0, 6, 5, 1, 4}));
    // Each wait is measured from the point released last (a minute each).
    EXPECT_EQ(rig.Waits.All(), (std::vector<std::int64_t>{60000, 60000, 60000, 60000, 60000}));
}

TEST(TrackReadingThread, PauseReleasesTheWaitingPointAndHoldsTheNext) {
    // Waits of 30 s that only the pause, a jump or the stop end.
    TReaderRig rig(Track({At(12, 0), At(12, 0, 30), At(12, 1)}), 1);
    rig.Waits.Hold = true;
    rig.Reader->Start();
    ASSERT_TRUE(rig.WaitChanges(1));
    ASSERT_TRUE(WaitFor([&] { return rig.Waits.Count() == 1; }));
    rig.Reader->SetPause(true);
    EXPECT_TRUE(rig.Reader->GetPause());
    ASSERT_TRUE(rig.WaitChanges(2)); // the waiting point goes at once
    // The next one is held while paused, however fast the playback.
    rig.Reader->SetSpeedMultiplier(0);
    EXPECT_DOUBLE_EQ(rig.Reader->GetSpeedMultiplier(), 0);
    EXPECT_FALSE(WaitFor([&] { return rig.Changes.size() > 2; }, std::chrono::milliseconds(300)));
    rig.Reader->SetPause(false);
    ASSERT_TRUE(WaitFor([&] { return rig.Reader->Finished() && rig.Done == 1; }));
    EXPECT_EQ(rig.Changes, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rig.Waits.Count(), 1u); // speed 0 after the pause: no second wait
}

TEST(TrackReadingThread, CancelDuringAWaitEndsWithoutAnotherPoint) {
    TReaderRig rig(Track({At(12, 0), At(13, 0), At(14, 0)}), 1);
    rig.Reader->SetPlaybackWait(nullptr); // an hour of real waiting
    rig.Reader->Start();
    ASSERT_TRUE(rig.WaitChanges(1));
    rig.Reader->Cancel();
    ASSERT_TRUE(WaitFor([&] { return rig.Reader->Finished(); }));
    const auto got = rig.Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].Sentence.startsWith("$GPRMC,120000.000,"));
    EXPECT_EQ(got[1].Sentence, "::DONE::"); // a stopped reader closes the stream
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.Done, 0); // stopped, not finished
    EXPECT_EQ(rig.Changes, (std::vector<int>{0}));
}

// --- through the engine ---

namespace {

// The engine's own track reader, with its waits recorded instead of slept.
void RegisterRecordingTrackReader(TWaitRecorder& aWaits) {
    TNMEAEngine::RegisterReaderClass(
        QStringLiteral("TNMEASource_Track"), 30000,
        [&aWaits](TNMEASource& aSource, const TReaderArgs& a) -> std::unique_ptr<TReadingThread> {
            auto& track = dynamic_cast<TNMEASource_Track&>(aSource);
            auto reader = std::make_unique<TTrackReadingThread>(
                a.SourceID, a.ValidateChecksum, a.Queue, a.Filter, a.NMEATimeOut, a.OnNotify, a.OnLog,
                a.OnSentenceReceived, a.OnProgress, a.OnError, a.OnNMEATimeOut, track.fTrackpoints,
                a.FilePlaybackSpeed, track.fOnTrackingDone, track.fOnTrackpointChange);
            reader->SetPlaybackWait(aWaits.Wait());
            return reader;
        });
}

struct TTrackSourceRig : TSourceKindRig {
    std::unique_ptr<TTrackpoints> Points;
    TNMEASource_Track* Source = nullptr;
    std::vector<int> Changes;
    int Done = 0;

    explicit TTrackSourceRig(const std::vector<TDateTime>& aTimes) : Points(Track(aTimes)) {
        Source = AddSource<TNMEASource_Track>("Track 1");
        Source->fTrackpoints = Points.get();
        Source->fOnTrackpointChange = [this](TObject*, TTrackpoint* p) {
            Changes.push_back(IndexOf(*Points, p));
        };
        Source->fOnTrackingDone = [this](TObject*) { ++Done; };
    }
    ~TTrackSourceRig() { Engine->StopSources(); } // before the points go
};

} // namespace

TEST(TrackPlayback, PlaysAsPacedRMCThroughTheEngine) {
    TWaitRecorder waits;
    RegisterRecordingTrackReader(waits);
    struct TRestore {
        ~TRestore() { RegisterTrackReaderClass(); } // the program's own reader again
    } restore;
    {
        TTrackSourceRig rig({At(12, 0), At(12, 1), At(12, 1, 30), At(12, 1, 45)});
        rig.Engine->SetFilePlaybackSpeed(4);
        ASSERT_NE(rig.Engine->StartSource(rig.Source), nullptr);
        ASSERT_TRUE(rig.WaitNoReaders());
        EXPECT_EQ(waits.All(), (std::vector<std::int64_t>{15000, 7500, 3750}));
        EXPECT_EQ(rig.Done, 1);
        EXPECT_EQ(rig.Changes, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_FALSE(rig.Source->GetIsRunning());
        ASSERT_TRUE(WaitFor([&] { return rig.Values->Of("position").size() == 4; }));
        EXPECT_EQ(rig.Values->Of("position"),
                  (QStringList{"52.0000,4.0000", "52.0100,4.0000", "52.0200,4.0000", "52.0300,4.0000"}));
        EXPECT_EQ(rig.Values->Of("sog"), (QStringList{"5.0", "6.0", "7.0", "8.0"}));
        ASSERT_TRUE(WaitFor([&] { return rig.Messages.size() == 4; }));
        EXPECT_DOUBLE_EQ(rig.Messages[3].UTCTimestamp, At(12, 1, 45)); // the recorded clock
        EXPECT_TRUE(rig.Logs.contains("TNMEAEngine.DoReadingThreadTerminate - Track 1 (" +
                                      QString::number(rig.Source->ID()) + ")"));
    }
}

TEST(TrackPlayback, StopMidwayThroughTheEngine) {
    // The program's own registration: real waits of an hour between the points.
    TTrackSourceRig rig({At(12, 0), At(13, 0), At(14, 0)});
    TReadingThread* reader = rig.Engine->StartSource(rig.Source);
    ASSERT_NE(reader, nullptr);
    EXPECT_STREQ(reader->ClassName(), "TTrackReadingThread");
    EXPECT_EQ(reader->GetNMEATimeOut(), 30000u);
    ASSERT_TRUE(WaitFor([&] { return rig.Values->Of("position").size() == 1; }));
    rig.Engine->StopSource(rig.Source, true);
    ASSERT_TRUE(rig.WaitNoReaders());
    EXPECT_EQ(rig.Changes, (std::vector<int>{0}));
    EXPECT_EQ(rig.Done, 0);
    EXPECT_FALSE(rig.Source->GetIsRunning());
    EXPECT_EQ(rig.Values->Of("position"), (QStringList{"52.0000,4.0000"}));
}
