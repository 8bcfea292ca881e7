/*
 * Checks the helpers that decide whether a route can be planned and that pass points between a
 * route and the line on a map. The first test runs a table of routes through RouteRequirementsMet.
 * The second copies points from a TMemoryLine into a TRoute and then from the route into another
 * line. It is one long sequence: later steps build on the points that earlier ones left behind.
 */
#include "uRouteUtils.h"

#include "TestSupport.h"
#include "uIniFile.h"
#include "uRoute.h"
#include "uRoutingService.h"

#include <gtest/gtest.h>

namespace {

// A line that keeps its points in memory, as the map's line shape does.
class TMemoryLine : public TRouteLine {
public:
    struct TPoint {
        double Lat, Lng, Alt;
    };
    int PointCount() const override { return static_cast<int>(Points.size()); }
    double PointLatitude(int aIndex) const override { return Points.at(static_cast<size_t>(aIndex)).Lat; }
    double PointLongitude(int aIndex) const override { return Points.at(static_cast<size_t>(aIndex)).Lng; }
    void ClearPoints() override {
        EXPECT_FALSE(Ready); // only rebuilt while not drawn
        Points.clear();
    }
    void AddPoint(double aLat, double aLng, double aAlt) override { Points.push_back({aLat, aLng, aAlt}); }
    void SetReady(bool aValue) override { Ready = aValue; }
    std::vector<TPoint> Points;
    // Starts out true, so an update that calls ClearPoints without calling SetReady(false) first
    // fails the check in there.
    bool Ready = true;
};

} // namespace

TEST(RouteUtils, RequirementsForPlanning) {
    TTempDir dir;
    // The services keep working with this ini object through a pointer, so it is declared before
    // them and destroyed after them.
    TIniFile ini(dir.File("main.ini"));
    TRouteService plain(&ini);
    TRouteService withVias(&ini);
    withVias.SetFeatures({TRouteServiceFeature::rsfViapoints});
    struct TCase {
        const char* Name;
        TRouteService* Service;
        std::vector<TGeoPointF> Waypoints;
        bool Met;
    };
    // A third waypoint is a via point and needs rsfViapoints. Latitude 90 and position (0, 0) are
    // refused even though two waypoints are present.
    const TCase cases[] = {
        {"two valid waypoints", &plain, {{52, 5}, {53, 6}}, true},
        {"three waypoints without via points", &plain, {{52, 5}, {52.5, 5.5}, {53, 6}}, false},
        {"three waypoints with via points", &withVias, {{52, 5}, {52.5, 5.5}, {53, 6}}, true},
        {"one waypoint", &withVias, {{52, 5}}, false},
        {"a waypoint at latitude 90", &plain, {{90, 5}, {53, 6}}, false},
        {"a waypoint without position", &plain, {{0, 0}, {53, 6}}, false},
        {"no service", nullptr, {{52, 5}, {53, 6}}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRoute route;
        route.SetRouteService(c.Service);
        for (const TGeoPointF& p : c.Waypoints)
            route.AddWaypoint(p.Lat, p.Lng);
        EXPECT_EQ(RouteRequirementsMet(&route), c.Met);
    }
    EXPECT_FALSE(RouteRequirementsMet(nullptr));
}

TEST(RouteUtils, ExchangesPointsWithTheMapLine) {
    TRoute route;
    route.AddWaypoint(52.0, 5.0);
    route.AddWaypoint(53.0, 6.0);
    TMemoryLine line;
    line.Points = {{52.0000004, 5.0000004, 0}, {52.5, 5.5, 0}, {53.1, 6.1, 0}};

    // No line given and none on the route: nothing happens.
    UpdateRoutePointsFromShape(&route);
    EXPECT_EQ(route.RoutePoints()->Count(), 0);

    route.SetRouteShape(&line);
    // The ends are matched, not equal indexes: waypoint 1 takes longitude 6.1 from the line's last
    // point, not 5.5 from its point 1.
    CorrectWayPointsFromShape(&route);
    EXPECT_EQ(route.Waypoints()->Items(0)->Latitude(), TGeoPoint::RoundTo6(52.0000004));
    EXPECT_EQ(route.Waypoints()->Items(1)->Longitude(), TGeoPoint::RoundTo6(6.1));

    // This stale point has to disappear: the count becomes 3, the number of line points, not 4.
    route.AddRoutepoint(1, 1);
    UpdateRoutePointsFromShape(&route);
    ASSERT_EQ(route.RoutePoints()->Count(), 3);
    EXPECT_EQ(route.RoutePoints()->Items(1)->Latitude(), TGeoPoint::RoundTo6(52.5));
    EXPECT_GT(route.GetRouteDistance(), 0);
    EXPECT_TRUE(route.DoUpdate());

    // Back to the line: points without a position are left out, altitudes are -9999.
    route.AddRoutepoint(); // at (0, 0, 0)
    TMemoryLine other;
    UpdateShapeFromRoutePoints(&route, &other);
    // The route holds 4 points by now; the one at (0, 0) is skipped, which leaves 3.
    ASSERT_EQ(other.Points.size(), 3u);
    EXPECT_TRUE(other.Ready);
    for (const auto& p : other.Points)
        EXPECT_EQ(p.Alt, -9999);
    EXPECT_EQ(other.Points[2].Lat, route.RoutePoints()->Items(2)->Latitude());
}
