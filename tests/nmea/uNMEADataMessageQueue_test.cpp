/*
 * Tests the bounded queue that passes sentences between threads, and the monitor that reports when
 * no data comes in. Pushes and pops wait up to their time-outs and tell through their result
 * whether they succeeded, gave up or found the queue shut down. Events are queued for the main
 * thread, so a test sees them only after letting its event loop run. Several tests therefore block
 * that thread or delay the loop on purpose, to show what was decided at the time of the push.
 */
#include "uNMEADataMessageQueue.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using QS = TNMEADataMessageQueueState;

namespace {
// The generation and timestamp are fixed so that a popped message can be compared field by field.
// 45000.25 has an exact binary form, so plain equality works on it.
TNMEADataMessage Msg(const QString& aSentence, int aSource = 1) {
    TNMEADataMessage m;
    m.Sentence = aSentence;
    m.SourceID = aSource;
    m.Generation = 5;
    m.UTCTimestamp = 45000.25;
    return m;
}

// The cast drops fractions of a millisecond. The checks against 100 ms time-outs ask for only 90
// ms, which leaves room for timer inaccuracy.
std::chrono::milliseconds Since(std::chrono::steady_clock::time_point aStart) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - aStart);
}

// Lets queued calls that are already posted run.
void Drain() {
    // Returns without waiting for anything new, unlike WaitFor, so it suits checks that nothing
    // more happens.
    QCoreApplication::processEvents();
}
} // namespace

TEST(NMEADataMessageQueue, ConstructionDefaults) {
    // A depth of zero or less falls back to 1000 and a time-out of 0xFFFFFFFF to 100. The last row
    // shows that ordinary values are taken as given.
    struct TCase {
        int Depth;
        std::uint32_t Push, Pop;
        int Capacity;
        std::uint32_t WantPush, WantPop;
    } cases[] = {
        {0, 100, 100, 1000, 100, 100},
        {-4, 0xFFFFFFFF, 0xFFFFFFFF, 1000, 100, 100},
        {5, 20, 30, 5, 20, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Depth);
        TNMEADataMessageQueue q(c.Depth, c.Push, c.Pop);
        EXPECT_EQ(q.Capacity(), c.Capacity);
        EXPECT_EQ(q.PushTimeout(), c.WantPush);
        EXPECT_EQ(q.PopTimeout(), c.WantPop);
        EXPECT_EQ(q.GetState(), QS::qsNotReceiving);
        EXPECT_TRUE(q.GetEnableTimeoutCheck());
    }
}

TEST(NMEADataMessageQueue, PushAndPopInOrderWithCounters) {
    TNMEADataMessageQueue q(10, 100, 100);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(q.PushItem(Msg(QString("$S%1*00").arg(i), i)), TWaitResult::wrSignaled);
    EXPECT_EQ(q.GetState(), QS::qsReceiving);
    EXPECT_EQ(q.GetQueueStatistics(), "Enqueued: 3, Dequeued: 0, Current Length: 3");
    for (int i = 0; i < 3; ++i) {
        TNMEADataMessage m;
        ASSERT_EQ(q.PopItem(m), TWaitResult::wrSignaled);
        EXPECT_EQ(m.Sentence, QString("$S%1*00").arg(i));
        EXPECT_EQ(m.SourceID, i);
        EXPECT_EQ(m.Generation, 5u);
        EXPECT_EQ(m.UTCTimestamp, 45000.25);
    }
    // The counters are running totals that popping does not reset, and the length is their
    // difference: 3 - 3 = 0.
    EXPECT_EQ(q.GetQueueStatistics(), "Enqueued: 3, Dequeued: 3, Current Length: 0");
}

TEST(NMEADataMessageQueue, FullAndEmptyWaitTheirTimeOutsAndGiveUp) {
    TNMEADataMessageQueue q(1000, 100, 100);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(q.PushItem(Msg(QString::number(i))), TWaitResult::wrSignaled);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(q.PushItem(Msg("one too many")), TWaitResult::wrTimeout);
    EXPECT_GE(Since(start), 90ms);
    // The refused message leaves no trace: it adds neither to the length nor to the enqueued
    // count.
    EXPECT_EQ(q.Length(), 1000u);
    EXPECT_EQ(q.EnqueuedCount(), 1000u);
    TNMEADataMessage m;
    ASSERT_EQ(q.PopItem(m), TWaitResult::wrSignaled);
    EXPECT_EQ(m.Sentence, "0"); // the queued ones are untouched

    TNMEADataMessageQueue empty(10, 100, 100);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(empty.PopItem(m), TWaitResult::wrTimeout);
    EXPECT_GE(Since(start), 90ms);
}

TEST(NMEADataMessageQueue, PushWaitsForRoomThatAPopMakes) {
    // With room for one message, the second push can succeed only after the pop. The 5 second
    // time-outs keep a slow machine from turning the wait into a failure.
    TNMEADataMessageQueue q(1, 5000, 5000);
    ASSERT_EQ(q.PushItem(Msg("first")), TWaitResult::wrSignaled);
    std::thread popper([&] {
        TNMEADataMessage m;
        // Give the push below a moment to block first; the result holds either way.
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(q.PopItem(m), TWaitResult::wrSignaled);
    });
    EXPECT_EQ(q.PushItem(Msg("second")), TWaitResult::wrSignaled);
    popper.join();
    TNMEADataMessage m;
    EXPECT_EQ(q.PopItem(m), TWaitResult::wrSignaled);
    EXPECT_EQ(m.Sentence, "second");
}

TEST(NMEADataMessageQueue, ShutDownReleasesWaitersAndClosesForGood) {
    TNMEADataMessageQueue q(10, 10000, 10000);
    // Atomic because the popper thread writes it. The starting value of -1 shows whether the pop
    // returned at all.
    std::atomic<int> result{-1};
    std::thread popper([&] {
        TNMEADataMessage m;
        result = static_cast<int>(q.PopItem(m));
    });
    // Give the popper a moment to get into its wait (the results hold either way; a
    // popper that was not woken would take its whole ten seconds).
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    q.ShutDown();
    popper.join();
    EXPECT_LT(Since(start), 5000ms);
    EXPECT_EQ(result.load(), static_cast<int>(TWaitResult::wrAbandoned));
    EXPECT_EQ(q.PushItem(Msg("late")), TWaitResult::wrAbandoned);
    EXPECT_EQ(q.EnqueuedCount(), 0u);
    TNMEADataMessage m;
    // The queue is empty, yet the pop reports the shutdown and not a time-out, so a reading loop
    // can tell that nothing more will come.
    EXPECT_EQ(q.PopItem(m), TWaitResult::wrAbandoned);
    q.ShutDown(); // a second call does nothing
}

TEST(NMEADataMessageQueue, DoneMarkerCountsButIsNoSignOfData) {
    TNMEADataMessageQueue q(10, 100, 100);
    EXPECT_EQ(q.PushItem(Msg(NMEADoneMarker)), TWaitResult::wrSignaled);
    // The marker takes a place in the queue like any message, but it leaves the state at not
    // receiving.
    EXPECT_EQ(q.EnqueuedCount(), 1u);
    EXPECT_EQ(q.GetState(), QS::qsNotReceiving);
}

TEST(NMEADataMessageQueue, EventsArriveOnTheMainThreadWithCopies) {
    TNMEADataMessageQueue q(10, 100, 100);
    QThread* main = QCoreApplication::instance()->thread();
    std::vector<QString> pushed, popped;
    std::vector<std::array<std::uint32_t, 3>> metadata;
    int stateChanges = 0;
    bool allOnMain = true;
    q.SetOnItemPushed([&](TObject* aSender, const TNMEADataMessage& aMsg) {
        allOnMain = allOnMain && QThread::currentThread() == main && aSender == &q;
        pushed.push_back(aMsg.Sentence);
    });
    q.SetOnItemPopped([&](TObject*, const TNMEADataMessage& aMsg) { popped.push_back(aMsg.Sentence); });
    q.SetOnMetadataChange([&](TObject*, std::uint32_t aSize, std::uint32_t aEnq, std::uint32_t aDeq) {
        allOnMain = allOnMain && QThread::currentThread() == main;
        metadata.push_back({aSize, aEnq, aDeq});
    });
    q.SetOnStateChange([&](TObject* aSender) {
        allOnMain = allOnMain && QThread::currentThread() == main;
        EXPECT_EQ(static_cast<TNMEADataMessageQueue*>(aSender)->GetState(), QS::qsReceiving);
        ++stateChanges;
    });
    std::thread producer([&] {
        EXPECT_EQ(q.PushItem(Msg("$A*00")), TWaitResult::wrSignaled);
        EXPECT_EQ(q.PushItem(Msg("$B*00")), TWaitResult::wrSignaled);
        TNMEADataMessage m;
        EXPECT_EQ(q.PopItem(m), TWaitResult::wrSignaled);
    });
    // The main thread is blocked in the join and has not run its event loop since the pushes, so
    // the handlers cannot have run unless the producer thread called them directly.
    producer.join();
    EXPECT_TRUE(pushed.empty()); // nothing runs on the pushing thread
    ASSERT_TRUE(WaitFor([&] { return metadata.size() == 3 && popped.size() == 1; }));
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(pushed, (std::vector<QString>{"$A*00", "$B*00"}));
    EXPECT_EQ(popped, (std::vector<QString>{"$A*00"}));
    // The numbers travel with each call. When the handlers run, the queue already stands at 1, 2,
    // 1, but the first call still reports the state after the first push.
    EXPECT_EQ(metadata[0], (std::array<std::uint32_t, 3>{1, 1, 0}));
    EXPECT_EQ(metadata[1], (std::array<std::uint32_t, 3>{2, 2, 0}));
    EXPECT_EQ(metadata[2], (std::array<std::uint32_t, 3>{1, 2, 1}));
    EXPECT_EQ(stateChanges, 1); // only the change, not every push
    // Handlers can be taken out and put back, as the monitor window does.
    const auto saved = q.GetOnItemPushed();
    q.SetOnItemPushed(nullptr);
    q.PushItem(Msg("$C*00"));
    q.SetOnItemPushed(saved);
    q.PushItem(Msg("$D*00"));
    ASSERT_TRUE(WaitFor([&] { return pushed.size() == 3; }));
    EXPECT_EQ(pushed.back(), "$D*00");
}

TEST(NMEADataMessageQueue, WatchdogReportsWhenDataStops) {
    // The last argument gives the watchdog a short time-out, so the silence after a single push is
    // soon noticed.
    TNMEADataMessageQueue q(10, 100, 100, 80);
    std::vector<QS> states;
    // The event carries no state, so the handler reads the one that holds at the time of the call.
    q.SetOnStateChange([&](TObject*) { states.push_back(q.GetState()); });
    q.PushItem(Msg("$A*00"));
    ASSERT_TRUE(WaitFor([&] { return states.size() >= 2; }));
    EXPECT_EQ(states[0], QS::qsReceiving);
    EXPECT_EQ(states[1], QS::qsNotReceiving);
    EXPECT_EQ(q.GetState(), QS::qsNotReceiving);
    // Data again: receiving again.
    q.PushItem(Msg("$B*00"));
    // At least three, because the watchdog may report silence again before the check.
    ASSERT_TRUE(WaitFor([&] { return states.size() >= 3; }));
    EXPECT_EQ(states[2], QS::qsReceiving);
}

TEST(NMEADataMessageQueue, SwitchingTheCheckOffForcesNotReceivingSilently) {
    TNMEADataMessageQueue q(10, 100, 100, 50);
    int changes = 0;
    q.SetOnStateChange([&](TObject*) { ++changes; });
    q.PushItem(Msg("$A*00"));
    ASSERT_TRUE(WaitFor([&] { return changes >= 1; }));
    q.SetEnableTimeoutCheck(false);
    EXPECT_EQ(q.GetState(), QS::qsNotReceiving);
    // Taken after switching off, so that events from the first push are not counted against the
    // steps below.
    const int before = changes;
    q.PushItem(Msg("$B*00")); // stored silently
    EXPECT_EQ(q.GetState(), QS::qsReceiving);
    // The watchdog's calls change nothing while the check is off.
    q.HandleNMEAReceiveTimeout(&q);
    EXPECT_EQ(q.GetState(), QS::qsReceiving);
    Drain();
    EXPECT_EQ(changes, before);
}

TEST(NMEADataMessageQueue, NoEventReachesAQueueThatIsGone) {
    // Lives longer than the queue, so a late call would still be counted.
    int calls = 0;
    {
        TNMEADataMessageQueue q(10, 100, 100);
        q.SetOnItemPushed([&](TObject*, const TNMEADataMessage&) { ++calls; });
        q.SetOnMetadataChange([&](TObject*, std::uint32_t, std::uint32_t, std::uint32_t) { ++calls; });
        q.PushItem(Msg("$A*00"));
    } // the queued calls are still waiting on the main thread
    Drain();
    EXPECT_EQ(calls, 0);
}

TEST(NMEADataMessageQueue, TwoThreadsMoveEveryMessageInOrder) {
    // The capacity of 64 is tiny next to 20000 messages, so either side may have to wait for the
    // other.
    TNMEADataMessageQueue q(64, 1000, 1000);
    constexpr int Count = 20000;
    std::thread producer([&] {
        // A push that times out is repeated with the same number, so nothing is skipped. Only a
        // time-out repeats it; another result ends the inner loop.
        for (int i = 0; i < Count; ++i)
            while (q.PushItem(Msg(QString::number(i))) == TWaitResult::wrTimeout) {
            }
    });
    int next = 0;
    bool inOrder = true;
    while (next < Count) {
        TNMEADataMessage m;
        // An empty queue is no error here: the loop tries again until all the numbers have
        // arrived.
        if (q.PopItem(m) != TWaitResult::wrSignaled)
            continue;
        inOrder = inOrder && m.Sentence.toInt() == next;
        ++next;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    // Timed-out attempts are not counted, so both totals match the number of messages exactly.
    EXPECT_EQ(q.EnqueuedCount(), static_cast<std::uint32_t>(Count));
    EXPECT_EQ(q.DequeuedCount(), static_cast<std::uint32_t>(Count));
}

TEST(NMEATimeoutMonitor, CallsBackOnlyWithoutData) {
    TObject owner;
    int timeouts = 0;
    TObject* sender = nullptr;
    // Nothing tells this monitor that data has arrived, so it keeps calling back. The sender it
    // passes is the owner given here, not the monitor itself.
    TNMEATimeoutMonitor monitor(&owner, 60, [&](TObject* aSender) {
        sender = aSender;
        ++timeouts;
    });
    monitor.Start();
    ASSERT_TRUE(WaitFor([&] { return timeouts >= 2; })); // it repeats while nothing arrives
    EXPECT_EQ(sender, &owner);
    monitor.DisableCallback();
    // The callbacks run on this thread during WaitFor, so the count cannot change between closing
    // the gate and reading it. The 200 ms wait that follows covers three periods of 60 ms.
    const int seen = timeouts;
    // Calls already queued find the gate closed, and no new ones come.
    EXPECT_FALSE(WaitFor([&] { return timeouts > seen; }, 200ms));
}
