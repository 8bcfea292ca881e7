#include "uRouteCorridor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The corridor worked out by construction, independently of GEOS: the union of one rectangle
// per leg (half-width either side; the first and last leg stretched by the half-width past
// the route's ends, the square ends) and, at every turn, the bevel triangle on the outer side
// (the vertex and the two legs' offset corners there). Border counts as inside.
bool InsideByConstruction(const std::vector<TVec2D>& aPath, double aHalfWidth, const TVec2D& aPt) {
    const std::size_t legs = aPath.size() - 1;
    for (std::size_t i = 0; i < legs; ++i) {
        const TVec2D a = aPath[i];
        const TVec2D d = aPath[i + 1] - a;
        const double len = d.Len();
        const TVec2D u = d * (1 / len);
        const TVec2D n{-u.Y, u.X};
        const double along = (aPt - a).Dot(u);
        const double beside = (aPt - a).Dot(n);
        const double lo = i == 0 ? -aHalfWidth : 0;
        const double hi = len + (i == legs - 1 ? aHalfWidth : 0);
        if (along >= lo && along <= hi && std::fabs(beside) <= aHalfWidth)
            return true;
    }
    auto cross = [](const TVec2D& a, const TVec2D& b) { return a.X * b.Y - a.Y * b.X; };
    for (std::size_t i = 1; i < legs; ++i) {
        const TVec2D v = aPath[i];
        const TVec2D d0 = v - aPath[i - 1];
        const TVec2D d1 = aPath[i + 1] - v;
        const double turn = cross(d0, d1);
        if (turn == 0)
            continue;
        // The outer side is to the right of a left turn and to the left of a right turn.
        const double side = turn > 0 ? -1 : 1;
        const TVec2D o0 = v + TVec2D{-d0.Y, d0.X} * (side * aHalfWidth / d0.Len());
        const TVec2D o1 = v + TVec2D{-d1.Y, d1.X} * (side * aHalfWidth / d1.Len());
        const double c0 = cross(o0 - v, aPt - v), c1 = cross(o1 - o0, aPt - o0), c2 = cross(v - o1, aPt - o1);
        if ((c0 >= 0 && c1 >= 0 && c2 >= 0) || (c0 <= 0 && c1 <= 0 && c2 <= 0))
            return true;
    }
    return false;
}

enum class TWhere { Inside, Border, Outside };

struct TProbe {
    std::string Why;
    TVec2D Pt;
    TWhere Where;
};

// Probes around a route east 1000 m, then a left turn north 1000 m, for half-width h.
std::vector<TProbe> ProbesFor(double h) {
    const double e = 0.5; // just outside
    return {
        {"middle of the first leg", {500, h - 1}, TWhere::Inside},
        {"on the port edge of the first leg", {500, h}, TWhere::Border},
        {"on the starboard edge of the first leg", {500, -h}, TWhere::Border},
        {"just beyond the port edge", {500, h + e}, TWhere::Outside},
        {"just beyond the starboard edge", {500, -h - e}, TWhere::Outside},
        {"in the square end before the start", {-h + 1, 0}, TWhere::Inside},
        {"on the square end before the start", {-h, 0}, TWhere::Border},
        {"on the corner of the square start", {-h, h}, TWhere::Border},
        {"just before the square start", {-h - e, 0}, TWhere::Outside},
        {"beside the corner of the square start", {-h - e, h}, TWhere::Outside},
        {"inside the second leg", {1000 - h + 1, 500}, TWhere::Inside},
        {"on the starboard edge of the second leg", {1000 + h, 500}, TWhere::Border},
        {"just beyond the second leg", {1000 + h + e, 500}, TWhere::Outside},
        {"just beyond the second leg to port", {1000 - h - e, 500}, TWhere::Outside},
        {"inside the square end past the last waypoint", {1000 + h - 1, 1000 + h - 1}, TWhere::Inside},
        {"on the square end past the last waypoint", {1000, 1000 + h}, TWhere::Border},
        {"just past the square end", {1000, 1000 + h + e}, TWhere::Outside},
        {"in the bevel at the outer side of the turn", {1000 + h / 2 - 1, -h / 2}, TWhere::Inside},
        {"on the bevel edge", {1000 + h / 2, -h / 2}, TWhere::Border},
        {"just outside the bevel edge", {1000 + h / 2 + e, -h / 2}, TWhere::Outside},
        {"where a mitre join would reach: outside a bevel", {1000 + h - 1, -h + 1}, TWhere::Outside},
        {"the inner corner of the turn", {1000 - h, h}, TWhere::Border},
        {"just off the inner corner", {1000 - h - e, h + e}, TWhere::Outside},
    };
}

} // namespace

TEST(RouteCorridor, ProbesAgreeWithTheCorridorWorkedOutByConstruction) {
    const std::vector<TVec2D> path = {{0, 0}, {1000, 0}, {1000, 1000}};
    const TGeosContext geos;
    // 50 m: the narrow corridor; 463 m: the wide one at 0.25 NM (whole metres, so that the
    // probes on the border are exact).
    for (double h : {50.0, 463.0}) {
        SCOPED_TRACE(h);
        const TRouteCorridor corridor(geos, path, h);
        EXPECT_EQ(corridor.PolygonCount(), 1);
        for (const TProbe& p : ProbesFor(h)) {
            SCOPED_TRACE(p.Why);
            const bool expected = p.Where != TWhere::Outside;
            ASSERT_EQ(InsideByConstruction(path, h, p.Pt), expected) << "the probe table itself is wrong";
            EXPECT_EQ(corridor.Contains(p.Pt), expected);
            EXPECT_EQ(corridor.ContainsNaive(p.Pt), expected);
            if (expected) {
                EXPECT_TRUE(corridor.Rect().Contains(p.Pt));
            }
        }
    }
}

TEST(RouteCorridor, MeanderingRouteAgreesPointByPoint) {
    // A zigzag with sharp and shallow turns both ways; a grid of points over its box.
    const std::vector<TVec2D> path = {{0, 0},       {700, 300},  {900, -400},
                                      {1300, -350}, {1100, 500}, {2000, 600}};
    const TGeosContext geos;
    const TRouteCorridor corridor(geos, path, 120);
    int inside = 0, total = 0;
    for (double x = -200; x <= 2200; x += 17)
        for (double y = -600; y <= 800; y += 13) {
            const TVec2D pt{x, y};
            const bool expected = InsideByConstruction(path, 120, pt);
            ASSERT_EQ(corridor.Contains(pt), expected) << x << "," << y;
            ASSERT_EQ(corridor.ContainsNaive(pt), expected) << x << "," << y;
            inside += expected;
            ++total;
        }
    EXPECT_GT(inside, total / 10); // the grid did reach into the corridor
}

TEST(RouteCorridor, DegenerateInputs) {
    const TGeosContext geos;
    const TRouteCorridor none(geos, {}, 50);
    EXPECT_EQ(none.PolygonCount(), 0);
    EXPECT_FALSE(none.Contains({0, 0}));
    const TRouteCorridor zero(geos, {{0, 0}, {100, 0}}, 0);
    EXPECT_EQ(zero.PolygonCount(), 0);
    // All waypoints on one metre: a square of the half-width around it.
    const TRouteCorridor spot(geos, {{10, 10}, {10, 10}}, 50);
    ASSERT_EQ(spot.PolygonCount(), 1);
    EXPECT_TRUE(spot.Contains({60, 60}));
    EXPECT_TRUE(spot.ContainsNaive({60, 60}));
    EXPECT_FALSE(spot.Contains({61, 10}));
    // A route that doubles back on itself still gives one corridor.
    const TRouteCorridor back(geos, {{0, 0}, {1000, 0}, {0, 0}}, 50);
    EXPECT_EQ(back.PolygonCount(), 1);
    EXPECT_TRUE(back.Contains({-50, 0}));
    EXPECT_FALSE(back.Contains({1051, 0}));
}
