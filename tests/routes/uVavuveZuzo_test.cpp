// VavuveZuzo through the map's routing engine against a loopback planner: its request with
// the key, the vessel and the avoid options, and what it draws for each kind of reply; and
// OSRM, which cannot plan.

#include "RoutesTestSupport.h"
#include "uOSRM.h"
#include "uRoutingService_VavuveZuzo.h"
#include "uVavuveZuzo.h"

#include <gtest/gtest.h>

namespace {

class TVavuveZuzoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fService);
        fService->SetAPIKey(QStringLiteral("vz-secret-key-0042"));
    }
    TPlannerServer fPlanner;
    TRouteServicesFixture fFx{QByteArray(), true, fPlanner.Base()};
    TRouteService_VavuveZuzo* fService =
        dynamic_cast<TRouteService_VavuveZuzo*>(fFx.Service(cVavuveZuzoGUID()));
};

const char* const cNodes =
    R"({"planResult":"OK","routes":[{"nodes":[{"latitude":52.1,"longitude":4.25},{"latitude":"52,2","longitude":"4.6"},{"latitude":52.375,"longitude":4.9}]}]})";

TEST_F(TVavuveZuzoTest, RequestWithViaPointsVesselAndOptions) {
    fPlanner.Answer(cNodes);
    fService->SetAvoidAreaSTZ(true);
    fService->SetAvoidAreaKGT(true);
    fService->SetIgnoreOneWay(true);
    fService->SetAvoidObjectLocks(true);
    fService->SetLoweringMastAllowed(true);
    TRouteRun run(fService);
    // The service's own lines come first and win over the ship's lines of the same name.
    const TRouteOutcome outcome =
        run.Run({52.1, 4.25, 52.2, 4.6, 52.375, 4.9}, ShipParams(false, fService->GetParameters()));
    EXPECT_TRUE(outcome.Valid);
    const auto request = fPlanner.Last();
    EXPECT_EQ(request.Method, "GET");
    EXPECT_EQ(request.Path, "/vz/api/routing/1/plan.json");
    EXPECT_EQ(outcome.Url.toStdString(),
              fPlanner.Base().toStdString() +
                  "/vz/api/routing/1/"
                  "plan.json?key=vz-secret-key-0042&from=52.100000,4.250000&to=52.375000,4.900000&via1=52."
                  "200000,4.600000&"
                  "vessel=3&attractive=0&avoidbridges=0&avoidlocks=5&avoidbigcanals=0&avoidrules=tz,gt&"
                  "alternatives=0&width=3,2&weight=5.5&depth=1.1&length=9.5&minheight=2.1&maxheight=2.8&"
                  "maxspeed=14.816&nominalspeed=11.112&consumptionperhour=0&fueltype=NONE&ignoreblocks=0&"
                  "ignoreengine=0&ignoreoneway=1&ignorenosports=0&language=nl&allowMastDown=1");
    EXPECT_EQ(HeaderOf(request, "Authorization"), "");
    const auto points = run.LinePoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[1].Latitude, 52.2); // a decimal comma
}

TEST_F(TVavuveZuzoTest, NoAreaOptionLeavesTheRulesEmpty) {
    fPlanner.Answer(cNodes);
    TRouteRun run(fService);
    const std::string query =
        run.Run(cTwoWaypoints, ShipParams(false, fService->GetParameters())).Url.toStdString();
    EXPECT_NE(query.find("&avoidrules=&alternatives=0"), std::string::npos) << query;
}

TEST_F(TVavuveZuzoTest, KeyIsMaskedInTheLogAndNeverSentOverPlainHttp) {
    fPlanner.Answer(cNodes);
    {
        TRoutesLog log;
        TRouteRun run(fService);
        run.Run(cTwoWaypoints, ShipParams(false, fService->GetParameters()));
        EXPECT_TRUE(log.Holds(QStringLiteral("VavuveZuzo_Execute - END")));
        EXPECT_FALSE(log.Text().contains(QStringLiteral("vz-secret-key-0042")));
    }
    TRoutesLog log;
    fService->SetURL(QStringLiteral("http://vz.example.invalid/api/routing/1/plan.json"));
    const std::size_t before = fPlanner.Requests().size();
    TRouteRun run(fService);
    const TRouteOutcome outcome = run.Run(cTwoWaypoints, ShipParams(false, fService->GetParameters()));
    EXPECT_TRUE(outcome.Failed);
    EXPECT_TRUE(outcome.Url.isEmpty());
    EXPECT_EQ(fPlanner.Requests().size(), before);
    EXPECT_TRUE(log.Holds(QStringLiteral("is not sent over plain http")));
    EXPECT_FALSE(log.Text().contains(QStringLiteral("vz-secret-key-0042")));
}

TEST_F(TVavuveZuzoTest, Replies) {
    struct TCase {
        const char* Why;
        std::string Reply;
        int Status;
        bool Valid;
        std::size_t LinePoints;
        QString Logged;
    };
    const TCase cases[] = {
        {"a plan, \"ok\" in any case",
         R"({"planResult":"ok","routes":[{"nodes":[{"latitude":52.1,"longitude":4.25},{"latitude":52.3,"longitude":4.5},{"latitude":52.375,"longitude":4.9}]}]})",
         200, true, 3, "VavuveZuzo_Execute - END"},
        {"a refusal with blanks around it", "  no access to THIS api \n", 200, false, 2,
         "Geen toegang tot de service verkregen. Controleer je service-sleutel (API key) (code=3)"},
        {"no plan result", R"({"routes":[]})", 200, false, 2, "Geen routeplan gevonden () (code=5)"},
        {"the planner found nothing", R"({"planResult":"NOROUTE"})", 200, false, 2,
         "Geen routeplan gevonden (NOROUTE) (code=5)"},
        {"routes not a list", R"({"planResult":"OK","routes":{}})", 200, false, 2,
         "Geen routes gevonden (code=6)"},
        {"no routes", R"({"planResult":"OK","routes":[]})", 200, false, 2, "Geen routes gevonden (code=7)"},
        {"a route that is not an object", R"({"planResult":"OK","routes":[3]})", 200, false, 2,
         "Geen route gevonden (code=8)"},
        {"no nodes", R"({"planResult":"OK","routes":[{}]})", 200, false, 2,
         "Onvoldoende informatie ontvangen voor een routeplan (code=9)"},
        {"empty nodes", R"({"planResult":"OK","routes":[{"nodes":[]}]})", 200, false, 2,
         "Onvoldoende informatie ontvangen voor een routeplan (code=10)"},
        {"not JSON", "<html/>", 200, false, 2, "VavuveZuzo_ValidResponse: "},
        {"not an object", "[]", 200, false, 2, "Geen goede response ontvangen van de service (code=4)"},
        {"nodes that cannot be read are skipped",
         R"({"planResult":"OK","routes":[{"nodes":[{"latitude":52.1,"longitude":4.25},{"latitude":"x","longitude":4},{"latitude":52.375,"longitude":-200},{"latitude":52.375,"longitude":4.9}]}]})",
         200, true, 2, "Node 2 missing valid lat/lng"},
        {"no node readable is no route", R"({"planResult":"OK","routes":[{"nodes":[{"lat":1},5]}]})", 200,
         false, 2, "no usable route node"},
        {"a server error", "", 502, false, 2, "Geen routeadvies ontvangen (code=2)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TRoutesLog log;
        fPlanner.Answer(c.Reply, c.Status);
        TRouteRun run(fService);
        const TRouteOutcome outcome = run.Run(cTwoWaypoints, ShipParams(false, fService->GetParameters()));
        EXPECT_EQ(outcome.Valid, c.Valid);
        EXPECT_EQ(outcome.Events.back(), c.Valid ? "change" : "error");
        // An unusable reply draws the straight line through the waypoints.
        EXPECT_EQ(run.LinePoints().size(), c.LinePoints);
        EXPECT_TRUE(run.Line->Ready());
        EXPECT_TRUE(log.Holds(c.Logged)) << log.Text().toStdString();
    }
}

TEST_F(TVavuveZuzoTest, VesselCodes) {
    fPlanner.Answer(cNodes);
    const std::pair<const char*, const char*> cases[] = {{"0", "0"}, {"1", "2"}, {"2", "3"}, {"3", "4"},
                                                         {"4", "5"}, {"5", "6"}, {"9", "0"}, {"x", "0"}};
    for (const auto& [type, code] : cases) {
        SCOPED_TRACE(type);
        TRouteRun run(fService);
        const std::string url =
            run.Run(cTwoWaypoints, QStringLiteral("VesselType=") + type).Url.toStdString();
        EXPECT_NE(url.find(std::string("&vessel=") + code + "&"), std::string::npos) << url;
    }
}

TEST(OSRM, RefusedAtTheParameterCheck) {
    TRouteServicesFixture fx;
    TRouteService* osrm = fx.Service(cOSRMGUID());
    QStringList lines{QStringLiteral("Waypoints=52.1,4.25,52.375,4.9")};
    EXPECT_FALSE(osrm->ValidParameters(&lines));
    EXPECT_EQ(osrm->ValidationResult(), QStringLiteral("URL missing,API key missing"));
    // And the planning side is told it cannot plan.
    EXPECT_FALSE(osrm->IsAvailable());
    EXPECT_EQ(osrm->ErrorMsg(), QStringLiteral("OSRM route planning not supported"));
}

} // namespace
