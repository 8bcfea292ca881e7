/*
 * Checks how points along a route are measured and sorted, and how ship positions then turn into
 * arrival times, passed points and the next point. SortBy has to come first, because it builds the
 * route index on which each later fix is projected. UpdateFromFix then carries state from one fix
 * to the next, so the order of the calls within a test matters. Most tests use a fixture with a
 * single straight leg, on which the expected distances and times can be worked out by hand. The
 * remaining tests cover taking over progress, copying, and the lifetime of markers.
 */
#include "uECShapes.h"
#include "uPointsOnRoute.h"
#include "uWaypoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// A route due east along the equator from 0° to 0.1°: one leg of 6 NM = 11112 m, so a point
// at longitude x lies x × 111120 m along it.
constexpr double cMetresPerDegree = 111120;
constexpr double cNoon = 46000.5; // a TDateTime at 12:00:00
// A TDateTime counts in days, so a second is this fraction of one.
constexpr double cSecond = 1.0 / 86400;

// Shapes keeps the order in which the longitudes were given, while List is in route order after
// the sort, so the same index can mean different markers in the two. The markers lie 0.0002° north
// of the route, about 22 m, which gives them a positive offset.
struct TRouteFixture {
    explicit TRouteFixture(const std::vector<double>& aPointLongitudes, double aRouteEnd = 0.1) {
        Waypoints.AppendWpt(0, 0);
        Waypoints.AppendWpt(0, aRouteEnd);
        for (double lng : aPointLongitudes)
            Shapes.push_back(Group.Markers().Add(0.0002, lng));
        // Added out of order on purpose: the sort puts them along the route.
        for (auto it = Shapes.rbegin(); it != Shapes.rend(); ++it)
            List.AddUnique(*it);
        List.SortBy(&Waypoints);
    }
    // The ship at the place that lies aS_M along the route.
    void Fix(double aS_M, double aKnots, double aTime = cNoon, double aBesideDeg = 0) {
        // Turns metres into a longitude: 5556 m becomes 0.05°. aBesideDeg is the latitude, so a
        // positive value puts the ship north of the route.
        List.UpdateFromFix(aTime, aBesideDeg, aS_M / cMetresPerDegree, aKnots, 90, 90);
    }
    int IndexOf(const TECShape* aShape) const {
        for (int i = 0; i < List.Count(); ++i)
            if (List[i]->Shape() == aShape)
                return i;
        return -1;
    }

    // Members are destroyed in reverse order, so List goes before the Waypoints and the Group it
    // was filled from. Keep it declared last.
    TECShapes Group;
    TWaypoints Waypoints;
    std::vector<TECShapeMarker*> Shapes;
    TPointsOnRoute List;
};

} // namespace

TEST(PointsOnRoute, SortByMeasuresAndOrdersAlongTheRoute) {
    TRouteFixture fx({0.05, 0.01, 0.09, 0.02});
    ASSERT_EQ(fx.List.Count(), 4);
    // The longitudes in ascending order times 111120 m, so 0.01° gives 1111.2 m. Divided by 1852
    // that is 0.6, the distance to the point of departure in nautical miles.
    const double expectedS[] = {1111.2, 2222.4, 5556, 10000.8};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(fx.List[i]->RouteS_M(), expectedS[i], 1e-6);
        EXPECT_NEAR(fx.List[i]->DistanceToPointOfDeparture(), expectedS[i] / 1852, 1e-9);
        EXPECT_EQ(fx.List[i]->SegIndex(), 0);
        EXPECT_GT(fx.List[i]->OffsetToRoute_M(), 0); // north of an eastbound route: port
        EXPECT_EQ(fx.List[i]->ETA_Sec(), -1);
    }
    EXPECT_FALSE(fx.List.HasShipFix());
    EXPECT_EQ(fx.List.NextIndex(), -1);
    EXPECT_TRUE(fx.List.OwnsRouteIndex());
}

// The first fix on a fresh list: 6 knots cover 1111.2 m in 360 s.
TEST(PointsOnRoute, EtaTableForFirstFixes) {
    // Flags left out of Passed are false, so {true, true} means that the first two points are
    // behind. In the row at 0.03° the third point is 0.02° ahead, 2222.4 m, which 6 knots cover in
    // 720 s. An ETA of -1 stands for none: the point is abeam or behind, or the ship is too slow.
    struct TCase {
        const char* Why;
        double ShipLng;
        double BesideDeg;
        double Knots;
        int ETA[4];
        bool Passed[4];
        int NextIndex;
    } const cases[] = {
        {"at the start, on the route", 0, 0, 6, {360, 720, 1800, 3240}, {}, 0},
        {"at the start, 111 m beside the route", 0, 0.001, 6, {360, 720, 1800, 3240}, {}, 0},
        {"twice the speed, half the time", 0, 0, 12, {180, 360, 900, 1620}, {}, 0},
        {"0.5 knots is the least speed with an ETA", 0, 0, 0.5, {4320, 8640, 21600, 38880}, {}, 0},
        {"0.4 knots: no ETA at all", 0, 0, 0.4, {-1, -1, -1, -1}, {}, 0},
        {"between points 2 and 3: the first two are behind",
         0.03,
         0,
         6,
         {-1, -1, 720, 2160},
         {true, true},
         2},
        {"beside the route between points 2 and 3", 0.03, -0.002, 6, {-1, -1, 720, 2160}, {true, true}, 2},
        {"exactly abeam point 2: not yet passed, no ETA", 0.02, 0, 6, {-1, -1, 1080, 2520}, {true}, 1},
        {"beyond the end: all behind", 0.105, 0, 6, {-1, -1, -1, -1}, {true, true, true, true}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TRouteFixture fx({0.01, 0.02, 0.05, 0.09});
        fx.List.UpdateFromFix(cNoon, c.BesideDeg, c.ShipLng, c.Knots, 90, 90);
        EXPECT_TRUE(fx.List.HasShipFix());
        // Past the end the ship is held at the last waypoint: 0.105° counts as 0.1°, 11112 m. The
        // last point, at 10000.8 m, then has a distance of -1111.2 m, negative because it lies
        // behind.
        EXPECT_NEAR(fx.List.LastShipS_M(), std::min(c.ShipLng, 0.1) * cMetresPerDegree, 1e-6);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const TPointOnRoute* p = fx.List[i];
            EXPECT_EQ(p->ETA_Sec(), c.ETA[i]);
            EXPECT_NEAR(p->RouteDistToShip_M(), p->RouteS_M() - fx.List.LastShipS_M(), 1e-9);
            EXPECT_EQ(p->Passed(), c.Passed[i]);
            EXPECT_EQ(p->Skipped(), c.Passed[i]); // behind at the first fix: skipped
            // A skipped point has no time, since no pair of fixes saw the ship cross it.
            EXPECT_EQ(p->TimePassed(), 0);
        }
        EXPECT_EQ(fx.List.NextIndex(), c.NextIndex);
    }
}

TEST(PointsOnRoute, PassingBetweenFixesIsTimedByInterpolation) {
    TRouteFixture fx({50.0 / cMetresPerDegree, 150.0 / cMetresPerDegree, 500.0 / cMetresPerDegree});
    fx.Fix(100, 6, cNoon);
    EXPECT_TRUE(fx.List[0]->Skipped());
    EXPECT_FALSE(fx.List[1]->Passed());
    // The point at 150 m is halfway between the fixes at 100 m and 200 m, so it gets half of the
    // 10 seconds between them.
    fx.Fix(200, 6, cNoon + 10 * cSecond);
    const TPointOnRoute* p = fx.List[1];
    EXPECT_TRUE(p->Passed());
    EXPECT_FALSE(p->Skipped());
    EXPECT_NEAR(p->TimePassed(), cNoon + 5 * cSecond, 1e-3 * cSecond); // 12:00:05
    EXPECT_EQ(fx.List.NextIndex(), 2);
    EXPECT_EQ(fx.List[2]->ETA_Sec(), 97); // 300 m at 3.0867 m/s
    // The same fix time again: no time passes, the crossing gets the fix's own time.
    fx.Fix(600, 6, cNoon + 10 * cSecond);
    EXPECT_NEAR(fx.List[2]->TimePassed(), cNoon + 10 * cSecond, 1e-9);
}

TEST(PointsOnRoute, SmallStepsBackAreJitterLargerOnesAreAccepted) {
    TRouteFixture fx({500.0 / cMetresPerDegree, 990.0 / cMetresPerDegree, 2000.0 / cMetresPerDegree});
    fx.Fix(900, 6, cNoon);
    fx.Fix(1000, 6, cNoon + 20 * cSecond);
    ASSERT_TRUE(fx.List[1]->Passed());
    fx.Fix(960, 6, cNoon + 30 * cSecond); // 40 m back
    EXPECT_NEAR(fx.List.LastShipS_M(), 1000, 1e-6);
    // The step is measured from the last accepted position. Measured from the ignored fix at 960 m
    // it would be just 20 m and would count as jitter too.
    fx.Fix(940, 6, cNoon + 40 * cSecond); // 60 m back from 1000
    EXPECT_NEAR(fx.List.LastShipS_M(), 940, 1e-6);
    EXPECT_TRUE(fx.List[1]->Passed()); // passed stays passed
    // The point at 990 m is ahead again and its distance is positive, yet it stays passed, so
    // NextIndex does not return to it.
    EXPECT_NEAR(fx.List[1]->RouteDistToShip_M(), 50, 1e-6);
    EXPECT_EQ(fx.List.NextIndex(), 2);
}

TEST(PointsOnRoute, AfterTheFirstFixOnlyNearbyLegsAreSearched) {
    // 200 legs of 0.001° (111.12 m) along the equator.
    TECShapes group;
    TWaypoints wpts;
    for (int i = 0; i <= 200; ++i)
        wpts.AppendWpt(0, i * 0.001);
    TPointsOnRoute list;
    list.AddUnique(group.Markers().Add(0, 0.19));
    list.SortBy(&wpts);
    list.UpdateFromFix(cNoon, 0, 0.0005, 6, 0, 0);
    EXPECT_EQ(list.LastShipSegIndex(), 0);
    // A jump to leg 150: only legs 0..60 are searched, so the ship lands at the end of leg 60.
    list.UpdateFromFix(cNoon + cSecond, 0, 0.1505, 6, 0, 0);
    EXPECT_EQ(list.LastShipSegIndex(), 60);
    EXPECT_NEAR(list.LastShipS_M(), 61 * 111.12, 1e-6);
    // From there the window reaches leg 120.
    list.UpdateFromFix(cNoon + 2 * cSecond, 0, 0.1505, 6, 0, 0);
    // The window moves along with the ship, from leg 60 to leg 120, so a position far ahead is
    // approached in steps over several fixes.
    EXPECT_EQ(list.LastShipSegIndex(), 120);
}

TEST(PointsOnRoute, FixWithoutIndexOrProjectionChangesNothing) {
    TPointsOnRoute unsorted;
    TECShapeMarker loose(0, 0.01);
    unsorted.AddUnique(&loose);
    unsorted.UpdateFromFix(cNoon, 0, 0, 6, 0, 0);
    EXPECT_FALSE(unsorted.HasShipFix());

    TWaypoints spot;
    spot.AppendWpt(0, 0);
    spot.AppendWpt(0, 0);
    unsorted.SortBy(&spot); // an index whose only leg has no length
    unsorted.UpdateFromFix(cNoon, 0, 0, 6, 0, 0);
    EXPECT_FALSE(unsorted.HasShipFix());
    EXPECT_EQ(unsorted[0]->SegIndex(), -1);
    // The largest double keeps an unmeasured point from looking close to the route, which an
    // offset of 0 would do.
    EXPECT_EQ(unsorted[0]->OffsetToRoute_M(), std::numeric_limits<double>::max());
}

TEST(PointsOnRoute, ProgressIsTakenOverByANewScanOfTheSameRoute) {
    TRouteFixture old({0.01, 0.02, 0.05, 0.09});
    old.Fix(3333.6, 6, cNoon);
    old.Fix(6667.2, 6, cNoon + 60 * cSecond);
    ASSERT_TRUE(old.List[2]->Passed());
    // The ship went from 3333.6 m to 6667.2 m in 60 s and crossed the point at 5556 m after two
    // thirds of that, so this time is about 40 s past noon.
    const double passedAt = old.List[2]->TimePassed();

    // The new scan finds the same markers and one more just behind the ship.
    TPointsOnRoute fresh;
    for (TECShapeMarker* m : old.Shapes)
        fresh.AddUnique(m);
    // At 6111.6 m this marker is behind the ship at 6667.2 m, but the old list did not hold it
    // when the ship went by. It must therefore come out as passed and skipped, without a crossing
    // time.
    TECShapeMarker* extra = old.Group.Markers().Add(0.0002, 0.055);
    fresh.AddUnique(extra);
    fresh.SortBy(&old.Waypoints);
    fresh.TakeOverProgressFrom(&old.List);

    ASSERT_EQ(fresh.Count(), 5);
    // In route order: 0.01°, 0.02°, 0.05°, the extra marker at 0.055°, and 0.09°. The third was
    // crossed between two fixes, so it is passed without being skipped.
    struct {
        bool Passed, Skipped;
    } const expected[] = {{true, true}, {true, true}, {true, false}, {true, true}, {false, false}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fresh[i]->Passed(), expected[i].Passed);
        EXPECT_EQ(fresh[i]->Skipped(), expected[i].Skipped);
    }
    EXPECT_EQ(fresh[2]->TimePassed(), passedAt);
    EXPECT_EQ(fresh[3]->Shape(), extra);
    EXPECT_TRUE(fresh.HasShipFix());
    EXPECT_EQ(fresh.LastShipS_M(), old.List.LastShipS_M());
    EXPECT_EQ(fresh.NextIndex(), 4);

    // A list of a route with another number of legs takes nothing over.
    TWaypoints other;
    other.AppendWpt(0, 0);
    other.AppendWpt(0, 0.05);
    other.AppendWpt(0, 0.1);
    TPointsOnRoute third;
    third.AddUnique(old.Shapes[0]);
    third.SortBy(&other);
    third.TakeOverProgressFrom(&old.List);
    EXPECT_FALSE(third.HasShipFix());
    EXPECT_FALSE(third[0]->Passed());
}

TEST(PointsOnRoute, AddUniqueCopyAndShortRoutes) {
    TRouteFixture fx({0.02, 0.01});
    EXPECT_EQ(fx.List.AddUnique(fx.Shapes[0]), nullptr);
    EXPECT_EQ(fx.List.Count(), 2);
    EXPECT_TRUE(fx.List.ContainsShape(fx.Shapes[1]));
    TECShapeMarker stranger(0, 0);
    EXPECT_FALSE(fx.List.ContainsShape(&stranger));

    fx.Fix(1500, 6, cNoon);
    TPointsOnRoute copy;
    copy.CopyFrom(&fx.List);
    EXPECT_EQ(copy.RouteIndex(), fx.List.RouteIndex());
    // The copy borrows the index of its source, so the source must live as long as the copy uses
    // it.
    EXPECT_FALSE(copy.OwnsRouteIndex());
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy[0]->Shape(), fx.List[0]->Shape());
    EXPECT_TRUE(copy[0]->Skipped());
    EXPECT_EQ(copy[1]->ETA_Sec(), fx.List[1]->ETA_Sec());
    EXPECT_EQ(copy.NextIndex(), 1);
    EXPECT_EQ(copy.AddUnique(fx.Shapes[0]), nullptr);

    // A route of one waypoint: neither measured nor sorted.
    TPointsOnRoute list;
    list.AddUnique(fx.Shapes[0]); // 0.02
    list.AddUnique(fx.Shapes[1]); // 0.01
    TWaypoints one;
    one.AppendWpt(0, 0);
    // One waypoint makes no leg to measure along, so the points keep the order in which they were
    // added and no index is built. A null route has the same outcome.
    list.SortBy(&one);
    list.SortBy(nullptr);
    EXPECT_EQ(list[0]->Shape(), fx.Shapes[0]);
    EXPECT_EQ(list.RouteIndex(), nullptr);
    EXPECT_EQ(list[0]->GetLatitude(), 0.0002);
    TPointOnRoute empty;
    EXPECT_EQ(empty.GetLatitude(), 0);
    EXPECT_EQ(empty.ETA_Sec(), -1);
}

TEST(PointsOnRoute, PointKeepsAMarkerRemovedFromItsGroupAlive) {
    TRouteFixture fx({0.01});
    TECShapeMarker* m = fx.Shapes[0];
    // This takes the marker out of the group, after which the point in the list is what still
    // holds on to it.
    m->Remove();
    EXPECT_EQ(fx.Group.Markers().Count(), 0);
    EXPECT_EQ(fx.List[0]->GetLongitude(), 0.01); // still readable (ASan would object otherwise)
}
