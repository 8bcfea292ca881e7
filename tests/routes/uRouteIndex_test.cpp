#include "uObject.h"
#include "uRouteIndex.h"
#include "uWaypoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

namespace {

std::unique_ptr<TWaypoints> Route(std::initializer_list<std::pair<double, double>> aPoints) {
    auto w = std::make_unique<TWaypoints>();
    for (const auto& [lat, lng] : aPoints)
        w->AppendWpt(lat, lng);
    return w;
}

// Hand-computed on the sphere of 6,371,000 m: 0.001° of latitude is 6371000 × 0.001 × π/180
// = 111.19492664 m; the same in longitude near the equator is that times cos(0.005°)
// = 111.19492622 m. A leg of 0.01° along the equator or a meridian is 0.6 NM = 1111.2 m.
constexpr double cMilliDegLat = 111.19492664455873;
constexpr double cMilliDegLon = 111.19492622115985;
constexpr double cLegM = 1111.2;

struct TProjectionCase {
    const char* Why;
    double Lat, Lng;
    int SegIndex;
    double T, S_M, Offset_M;
};

void ExpectProjection(const TRouteIndex& aIndex, const TProjectionCase& c) {
    SCOPED_TRACE(c.Why);
    const TRouteProjection p = aIndex.ProjectToRoute(c.Lat, c.Lng);
    ASSERT_TRUE(p.Valid);
    EXPECT_EQ(p.SegIndex, c.SegIndex);
    EXPECT_NEAR(p.T, c.T, 1e-9);
    EXPECT_NEAR(p.S_M, c.S_M, 1e-6);
    EXPECT_NEAR(p.Offset_M, c.Offset_M, 1e-6);
}

} // namespace

TEST(RouteIndex, ProjectionsOntoAnEastThenNorthRoute) {
    // (0,0) east to (0,0.01), then north to (0.01,0.01).
    auto wpts = Route({{0, 0}, {0, 0.01}, {0.01, 0.01}});
    const TRouteIndex index(wpts.get());
    ASSERT_EQ(index.SegmentCount(), 2);
    EXPECT_NEAR(index.SegLengths()[0], cLegM, 1e-6);
    EXPECT_NEAR(index.CumulativeS()[1], cLegM, 1e-6);
    const TProjectionCase cases[] = {
        {"before the start: onto the first waypoint, offset is the distance to it", 0, -0.001, 0, 0, 0,
         cMilliDegLon},
        {"beyond the end: onto the last waypoint", 0.011, 0.01, 1, 1, 2 * cLegM, cMilliDegLat},
        {"on the middle vertex: a tie of both legs goes to the lower one", 0, 0.01, 0, 1, cLegM, 0},
        {"north of the eastbound leg is port: positive", 0.001, 0.005, 0, 0.5, cLegM / 2, cMilliDegLat},
        {"south of the eastbound leg is starboard: negative", -0.001, 0.005, 0, 0.5, cLegM / 2,
         -cMilliDegLat},
        {"east of the northbound leg is starboard", 0.005, 0.011, 1, 0.5, 1.5 * cLegM, -cMilliDegLon},
        {"exactly on a leg: +0", 0, 0.0025, 0, 0.25, cLegM / 4, 0},
    };
    for (const auto& c : cases)
        ExpectProjection(index, c);
    const TRouteProjection onRoute = index.ProjectToRoute(0, 0.0025);
    EXPECT_FALSE(std::signbit(onRoute.Offset_M));
}

TEST(RouteIndex, ZeroLengthLegIsSkipped) {
    auto wpts = Route({{0, 0}, {0, 0}, {0, 0.01}});
    const TRouteIndex index(wpts.get());
    EXPECT_EQ(index.SegLengths()[0], 0);
    ExpectProjection(index, {"the second leg takes it; the first has no length", 0.001, 0.005, 1, 0.5,
                             cLegM / 2, cMilliDegLat});
    // All legs of no length: no projection.
    auto spot = Route({{52, 5}, {52, 5}});
    const TRouteProjection p = TRouteIndex(spot.get()).ProjectToRoute(52.001, 5);
    EXPECT_FALSE(p.Valid);
    EXPECT_EQ(p.SegIndex, -1);
}

TEST(RouteIndex, RouteAcrossTheDateLineStaysOneShortLine) {
    // Eastbound from 179.995° E to 179.995° W: 0.01° of longitude, 1111.2 m. The plane's origin
    // is on the equator here, so a milli-degree of longitude is as long as one of latitude.
    auto wpts = Route({{0, 179.995}, {0, -179.995}});
    const TRouteIndex index(wpts.get());
    EXPECT_NEAR(index.SegLengths()[0], cLegM, 1e-6);
    EXPECT_NEAR(index.Points()[1].X - index.Points()[0].X, 10 * cMilliDegLat, 1e-6);
    const TProjectionCase cases[] = {
        {"on the date line, north of the route", 0.001, 180, 0, 0.5, cLegM / 2, cMilliDegLat},
        {"the same place written as -180", 0.001, -180, 0, 0.5, cLegM / 2, cMilliDegLat},
        {"west of the line, on the route", 0, 179.999, 0, 0.4, 0.4 * cLegM, 0},
        {"east of the line, south of the route", -0.001, -179.998, 0, 0.7, 0.7 * cLegM, -cMilliDegLat},
        {"beyond the end", 0, -179.994, 0, 1, cLegM, cMilliDegLat},
    };
    for (const auto& c : cases)
        ExpectProjection(index, c);
}

TEST(RouteIndex, LegWindowIsClampedAndOrdered) {
    auto wpts = Route({{0, 0}, {0, 0.01}, {0, 0.02}, {0, 0.03}});
    const TRouteIndex index(wpts.get());
    struct TCase {
        const char* Why;
        int Lo, Hi;
        int SegIndex;
        double S_M;
    } const cases[] = {
        {"whole route", -1, 2, 2, 2.5 * cLegM},
        {"only the first leg: clamped to its end", 0, 0, 0, cLegM},
        {"bounds given the wrong way round", 1, 0, 1, 2 * cLegM},
        {"bounds beyond the route are clamped", 7, 9, 2, 2.5 * cLegM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        const TRouteProjection p = index.ProjectToRoute(0.0005, 0.025, c.Lo, c.Hi);
        ASSERT_TRUE(p.Valid);
        EXPECT_EQ(p.SegIndex, c.SegIndex);
        EXPECT_NEAR(p.S_M, c.S_M, 1e-6);
    }
}

TEST(RouteIndex, FewerThanTwoWaypointsRaise) {
    auto one = Route({{52, 5}});
    for (const TWaypoints* w :
         {static_cast<const TWaypoints*>(nullptr), static_cast<const TWaypoints*>(one.get())}) {
        try {
            TRouteIndex index(w);
            ADD_FAILURE() << "no exception";
        } catch (const EQuillError& e) {
            EXPECT_EQ(e.Message(), "TRouteIndex: Waypoints must contain at least 2 points.");
        }
    }
}

TEST(RouteIndex, WholeRouteSearchFindsWhatTestingEveryLegFinds) {
    // A route that winds and crosses itself, with short and long legs and repeated points;
    // positions on, near and far from it. The whole-route search goes through the legs' grid,
    // the explicit range 0..n-1 tests every leg in order: the answers must be identical.
    std::mt19937 rnd(7);
    std::uniform_real_distribution<double> step(-0.01, 0.01), wide(-0.5, 0.5);
    TWaypoints wpts;
    double lat = 52, lng = 5;
    for (int i = 0; i < 400; ++i) {
        wpts.AppendWpt(lat, lng);
        if (i % 50 == 0)
            wpts.AppendWpt(lat, lng); // a leg of no length
        const double scale = i % 97 == 0 ? 20 : 1;
        lat += step(rnd) * scale;
        lng += step(rnd) * scale;
    }
    const TRouteIndex index(&wpts);
    const int n = index.SegmentCount();
    std::vector<std::pair<double, double>> probes;
    for (int i = 0; i < 3000; ++i) {
        const TWaypoint* w = wpts[static_cast<int>(rnd() % static_cast<unsigned>(wpts.Count()))];
        const double spread = i % 3 == 0 ? 0.0 : i % 3 == 1 ? 0.02 : 1.0;
        probes.emplace_back(w->Latitude() + wide(rnd) * spread, w->Longitude() + wide(rnd) * spread);
    }
    probes.emplace_back(wpts[10]->Latitude(), wpts[10]->Longitude()); // on a vertex: a tie
    probes.emplace_back(-60, 120);                                    // the far side of the world
    for (const auto& [pLat, pLng] : probes) {
        const TRouteProjection g = index.ProjectToRoute(pLat, pLng);
        const TRouteProjection l = index.ProjectToRoute(pLat, pLng, 0, n - 1);
        ASSERT_EQ(g.Valid, l.Valid) << pLat << "," << pLng;
        ASSERT_EQ(g.SegIndex, l.SegIndex) << pLat << "," << pLng;
        ASSERT_EQ(g.T, l.T);
        ASSERT_EQ(g.S_M, l.S_M);
        ASSERT_EQ(g.Offset_M, l.Offset_M);
    }
}
