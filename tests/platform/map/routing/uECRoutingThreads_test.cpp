// The routing thread at work while the main thread keeps asking, cancelling and clearing:
// run under the thread sanitiser (ctest label tsan) this shows the hand-over of requests
// and results between the two threads is properly ordered.
#include "RoutingTestSupport.h"
#include "uECObservers.h"
#include "uECRouting.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace {

TEST(TRoutingThreads, MainThreadAddsAndCancelsWhileTheRoutingThreadWorks) {
    TLoopbackPlanner planner;
    TTempDir dir;
    TNativeMapObservers observers;
    TNativeMapObserver observer;
    int observed = 0;
    observer.OnAddRoute = [&](TECThreadDataRoute* aData) {
        // The routing thread's writes are visible here.
        EXPECT_FALSE(aData->Points.empty());
        ++observed;
    };
    observers.Attach(&observer);
    TECRouting routing(&observers);
    routing.SetLocalCache(dir.Path());
    std::atomic<int> executed{0};
    routing.InstallEngine(
        "Loopback",
        [&](TECThreadDataRoute* aData) {
            aData->Url = planner.PlanUrl(*aData);
            aData->Http.setHeader("X-Request", QString::number(aData->Id));
        },
        [&](TECThreadDataRoute* aData, bool& aValid) {
            ++executed;
            ReadPlannerAnswer(aData, aValid);
            aData->Duration = aData->Distance * 60;
        },
        {});
    std::set<int> delivered;
    routing.OnAddRoute = [&](TECShapeLine*, const QString& aParams) { delivered.insert(aParams.toInt()); };

    constexpr int cRequests = 120;
    std::set<int> expected;
    std::vector<int> ids;
    for (int i = 0; i < cRequests; ++i) {
        // A few distinct routes, so the cache both answers and is written.
        const double lat = 52.0 + (i % 7) * 0.01;
        const int id = routing.Request({lat, 4.0, lat + 0.5, 4.5}, QString::number(i), nullptr);
        ASSERT_NE(id, 0);
        ids.push_back(id);
        expected.insert(i);
        if (i % 3 == 1 && routing.Cancel(ids[i - 1]))
            expected.erase(i - 1);
        if (i % 10 == 0)
            routing.RouteCache().Clear();
        (void)routing.Busy();
        if (i % 4 == 0)
            QCoreApplication::processEvents(); // results arrive while requests are still added
    }
    ASSERT_TRUE(WaitFor([&] { return !routing.Busy(); }, std::chrono::seconds(60)));
    EXPECT_EQ(delivered, expected);
    EXPECT_EQ(observed, static_cast<int>(expected.size()));
    EXPECT_GE(executed.load(), static_cast<int>(expected.size()));
}

// A planner that asks the main thread something and waits for the answer (the route
// chooser does): meanwhile the main thread keeps working with the engine, which must never
// make it wait for the routing thread.
TEST(TRoutingThreads, EngineWaitingForTheMainThreadDoesNotBlockIt) {
    TLoopbackPlanner planner;
    TECRouting routing;
    std::atomic<int> asked{0}, answered{0};
    InstallPlanner(routing, planner, [&](TECThreadDataRoute* aData, bool& aValid) {
        const int question = ++asked;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (answered.load() < question && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ReadPlannerAnswer(aData, aValid);
    });
    int added = 0;
    routing.OnAddRoute = [&](TECShapeLine*, const QString&) { ++added; };
    const int first = routing.Request({52.0, 4.0, 53.0, 5.0}, QString(), nullptr);
    ASSERT_NE(first, 0);
    // While the executor waits: queue, cancel and look, then answer.
    ASSERT_TRUE(WaitFor([&] { return asked.load() == 1; }));
    const int second = routing.Request({52.0, 4.0, 53.0, 5.5}, QString(), nullptr);
    const int third = routing.Request({52.0, 4.0, 53.0, 6.0}, QString(), nullptr);
    EXPECT_TRUE(routing.Cancel(second));
    EXPECT_TRUE(routing.Busy());
    answered = 1;
    ASSERT_TRUE(WaitFor([&] { return asked.load() == 2; }));
    EXPECT_TRUE(routing.Cancel(third)); // cancelled while its executor waits
    answered = 2;
    ASSERT_TRUE(WaitFor([&] { return !routing.Busy(); }));
    EXPECT_EQ(added, 1);
}

} // namespace
