/*
 * Checks the registry that passes values on to subscribers by key: the order of calls, the removal
 * of entries, changes made during a notification, exceptions and use from two threads. Most tests
 * let several TRecorder objects write into one shared list, so the list shows the order of calls
 * across subscribers. The OnUpdate hook of a recorder runs code in the middle of a notification. A
 * last test covers the strict typing of TValue.
 */
#include "uRWOSubscriptionManager.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <thread>

namespace {

// Records every value it receives as "<name>:<key>=<int value>".
class TRecorder : public IRWODataSubscriber {
public:
    // The log is kept by reference, so it must outlive the recorder. The tests declare it first
    // for that reason.
    TRecorder(QString aName, QStringList& aLog) : fName(std::move(aName)), fLog(aLog) {}
    void UpdateData(const QString& FieldName, std::int32_t SourceID, const TValue& Value,
                    TDateTime) override {
        // The source ID follows after an @ sign. A value that is not a 32-bit integer is logged as
        // -1.
        fLog << QStringLiteral("%1:%2=%3@%4")
                    .arg(fName, FieldName)
                    .arg(Value.IsType<std::int32_t>() ? Value.AsType<std::int32_t>() : -1)
                    .arg(SourceID);
        // Runs after the entry is written, so the call stays visible in the log even when the hook
        // throws.
        if (OnUpdate)
            OnUpdate();
    }
    std::function<void()> OnUpdate;

private:
    QString fName;
    QStringList& fLog;
};

// Fixes the stored type to the one UpdateData tests for, since a TValue is read back by its exact
// type.
TValue Int(int v) {
    return TValue::From(static_cast<std::int32_t>(v));
}

} // namespace

TEST(RWOSubscriptionManager, SubscribersAreCalledInSubscriptionOrderAndPerEntry) {
    TRWOSubscriptionManager m;
    QStringList log;
    auto a = std::make_shared<TRecorder>("A", log);
    auto b = std::make_shared<TRecorder>("B", log);
    auto c = std::make_shared<TRecorder>("C", log);
    m.Subscribe("sog", a);
    m.Subscribe("sog", b);
    m.Subscribe("sog", c);
    m.Subscribe("sog", a); // a second entry gets its own call
    m.Notify("sog", 3, Int(7), 0);
    EXPECT_EQ(log, QStringList({"A:sog=7@3", "B:sog=7@3", "C:sog=7@3", "A:sog=7@3"}));

    // One key-wise unsubscribe removes one entry only.
    log.clear();
    // The earlier of the two entries of A goes: what remains is its call at the end, after B and
    // C.
    m.Unsubscribe("sog", a);
    m.Notify("sog", 3, Int(8), 0);
    EXPECT_EQ(log, QStringList({"B:sog=8@3", "C:sog=8@3", "A:sog=8@3"}));
}

TEST(RWOSubscriptionManager, KeysAreCaseSensitiveAndEmptiedKeysGo) {
    TRWOSubscriptionManager m;
    QStringList log;
    auto a = std::make_shared<TRecorder>("A", log);
    m.Subscribe("SOG", a);
    m.Notify("sog", 1, Int(1), 0);
    EXPECT_TRUE(log.isEmpty());

    m.Unsubscribe("SOG", a);
    EXPECT_FALSE(m.HasKey("SOG"));
    // Unsubscribing what was never there changes nothing.
    m.Unsubscribe("SOG", a);
    m.Unsubscribe("nothing", a);
    m.Subscribe("SOG", a);
    // A count of exactly 1 shows that the superfluous unsubscribes left nothing behind.
    EXPECT_EQ(m.SubscriberCount("SOG"), 1);
}

TEST(RWOSubscriptionManager, UnsubscribeFromAllKeysRemovesOneEntryPerKey) {
    TRWOSubscriptionManager m;
    QStringList log;
    auto a = std::make_shared<TRecorder>("A", log);
    auto b = std::make_shared<TRecorder>("B", log);
    m.Subscribe("sog", a);
    m.Subscribe("sog", a);
    m.Subscribe("cog", a);
    m.Subscribe("cog", b);
    m.Subscribe("position", a);
    // The overload without a key visits all keys but takes away one entry in each, so the double
    // subscription to sog is only halved.
    m.Unsubscribe(a);
    EXPECT_EQ(m.SubscriberCount("sog"), 1); // one of the two entries stays, and the key
    EXPECT_EQ(m.SubscriberCount("cog"), 1);
    EXPECT_FALSE(m.HasKey("position"));
    m.UnsubscribeAll();
    EXPECT_FALSE(m.HasKey("sog"));
    EXPECT_FALSE(m.HasKey("cog"));
}

TEST(RWOSubscriptionManager, OnNotifyRunsAfterSubscribersAndAlsoWithoutThem) {
    TRWOSubscriptionManager m;
    QStringList log;
    m.SetOnNotify([&](TObject* Sender, const QString& key, std::int32_t id, const TValue& v, TDateTime t) {
        EXPECT_EQ(Sender, &m);
        log << QStringLiteral("notify:%1=%2@%3 t=%4").arg(key).arg(v.AsType<std::int32_t>()).arg(id).arg(t);
    });
    // Nobody has subscribed to cts yet, and the callback must still run.
    m.Notify("cts", 2, Int(90), 1.5);
    auto a = std::make_shared<TRecorder>("A", log);
    m.Subscribe("cts", a);
    m.Notify("cts", 2, Int(91), 2);
    EXPECT_EQ(log, QStringList({"notify:cts=90@2 t=1.5", "A:cts=91@2", "notify:cts=91@2 t=2"}));
}

TEST(RWOSubscriptionManager, SubscriberMayChangeSubscriptionsInsideUpdateData) {
    TRWOSubscriptionManager m;
    QStringList log;
    auto a = std::make_shared<TRecorder>("A", log);
    auto b = std::make_shared<TRecorder>("B", log);
    auto late = std::make_shared<TRecorder>("Late", log);
    // A removes itself and adds Late while a notification runs: B is still called this
    // time, Late is not; from the next notification A is gone and Late is there.
    a->OnUpdate = [&] {
        // Captures by reference: a hook holding its own copy of the shared pointer would keep its
        // recorder alive for good.
        m.Unsubscribe("sog", a.get());
        m.Subscribe("sog", late);
    };
    m.Subscribe("sog", a);
    m.Subscribe("sog", b);
    m.Notify("sog", 1, Int(1), 0);
    // The set of subscribers to call is settled before the first one runs, so changes take effect
    // from the next Notify.
    EXPECT_EQ(log, QStringList({"A:sog=1@1", "B:sog=1@1"}));
    log.clear();
    a->OnUpdate = nullptr;
    m.Notify("sog", 1, Int(2), 0);
    EXPECT_EQ(log, QStringList({"B:sog=2@1", "Late:sog=2@1"}));
}

TEST(RWOSubscriptionManager, SubscriberReleasedDuringNotificationStaysAliveUntilItEnds) {
    TRWOSubscriptionManager m;
    QStringList log;
    bool bAlive = true;
    struct TTracked : TRecorder {
        TTracked(QStringList& l, bool& alive) : TRecorder("B", l), fAlive(alive) {}
        // Reports through the flag when the object is really destroyed.
        ~TTracked() override { fAlive = false; }
        bool& fAlive;
    };
    auto a = std::make_shared<TRecorder>("A", log);
    {
        // The inner scope ends the local ownership, leaving the registry as the only owner of B.
        auto b = std::make_shared<TTracked>(log, bAlive);
        m.Subscribe("sog", a);
        m.Subscribe("sog", b);
    }
    // A drops B, whose only owner was the registry: B must still get this call safely.
    a->OnUpdate = [&] {
        m.UnsubscribeAll();
        EXPECT_TRUE(bAlive);
    };
    m.Notify("sog", 1, Int(5), 0);
    EXPECT_EQ(log, QStringList({"A:sog=5@1", "B:sog=5@1"}));
    // Notify held B only for its own duration, so B is gone once it has returned.
    EXPECT_FALSE(bAlive);
}

TEST(RWOSubscriptionManager, SubscriberExceptionLeavesNotifyAndSkipsTheRest) {
    TRWOSubscriptionManager m;
    QStringList log;
    auto a = std::make_shared<TRecorder>("A", log);
    auto b = std::make_shared<TRecorder>("B", log);
    a->OnUpdate = [] { throw EQuillError("subscriber failed"); };
    bool notified = false;
    m.SetOnNotify([&](TObject*, const QString&, std::int32_t, const TValue&, TDateTime) { notified = true; });
    m.Subscribe("sog", a);
    m.Subscribe("sog", b);
    EXPECT_THROW(m.Notify("sog", 1, Int(1), 0), EQuillError);
    // A logged its entry before throwing, and B was never reached. The callback is skipped as
    // well.
    EXPECT_EQ(log, QStringList({"A:sog=1@1"}));
    EXPECT_FALSE(notified);
    // The lock was not held when it left: the registry still works.
    a->OnUpdate = nullptr;
    m.Unsubscribe(a);
    m.Notify("sog", 1, Int(2), 0);
    EXPECT_EQ(log.last(), "B:sog=2@1");
}

TEST(RWOSubscriptionManager, ConcurrentSubscribeAndNotify) {
    TRWOSubscriptionManager m;
    std::atomic<int> calls{0};
    struct TCounter : IRWODataSubscriber {
        explicit TCounter(std::atomic<int>& c) : fCalls(c) {}
        void UpdateData(const QString&, std::int32_t, const TValue&, TDateTime) override { ++fCalls; }
        std::atomic<int>& fCalls;
    };
    auto stable = std::make_shared<TCounter>(calls);
    m.Subscribe("sog", stable);
    std::thread churn([&] {
        for (int i = 0; i < 2000; ++i) {
            auto s = std::make_shared<TCounter>(calls);
            // Each temporary subscriber is added and removed while the main thread notifies, so
            // the list changes under a running Notify.
            m.Subscribe("sog", s);
            m.Unsubscribe(s);
        }
    });
    for (int i = 0; i < 2000; ++i)
        m.Notify("sog", 1, Int(i), 0);
    churn.join();
    // A lower bound, because a temporary subscriber may catch some of the calls too.
    EXPECT_GE(calls.load(), 2000); // the stable subscriber got every value
    EXPECT_EQ(m.SubscriberCount("sog"), 1);
}

TEST(RWOValue, ReadingAsAnotherTypeRaises) {
    const TValue v = TValue::From(2.5);
    EXPECT_TRUE(v.IsType<double>());
    EXPECT_DOUBLE_EQ(v.AsType<double>(), 2.5);
    // There is no conversion between numeric types: a double read as an integer raises instead of
    // being rounded.
    EXPECT_THROW(v.AsType<std::int32_t>(), EInvalidValueCast);
    EXPECT_TRUE(TValue().IsEmpty());
}
