// The route firm's version 1 planner through the map's routing engine against a loopback
// planner: the request it sends and what it draws for each kind of reply.

#include "RoutesTestSupport.h"
#include "uZevro.h"

#include <gtest/gtest.h>

namespace {

// Members are built in the order they are declared and each needs the one before it: the loopback
// planner supplies the base address for the services, and the services supply the one under test.
// Reordering them would use a member before it exists.
class TZevroTest : public ::testing::Test {
protected:
    TPlannerServer fPlanner;
    TRouteServicesFixture fFx{QByteArray(), true, fPlanner.Base()};
    TRouteService* fService = fFx.Service(cZevroGUID());
};

TEST_F(TZevroTest, RequestCarriesThePointsAndOnlyAskedDimensions) {
    ASSERT_TRUE(fService);
    EXPECT_EQ(fService->URL(), fPlanner.Base() + QStringLiteral("/v1/json/gson?"));
    // Set once ahead of the loop, this reply serves both cases, since the dimensions change the
    // request and not the route that comes back.
    fPlanner.Answer(R"({"route":[{"latitude":52.1,"longitude":4.25},{"latitude":52.375,"longitude":4.9}]})");
    struct TCase {
        const char* Why;
        bool Dimensions;
        std::string Query;
    };
    const TCase cases[] = {
        {"dimensions off: the four coordinates only", false,
         "&lat1=52.100000&lon1=4.250000&lat2=52.375000&lon2=4.900000"},
        {"dimensions on, a decimal comma sent as a point", true,
         "&lat1=52.100000&lon1=4.250000&lat2=52.375000&lon2=4.900000&length=9.5&width=3.2&height=2.8&draught="
         "1.1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TRouteRun run(fService);
        const TRouteOutcome outcome = run.Run(cTwoWaypoints, ShipParams(c.Dimensions));
        const auto request = fPlanner.Last();
        EXPECT_EQ(request.Method, "GET");
        // The path is compared without its parameters; those are checked through the outcome's URL
        // below, where their order counts as well.
        EXPECT_EQ(request.Path, "/v1/json/gson");
        // The URL as the engine built it, in its order (the server sees the same parameters).
        EXPECT_EQ(outcome.Url,
                  fPlanner.Base() + QStringLiteral("/v1/json/gson?") + QString::fromStdString(c.Query));
        EXPECT_EQ(HeaderOf(request, "Authorization"), "");
        EXPECT_TRUE(outcome.Valid);
        // The whole list is compared, so an extra, missing or swapped event fails the case too.
        EXPECT_EQ(outcome.Events, (std::vector<std::string>{"observer-change", "change"}));
        ASSERT_EQ(run.LinePoints().size(), 2u);
        EXPECT_TRUE(run.Line->Ready());
    }
}

TEST_F(TZevroTest, Replies) {
    // The two points expected whenever a reply gives no usable route: a failed request still
    // leaves a line from start to end.
    const std::vector<TLatLng> straight{{52.1, 4.25}, {52.375, 4.9}};
    struct TCase {
        const char* Why;
        std::string Reply;
        int Status;
        // Also decides the expected failure flag and the last event, so a case can't ask for a
        // mixed outcome.
        bool Valid;
        std::vector<TLatLng> Line;
        QString Logged;
    };
    // Most failing cases answer with status 200, so validity has to come from the body as well. In
    // the case with latitude 152.2 the middle point is dropped and two remain: the line equals the
    // straight one, yet the outcome is valid.
    const TCase cases[] = {
        {"a route of three points",
         R"({"route":[{"latitude":52.1,"longitude":4.25},{"latitude":52.2,"longitude":4.5},{"latitude":52.375,"longitude":4.9}]})",
         200,
         true,
         {{52.1, 4.25}, {52.2, 4.5}, {52.375, 4.9}},
         "Zevro_Execute - END"},
        {"the planner found no plan", R"({"error":"no water here"})", 200, false, straight,
         "Geen routeplan gevonden (no water here) (code=10)"},
        {"an empty route", R"({"route":[]})", 200, false, straight, "Geen VNodes beschikbaar (code=13)"},
        {"no route member", R"({"other":1})", 200, false, straight, "Geen route gevonden (code=12)"},
        {"not JSON", "<html>gateway</html>", 200, false, straight, "EJSONParseException"},
        {"a refusal as a JSON string", R"("No Access To This API")", 200, false, straight,
         "Geen toegang tot de service verkregen. Controleer je service-sleutel (API key) (code=16)"},
        {"a point outside the range is skipped",
         R"({"route":[{"latitude":52.1,"longitude":4.25},{"latitude":152.2,"longitude":4.5},{"latitude":52.375,"longitude":4.9}]})",
         200, true, straight, "Zevro: point 1 missing valid lat/lng"},
        {"every point unusable is no route", R"({"route":[{"latitude":"x"},{"lat":1}]})", 200, false,
         straight, "Zevro: reply held no usable route point"},
        {"a server error", "oops", 500, false, straight, "Geen routeadvies ontvangen"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // Opened before the run and scoped to one case, so that the messages of this run are the
        // ones looked up at the end.
        TRoutesLog log;
        fPlanner.Answer(c.Reply, c.Status);
        TRouteRun run(fService);
        const TRouteOutcome outcome = run.Run(cTwoWaypoints, ShipParams(false));
        EXPECT_EQ(outcome.Valid, c.Valid);
        EXPECT_EQ(outcome.Failed, !c.Valid);
        EXPECT_EQ(outcome.Events.back(), c.Valid ? "change" : "error");
        const auto points = run.LinePoints();
        // Stops the case when the sizes differ, because the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(points.size(), c.Line.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_DOUBLE_EQ(points[i].Latitude, c.Line[i].Latitude);
            EXPECT_DOUBLE_EQ(points[i].Longitude, c.Line[i].Longitude);
        }
        // Holds for failures too: the line must not stay waiting after an error.
        EXPECT_TRUE(run.Line->Ready());
        EXPECT_TRUE(log.Holds(c.Logged)) << log.Text().toStdString();
    }
}

} // namespace
