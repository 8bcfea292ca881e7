#include "TestSupport.h"
#include "uMessageDistributor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A consumer that remembers every message it processed, in order.
class TRecordingConsumer : public TNMEAConsumer {
public:
    explicit TRecordingConsumer(QString aName) { fDisplayName = std::move(aName); }
    ~TRecordingConsumer() override { Stop(); }
    QStringList Received() const {
        std::lock_guard guard(fReceivedLock);
        return fReceived;
    }
    int ReceivedCount() const {
        std::lock_guard guard(fReceivedLock);
        return static_cast<int>(fReceived.size());
    }

protected:
    void ProcessMessage(const TNMEADataMessage& aMsg) override {
        std::lock_guard guard(fReceivedLock);
        fReceived << aMsg.Sentence;
    }

private:
    mutable std::mutex fReceivedLock;
    QStringList fReceived;
};

TNMEADataMessage Msg(const QString& aSentence) {
    TNMEADataMessage m;
    m.Sentence = aSentence;
    m.SourceID = 1;
    return m;
}

struct TDistributorRig {
    TNMEADataMessageQueue Queue{1000, 100, 100};
    TNMEAConsumers Consumers;
    std::mutex Lock;
    QStringList Logs;
    std::unique_ptr<TMessageDistributor> Distributor = std::make_unique<TMessageDistributor>(
        &Queue, &Consumers, &Lock, [this](TObject*, const QString& m) { Logs << m; });

    void Subscribe(TNMEAConsumer* c) {
        std::lock_guard guard(Lock);
        Consumers.push_back(c);
    }
    void Unsubscribe(TNMEAConsumer* c) {
        {
            std::lock_guard guard(Lock);
            Consumers.erase(std::remove(Consumers.begin(), Consumers.end(), c), Consumers.end());
        }
        Distributor->WaitForDispatch();
    }
    ~TDistributorRig() {
        Distributor->RequestStop();
        Distributor->WaitFor();
    }
};

} // namespace

TEST(MessageDistributor, WithoutConsumersMessagesAreTakenAndDropped) {
    TDistributorRig rig;
    rig.Distributor->Start();
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(rig.Queue.PushItem(Msg(QString::number(i))), TWaitResult::wrSignaled);
    EXPECT_TRUE(WaitFor([&] { return rig.Queue.DequeuedCount() == 50; }));
    EXPECT_TRUE(WaitFor([&] { return rig.Logs.contains("Distributor starting."); }));
}

TEST(MessageDistributor, EveryConsumerGetsEveryMessageInOrderIncludingTheEndMarker) {
    TRecordingConsumer a("A"), b("B"), c("C");
    TDistributorRig rig; // after the consumers: it stops before they go
    for (auto* x : {&a, &b, &c}) {
        x->Start();
        rig.Subscribe(x);
    }
    rig.Distributor->Start();
    QStringList sent;
    for (int i = 0; i < 300; ++i) {
        sent << QString::number(i);
        ASSERT_EQ(rig.Queue.PushItem(Msg(sent.last())), TWaitResult::wrSignaled);
    }
    ASSERT_EQ(rig.Queue.PushItem(Msg(NMEADoneMarker)), TWaitResult::wrSignaled);
    for (auto* x : {&a, &b, &c}) {
        // The end marker reaches every consumer's queue; consumers themselves skip it.
        ASSERT_TRUE(WaitFor([&] { return x->LocalQueue().EnqueuedCount() == 301; }));
        ASSERT_TRUE(WaitFor([&] { return x->ReceivedCount() == 300; }));
        EXPECT_EQ(x->Received(), sent);
    }
}

TEST(MessageDistributor, FullConsumerLosesOnlyThatMessage) {
    TRecordingConsumer stalled("Stalled"), healthy("Healthy");
    TDistributorRig rig; // after the consumers: it stops before they go
    healthy.Start();
    // The stalled consumer's thread never runs, so its queue fills up.
    for (int i = 0; i < 1000; ++i)
        stalled.PushMessage(Msg("fill"));
    rig.Subscribe(&stalled);
    rig.Subscribe(&healthy);
    rig.Distributor->Start();
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(rig.Queue.PushItem(Msg("x")), TWaitResult::wrSignaled);
    ASSERT_TRUE(WaitFor([&] { return healthy.ReceivedCount() == 1; }));
    EXPECT_GE(timer.elapsed(), 90); // it waited its push time-out for the stalled one first
    EXPECT_EQ(stalled.LocalQueue().EnqueuedCount(), 1000u);
    EXPECT_EQ(healthy.Received(), QStringList({"x"}));
}

TEST(MessageDistributor, RequestStopEndsAtOnceAndLeavesQueuedMessages) {
    TRecordingConsumer a("A");
    TDistributorRig rig; // after the consumers: it stops before they go
    rig.Subscribe(&a);
    rig.Distributor->Start();
    QElapsedTimer timer;
    timer.start();
    rig.Distributor->RequestStop();
    rig.Distributor->WaitFor();
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(rig.Distributor->Finished());
    // The queue is shut down: nothing more enters or leaves it.
    EXPECT_EQ(rig.Queue.PushItem(Msg("late")), TWaitResult::wrAbandoned);
    EXPECT_TRUE(WaitFor([&] { return rig.Logs.contains("Distributor stopped."); }));
    EXPECT_EQ(a.LocalQueue().EnqueuedCount(), 0u);
}

TEST(MessageDistributor, ConsumerSubscribedWhileFlowingGetsOnlyLaterMessages) {
    TRecordingConsumer first("First"), late("Late");
    TDistributorRig rig; // after the consumers: it stops before they go
    first.Start();
    late.Start();
    rig.Subscribe(&first);
    rig.Distributor->Start();
    for (int i = 0; i < 100; ++i)
        rig.Queue.PushItem(Msg(QString::number(i)));
    ASSERT_TRUE(WaitFor([&] { return first.ReceivedCount() == 100; }));
    rig.Subscribe(&late);
    for (int i = 100; i < 200; ++i)
        rig.Queue.PushItem(Msg(QString::number(i)));
    ASSERT_TRUE(WaitFor([&] { return late.ReceivedCount() == 100; }));
    EXPECT_EQ(late.Received().first(), "100");
    EXPECT_EQ(late.Received().last(), "199");
}

// Consumers are subscribed, unsubscribed and freed while messages flow at full speed;
// once Unsubscribe has returned, no push may reach the freed consumer (the address
// sanitiser and the thread sanitiser both watch this).
TEST(MessageDistributor, UnsubscribedConsumerCanBeFreedWhileMessagesFlow) {
    TRecordingConsumer steady("Steady");
    TDistributorRig rig; // after the consumers: it stops before they go
    steady.Start();
    rig.Subscribe(&steady);
    rig.Distributor->Start();
    std::atomic<bool> done{false};
    std::thread producer([&] {
        int i = 0;
        while (!done.load())
            rig.Queue.PushItem(Msg(QString::number(i++)));
    });
    for (int round = 0; round < 200; ++round) {
        auto churn = std::make_unique<TRecordingConsumer>(QStringLiteral("Churn %1").arg(round));
        churn->Start();
        rig.Subscribe(churn.get());
        std::this_thread::yield();
        rig.Unsubscribe(churn.get());
        churn.reset();
    }
    done = true;
    producer.join();
    EXPECT_GT(steady.ReceivedCount(), 0);
}
