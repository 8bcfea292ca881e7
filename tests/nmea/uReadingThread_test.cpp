/*
 * Runs a replaying reader thread on fixed lines and compares what it reports, counts, queues and
 * records with what is expected. MakeReader wires the reader's events to a TReports, which keeps
 * log lines, sentences and states as text. Tests of validation, filtering and raw recording call
 * the reader directly on the main thread; tests of the loop start the thread, wait for a report to
 * arrive and then compare. The last tests cover the list of source threads and the texts of
 * sentence states.
 */
#include "ReplayReader.h"
#include "TestSupport.h"
#include "uMainThread.h"
#include "uNMEAFilter.h"
#include "uNMEAUtils.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <future>
#include <memory>

namespace {

// The checksum is padded to two digits, so a sum of 10 becomes "*0A". toUpper binds to the suffix
// alone: lower-case letters in the body keep their case, and the sum taken over them stays right.
QString Sealed(const QString& aBody) {
    return aBody + QStringLiteral("*%1").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper();
}

// Lies at 52.5 degrees north and about 4.83 degrees east, which is inside the box 50 to 54 by 3 to
// 8 of the filter test.
const QString RMC = Sealed("$GPRMC,120000.00,A,5230.0000,N,00450.0000,E,5.0,90.0,010624,,");
const QString GGA = Sealed("$GPGGA,120001.00,5230.0010,N,00450.0010,E,1,08,1.0,1.0,M,46.0,M,,");
// A sentence whose checksum has hexadecimal letters, written in lower case.
QString LowerCaseChecksum() {
    // The loop has no upper bound; it ends at the first number whose checksum contains a letter.
    // With the usual XOR of the characters between "$" and "*", the numbers 0 to 7 give 53, 52, 51
    // and so on up to 54, and 8 gives 5B, so "$GPTXT,8*5b" is returned.
    for (int i = 0;; ++i) {
        const QString s = Sealed(QStringLiteral("$GPTXT,%1").arg(i));
        if (s.right(2).contains(QRegularExpression("[A-F]")))
            return s.left(s.size() - 2) + s.right(2).toLower();
    }
}

// The type the filters below turn away: it is in none of their whitelists and is the one their
// blacklists name.
const QString GSV = Sealed("$GPGSV,1,1,01,01,40,083,46");

// Collects what a reader reports on the main thread.
struct TReports {
    QStringList Logs;
    QStringList Sentences; // "<states>|<sentence>"
    QStringList States;
    int TimeOuts = 0;
    // Kept as "<code>:<message>".
    QStringList Errors;

    // The handlers made here capture this, so the object must not move or die while a reader still
    // holds them.
    TReadingThreadStateEvent OnNotify() {
        return [this](TObject*, int, TReadingThreadState s) {
            // A state other than rtsStarted is recorded as "stopped".
            States << (s == TReadingThreadState::rtsStarted ? "started" : "stopped");
        };
    }
    TReadingLogEvent OnLog() {
        return [this](TObject*, int, const QString& m) { Logs << m; };
    }
    TSentenceReceivedEvent OnSentence() {
        return [this](TObject*, int, const QString& s, TSentenceStates st) {
            Sentences << TSentenceStatesHelper::ToShortString(st) + "|" + s;
        };
    }
    TReadingErrorEvent OnError() {
        return [this](TObject*, int, const QString& m, int c) {
            // The code is filled in first and the message last, so a percent sign inside the
            // message is not taken for a placeholder.
            Errors << QStringLiteral("%1:%2").arg(c).arg(m);
        };
    }
    TReadingTimeOutEvent OnTimeOut() {
        return [this](TObject*, int) { ++TimeOuts; };
    }
};

// Builds a reader that is not yet started. The queue and the filter may be null, as in the tests
// that need neither.
std::unique_ptr<TReplayReadingThread> MakeReader(QStringList aLines, TReplayReadingThread::TEnd aEnd,
                                                 TNMEADataMessageQueue* aQueue, TNMEAFilter* aFilter,
                                                 TReports& r, bool aValidateChecksum = true,
                                                 std::uint32_t aTimeOut = 0) {
    // The reader gets the queue and filter as plain pointers and handlers that point into r, so
    // callers declare these before the reader and they outlive it. The 7 is the source id that
    // queued messages and the terminate log line carry.
    auto reader = std::make_unique<TReplayReadingThread>(
        std::move(aLines), aEnd, 7, aValidateChecksum, aQueue, aFilter, aTimeOut, r.OnNotify(), r.OnLog(),
        r.OnSentence(), nullptr, r.OnError(), r.OnTimeOut(), 0);
    // Set before the thread can start, so the log lists compared below are complete from the first
    // line on.
    reader->SetLogDetailed(true);
    return reader;
}

// The length is tested first, so PopItem is not called on an empty queue; a pop that ends in
// another result than wrSignaled stops the loop too. The result is complete only once the reader
// has stopped pushing.
std::vector<TNMEADataMessage> Drain(TNMEADataMessageQueue& aQueue) {
    std::vector<TNMEADataMessage> result;
    TNMEADataMessage msg;
    while (aQueue.Length() > 0 && aQueue.PopItem(msg) == TWaitResult::wrSignaled)
        result.push_back(msg);
    return result;
}

} // namespace

TEST(ReadingThread, ValidationOfSentences) {
    struct TCase {
        const char* Name;
        QString Sentence;
        bool CheckSum;
        bool Valid;
        QStringList Logs;
    };
    const QString noStar = "$GPRMC,1,2,3";
    // The checksum matches and checking is off as well, so the tab alone can cause the refusal.
    const QString tab = Sealed("$GPTXT,a\tb");
    // A delete character, a control character and a letter beyond ASCII are bad; the "x" between
    // them is not. One log line per bad character makes three.
    const QString threeBad = Sealed(QString("$GPTXT,") + QChar(0x7f) + "x" + QChar(0x01) + QChar(0xe9));
    // Swaps the last two digits for "00", or for "01" if they already are "00", so the sum is
    // wrong whatever RMC's own is.
    const QString wrongSum = RMC.left(RMC.size() - 2) + (RMC.endsWith("00") ? "01" : "00");
    // Switching the check off does not lift the need for a star, but what follows the star is then
    // ignored: "$GPRMC,1*4" passes with the check off and fails as a format error with it on.
    const TCase cases[] = {
        {"empty", "", true, false, {"Sentence is empty"}},
        {"bad prefix", "#GPRMC,1*00", false, false, {"Invalid prefix: #"}},
        {"no star, checksum on", noStar, true, false, {"No checksum found in sentence: \"" + noStar + "\""}},
        {"no star, checksum off",
         noStar,
         false,
         false,
         {"No checksum found in sentence: \"" + noStar + "\""}},
        {"one digit after star, checksum off", "$GPRMC,1*4", false, true, {}},
        {"one digit after star, checksum on", "$GPRMC,1*4", true, false, {"Invalid checksum format"}},
        {"no hex after star", "$GPRMC,1*ZZ", true, false, {"Invalid checksum value"}},
        {"lower-case checksum", LowerCaseChecksum(), true, true, {}},
        {"wrong checksum logs nothing", wrongSum, true, false, {}},
        {"wrong checksum, checking off", wrongSum, false, true, {}},
        {"tab", tab, false, false, {"Invalid character in sentence: \"" + tab + "\""}},
        {"three bad characters, three lines",
         threeBad,
         false,
         false,
         {"Invalid character in sentence: \"" + threeBad + "\"",
          "Invalid character in sentence: \"" + threeBad + "\"",
          "Invalid character in sentence: \"" + threeBad + "\""}},
        {"trailing line end", RMC + "\r\n", true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Fresh reports and a fresh reader per case let the counters start at zero.
        TReports r;
        auto reader = MakeReader({}, TReplayReadingThread::TEnd::Done, nullptr, nullptr, r, c.CheckSum);
        // Run on the main thread, the reports arrive at once.
        EXPECT_EQ(reader->ValidateSentence(c.Sentence, true), c.Valid);
        // The whole list is compared, so an extra log line fails the case as well as a missing
        // one.
        EXPECT_EQ(r.Logs, c.Logs);
        EXPECT_EQ(reader->MessagesValidated(), c.Valid ? 1u : 0u);
        EXPECT_EQ(reader->MessagesInvalidated(), c.Valid ? 0u : 1u);
    }
}

TEST(ReadingThread, FilterByTypeAndBoundingBox) {
    // 10 degrees south and 10 degrees west, outside the box on both axes.
    const QString outside = Sealed("$GPRMC,120000.00,A,1000.0000,S,01000.0000,W,5.0,90.0,010624,,");
    struct TCase {
        const char* Name;
        bool Enabled;
        TFilterMode Mode;
        TSentenceTypes List;
        bool Box;
        QString Sentence;
        bool Passes;
        // These count whether the type is in the list, not whether the sentence passes: a
        // blacklisted GSV is blocked yet included, and an RMC the blacklist lets through is
        // excluded. Neither moves when the filter is disabled, its list is empty or its mode is
        // unknown.
        std::uint32_t Included, Excluded;
    };
    // The cases also fix the order of the tests. An empty list decides on its own, so an empty
    // blacklist passes a position outside the box; with a filled whitelist the type is counted
    // first and the box may still refuse, which leaves 1 included and false.
    const TCase cases[] = {
        {"disabled", false, TFilterMode::fmWhitelist, {}, false, GSV, true, 0, 0},
        {"empty whitelist blocks", true, TFilterMode::fmWhitelist, {}, false, RMC, false, 0, 0},
        {"empty blacklist passes outside the box",
         true,
         TFilterMode::fmBlacklist,
         {},
         true,
         outside,
         true,
         0,
         0},
        {"whitelist listed", true, TFilterMode::fmWhitelist, {TSentenceType::stRMC}, false, RMC, true, 1, 0},
        {"whitelist not listed",
         true,
         TFilterMode::fmWhitelist,
         {TSentenceType::stRMC},
         false,
         GSV,
         false,
         0,
         1},
        {"blacklist listed", true, TFilterMode::fmBlacklist, {TSentenceType::stGSV}, false, GSV, false, 1, 0},
        {"blacklist passing counts as excluded",
         true,
         TFilterMode::fmBlacklist,
         {TSentenceType::stGSV},
         false,
         RMC,
         true,
         0,
         1},
        {"unknown mode passes the type test",
         true,
         TFilterMode::fmUnknown,
         {TSentenceType::stGSV},
         false,
         RMC,
         true,
         0,
         0},
        {"whitelist inside the box",
         true,
         TFilterMode::fmWhitelist,
         {TSentenceType::stRMC},
         true,
         RMC,
         true,
         1,
         0},
        {"whitelist outside the box",
         true,
         TFilterMode::fmWhitelist,
         {TSentenceType::stRMC},
         true,
         outside,
         false,
         1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TNMEAFilter filter;
        filter.SetEnabled(c.Enabled);
        filter.SetFilterMode(c.Mode);
        filter.AddSentences(c.List);
        if (c.Box) {
            filter.SetEnableBoundingBoxFilter(true);
            // RMC at 52.5 and 4.83 degrees falls between these limits, the sentence at -10 and -10
            // does not.
            filter.BoundingBox(54, 8, 50, 3);
        }
        TReports r;
        auto reader = MakeReader({}, TReplayReadingThread::TEnd::Done, nullptr, &filter, r);
        EXPECT_EQ(reader->PassesFilter(c.Sentence), c.Passes);
        EXPECT_EQ(reader->MessagesIncluded(), c.Included);
        EXPECT_EQ(reader->MessagesExcluded(), c.Excluded);
    }
}

TEST(ReadingThread, LoopQueuesValidSentencesAndReportsEachFate) {
    TNMEADataMessageQueue queue(1000, 100, 100);
    // SetEnabled is not called, so the filtering of GSV below also relies on a new filter being
    // enabled.
    TNMEAFilter filter;
    filter.SetFilterMode(TFilterMode::fmWhitelist);
    filter.AddSentences({TSentenceType::stRMC, TSentenceType::stGGA});
    TReports r;
    const QString bad = "$GPRMC,no checksum";
    // One line for each fate: queued, refused as invalid, filtered out, queued again.
    auto reader = MakeReader({RMC, bad, GSV, GGA}, TReplayReadingThread::TEnd::Done, &queue, &filter, r);
    reader->Start();
    ASSERT_TRUE(WaitFor([&] { return r.States.size() == 2; }));
    // The stop report and this log line arrive separately, so both are awaited before the lists
    // are compared.
    ASSERT_TRUE(WaitFor([&] { return r.Logs.contains("Thread stopped"); }));

    EXPECT_EQ(r.States, QStringList({"started", "stopped"}));
    // "P" marks a sentence that reached the queue and "D" an invalid one; a filtered sentence
    // keeps the bare "R".
    EXPECT_EQ(r.Sentences, QStringList({"R,P|" + RMC, "R,D|" + bad, "R|" + GSV, "R,P|" + GGA}));
    EXPECT_TRUE(r.Logs.contains("Invalid: \"" + bad + "\""));
    EXPECT_TRUE(r.Logs.contains("Filtered out: \"" + GSV + "\""));
    EXPECT_TRUE(r.Logs.contains("End of data signal received."));
    EXPECT_FALSE(r.Logs.contains("Thread cancelled"));

    // The medium's end pushes no end marker; the queued messages carry the source's id.
    const auto messages = Drain(queue);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].Sentence, RMC);
    EXPECT_EQ(messages[1].Sentence, GGA);
    EXPECT_EQ(messages[0].SourceID, 7);
    EXPECT_GT(messages[0].UTCTimestamp, 0);

    // A parsed object sorts its keys and cannot show the order they were written in, which is why
    // the text itself is compared at the end.
    const QJsonObject stats = QJsonDocument::fromJson(reader->GetStatistics().toUtf8()).object();
    EXPECT_EQ(stats.keys().size(), 6);
    // The counters add up: 4 read are 3 validated and 1 invalidated, and the 3 validated are 2
    // included and 1 excluded.
    EXPECT_EQ(stats["read"].toInt(), 4);
    EXPECT_EQ(stats["validated"].toInt(), 3);
    EXPECT_EQ(stats["invalidated"].toInt(), 1);
    EXPECT_EQ(stats["included"].toInt(), 2);
    EXPECT_EQ(stats["excluded"].toInt(), 1);
    // Member order as written, indented by four.
    EXPECT_TRUE(reader->GetStatistics().startsWith("{\n    \"read\": 4,\n    \"validated\": 3,"));
}

TEST(ReadingThread, CancelledReaderPushesOneEndMarker) {
    TNMEADataMessageQueue queue(1000, 100, 100);
    TReports r;
    // With no lines and an idle end the reader has nothing to finish on and runs until it is
    // cancelled.
    auto reader = MakeReader({}, TReplayReadingThread::TEnd::Idle, &queue, nullptr, r);
    reader->Start();
    // Cancelling only after the start report makes sure a running loop is stopped.
    ASSERT_TRUE(WaitFor([&] { return r.States.contains("started"); }));
    reader->Cancel();
    ASSERT_TRUE(WaitFor([&] { return r.Logs.contains("Thread cancelled"); }));
    // Joins the thread before draining, so nothing can be pushed while the queue is emptied.
    reader->WaitFor();
    const auto messages = Drain(queue);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Sentence, NMEADoneMarker);
    EXPECT_TRUE(WaitFor([&] { return r.States.contains("stopped"); }));
    // Queued after the stop report: it may still be on its way when that one is seen.
    EXPECT_TRUE(
        WaitFor([&] { return r.Logs.contains("Terminate called on TReplayReadingThread for sourceID 7"); }));
}

TEST(ReadingThread, RefusedPushCountsAsDroppedAndKeepsTheTimeOutRunning) {
    TNMEADataMessageQueue queue(1000, 100, 100);
    // A queue that is shut down refuses pushes, so both sentences pass validation and fail at the
    // last step.
    queue.ShutDown();
    TReports r;
    auto reader = MakeReader({RMC, RMC}, TReplayReadingThread::TEnd::Done, &queue, nullptr, r);
    // Taken before the start, so even one update of the time by a dropped sentence would show
    // below.
    const TDateTime before = reader->GetLastReceived();
    reader->Start();
    ASSERT_TRUE(WaitFor([&] { return r.Logs.contains("Thread stopped"); }));
    reader->WaitFor();
    // Neither "P" nor "D": a dropped sentence was valid but did not reach the queue.
    EXPECT_EQ(r.Sentences, QStringList({"R|" + RMC, "R|" + RMC}));
    EXPECT_EQ(r.Logs.count("Queue push timeout or error"), 2);
    EXPECT_EQ(reader->MessagesDropped(), 2u);
    EXPECT_EQ(reader->GetLastReceived(), before);
}

TEST(ReadingThread, TimeOutRepeatsWhileOnlyFilteredSentencesArrive) {
    TNMEADataMessageQueue queue(1000, 100, 100);
    TNMEAFilter filter;
    // No mode is set: for GSV to be held back by a list with RMC alone, a new filter must act as a
    // whitelist.
    filter.AddSentences({TSentenceType::stRMC});
    TReports r;
    auto reader = MakeReader({GSV}, TReplayReadingThread::TEnd::Loop, &queue, &filter, r, true, 40);
    reader->Start();
    // Three reports show that the time-out starts over after it has fired, although lines keep
    // coming.
    EXPECT_TRUE(WaitFor([&] { return r.TimeOuts >= 3; }));
    reader->Cancel();
    reader->WaitFor();
    // Sentences that pass keep it quiet.
    TReports quiet;
    // Without a filter RMC reaches the queue, and each push has to come within the 200 for no
    // time-out to fire.
    auto passing = MakeReader({RMC}, TReplayReadingThread::TEnd::Loop, &queue, nullptr, quiet, true, 200);
    passing->Start();
    ASSERT_TRUE(WaitFor([&] { return passing->LinesHandedOut() > 40; }));
    EXPECT_EQ(quiet.TimeOuts, 0);
}

TEST(ReadingThread, ExceptionInTheMediumEndsTheThreadWithOneLine) {
    TNMEADataMessageQueue queue(1000, 100, 100);
    TReports r;
    auto reader = MakeReader({RMC}, TReplayReadingThread::TEnd::Loop, &queue, nullptr, r);
    // The hook throws at the first read, so the loop dies before a sentence is reported.
    reader->BeforeRead = [] { throw EQuillError("port gone"); };
    reader->Start();
    ASSERT_TRUE(WaitFor([&] { return reader->Finished(); }));
    ASSERT_TRUE(WaitFor([&] { return r.Logs.size() >= 2; }));
    EXPECT_EQ(r.Logs.filter("Thread exception in TReplayReadingThread – EQuillError: port gone").size(), 1);
    // Delivers whatever is still waiting, so that a stop report sent after the exception would be
    // seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(r.States, QStringList({"started"}));
}

TEST(ReadingThread, RawRecording) {
    TTempDir dir;
    const QString file = dir.File("raw.txt");
    TReports r;
    auto reader = MakeReader({}, TReplayReadingThread::TEnd::Done, nullptr, nullptr, r);
    reader->StopRawRecording(); // nothing to stop
    reader->StartRawRecording(file, false);
    // A running recording refuses a second start, even to the same file and in append mode.
    EXPECT_THROW(reader->StartRawRecording(file, true), ERawRecordingError);
    // The two pieces are written with nothing between them: raw data is not split or ended by
    // lines.
    reader->RecordRawData("$GPRMC,1");
    reader->RecordRawData("*00\r\n");
    reader->StopRawRecording();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first three bytes are the UTF-8 byte-order mark, written ahead of the data.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF$GPRMC,1*00\r\n"));
    f.close();

    // Appending keeps what is there and writes no second byte-order mark.
    reader->StartRawRecording(file, true);
    reader->RecordRawData("é");
    reader->StopRawRecording();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The letter is stored as the two UTF-8 bytes C3 A9, directly after the earlier content.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF$GPRMC,1*00\r\n\xC3\xA9"));
    f.close();

    // Replacing starts afresh.
    reader->StartRawRecording(file, false);
    reader->StopRawRecording();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The mark is there although nothing was recorded, so it does not wait for the first data.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF"));
}

TEST(ReadingThread, FailingRawWriteStopsRecordingAndReadingGoesOn) {
    TTempDir dir;
    TReports r;
    auto reader = MakeReader({}, TReplayReadingThread::TEnd::Done, nullptr, nullptr, r);
    reader->StartRawRecording(dir.File("raw.txt"), false);
    {
        // A file-size limit makes the next write fail the way a full disk does.
        TFileSizeLimit full(64);
        // 8192 characters go far beyond the limit of 64. The enclosing block lifts the limit
        // again, so the second recording below can succeed.
        reader->RecordRawData(QString(8192, u'x'));
    }
    EXPECT_FALSE(reader->IsRawRecording());
    // The failure is logged instead of thrown, so a full disk does not end the reading.
    EXPECT_EQ(r.Logs.filter("Raw recording stopped, write failed: ").size(), 1);
    reader->RecordRawData("more"); // no writer any more: nothing happens
    EXPECT_EQ(r.Logs.size(), 1);
    // A new recording may start after the failure.
    reader->StartRawRecording(dir.File("raw2.txt"), false);
    EXPECT_TRUE(reader->IsRawRecording());
}

TEST(ReadingThread, DestroyingAReaderThatWaitsForTheMainThreadDoesNotHang) {
    TNMEADataMessageQueue queue(1000, 100, 100);
    TReports r;
    auto reader = MakeReader({RMC}, TReplayReadingThread::TEnd::Loop, &queue, nullptr, r);
    std::atomic<int> synced{0};
    // A medium that hands work to the main thread and waits for it on every read.
    reader->BeforeRead = [&] {
        // Shared with the queued call, because that call may still run after this function and the
        // reader are gone.
        auto done = std::make_shared<std::promise<void>>();
        QueueToMain([&synced, done] {
            ++synced;
            done->set_value();
        });
        // Blocks the reader's thread until the main thread has worked off its queue.
        done->get_future().wait();
    };
    reader->Start();
    // Several rounds show that the hand-over works before the reader is destroyed in the middle of
    // one.
    ASSERT_TRUE(WaitFor([&] { return synced.load() > 3; }));
    // The main thread now waits for the reader while the reader waits for it.
    reader.reset();
    // Gone, it reads no more: a call it queued before it ended may still run once.
    QCoreApplication::processEvents();
    const int after = synced.load();
    QCoreApplication::processEvents();
    EXPECT_EQ(synced.load(), after);
}

TEST(SourceThreads, LookupLogLevelAndKeepAwake) {
    // Takes down the handler's calls in order, so repeated ones would show.
    std::vector<bool> awake;
    TSourceThreads::SetKeepAwakeHandler([&](bool a) { awake.push_back(a); });
    TReports r;
    auto a = MakeReader({}, TReplayReadingThread::TEnd::Done, nullptr, nullptr, r);
    auto b = std::make_unique<TReplayReadingThread>(QStringList{}, TReplayReadingThread::TEnd::Done, 9, false,
                                                    nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr, 0);
    TSourceThreads threads;
    // Set while the list is empty: threads added later have to take the level over.
    threads.SetLogDetailed(true);
    EXPECT_EQ(threads.AddSourceThread(a.get()), 0);
    EXPECT_EQ(threads.AddSourceThread(b.get()), 1);
    // b is the telling one, since MakeReader has already switched a to detailed.
    EXPECT_TRUE(b->GetLogDetailed());
    EXPECT_EQ(threads.ByID(9), b.get());
    EXPECT_EQ(threads.ByID(5), nullptr);
    EXPECT_TRUE(threads.ThreadExists(7));
    threads.SetLogDetailed(false);
    EXPECT_FALSE(a->GetLogDetailed());
    threads.RemoveSourceThread(a.get());
    threads.RemoveSourceThread(b.get());
    threads.RemoveSourceThread(b.get()); // not listed: nothing
    // The handler is called when the first thread comes and when the last one goes; the second
    // thread, the first removal and the removal of an unlisted thread add nothing.
    EXPECT_EQ(awake, (std::vector<bool>{true, false}));
    // The handler captures a local vector, so it must be taken out before that vector is
    // destroyed.
    TSourceThreads::SetKeepAwakeHandler(nullptr);
}

TEST(SentenceStates, Texts) {
    EXPECT_EQ(TSentenceStatesHelper::ToString({}), "");
    // The states are given in reverse, so the text follows a fixed order and not that of the list.
    EXPECT_EQ(TSentenceStatesHelper::ToString({TSentenceState::ssDiscarded, TSentenceState::ssRaw}),
              "Raw, Discarded");
    EXPECT_EQ(TSentenceStatesHelper::ToShortString(
                  {TSentenceState::ssRaw, TSentenceState::ssPushedToQueue, TSentenceState::ssDiscarded}),
              "R,P,D");
    // The second bit stands for ssPushedToQueue, so a set with it alone has the mask 2.
    EXPECT_EQ(TSentenceStates({TSentenceState::ssPushedToQueue}).ToMask(), 2);
}
