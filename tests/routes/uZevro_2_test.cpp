// The route firm's version 2 planner through the map's routing engine against a loopback
// planner: the request, the replies, and the choice among alternatives with their summaries,
// with the chart view's part played by a host on the main thread.

#include "RoutesTestSupport.h"
#include "uRoutingService_Zevro_2.h"
#include "uZevro_2.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace {

std::string Alternative(double aDistance, const std::string& aPoints, bool aAlternative = true) {
    return R"({"distanceMeter":)" + std::to_string(aDistance) + R"(,"isFallback":false,"isAlternative":)" +
           (aAlternative ? "true" : "false") + R"(,"routeList":[)" + aPoints + "]}";
}
const std::string cPointsA = R"({"latitude":52.1,"longitude":4.25},{"latitude":52.375,"longitude":4.9})";
const std::string cPointsB =
    R"({"latitude":52.1,"longitude":4.25},{"latitude":52.3,"longitude":4.4},{"latitude":52.375,"longitude":4.9})";
const std::string cPointsC =
    R"({"latitude":52.1,"longitude":4.25},{"latitude":52.2,"longitude":4.8},{"latitude":52.375,"longitude":4.9})";

std::string Reply(const std::vector<std::string>& aAlternatives) {
    std::string list;
    for (const auto& a : aAlternatives)
        list += (list.empty() ? "" : ",") + a;
    return R"({"routeResultList":[)" + list + "]}";
}

bool OnMain() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

class TZevro2Test : public ::testing::Test {
protected:
    void TearDown() override { Zevro2_Finalize(); }

    TPlannerServer fPlanner;
    TRouteServicesFixture fFx{QByteArray(), false, fPlanner.Base()};
    TRouteService_Zevro_2* fService = dynamic_cast<TRouteService_Zevro_2*>(fFx.Service(cZevro2GUID()));
};

TEST_F(TZevro2Test, RequestWithBearerTokenAndBoatValues) {
    ASSERT_TRUE(fService);
    fService->SetNrOfAlternativeRoutes(3);
    fPlanner.Answer(Reply({Alternative(1000, cPointsA)}));
    struct TCase {
        const char* Why;
        bool Dimensions;
        std::string Query;
    };
    const TCase cases[] = {
        {"ship dimensions on", true,
         "target=WINDOWS&numberOfAlternative=3&fallbackEnabled=true&boatLength=9.5&boatWidth=3.2&boatHeight="
         "2.8&"
         "boatDraught=1.1"},
        {"ship dimensions off: no fallback, no boat values", false, "target=WINDOWS&numberOfAlternative=3"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TRouteRun run(fService);
        const TRouteOutcome outcome =
            run.Run(cTwoWaypoints, ShipParams(c.Dimensions, fService->GetParameters()));
        const auto request = fPlanner.Last();
        EXPECT_EQ(request.Method, "GET");
        EXPECT_EQ(request.Path, "/v2/route/52.100000,4.250000;52.375000,4.900000");
        // The URL as the engine built it, in its order (the server sees the same parameters).
        EXPECT_EQ(outcome.Url, fPlanner.Base() +
                                   QStringLiteral("/v2/route/52.100000,4.250000;52.375000,4.900000?") +
                                   QString::fromStdString(c.Query));
        EXPECT_EQ(HeaderOf(request, "Authorization"), "Bearer TokenAbc123TokenAbc123");
        EXPECT_TRUE(outcome.Valid);
    }
}

TEST_F(TZevro2Test, TokenNeverGoesOverPlainHttpElsewhere) {
    TRoutesLog log;
    fService->SetURL(QStringLiteral("http://planner.example.invalid/route"));
    TRouteRun run(fService);
    const TRouteOutcome outcome = run.Run(cTwoWaypoints, ShipParams(false));
    EXPECT_TRUE(outcome.Failed);
    EXPECT_TRUE(outcome.Url.isEmpty());
    EXPECT_TRUE(log.Holds(QStringLiteral("is not sent over plain http")));
    EXPECT_FALSE(log.Text().contains(QStringLiteral("TokenAbc123TokenAbc123")));
}

TEST_F(TZevro2Test, Replies) {
    struct TCase {
        const char* Why;
        std::string Reply;
        int Status;
        bool Valid;
        std::size_t LinePoints;
        QString Logged;
    };
    const TCase cases[] = {
        {"one alternative is drawn without asking", Reply({Alternative(1000, cPointsB)}), 200, true, 3,
         "Route alternatives received: 1"},
        {"an empty list is no route", Reply({}), 200, false, 0, "No route alternatives received in response"},
        // An escaped backslash at the end of a text must not end the text early.
        {"a text with escaped backslashes and slashes",
         Reply(
             {R"({"name":"C:\\dock\\","via":"a\/b","distanceMeter":7,"isFallback":false,"isAlternative":true,"routeList":[)" +
              cPointsB + "]}"}),
         200, true, 3, "Route alternatives received: 1"},
        {"an alternative lacking a member is skipped",
         Reply({R"({"distanceMeter":5,"isFallback":false,"routeList":[]})", Alternative(900, cPointsA)}), 200,
         true, 2, "routealternatief overgeslagen"},
        {"an alternative with a point out of range is skipped",
         Reply({Alternative(5, R"({"latitude":52.1,"longitude":4.25},{"latitude":52.3,"longitude":184.4})"),
                Alternative(900, cPointsB)}),
         200, true, 3, "routealternatief overgeslagen"},
        {"not JSON", "<html>busy</html>", 200, false, 0, "Fout tijdens verwerken routeadvies (code=3)"},
        {"JSON but not an object", "[1,2]", 200, false, 0, "Onverwacht antwoordformaat ontvangen (code=3)"},
        {"no list", R"({"routes":[]})", 200, false, 0, "Onbekende fout"},
        {"an empty reply", "", 200, false, 0, "Geen routeadvies ontvangen (code=2)"},
        {"token refused", R"({"error":{"code":"AUTH","message":"bad token"}})", 401, false, 0,
         "Authenticatie mislukt (code=401)"},
        {"bad request", "{}", 400, false, 0, "Missende informatie (code=400)"},
        {"maintenance", "{}", 503, false, 0, "Service in onderhoud. Probeer het later nog eens. (code=503)"},
        {"an unknown status", "{}", 418, false, 0, "Onbekende foutsituatie (code=418)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TRoutesLog log;
        fPlanner.Answer(c.Reply, c.Status);
        TRouteRun run(fService);
        const TRouteOutcome outcome = run.Run(cTwoWaypoints, ShipParams(false));
        EXPECT_EQ(outcome.Valid, c.Valid);
        EXPECT_EQ(outcome.Events.back(), c.Valid ? "change" : "error");
        EXPECT_EQ(run.LinePoints().size(), c.LinePoints);
        EXPECT_TRUE(run.Line->Ready());
        EXPECT_FALSE(run.Line->IsUpdating());
        EXPECT_TRUE(log.Holds(c.Logged)) << log.Text().toStdString();
        // A usable reply leaves its alternative with the line, for the route to take.
        std::unique_ptr<TAdvisedRoute> taken = Zevro2_TakeChosenRoute(run.Line->TagObject());
        EXPECT_EQ(taken != nullptr, c.Valid);
        if (taken) {
            EXPECT_EQ(static_cast<std::size_t>(taken->Count()), c.LinePoints);
        }
    }
}

// What the chart view saw of one choice.
struct THostRecord {
    int Shown = 0;
    int Released = 0;
    int Finished = 0;
    bool AllOnMain = true;
    bool LineFreeWhileShown = false;
    std::vector<std::pair<int, TPointsOnRouteSummaryState>> Summaries; // (index, state) in order
    TAdvisedRoutes* Routes = nullptr;
};

TZevro2Host HostFor(THostRecord& aRecord, TECShapeLine* aLine, std::function<void()> aOnFinished,
                    std::function<void(int, TPointsOnRouteSummaryState)> aOnSummary = {}) {
    TZevro2Host host;
    host.UserSelectedAdvisedRoute = [&aRecord, aLine](TAdvisedRoutes* aRoutes) {
        aRecord.AllOnMain = aRecord.AllOnMain && OnMain();
        ++aRecord.Shown;
        aRecord.Routes = aRoutes;
        // The routing thread waits for the user without holding the line.
        if (aLine->TryLock()) {
            aRecord.LineFreeWhileShown = true;
            aLine->Unlock();
        }
        Zevro2_SetUserChosenRoute(aRoutes->Items(0));
    };
    host.UpdateAdvisedRoutePointsOnRouteSummary = [&aRecord, aOnSummary](TAdvisedRoute* aRoute) {
        aRecord.AllOnMain = aRecord.AllOnMain && OnMain();
        const int index = aRecord.Routes->IndexOf(aRoute);
        aRecord.Summaries.emplace_back(index, aRoute->PointsOnRouteSummary.State);
        if (aOnSummary)
            aOnSummary(index, aRoute->PointsOnRouteSummary.State);
    };
    host.PointsOnRouteSummariesFinished = [&aRecord, aOnFinished] {
        aRecord.AllOnMain = aRecord.AllOnMain && OnMain();
        ++aRecord.Finished;
        if (aOnFinished)
            aOnFinished();
    };
    host.ReleaseAdvisedRoutes = [&aRecord](TAdvisedRoutes*) {
        ++aRecord.Released;
        aRecord.Routes = nullptr;
    };
    return host;
}

TPointsOnRouteSummary CountingSummary(const TAdvisedRoute& aRoute) {
    EXPECT_FALSE(OnMain());
    TPointsOnRouteSummary s;
    s.State = TPointsOnRouteSummaryState::porsReady;
    s.TotalCount = aRoute.Count();
    s.LockCount = 1;
    return s;
}

TEST_F(TZevro2Test, UserPicksOneOfThreeAlternatives) {
    fService->SetNrOfAlternativeRoutes(3);
    fPlanner.Answer(Reply(
        {Alternative(1000, cPointsA), Alternative(1500, cPointsB), Alternative(2000, cPointsC, false)}));
    TRouteRun run(fService);
    THostRecord record;
    Zevro2_SetHost(HostFor(record, run.Line, [&] {
        // The user picks the second alternative once its summary is there.
        Zevro2_SetUserChosenRoute(record.Routes->Items(1));
        Zevro2_SignalRouteChosen();
    }));
    Zevro2_SetSummaryCalculator(&CountingSummary);

    const TRouteOutcome outcome = run.Run(cTwoWaypoints, ShipParams(false, fService->GetParameters()));
    EXPECT_TRUE(outcome.Valid);
    EXPECT_EQ(record.Shown, 1);
    EXPECT_EQ(record.Finished, 1);
    EXPECT_EQ(record.Released, 1); // the alternatives are freed once
    EXPECT_TRUE(record.AllOnMain);
    EXPECT_TRUE(record.LineFreeWhileShown);
    using S = TPointsOnRouteSummaryState;
    EXPECT_EQ(record.Summaries, (std::vector<std::pair<int, S>>{{0, S::porsCalculating},
                                                                {0, S::porsReady},
                                                                {1, S::porsCalculating},
                                                                {1, S::porsReady},
                                                                {2, S::porsCalculating},
                                                                {2, S::porsReady}}));
    const auto points = run.LinePoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[1].Latitude, 52.3);
    // The chosen copy hangs on the line and passes to whoever takes it, once.
    std::unique_ptr<TAdvisedRoute> chosen = Zevro2_TakeChosenRoute(run.Line->TagObject());
    ASSERT_TRUE(chosen);
    EXPECT_DOUBLE_EQ(chosen->DistanceMeter, 1500);
    EXPECT_EQ(chosen->PointsOnRouteSummary.State, S::porsReady);
    EXPECT_EQ(chosen->PointsOnRouteSummary.TotalCount, 3);
    EXPECT_EQ(Zevro2_TakeChosenRoute(run.Line->TagObject()), nullptr);
}

TEST_F(TZevro2Test, CancelDuringTheSecondSummary) {
    fPlanner.Answer(
        Reply({Alternative(1000, cPointsA), Alternative(1500, cPointsB), Alternative(2000, cPointsC)}));
    TRouteRun run(fService);
    THostRecord record;
    Zevro2_SetHost(HostFor(record, run.Line, {}, [](int aIndex, TPointsOnRouteSummaryState aState) {
        // The user closes the chooser while the second summary is computed.
        if (aIndex == 1 && aState == TPointsOnRouteSummaryState::porsCalculating)
            Zevro2_CancelRouteChoice();
    }));
    Zevro2_SetSummaryCalculator(&CountingSummary);
    const TRouteOutcome outcome = run.Run(cTwoWaypoints, ShipParams(false));
    // Nothing chosen is no route.
    EXPECT_FALSE(outcome.Valid);
    EXPECT_EQ(outcome.Events.back(), "error");
    EXPECT_EQ(record.Finished, 0);
    EXPECT_EQ(record.Released, 1);
    using S = TPointsOnRouteSummaryState;
    EXPECT_EQ(record.Summaries, (std::vector<std::pair<int, S>>{
                                    {0, S::porsCalculating}, {0, S::porsReady}, {1, S::porsCalculating}}));
    EXPECT_TRUE(run.LinePoints().empty());
    EXPECT_TRUE(run.Line->Ready());
    EXPECT_EQ(run.Line->TagObject(), nullptr);
}

TEST_F(TZevro2Test, FailedSummaryDoesNotStopTheOthers) {
    fPlanner.Answer(Reply({Alternative(1000, cPointsA), Alternative(1500, cPointsB)}));
    TRouteRun run(fService);
    THostRecord record;
    Zevro2_SetHost(HostFor(record, run.Line, [] { Zevro2_SignalRouteChosen(); }));
    Zevro2_SetSummaryCalculator([](const TAdvisedRoute& aRoute) -> TPointsOnRouteSummary {
        if (aRoute.Count() == 2)
            throw EQuillError(QStringLiteral("PointsOnRoute calculation returned no result"));
        return CountingSummary(aRoute);
    });
    const TRouteOutcome outcome = run.Run(cTwoWaypoints, ShipParams(false));
    EXPECT_TRUE(outcome.Valid); // the preselected first alternative
    using S = TPointsOnRouteSummaryState;
    EXPECT_EQ(record.Summaries,
              (std::vector<std::pair<int, S>>{
                  {0, S::porsCalculating}, {0, S::porsFailed}, {1, S::porsCalculating}, {1, S::porsReady}}));
    EXPECT_EQ(run.LinePoints().size(), 2u);
}

TEST_F(TZevro2Test, WithoutAChooserTheFirstAlternativeIsTaken) {
    fPlanner.Answer(Reply({Alternative(1000, cPointsB), Alternative(1500, cPointsA)}));
    TRouteRun run(fService);
    const TRouteOutcome outcome = run.Run(cTwoWaypoints, ShipParams(false));
    EXPECT_TRUE(outcome.Valid);
    EXPECT_EQ(run.LinePoints().size(), 3u);
}

TEST(Zevro2Summary, CountsByKind) {
    TECShapes group(QStringLiteral("markers"));
    TECShape* lock = group.Markers().Add(52.1, 4.3);
    TECShape* fixed = group.Markers().Add(52.2, 4.4);
    TECShape* movable = group.Markers().Add(52.25, 4.5);
    TECShape* notice = group.Markers().Add(52.3, 4.6);
    TECShape* harbour = group.Markers().Add(52.35, 4.7);
    const std::vector<TPointOnRouteFacts> points{
        {lock, TGroupType::gtLocks, 100, true, false},
        {fixed, TGroupType::gtBridgesFixed, 200, false, true},
        {movable, TGroupType::gtBridgesMovable, 300, false, false},
        {notice, TGroupType::gtNotifications, 400, true, true},
        {harbour, TGroupType::gtHarbours, 500, false, false},
        {nullptr, TGroupType::gtLocks, 600, true, true}, // not a marker: other
    };
    struct TCase {
        bool Evaluated;
        int LockNotPassable, FixedIncomplete;
    };
    for (const TCase& c : {TCase{true, 1, 1}, TCase{false, 0, 0}}) {
        SCOPED_TRACE(c.Evaluated);
        const TPointsOnRouteSummary s = Zevro2_SummaryOfPoints(points, c.Evaluated);
        EXPECT_EQ(s.State, TPointsOnRouteSummaryState::porsReady);
        EXPECT_EQ(s.TotalCount, 6);
        EXPECT_EQ(s.LockCount, 1);
        EXPECT_EQ(s.FixedBridgeCount, 1);
        EXPECT_EQ(s.MovableBridgeCount, 1);
        EXPECT_EQ(s.NotificationCount, 1);
        EXPECT_EQ(s.OtherCount, 2);
        EXPECT_EQ(s.LockNotPassableCount, c.LockNotPassable);
        EXPECT_EQ(s.FixedBridgeIncompleteAssessmentCount, c.FixedIncomplete);
        EXPECT_EQ(s.FixedBridgeNotPassableCount + s.MovableBridgeNotPassableCount +
                      s.LockIncompleteAssessmentCount + s.MovableBridgeIncompleteAssessmentCount,
                  0);
        ASSERT_TRUE(s.PreviewItems);
        ASSERT_EQ(s.PreviewItems->size(), 4u); // in scan order, the notice without an assessment
        EXPECT_EQ((*s.PreviewItems)[0].Marker, lock);
        EXPECT_EQ((*s.PreviewItems)[3].ObjectKind, TPointsOnRouteObjectKind::porokNotification);
        EXPECT_FALSE((*s.PreviewItems)[3].Evaluated);
        EXPECT_DOUBLE_EQ((*s.PreviewItems)[2].RouteS_M, 300);
    }
}

TEST_F(TZevro2Test, ErrorBody) {
    QString code, message;
    EXPECT_TRUE(Zevro2_ParseErrorResponse(QStringLiteral(R"({"error":{"code":"E7","message":"down"}})"), code,
                                          message));
    EXPECT_EQ(code, QStringLiteral("E7"));
    EXPECT_EQ(message, QStringLiteral("down"));
    for (const char* other : {"", "garbage", R"({"error":"text"})", R"({"error":{"code":"E7"}})"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(Zevro2_ParseErrorResponse(QString::fromUtf8(other), code, message));
        EXPECT_TRUE(code.isEmpty() && message.isEmpty());
    }
}

} // namespace
