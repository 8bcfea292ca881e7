#include "RoutingTestSupport.h"
#include "uECObservers.h"
#include "uECRouting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// An observer that writes its name and the notification into a shared log.
struct TNamedObserver : TNativeMapObserver {
    TNamedObserver(std::vector<std::string>& aLog, std::string aName) {
        OnAddRoute = [&aLog, aName](TECThreadDataRoute*) { aLog.push_back(aName + ":add"); };
        OnChangeRoute = [&aLog, aName](TECThreadDataRoute*) { aLog.push_back(aName + ":change"); };
        OnErrorRoute = [&aLog, aName](TECThreadDataRoute*) { aLog.push_back(aName + ":error"); };
        OnChangeTileServer = [&aLog, aName](void*) { aLog.push_back(aName + ":server"); };
    }
};

using TLog = std::vector<std::string>;

TEST(TNativeMapObservers, NotifiesLastAttachedFirst) {
    TLog log;
    TNamedObserver a(log, "a"), b(log, "b"), c(log, "c");
    TNativeMapObservers observers;
    observers.Attach(&a);
    observers.Attach(&b);
    observers.Attach(&c);
    observers.Attach(&b); // attached once only
    observers.NotifyAddRoute(nullptr);
    observers.NotifyChangeTileServer(nullptr);
    EXPECT_EQ(log, (TLog{"c:add", "b:add", "a:add", "c:server", "b:server", "a:server"}));
}

TEST(TNativeMapObservers, DetachDuringNotificationAndDestroyedObservers) {
    TLog log;
    TNativeMapObservers observers;
    TNamedObserver a(log, "a"), b(log, "b");
    auto c = std::make_unique<TNamedObserver>(log, "c");
    observers.Attach(&a);
    observers.Attach(&b);
    observers.Attach(c.get());
    // c, told first, detaches a: a hears nothing more of this notification.
    c->OnErrorRoute = [&](TECThreadDataRoute*) {
        log.push_back("c:error");
        observers.Detach(&a);
    };
    observers.NotifyErrorRoute(nullptr);
    EXPECT_EQ(log, (TLog{"c:error", "b:error"}));
    EXPECT_EQ(a.AttachedTo(), nullptr);

    // An observer destroyed while attached leaves the list; one that destroys itself in its
    // own handler neither stops the others nor is called again.
    log.clear();
    c.reset();
    EXPECT_EQ(observers.Count(), 1);
    auto self = std::make_unique<TNamedObserver>(log, "self");
    self->OnAddRoute = [&](TECThreadDataRoute*) {
        log.push_back("self:add");
        self.reset();
    };
    observers.Attach(self.get());
    observers.NotifyAddRoute(nullptr);
    observers.NotifyAddRoute(nullptr);
    EXPECT_EQ(log, (TLog{"self:add", "b:add", "b:add"}));
}

TEST(TNativeMapObservers, ListDestroyedBeforeItsObservers) {
    TLog log;
    TNamedObserver a(log, "a");
    {
        TNativeMapObservers observers;
        observers.Attach(&a);
        EXPECT_EQ(a.AttachedTo(), &observers);
    }
    EXPECT_EQ(a.AttachedTo(), nullptr); // and a's destructor touches no freed list
}

TEST(TNativeMapObservers, AMoveToAnotherMapLeavesTheFirst) {
    TLog log;
    TNamedObserver a(log, "a");
    TNativeMapObservers first, second;
    first.Attach(&a);
    second.Attach(&a);
    first.NotifyAddRoute(nullptr);
    second.NotifyAddRoute(nullptr);
    EXPECT_EQ(log, (TLog{"a:add"}));
    EXPECT_EQ(first.Count(), 0);
}

// A finished request goes to the observers, then to the engine's own events, on the main
// thread, with the routing data as Sender.
TEST(TNativeMapObservers, HearOfRoutesBeforeTheEngineEvents) {
    TLoopbackPlanner planner;
    TNativeMapObservers observers;
    TECRouting routing(&observers);
    InstallPlanner(routing, planner);
    TLog log;
    TNamedObserver first(log, "first"), last(log, "last");
    observers.Attach(&first);
    observers.Attach(&last);
    TECThreadDataRoute* sender = nullptr;
    last.OnAddRoute = [&](TECThreadDataRoute* aData) {
        sender = aData;
        log.push_back("last:add:" + aData->EngineName.toStdString());
    };
    routing.OnAddRoute = [&](TECShapeLine*, const QString&) { log.push_back("engine:add"); };
    routing.OnErrorRoute = [&](TECRouting*, TECThreadDataRoute*) { log.push_back("engine:error"); };
    routing.OnDrawRoute = [&](TECRouting*) { log.push_back("engine:draw"); };
    bool done = false;
    routing.Request({52.0, 4.0, 53.0, 5.0}, QString(), nullptr, [&](TECThreadDataRoute* aData) {
        EXPECT_EQ(aData, sender);
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    EXPECT_EQ(log, (TLog{"last:add:Loopback", "first:add", "engine:add", "engine:draw"}));

    log.clear();
    done = false;
    routing.Reset();
    routing.Request({52.0, 4.0, 53.0, 5.0}, QString(), nullptr, [&](TECThreadDataRoute*) { done = true; });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    EXPECT_EQ(log, (TLog{"last:error", "first:error", "engine:error"}));
}

} // namespace
