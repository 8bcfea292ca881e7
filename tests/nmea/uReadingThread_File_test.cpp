#include "TestSupport.h"
#include "uMainThread.h"
#include "uNMEADataMessageQueue.h"
#include "uNMEAUtils.h"
#include "uReadingThread_File.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <cmath>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

QString Sealed(const QString& aBody) {
    return aBody + QStringLiteral("*%1").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper();
}

QString Rmc(const QString& aTime) {
    return Sealed("$GPRMC," + aTime + ",A,5230.0000,N,00450.0000,E,5.0,90.0,010624,,");
}

const QString Hdt = Sealed("$HEHDT,272.5,T");
const QString Vdm = "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C";

struct TArrival {
    QString Sentence;
    TDateTime Released = 0;
};

struct TError {
    QString Text;
    int Code = 0;
};

// One file reader on a real main queue, with everything it reports collected on the main
// thread. The queue answers an empty pop at once, so the tests can drain it while they wait.
struct TPlayback {
    TNMEADataMessageQueue Queue{1000, 100, 0};
    std::unique_ptr<TFileReadingThread> Reader;
    std::vector<TArrival> Arrived;
    std::vector<TError> Errors;
    std::vector<std::pair<std::int64_t, std::int64_t>> Progress;
    std::vector<std::pair<std::int64_t, std::int64_t>> Controls;
    bool ControlsOnMainThread = true;
    QStringList Reports;

    TPlayback(const QString& aFile, double aSpeed, int aStartLine = 0) {
        Reader = std::make_unique<TFileReadingThread>(
            3, true, &Queue, nullptr, 30000, nullptr, nullptr,
            [this](TObject*, int, const QString& aSentence, TSentenceStates aStates) {
                Reports << TSentenceStatesHelper::ToShortString(aStates) + ":" + aSentence;
            },
            [this](TObject*, int, std::int64_t aMax, std::int64_t aValue) {
                Progress.emplace_back(aMax, aValue);
            },
            [this](TObject*, int, const QString& aText, int aCode) {
                Errors.push_back({aText, aCode});
            },
            nullptr, aFile, aSpeed, aStartLine);
        Reader->SetOnUpdateControls([this](TObject*, int, std::int64_t aMax, std::int64_t aValue) {
            ControlsOnMainThread = ControlsOnMainThread && IsMainThread();
            Controls.emplace_back(aMax, aValue);
        });
    }
    ~TPlayback() { Reader.reset(); } // its handlers write to the members below
    void Drain() {
        TNMEADataMessage m;
        while (Queue.PopItem(m) == TWaitResult::wrSignaled)
            Arrived.push_back({m.Sentence, m.UTCTimestamp});
    }
    bool WaitArrived(std::size_t aCount, std::chrono::milliseconds aTimeout = std::chrono::seconds(20)) {
        return WaitFor(
            [&] {
                Drain();
                return Arrived.size() >= aCount;
            },
            aTimeout);
    }
    bool WaitFinished() {
        const bool finished = WaitFor([&] { return Reader->Finished(); }, std::chrono::seconds(30));
        QCoreApplication::processEvents();
        Drain();
        return finished;
    }
    QStringList Sentences() const {
        QStringList out;
        for (const auto& a : Arrived)
            out << a.Sentence;
        return out;
    }
    // Milliseconds between the release of arrival aIndex and that of the first RMC.
    double SinceFirstTimed(std::size_t aIndex) const {
        for (const auto& a : Arrived)
            if (a.Sentence.startsWith("$GPRMC"))
                return (Arrived[aIndex].Released - a.Released) * 86400000.0;
        return 0;
    }
};

QString WriteRecording(const TTempDir& aDir, const QString& aName, const QStringList& aLines,
                       const QByteArray& aLineEnd = "\r\n") {
    QByteArray bytes;
    for (const QString& line : aLines)
        bytes += line.toUtf8() + aLineEnd;
    return aDir.Write(aName, bytes);
}

} // namespace

TEST(FileReadingThread, PlaysEveryLineOnceFromTheStartLineThenEnds) {
    const QString a = Rmc("120000"), b = Rmc("120001");
    struct Case {
        const char* Name;
        QByteArray Content;
        int StartLine;
        QStringList Expected;
        std::uint32_t LinesRead;
        QStringList DiscardedReports;
    };
    const QByteArray A = a.toLatin1(), B = b.toLatin1(), H = Hdt.toLatin1(), V = Vdm.toLatin1();
    const Case cases[] = {
        {"CR LF, LF and CR line ends",
         A + "\r\n" + H + "\n" + V + "\r" + B + "\r\n",
         0,
         {a, Hdt, Vdm, b},
         4,
         {}},
        {"last line without line end", A + "\r\n" + B, 0, {a, b}, 2, {}},
        {"empty lines count as lines", A + "\r\n\r\n\n" + B + "\r\n", 0, {a, b}, 4, {"R,D:", "R,D:"}},
        {"two sentences on one line", A + B + "\r\n" + H + "\r\n", 0, {a, b, Hdt}, 2, {}},
        {"text around a sentence is discarded",
         "noise " + A + "\r\njunk\r\n",
         0,
         {a},
         2,
         {"R,D:noise ", "R,D:junk"}},
        {"a bad checksum reaches the base, which refuses it",
         A + "\r\n" + B.left(B.size() - 2) + "00\r\n",
         0,
         {a},
         2,
         {}},
        {"start line 2 skips two lines",
         A + "\r\n" + H + "\r\n" + V + "\r\n" + B + "\r\n",
         2,
         {Vdm, b},
         4,
         {}},
        {"start line beyond the end", A + "\r\n" + B + "\r\n", 100, {}, 2, {}},
        {"empty file", "", 0, {}, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TTempDir dir;
        const QString path = dir.Write("trip.nmea", k.Content);
        TPlayback play(path, 0, k.StartLine);
        play.Reader->SetLogDetailed(true);
        play.Reader->Start();
        ASSERT_TRUE(play.WaitFinished());
        EXPECT_EQ(play.Sentences(), k.Expected); // no end marker: the file ended, nobody cancelled
        EXPECT_EQ(play.Reader->MessagesRead(), k.LinesRead);
        EXPECT_FALSE(play.Reader->FileOpen());
        EXPECT_TRUE(play.Errors.empty());
        QStringList discarded;
        for (const QString& r : play.Reports)
            if (r.startsWith("R,D:") && !r.startsWith("R,D:$"))
                discarded << r;
        EXPECT_EQ(discarded, k.DiscardedReports);
    }
}

// The pacing is checked on the moments the reader stamped on what it released, against the
// time stamps recorded in the sentences: never earlier than the recorded gap divided by the
// speed, and measured from the anchor, so one late release does not shift the rest.
TEST(FileReadingThread, PacingFollowsTheRecordedTimeStamps) {
    struct Case {
        const char* Name;
        double Speed;
        QStringList Times;
        std::vector<double> ExpectedMs; // release of each RMC after the first
    };
    QStringList everyTwoSeconds;
    std::vector<double> everyTwoSecondsAtTen;
    for (int s = 0; s <= 20; s += 2) {
        everyTwoSeconds << QStringLiteral("1200%1").arg(s, 2, 10, QChar('0'));
        everyTwoSecondsAtTen.push_back(s * 100.0);
    }
    const Case cases[] = {
        {"speed 1", 1, {"120000", "120001", "120002", "120003"}, {0, 1000, 2000, 3000}},
        {"speed 10", 10, everyTwoSeconds, everyTwoSecondsAtTen},
        {"speed 10 across midnight", 10, {"235958", "235959", "000000", "000001"}, {0, 100, 200, 300}},
        {"speed 10, the clock steps back an hour",
         10,
         {"120000", "120001", "110001", "110002"},
         {0, 100, 100, 200}},
        {"speed 0 does not wait", 0, {"120000", "120010", "120020"}, {0, 0, 0}},
    };
    // All cases play at the same time: each has its own reader and queue.
    TTempDir dir;
    std::vector<std::unique_ptr<TPlayback>> plays;
    std::vector<QStringList> expected;
    for (const Case& k : cases) {
        QStringList lines;
        for (const QString& t : k.Times)
            lines << Rmc(t) << Hdt << Vdm; // heading and AIS follow their position at once
        expected.push_back(lines);
        plays.push_back(std::make_unique<TPlayback>(WriteRecording(dir, k.Name, lines), k.Speed));
    }
    for (auto& p : plays)
        p->Reader->Start();
    for (std::size_t i = 0; i < plays.size(); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.Name);
        TPlayback& play = *plays[i];
        ASSERT_TRUE(play.WaitFinished());
        ASSERT_EQ(play.Sentences(), expected[i]);
        for (std::size_t n = 0; n < k.ExpectedMs.size(); ++n) {
            SCOPED_TRACE(n);
            const double at = play.SinceFirstTimed(n * 3);
            EXPECT_GE(at, k.ExpectedMs[n] - 20);
            EXPECT_LE(at, k.ExpectedMs[n] + 1000);
            // The untimed sentences behind a position are not held back.
            EXPECT_LE(play.SinceFirstTimed(n * 3 + 2) - at, 500);
        }
    }
}

TEST(FileReadingThread, PauseHoldsPlaybackAndResumeStartsANewAnchor) {
    TTempDir dir;
    QStringList lines;
    for (int s = 0; s < 30; ++s)
        lines << Rmc(QStringLiteral("1200%1").arg(s, 2, 10, QChar('0')));
    TPlayback play(WriteRecording(dir, "trip.nmea", lines), 10);
    play.Reader->Start();
    ASSERT_TRUE(play.WaitArrived(3));
    const std::size_t before = play.Arrived.size();
    play.Reader->SetPause(true);
    EXPECT_TRUE(play.Reader->GetPause());
    // A wait in progress releases its sentence at once; after that nothing is read, where
    // playing on would have released about 23 more.
    EXPECT_FALSE(play.WaitArrived(before + 2, std::chrono::milliseconds(2300)));
    const std::size_t held = play.Arrived.size();

    play.Reader->SetPause(false);
    ASSERT_TRUE(play.WaitArrived(held + 2));
    const auto ms = [&](std::size_t i, std::size_t j) {
        return (play.Arrived[j].Released - play.Arrived[i].Released) * 86400000.0;
    };
    // More than two seconds late: released at once with a new anchor, and the next one a
    // tenth of its recorded second after it, not in a rush to catch up.
    EXPECT_GE(ms(held - 1, held), 2300 - 20);
    EXPECT_GE(ms(held, held + 1), 100 - 20);
    ASSERT_TRUE(play.WaitFinished());
    EXPECT_EQ(play.Sentences(), lines);
}

TEST(FileReadingThread, NewSpeedOrCancelEndsALongWait) {
    TTempDir dir;
    const QStringList lines{Rmc("120000"), Rmc("120100"), Rmc("120140"), Rmc("120152"), Rmc("130000")};
    TPlayback play(WriteRecording(dir, "trip.nmea", lines), 1);
    play.Reader->Start();
    ASSERT_TRUE(play.WaitArrived(1));
    // Waiting a minute: the second line is read and its wait has begun (a new speed seen
    // before that would make that line the anchor instead).
    ASSERT_TRUE(WaitFor([&] { return play.Reader->MessagesRead() == 2 && play.Reader->WaitingForMoment(); }));
    play.Reader->SetSpeedMultiplier(4);
    EXPECT_EQ(play.Reader->GetSpeedMultiplier(), 4);
    // The waiting one is released at once, the next timed one anchors the new speed (at
    // once too, not 40 s / 4 after the one released), and the one after it comes 12 s / 4
    // later (not 12 s). The gaps are wide enough for the bounds to hold on a loaded machine.
    ASSERT_TRUE(play.WaitArrived(4));
    const auto gap = [&](std::size_t i) {
        return (play.Arrived[i + 1].Released - play.Arrived[i].Released) * 86400000.0;
    };
    EXPECT_LE(gap(1), 5000);
    EXPECT_GE(gap(2), 3000 - 20);
    EXPECT_LE(gap(2), 7500);
    // The last one is nearly an hour away at speed 4: a stop ends that wait.
    ASSERT_TRUE(WaitFor([&] { return play.Reader->MessagesRead() == 5; }));
    play.Reader->Cancel();
    ASSERT_TRUE(play.WaitFinished());
    QStringList expected = lines;
    expected << "::DONE::";
    EXPECT_EQ(play.Sentences(), expected);
}

TEST(FileReadingThread, ProgressEveryTenLinesAndAtTheEnd) {
    TTempDir dir;
    QStringList lines;
    for (int i = 0; i < 25; ++i)
        lines << Hdt;
    // Sentences without a time play without pacing waits, at any speed.
    TPlayback play(WriteRecording(dir, "trip.nmea", lines), 1);
    EXPECT_EQ(play.Reader->GetCountLines(), 25);
    play.Reader->Start();
    ASSERT_TRUE(play.WaitFinished());
    EXPECT_EQ(play.Arrived.size(), 25u);
    using P = std::vector<std::pair<std::int64_t, std::int64_t>>;
    EXPECT_EQ(play.Progress, (P{{25, 0}, {25, 10}, {25, 20}, {25, 25}}));
    EXPECT_EQ(play.Controls, (P{{25, 10}, {25, 20}, {25, 25}}));
    EXPECT_TRUE(play.ControlsOnMainThread);
}

TEST(FileReadingThread, OpenReadAndCloseFailuresEachReportTheirOwnError) {
    TTempDir dir;
    {
        SCOPED_TRACE("missing file");
        const QString path = dir.File("missing.nmea");
        TPlayback play(path, 1);
        ASSERT_EQ(play.Errors.size(), 1u);
        EXPECT_EQ(play.Errors[0].Text,
                  "Error opening file '" + path + "': No such file or directory (Pcode: 9011)");
        EXPECT_EQ(play.Errors[0].Code, 9011);
        play.Reader->Start();
        ASSERT_TRUE(play.WaitFinished());
        EXPECT_TRUE(play.Arrived.empty()); // ends with the end marker, which only a cancel queues
        EXPECT_EQ(play.Errors.size(), 1u);
    }
    {
        SCOPED_TRACE("a folder");
        TPlayback play(dir.Path(), 1);
        ASSERT_EQ(play.Errors.size(), 1u);
        EXPECT_EQ(play.Errors[0].Text,
                  "Error opening file '" + dir.Path() + "': Is a directory (Pcode: 9011)");
    }
    {
        SCOPED_TRACE("read error");
        TPlayback play(WriteRecording(dir, "trip.nmea", {Rmc("120000")}), 0);
        ASSERT_TRUE(play.Errors.empty());
        // The open descriptor now reads a folder: every read fails, and each call reads on.
        const int folder = ::open(QFile::encodeName(dir.Path()).constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(folder, 0);
        ASSERT_EQ(::dup2(folder, play.Reader->FileHandle()), play.Reader->FileHandle());
        ::close(folder);
        play.Reader->Start();
        ASSERT_TRUE(WaitFor([&] { return play.Errors.size() >= 2; }));
        EXPECT_EQ(play.Errors[0].Text, "IOError encountered in ReadSentence: Is a directory (Pcode: 9013)");
        EXPECT_EQ(play.Errors[0].Code, 9013);
        play.Reader->Cancel();
        ASSERT_TRUE(play.WaitFinished());
    }
    {
        SCOPED_TRACE("close error");
        const QString path = WriteRecording(dir, "other.nmea", {Rmc("120000")});
        auto play = std::make_unique<TPlayback>(path, 1);
        ASSERT_TRUE(play->Errors.empty());
        ASSERT_TRUE(play->Reader->FileOpen());
        // The descriptor goes behind the reader's back, so its own close fails.
        ASSERT_EQ(::close(play->Reader->FileHandle()), 0);
        play->Reader.reset(); // closes the file on the main thread: the error is reported at once
        ASSERT_EQ(play->Errors.size(), 1u);
        EXPECT_EQ(play->Errors[0].Text,
                  "Error closing file '" + path + "': Bad file descriptor (Pcode: 9012)");
        EXPECT_EQ(play->Errors[0].Code, 9012);
    }
}

// A file without line ends (a binary file picked by mistake) is read in pieces of a bounded
// length, never held whole; nothing is lost and the lines after it are read as usual.
TEST(FileLineReader, AnOverlongLineComesInBoundedPieces) {
    TTempDir dir;
    const qsizetype max = TNMEAFileLineReader::MaxLineLength;
    const QByteArray longLine(max * 2 + 100, 'x');
    const QByteArray a = Rmc("120000").toLatin1();
    const QString file = dir.Write("binary.nmea", longLine + "\r\n" + a + "\n");
    TNMEAFileLineReader reader(file);
    QString line;
    QString joined;
    int pieces = 0;
    while (joined.size() < longLine.size()) {
        ASSERT_TRUE(reader.ReadLine(line));
        EXPECT_LE(line.size(), max);
        EXPECT_FALSE(line.isEmpty());
        joined += line;
        ++pieces;
    }
    EXPECT_EQ(pieces, 3);
    EXPECT_EQ(joined, QString::fromLatin1(longLine));
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, QString::fromLatin1(a));
    EXPECT_FALSE(reader.ReadLine(line));
}
