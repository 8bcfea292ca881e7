// The consumer base thread and the parser consumer, with real threads and the main
// thread's event loop delivering their queued calls.

#include "TestSupport.h"
#include "uNMEAConsumer.h"
#include "uNMEAConsumer_Parser.h"
#include "uParser_TXT.h"
#include "uParser_VDx.h"

#include <gtest/gtest.h>

#include "uMainThread.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The timestamp follows the generation, so generation 7 gives 46007.5 and a test can tell that
// both values belong to the same message.
TNMEADataMessage Msg(const QString& aSentence, int aSourceID = 1, std::uint64_t aGeneration = 0) {
    TNMEADataMessage m;
    m.Sentence = aSentence;
    m.SourceID = aSourceID;
    m.Generation = aGeneration;
    m.UTCTimestamp = 46000.5 + aGeneration;
    return m;
}

// Records what a consumer logs through the main thread.
struct TLogSink {
    QStringList Lines; // main thread only
    // The returned function holds this sink's address, so the sink must still exist whenever the
    // function is called.
    TNMEALogEvent Handler() {
        return [this](TObject*, const QString& aMsg) { Lines << aMsg; };
    }
    bool Has(const QString& aLine) const { return Lines.contains(aLine); }
};

// A consumer that records the sentences it processes and raises for those that ask.
class TRecordingConsumer : public TNMEAConsumer {
public:
    // The thread must end here, before fSeen and its lock are destroyed, because ProcessMessage
    // uses both from that thread.
    ~TRecordingConsumer() override { Stop(); }
    // Returns a copy made under the lock, since the consumer thread may be adding to the list at
    // the same time.
    QStringList Seen() const {
        std::lock_guard guard(fSeenLock);
        return fSeen;
    }

protected:
    // The base method runs first, as it serves the monitor handler. The sentence is recorded
    // before the throw, so refused sentences appear in Seen too.
    void ProcessMessage(const TNMEADataMessage& aMsg) override {
        TNMEAConsumer::ProcessMessage(aMsg);
        {
            std::lock_guard guard(fSeenLock);
            fSeen << aMsg.Sentence;
        }
        if (aMsg.Sentence.startsWith(u'x'))
            throw EQuillError(QStringLiteral("refused ") + aMsg.Sentence);
    }

private:
    mutable std::mutex fSeenLock;
    QStringList fSeen;
};

} // namespace

TEST(NMEAConsumer, ProcessesInOrderSkipsTheMarkerAndSurvivesFailures) {
    TLogSink log;
    TRecordingConsumer consumer;
    consumer.SetOnLog(log.Handler());
    consumer.Start();
    for (const char* s : {"$A", "x1", "::DONE::", "$B", "x2"})
        consumer.PushMessage(Msg(s));
    // Five sentences are pushed, but the marker counts neither as processed nor as failed, so the
    // sum stops at 4.
    ASSERT_TRUE(WaitFor([&] { return consumer.MessagesProcessed() + consumer.MessagesFailed() == 4; }));
    EXPECT_EQ(consumer.Seen(), (QStringList{"$A", "x1", "$B", "x2"}));
    EXPECT_EQ(consumer.GetStatistics(), "Processed: 2, Failed: 2");
    // This is the last error expected, so the lines before it can be checked without waiting.
    ASSERT_TRUE(WaitFor([&] { return log.Has("Error processing message in Base consumer: refused x2"); }));
    EXPECT_TRUE(log.Has("Consumer Base consumer started."));
    EXPECT_TRUE(log.Has("Error processing message in Base consumer: refused x1"));
    consumer.Stop();
    ASSERT_TRUE(WaitFor([&] { return log.Has("Consumer Base consumer stopped."); }));
}

TEST(NMEAConsumer, CancelAndStopEndAWaitingLoopAtOnce) {
    {
        TRecordingConsumer consumer;
        consumer.Start();
        // Cancel only asks the thread to end, so the test has to wait for Finished. Stop, further
        // down, returns after the thread has ended and is checked directly.
        consumer.Cancel(); // waiting on an empty queue with a 100 ms pop time-out
        ASSERT_TRUE(WaitFor([&] { return consumer.Finished(); }));
    }
    TRecordingConsumer consumer;
    consumer.Start();
    consumer.PushMessage(Msg("$A"));
    ASSERT_TRUE(WaitFor([&] { return consumer.MessagesProcessed() == 1; }));
    consumer.Stop();
    EXPECT_TRUE(consumer.Finished());
}

TEST(NMEAConsumer, AnAbandonedQueueWarnsOnceAndDropsSilently) {
    TLogSink log;
    TRecordingConsumer consumer;
    consumer.Start();
    consumer.Stop(); // clears the handlers
    // Set after Stop because Stop would have removed it. The pushes below then meet a closed queue
    // with a handler in place.
    consumer.SetOnLog(log.Handler());
    for (int i = 0; i < 3; ++i)
        consumer.PushMessage(Msg("$A"));
    const QString warning = "Warning: consumer Base consumer local queue abandoned; dropping message and "
                            "ignoring further pushes.";
    ASSERT_TRUE(WaitFor([&] { return log.Has(warning); }));
    // Gives a second or third warning the chance to arrive, so that the exact comparison below
    // would notice it.
    QCoreApplication::processEvents();
    EXPECT_EQ(log.Lines, QStringList{warning});
    EXPECT_TRUE(consumer.Seen().isEmpty());
}

TEST(NMEAConsumer, DetailedLinesOnlyWithLogDetailedAndMonitorCopies) {
    TLogSink log;
    TRecordingConsumer consumer;
    consumer.SetOnLog(log.Handler());
    // The level is checked when QueueLog is called, not on delivery: switching detailed logging on
    // right afterwards does not bring this line back.
    consumer.QueueLog("hidden detail", TEngineLogLevel::llDetailed);
    consumer.SetLogDetailed(true);
    consumer.QueueLog("shown detail", TEngineLogLevel::llDetailed);
    consumer.QueueLog("normal", TEngineLogLevel::llNormal);
    ASSERT_TRUE(WaitFor([&] { return log.Has("normal"); }));
    EXPECT_EQ(log.Lines, (QStringList{"shown detail", "normal"}));

    QStringList monitored;
    // The handler gets its calls on the main thread. It records "$B" before raising, so the
    // sentence is in the list although the call fails, and the error ends up in the log instead of
    // leaving the event loop.
    consumer.SetOnNMEADataMessageReceived([&](TObject* aSender, const TNMEADataMessage& aMsg) {
        EXPECT_EQ(aSender, &consumer);
        EXPECT_TRUE(IsMainThread());
        monitored << aMsg.Sentence;
        if (aMsg.Sentence == "$B")
            throw EQuillError("monitor failed");
    });
    consumer.Start();
    consumer.PushMessage(Msg("$A"));
    consumer.PushMessage(Msg("$B"));
    ASSERT_TRUE(WaitFor([&] { return log.Has("Error: TNMEAConsumer.ProcessMessage - monitor failed"); }));
    EXPECT_EQ(monitored, (QStringList{"$A", "$B"}));
}

TEST(NMEAConsumer, NoQueuedCallReachesAConsumerThatIsGone) {
    // Declared outside the block so that it still exists to count a call that comes after the
    // consumer has gone.
    int calls = 0;
    {
        TRecordingConsumer consumer;
        consumer.SetOnLog([&](TObject*, const QString&) { ++calls; });
        // The block ends before the event loop has run, so the line is still undelivered when the
        // consumer is destroyed.
        consumer.QueueLog("late", TEngineLogLevel::llNormal);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

// ---- parser consumer ----

namespace {

// Collects what the parser consumer hands over and checks on each call that the sender is the
// expected one and that the call is on the main thread.
struct TParsedSink {
    std::vector<std::unique_ptr<TParsedData>> Items; // main thread only
    TNMEAParsedEvent Handler(TObject* aExpectedSender) {
        return [this, aExpectedSender](TObject* aSender, const TParsedData* aData) {
            EXPECT_EQ(aSender, aExpectedSender);
            EXPECT_TRUE(IsMainThread());
            // Keeps a clone of its own, so the item stays valid and unchanged whatever happens to
            // aData after the call.
            Items.push_back(aData->Clone());
        };
    }
};

// Only the speed varies while the checksum text stays 6A, so tests that use several speeds rely on
// the parser not turning a sentence away over it.
QString Rmc(int aSpeed) {
    return QStringLiteral("$GPRMC,123519,A,4807.038,N,01131.000,E,%1,084.4,230394,003.1,W*6A").arg(aSpeed);
}

} // namespace

TEST(NMEAConsumerParser, StampsKeepsTheLatestAndHandsOnCopies) {
    // Parts of multi-part AIS messages are held by the class, not by one parser object, so
    // leftovers from another test could otherwise be joined with the parts sent here.
    TParser_VDx::ClearPending();
    TLogSink log;
    TParsedSink sink;
    TNMEAConsumer_Parser parser;
    EXPECT_EQ(parser.DisplayName(), "Parser");
    parser.SetOnLog(log.Handler());
    parser.SetLogDetailed(true);
    parser.SetOnParsed(sink.Handler(&parser));
    parser.Start();
    parser.PushMessage(Msg(Rmc(5), 3, 7));
    parser.PushMessage(Msg(Rmc(6), 3, 8));
    parser.PushMessage(Msg("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A", 3, 9));
    // The first of two parts gives no item by itself; the second completes the message. With two
    // RMC sentences and the single-part VDM, that makes four items from the first five pushes.
    parser.PushMessage(
        Msg("!AIVDM,2,1,1,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0*1C", 3, 10));
    parser.PushMessage(Msg("!AIVDM,2,2,1,A,88888888880,2*25", 3, 11));
    // This and the next two sentences give no item, each for a different reason: an unsupported
    // type, an invalid type and a sentence without content. Each leaves its own log line.
    parser.PushMessage(Msg("$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74", 3, 12));
    parser.PushMessage(Msg("$PGRMZ,246,f,3*1B", 3, 13));
    parser.PushMessage(Msg(",,,", 3, 14));
    // The malformed sentence is pushed last, so once its log line is there the earlier ones have
    // been handled as well.
    ASSERT_TRUE(
        WaitFor([&] { return sink.Items.size() == 4 && log.Has("Empty or malformed sentence: ,,,"); }));

    // The second RMC sentence replaced the values in the list entry. Had the handler been given
    // that entry itself, the first item could read 6 instead of 5.
    const auto* first = dynamic_cast<const TParsedRMCData*>(sink.Items[0].get());
    const auto* second = dynamic_cast<const TParsedRMCData*>(sink.Items[1].get());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(first->SoG().GetValue(), 5); // each copy has its own sentence's values
    EXPECT_DOUBLE_EQ(second->SoG().GetValue(), 6);
    EXPECT_EQ(first->SourceID(), 3);
    EXPECT_EQ(first->Generation(), 7u);
    EXPECT_DOUBLE_EQ(first->UTCTimestamp_Read(), 46007.5);
    EXPECT_EQ(sink.Items[2]->SentenceType(), TSentenceType::stVDM);
    EXPECT_EQ(dynamic_cast<const TParsedVDxData*>(sink.Items[3].get())->MessageID(), 5);

    // The list: one RMC entry with the second sentence's values, AIS types 1 and 5 apart.
    EXPECT_EQ(parser.ParsedDataList().Count(), 3);
    parser.ParsedDataList().ForEach([](const TParsedData& d) {
        if (const auto* r = dynamic_cast<const TParsedRMCData*>(&d)) {
            EXPECT_DOUBLE_EQ(r->SoG().GetValue(), 6);
            EXPECT_EQ(r->PrefixType(), TPrefixType::ptDollar);
            EXPECT_EQ(r->TalkerID(), "GP");
        }
    });
    EXPECT_TRUE(log.Has("Unsupported sentencetype encountered: GSV"));
    EXPECT_TRUE(log.Has("Invalid sentence type: $PGRMZ"));
}

TEST(NMEAConsumerParser, WithoutAHandlerNothingIsQueuedAndAFailingHandlerIsLogged) {
    TLogSink log;
    TNMEAConsumer_Parser parser;
    parser.SetOnLog(log.Handler());
    parser.Start();
    parser.PushMessage(Msg(Rmc(1)));
    // The first message must be finished before the handler is set, or it could be reported too
    // and make four calls instead of three.
    ASSERT_TRUE(WaitFor([&] { return parser.MessagesProcessed() == 1; }));
    EXPECT_EQ(parser.ParsedDataList().Count(), 1);

    int calls = 0;
    parser.SetOnParsed([&](TObject*, const TParsedData*) {
        ++calls;
        throw EQuillError("handler failed");
    });
    for (int i = 0; i < 3; ++i)
        parser.PushMessage(Msg(Rmc(i)));
    ASSERT_TRUE(WaitFor([&] {
        return calls == 3 &&
               log.Lines.count("Error: TNMEAConsumer_Parser.ProcessMessage - handler failed") == 3;
    }));
    // An error in the handler does not make the message a failed one, because parsing was already
    // complete: one message without a handler and three with one make 4.
    EXPECT_EQ(parser.MessagesProcessed(), 4u);
}

// Sentences pushed at 10,000 a second come out on the main thread as parsed copies, in
// order, with none lost.
TEST(NMEAConsumerParser, TenThousandSentencesASecondArriveInOrder) {
    constexpr int Count = 10000;
    TNMEAConsumer_Parser parser;
    std::vector<std::uint64_t> generations;
    generations.reserve(Count);
    bool valuesMatch = true;
    // The speed was derived from the generation, so generation 1234 must arrive with speed 234. A
    // mismatch would mean that values of two sentences were mixed. The flag stays false after the
    // first mismatch.
    parser.SetOnParsed([&](TObject*, const TParsedData* aData) {
        const auto* r = dynamic_cast<const TParsedRMCData*>(aData);
        valuesMatch =
            valuesMatch && r && r->SoG().GetValue() == static_cast<double>(aData->Generation() % 1000);
        generations.push_back(aData->Generation());
    });
    TLogSink log;
    parser.SetOnLog(log.Handler());
    parser.Start();

    // The distributor's side: 100 sentences every 10 ms.
    std::thread producer([&] {
        // The next start time is advanced from the planned time, not from the current one, so a
        // late wake-up does not slow the overall rate. The 100 batches start 10 ms apart, the last
        // one 990 ms after the first.
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < Count; ++i) {
            if (i % 100 == 0) {
                std::this_thread::sleep_until(next);
                next += std::chrono::milliseconds(10);
            }
            parser.PushMessage(Msg(Rmc(i % 1000), 1, static_cast<std::uint64_t>(i)));
        }
    });
    // The result is kept and asserted after the join. A failing ASSERT returns from the test, and
    // destroying a thread that has not been joined would end the whole program.
    const bool all = WaitFor([&] { return generations.size() >= Count; }, std::chrono::seconds(60));
    producer.join();
    ASSERT_TRUE(all) << generations.size() << " of " << Count;
    // Runs whatever is still queued, so a surplus copy would make the exact size check fail.
    QCoreApplication::processEvents();
    ASSERT_EQ(generations.size(), static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(generations[static_cast<std::size_t>(i)], static_cast<std::uint64_t>(i));
    EXPECT_TRUE(valuesMatch);
    EXPECT_FALSE(log.Has("Warning: consumer Parser local queue full, dropping message."));
}
