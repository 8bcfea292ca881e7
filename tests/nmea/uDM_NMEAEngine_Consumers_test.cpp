// The engine's optional consumers (logger and statistics) on the real pipeline: replay
// readers → main queue → distributor → consumer thread → main thread.
#include "ReplayReader.h"
#include "TestSupport.h"
#include "uDM_NMEAEngine.h"
#include "uNMEAFilter.h"
#include "uNMEASource.h"
#include "uNMEAUtils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QThread>

#include <memory>

namespace {

QString Sealed(const QString& aBody) {
    return aBody + QStringLiteral("*%1").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper();
}

// Lines a handler received, and whether each came on the main thread.
struct TReceived {
    QStringList Lines;
    bool OffMainThread = false;
    TNMEALogEvent Handler() {
        return [this](TObject*, const QString& aMsg) {
            OffMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
            Lines << aMsg;
        };
    }
    bool Has(const QString& aLine) const { return Lines.contains(aLine); }
};

struct TConsumerRig {
    std::unique_ptr<TNMEAEngine> Engine;
    QStringList Logs;
    int SentencesReceived = 0;

    TConsumerRig() {
        RegisterReplayReader();
        Engine = std::make_unique<TNMEAEngine>();
        NMEAEngine = Engine.get();
        Engine->OnLog = [this](TObject*, const QString& m) { Logs << m; };
        Engine->OnLogSentenceReceived = [this](TObject*, int, const QString&) { ++SentencesReceived; };
    }
    ~TConsumerRig() {
        Engine.reset();
        NMEAEngine = nullptr;
    }
    TNMEASource_Replay* AddSource(const QString& aName, QStringList aLines) {
        auto s = std::make_unique<TNMEASource_Replay>();
        s->SetDisplayName(aName);
        s->Lines = std::move(aLines);
        s->End = TReplayReadingThread::TEnd::Loop;
        s->PassInterval = std::chrono::milliseconds(2);
        s->Options().SetUseChecksumValidation(true);
        auto* raw = s.get();
        Engine->Sources()->Add(std::move(s));
        return raw;
    }
    // Lets the readers hand at least aCount more sentences to the pipeline.
    bool LetSentencesFlow(int aCount) {
        const int target = SentencesReceived + aCount;
        return WaitFor([&] { return SentencesReceived >= target; });
    }
};

const QString RMC = Sealed("$GPRMC,120000.00,A,5230.0000,N,00430.0000,E,6.0,45.0,010624,,");
const QString GGA = Sealed("$GPGGA,120000.00,5230.0000,N,00430.0000,E,1,08,1.0,1.0,M,46.0,M,,");

} // namespace

// Lines reach the handler on the main thread; a new handler takes over at once; a renamed
// or newly added source shows its name; after a stop no line comes, and a restart works.
TEST(NMEAEngineConsumers, LoggerLinesFollowTheHandlerAndTheSourceNames) {
    TConsumerRig rig;
    auto* a = rig.AddSource("Boot A", {RMC});
    TReceived first, second;
    rig.Engine->SetOnNMEALogged(first.Handler());
    rig.Engine->StartLogger();
    ASSERT_NE(rig.Engine->Logger(), nullptr);
    EXPECT_EQ(rig.Engine->SubscribedConsumerCount(), 2);
    EXPECT_TRUE(rig.Logs.contains("Consumer Logger subscribed."));
    EXPECT_TRUE(rig.Logs.contains("TNMEAEngine.StartLogger - NMEA logger started."));
    rig.Logs.clear();
    rig.Engine->StartLogger(); // runs already: nothing happens
    EXPECT_TRUE(rig.Logs.isEmpty());

    ASSERT_NE(rig.Engine->StartSource(a), nullptr);
    ASSERT_TRUE(WaitFor([&] { return first.Has("Boot A - " + RMC); }));

    // Redirect: the old handler gets nothing more from the moment of the switch.
    rig.Engine->SetOnNMEALogged(second.Handler());
    const auto firstCount = first.Lines.size();
    ASSERT_TRUE(WaitFor([&] { return second.Has("Boot A - " + RMC); }));
    ASSERT_TRUE(rig.LetSentencesFlow(20));
    EXPECT_EQ(first.Lines.size(), firstCount);

    // Renamed while running, and a source added and started while the logger runs.
    a->SetDisplayName("Boot B");
    ASSERT_TRUE(WaitFor([&] { return second.Has("Boot B - " + RMC); }));
    auto* c = rig.AddSource("Boot C", {GGA});
    ASSERT_NE(rig.Engine->StartSource(c), nullptr);
    ASSERT_TRUE(WaitFor([&] { return second.Has("Boot C - " + GGA); }));

    // Stopped: the line that comes last names the source as it is now, and nothing follows.
    rig.Engine->StopLogger();
    EXPECT_EQ(rig.Engine->Logger(), nullptr);
    EXPECT_EQ(rig.Engine->SubscribedConsumerCount(), 1);
    EXPECT_TRUE(rig.Logs.contains("TNMEAEngine.StopLogger - NMEA logger stopped."));
    const auto stoppedCount = second.Lines.size();
    ASSERT_TRUE(rig.LetSentencesFlow(40));
    EXPECT_EQ(second.Lines.size(), stoppedCount);
    rig.Logs.clear();
    rig.Engine->StopLogger(); // none runs: nothing happens
    EXPECT_TRUE(rig.Logs.isEmpty());

    // Restarted: the handler set on the engine is used again, and the names are current.
    a->SetDisplayName("Boot D");
    rig.Engine->StartLogger();
    ASSERT_TRUE(WaitFor([&] { return second.Lines.size() > stoppedCount && second.Has("Boot D - " + RMC); }));
    EXPECT_FALSE(second.Lines.mid(stoppedCount).contains("Boot B - " + RMC));

    // Unset: no line is delivered any more.
    rig.Engine->SetOnNMEALogged(nullptr);
    const auto unsetCount = second.Lines.size();
    ASSERT_TRUE(rig.LetSentencesFlow(20));
    EXPECT_EQ(second.Lines.size(), unsetCount);
    EXPECT_FALSE(first.OffMainThread);
    EXPECT_FALSE(second.OffMainThread);
    rig.Engine->StopSources();
}

// A deleted source's name leaves the table: a sentence that still carries its identifier
// produces no line, while the other source goes on being logged.
TEST(NMEAEngineConsumers, LoggerForgetsADeletedSource) {
    TConsumerRig rig;
    auto* a = rig.AddSource("Gone", {RMC});
    auto* b = rig.AddSource("Stays", {GGA});
    const int goneID = a->ID();
    TReceived lines;
    rig.Engine->SetOnNMEALogged(lines.Handler());
    rig.Engine->StartLogger();
    ASSERT_NE(rig.Engine->StartSource(a), nullptr);
    ASSERT_NE(rig.Engine->StartSource(b), nullptr);
    ASSERT_TRUE(WaitFor([&] { return lines.Has("Gone - " + RMC) && lines.Has("Stays - " + GGA); }));
    rig.Engine->StopSource(a, true);
    ASSERT_TRUE(WaitFor([&] { return !rig.Engine->SourceThreads().ThreadExists(goneID); }));
    ASSERT_TRUE(rig.Engine->DeleteSource(a));
    // A late sentence with the deleted identifier, then a marker from the other source:
    // once the marker's line is here, the late one has been handled.
    const QString lateText = Sealed("$GPRMC,120500.00,A,5230.0000,N,00430.0000,E,6.0,45.0,010624,,");
    const QString markText = Sealed("$GPGGA,120500.00,5230.0000,N,00430.0000,E,1,08,1.0,1.0,M,46.0,M,,");
    TNMEADataMessage late, mark;
    late.SourceID = goneID;
    late.Sentence = lateText;
    mark.SourceID = b->ID();
    mark.Sentence = markText;
    ASSERT_EQ(rig.Engine->Queue()->PushItem(late), TWaitResult::wrSignaled);
    ASSERT_EQ(rig.Engine->Queue()->PushItem(mark), TWaitResult::wrSignaled);
    ASSERT_TRUE(WaitFor([&] { return lines.Has("Stays - " + markText); }));
    for (const QString& line : lines.Lines)
        EXPECT_FALSE(line.endsWith(lateText)) << line.toStdString();
    rig.Engine->StopSources();
}

// Snapshots reach the handler on the main thread and count what the readers sent; a new
// handler takes over; StopStatistics ends them, and without a consumer does nothing.
TEST(NMEAEngineConsumers, StatisticsSnapshotsReachTheHandler) {
    TConsumerRig rig;
    rig.Logs.clear();
    rig.Engine->StopStatistics(); // none runs: nothing happens
    EXPECT_TRUE(rig.Logs.isEmpty());

    auto* a = rig.AddSource("Stats", {RMC, RMC, GGA});
    QStringList firstSnapshots, secondSnapshots;
    bool offMain = false;
    auto collect = [&](QStringList& aInto) {
        return [&offMain, &aInto](TObject*, const QString& aJSON) {
            offMain |= QThread::currentThread() != QCoreApplication::instance()->thread();
            aInto << aJSON;
        };
    };
    // Started before a handler is set: snapshots go nowhere until one is.
    rig.Engine->StartStatistics();
    ASSERT_NE(rig.Engine->Statistics(), nullptr);
    EXPECT_TRUE(rig.Logs.contains("Consumer Statistics subscribed."));
    EXPECT_TRUE(rig.Logs.contains("TNMEAEngine.StartStatistics - NMEA statistics started."));
    rig.Engine->Statistics()->SetUpdateFrequency(20);
    ASSERT_NE(rig.Engine->StartSource(a), nullptr);
    ASSERT_TRUE(rig.LetSentencesFlow(30));
    rig.Engine->SetOnNMEAStatistics(collect(firstSnapshots));

    // A snapshot that counted both addresses, RMC about twice as often as GGA.
    auto counted = [](const QString& aJSON, int& aRMC, int& aGGA) {
        const QJsonObject o = QJsonDocument::fromJson(aJSON.toUtf8()).object();
        aRMC = aGGA = 0;
        for (const auto& entry : o.value("Statistics").toArray()) {
            const QJsonObject e = entry.toObject();
            if (e.value("field").toString() == "$GPRMC")
                aRMC = e.value("value").toInt();
            else if (e.value("field").toString() == "$GPGGA")
                aGGA = e.value("value").toInt();
        }
        return o.contains("MessagesProcessed") && aRMC > 10 && aGGA > 5;
    };
    int rmc = 0, gga = 0;
    ASSERT_TRUE(
        WaitFor([&] { return !firstSnapshots.isEmpty() && counted(firstSnapshots.last(), rmc, gga); }));
    EXPECT_NEAR(static_cast<double>(rmc) / gga, 2.0, 0.5);

    rig.Engine->SetOnNMEAStatistics(collect(secondSnapshots));
    const auto firstCount = firstSnapshots.size();
    ASSERT_TRUE(WaitFor([&] { return secondSnapshots.size() >= 2; }));
    EXPECT_EQ(firstSnapshots.size(), firstCount);

    rig.Engine->StopStatistics();
    EXPECT_EQ(rig.Engine->Statistics(), nullptr);
    EXPECT_EQ(rig.Engine->SubscribedConsumerCount(), 1);
    EXPECT_TRUE(rig.Logs.contains("TNMEAEngine.StopStatistics - NMEA statistics stopped."));
    const auto stoppedCount = secondSnapshots.size();
    ASSERT_TRUE(rig.LetSentencesFlow(30));
    EXPECT_EQ(secondSnapshots.size(), stoppedCount);
    rig.Logs.clear();
    rig.Engine->StopStatistics();
    EXPECT_TRUE(rig.Logs.isEmpty());

    // A new consumer starts counting from zero and uses the handler the engine holds.
    rig.Engine->StartStatistics();
    rig.Engine->Statistics()->Clear();
    ASSERT_EQ(secondSnapshots.size(), stoppedCount + 1); // Clear on the main thread delivers at once
    EXPECT_EQ(QJsonDocument::fromJson(secondSnapshots.last().toUtf8())
                  .object()
                  .value("Statistics")
                  .toArray()
                  .size(),
              0);
    EXPECT_FALSE(offMain);
    rig.Engine->StopSources();
}
