#include "TestSupport.h"
#include "uNMEADataMessageQueue.h"
#include "uReadingThread_WLS.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <vector>

namespace {

constexpr double T0 = 46000.5; // a UTC time in days
constexpr double NMPerDegree = 60.0;

struct TEmitted {
    TDateTime Time;
    double Speed;
    double Course;
};

std::unique_ptr<TReadingThread_WLS> MakeReader(TNMEADataMessageQueue& aQueue, std::uint32_t aInterval,
                                               bool aTestRun, const QString& aFile,
                                               QStringList* aLogs = nullptr) {
    return std::make_unique<TReadingThread_WLS>(
        3, true, &aQueue, nullptr, 0, nullptr,
        [aLogs](TObject*, int, const QString& aMsg) {
            if (aLogs)
                *aLogs << aMsg;
        },
        nullptr, nullptr, nullptr, nullptr, aInterval, aTestRun, aFile);
}

// Takes what the queue holds now; the RMC's speed and course fields are read back.
void Collect(TNMEADataMessageQueue& aQueue, std::vector<TEmitted>& aOut) {
    TNMEADataMessage m;
    while (aQueue.PopItem(m) == TWaitResult::wrSignaled) {
        if (m.Sentence == NMEADoneMarker)
            continue;
        const QStringList f = m.Sentence.split(u',');
        aOut.push_back({m.UTCTimestamp, f.value(7).toDouble(), f.value(8).toDouble()});
    }
}

// Offsets in nautical miles north and east of 52 N 4 E.
double Lat(double aNorthNM) {
    return 52.0 + aNorthNM / NMPerDegree;
}
double Lon(double aEastNM) {
    return 4.0 + aEastNM / NMPerDegree / std::cos(52.0 * M_PI / 180.0);
}

QString TrackFile(const TTempDir& aDir, const QString& aName,
                  const std::vector<std::pair<double, double>>& aNM, const QByteArray& aExtra = {}) {
    QByteArray text = aExtra;
    for (const auto& [n, e] : aNM)
        text += QByteArray::number(Lat(n), 'f', 9) + " " + QByteArray::number(Lon(e), 'f', 9) + "\n";
    return aDir.Write(aName, text);
}

} // namespace

TEST(ReadingThreadWLS, LiveFixesBecomeSentencesWithSpeedAndCourseFromTheirSpacing) {
    struct TStep {
        double Seconds; // after the first fix
        double North;   // NM
        double East;    // NM
        bool Emits;
    };
    struct TExpect {
        double Seconds; // the time of the emitted fix
        double Speed;
        double Course; // NaN: not checked
    };
    const double any = std::nan("");
    struct TCase {
        const char* Name;
        std::uint32_t Interval;
        std::vector<TStep> Steps;
        std::vector<TExpect> Expected;
    };
    const TCase cases[] = {
        {"100 ms behaves as 300 ms",
         100,
         {{0, 0, 0, true}, {0.294, 0.01, 0, false}, {0.296, 0.01, 0, true}},
         {{0, 0, 0}, {0.296, 0.01 / 0.296 * 3600, any}}},
        {"at 1000 ms a fix 0.994 s later is dropped, one 0.996 s later is used",
         1000,
         {{0, 0, 0, true}, {0.994, 0.01, 0, false}, {0.996, 0.01, 0, true}},
         {{0, 0, 0}, {0.996, 0.01 / 0.996 * 3600, any}}},
        {"after a gap the gap fix is emitted with the motion towards the next",
         1000,
         {{0, 0, 0, true}, {15, 0.05, 0, false}, {16, 0.06, 0, true}},
         {{0, 0, 0}, {15, 36, any}}},
        {"standing still gives speed 0 and keeps the course",
         1000,
         {{0, 0, 0, true}, {1, 0, 0.01, true}, {2, 0, 0.02, true}, {3, 0, 0.02, true}},
         {{0, 0, 0}, {1, 36, 0}, {2, 36, 90}, {3, 0, 90}}},
        {"a fix from the past is dropped",
         1000,
         {{0, 0, 0, true}, {-5, 0.01, 0, false}, {1, 0.01, 0, true}},
         {{0, 0, 0}, {1, 36, any}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TNMEADataMessageQueue queue(1000, 100, 100);
        auto reader = MakeReader(queue, c.Interval, false, QString());
        reader->Start();
        std::vector<TEmitted> got;
        std::size_t expected = 0;
        for (const TStep& s : c.Steps) {
            reader->HandleNewLocation(Lat(s.North), Lon(s.East), T0 + s.Seconds / 86400.0);
            reader->HandleNewLocation(std::nan(""), 4, T0 + s.Seconds / 86400.0); // never used
            if (s.Emits) {
                ++expected;
                // One pending fix at a time: wait until the reader has taken it.
                ASSERT_TRUE(WaitFor([&] {
                    Collect(queue, got);
                    return got.size() >= expected;
                }));
            }
        }
        reader->Cancel();
        ASSERT_TRUE(WaitFor([&] { return reader->Finished(); }));
        Collect(queue, got);
        ASSERT_EQ(got.size(), c.Expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR((got[i].Time - T0) * 86400.0, c.Expected[i].Seconds, 1e-3);
            EXPECT_NEAR(got[i].Speed, c.Expected[i].Speed, 0.25);
            if (!std::isnan(c.Expected[i].Course)) {
                EXPECT_NEAR(got[i].Course, c.Expected[i].Course, 0.15);
            }
        }
    }
}

TEST(ReadingThreadWLS, TestRunPlaysOnePointPerIntervalOnASimulatedClockThenEnds) {
    TTempDir dir;
    // Blank and unreadable lines are passed over; the three points lie 0.01 NM apart.
    const QString file = TrackFile(dir, "track.txt", {{0, 0}, {0.01, 0}, {0.02, 0}}, "\n  \nnot a point\n");
    TNMEADataMessageQueue queue(1000, 100, 100);
    QStringList logs;
    auto reader = MakeReader(queue, 1000, true, file, &logs);
    reader->Start();
    ASSERT_TRUE(WaitFor([&] { return reader->Finished(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(reader->GetDone()); // ended by its own end marker, not by a stop
    std::vector<TEmitted> got;
    Collect(queue, got);
    ASSERT_EQ(got.size(), 3u);
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        // Exactly one interval apart, however late the reader's thread ran.
        EXPECT_NEAR((got[i].Time - got[0].Time) * 86400.0, static_cast<double>(i), 1e-4);
        EXPECT_NEAR(got[i].Speed, i == 0 ? 0.0 : 36.0, 0.25);
    }
    EXPECT_EQ(reader->MessagesRead(), 3u); // each point counted once
    QCoreApplication::processEvents();
    EXPECT_TRUE(logs.contains("TESTRUN using " + file + " as input"));
    EXPECT_TRUE(logs.filter("First fix: utc=").size() == 1);
    // The line it could not read is named, with its number (after the two blank lines).
    EXPECT_TRUE(logs.contains("TESTRUN: line 3 passed over, no latitude/longitude pair: \"not a point\""))
        << logs.join('\n').toStdString();
}

TEST(ReadingThreadWLS, TestRunWithoutItsFileEndsWithoutAPosition) {
    TTempDir dir;
    const QString file = dir.File("gone.txt");
    TNMEADataMessageQueue queue(1000, 100, 100);
    QStringList logs;
    auto reader = MakeReader(queue, 1000, true, file, &logs);
    reader->Start();
    ASSERT_TRUE(WaitFor([&] { return reader->Finished(); }));
    EXPECT_TRUE(reader->GetDone());
    std::vector<TEmitted> got;
    Collect(queue, got);
    EXPECT_TRUE(got.empty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(logs.contains("TESTRUN failed: file \"" + file + "\" does not exist"));
}

TEST(ReadingThreadWLS, TwoReadersAtOnceEachKeepTheirOwnCourse) {
    TTempDir dir;
    const QString east = TrackFile(dir, "east.txt", {{0, 0}, {0, 0.01}, {0, 0.02}, {0, 0.03}});
    const QString west = TrackFile(dir, "west.txt", {{0, 0}, {0, -0.01}, {0, -0.02}, {0, -0.03}});
    TNMEADataMessageQueue eastQueue(1000, 100, 100);
    TNMEADataMessageQueue westQueue(1000, 100, 100);
    auto a = MakeReader(eastQueue, 300, true, east);
    auto b = MakeReader(westQueue, 300, true, west);
    a->Start();
    b->Start();
    ASSERT_TRUE(WaitFor([&] { return a->Finished() && b->Finished(); }, std::chrono::seconds(30)));
    std::vector<TEmitted> gotEast;
    std::vector<TEmitted> gotWest;
    Collect(eastQueue, gotEast);
    Collect(westQueue, gotWest);
    ASSERT_EQ(gotEast.size(), 4u);
    ASSERT_EQ(gotWest.size(), 4u);
    // The first course a reader works out is 0; from then on each follows its own track.
    for (std::size_t i = 2; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(gotEast[i].Course, 90, 0.15);
        EXPECT_NEAR(gotWest[i].Course, 270, 0.15);
    }
}

TEST(ReadingThreadWLS, ADetachedSinkDropsFixes) {
    TNMEADataMessageQueue queue(1000, 100, 100);
    auto reader = MakeReader(queue, 1000, false, QString());
    reader->Start();
    TWLSFixSinkAdapter sink(reader.get());
    sink.PushFix({Lat(0), Lon(0), T0});
    std::vector<TEmitted> got;
    ASSERT_TRUE(WaitFor([&] {
        Collect(queue, got);
        return got.size() == 1;
    }));
    sink.Detach();
    sink.PushFix({Lat(0.01), Lon(0), T0 + 1 / 86400.0});
    reader->Cancel();
    ASSERT_TRUE(WaitFor([&] { return reader->Finished(); }));
    Collect(queue, got);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_DOUBLE_EQ(reader->MinDeltaSecs(), 1.0);
    EXPECT_EQ(reader->EffectiveReportIntervalMs(), 1000u);
}
