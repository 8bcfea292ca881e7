/*
 * Replays a fixed text through a TManualReadingThread and compares what lands in its message queue
 * with the sentences expected. A test builds checksummed lines, hands them to a suspended reader,
 * starts it, and waits until it has finished before emptying the queue. The two endings differ: a
 * text that runs out leaves just its sentences, while a cancelled reader adds an end marker.
 */
#include "TestSupport.h"
#include "uNMEADataMessageQueue.h"
#include "uNMEAUtils.h"
#include "uReadingThread_Manual.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {
QString Sealed(const QString& aBody) {
    // The upper-casing applies to the suffix alone, as the member call binds before the plus: a
    // checksum of 10 gives "*0A" and the body keeps its case.
    return aBody + QStringLiteral("*%1").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper();
}

std::unique_ptr<TManualReadingThread> MakeReader(TNMEADataMessageQueue& aQueue, const QString& aText,
                                                 int aDelay, QStringList* aLogs = nullptr) {
    auto reader = std::make_unique<TManualReadingThread>(
        7, true, &aQueue, nullptr, 30000, nullptr,
        [aLogs](TObject*, int, const QString& aMsg) {
            if (aLogs)
                *aLogs << aMsg;
        },
        nullptr, nullptr, nullptr, nullptr, aText, aDelay);
    return reader;
}

QStringList Drain(TNMEADataMessageQueue& aQueue) {
    QStringList out;
    TNMEADataMessage m;
    // Stops at the first pop that yields nothing, so the reader must have finished or a late
    // sentence would be missed.
    while (aQueue.PopItem(m) == TWaitResult::wrSignaled)
        out << m.Sentence;
    return out;
}
} // namespace

TEST(ManualReadingThread, ReplaysEachLineOnceThenEnds) {
    const QString a = Sealed("$GPRMC,120000,A,5230.0000,N,00450.0000,E,5.0,90.0,010624,,");
    const QString b = Sealed("$GPGGA,120001,5230.0010,N,00450.0010,E,1,08,1.0,1.0,M,46.0,M,,");
    const QString c = Sealed("$GPGLL,5230.0000,N,00450.0000,E,120002,A");
    struct Case {
        const char* Name;
        QString Text;
        int Delay;
        QStringList Expected;
    };
    // The texts mix "\r\n", "\n" and "\r" as line ends, and a last line without one still counts.
    const Case cases[] = {
        {"three lines, no delay", a + "\r\n" + b + "\n" + c, 0, {a, b, c}},
        {"negative delay is none", a + "\r" + b + "\r\n", -20, {a, b}},
        {"empty and broken lines are skipped", a + "\n\n$GPRMC,no checksum\n" + c + "\n", 0, {a, c}},
        {"short delay", a + "\n" + b, 30, {a, b}},
        {"no text", "", 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TNMEADataMessageQueue queue(1000, 100, 100);
        // Declared before the reader, so it outlives the callback that writes to it.
        QStringList logs;
        auto reader = MakeReader(queue, k.Text, k.Delay, &logs);
        reader->Start();
        ASSERT_TRUE(WaitFor([&] { return reader->Finished(); }));
        EXPECT_EQ(Drain(queue), k.Expected); // no end marker: the text ended, nobody cancelled
        QCoreApplication::processEvents();
        // The delay is logged as given: -20 stays -20 although it replays without waiting.
        EXPECT_EQ(logs.value(0), QString("TManualReadingThread: delay %1").arg(k.Delay));
    }
}

TEST(ManualReadingThread, StopEndsALongDelay) {
    TNMEADataMessageQueue queue(1000, 100, 100);
    auto reader = MakeReader(queue, Sealed("$GPTXT,1") + "\n" + Sealed("$GPTXT,2"), 600000);
    reader->Start();
    // Cancelling after the first sentence is counted puts the stop inside the delay before the
    // second.
    ASSERT_TRUE(WaitFor([&] { return reader->MessagesRead() == 1; }));
    reader->Cancel();
    ASSERT_TRUE(WaitFor([&] { return reader->Finished(); }));
    const QStringList got = Drain(queue);
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got.last(), "::DONE::"); // a cancelled reader closes the stream
    EXPECT_FALSE(got.contains(Sealed("$GPTXT,2")));
}
