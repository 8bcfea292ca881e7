#include "uRoutePoints.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// P1 → P2 runs north along 5°E for 6 nm, P2 → P3 runs east along 52.1°N.
void FillThreePoints(TRoutePoints& aPoints) {
    aPoints.AppendWpt(52.0, 5.0);
    aPoints.AppendWpt(52.1, 5.0);
    aPoints.AppendWpt(52.1, 5.2);
    aPoints.DetermineLegs();
}

} // namespace

TEST(RoutePoints, LegsRunBetweenSuccessivePoints) {
    TRoutePoints points;
    FillThreePoints(points);
    ASSERT_EQ(points.Legs()->Count(), 2);
    const TLeg* first = points.Legs()->Items(0);
    const TLeg* second = points.Legs()->Items(1);
    EXPECT_EQ(first->WptA(), points.Items(0));
    EXPECT_EQ(first->WptB(), points.Items(1));
    EXPECT_EQ(second->WptA(), points.Items(1));
    EXPECT_EQ(first->Course(), 0);
    EXPECT_EQ(first->CourseInv(), 180);
    EXPECT_EQ(second->Course(), 90);
    EXPECT_NEAR(first->Distance(), 6.0, 1e-9);
    EXPECT_NEAR(points.Distance(), first->Distance() + second->Distance(), 1e-12);
    EXPECT_TRUE(first->IsFirst());
    EXPECT_FALSE(first->IsLast());
    EXPECT_TRUE(second->IsLast());
    EXPECT_EQ(first->Next(), second);
    EXPECT_EQ(second->Previous(), first);
    EXPECT_EQ(second->Next(), nullptr);
    EXPECT_EQ(first->Previous(), nullptr);
    EXPECT_NEAR(second->DistanceToA(52.1, 5.0), 0, 1e-12);
    EXPECT_NEAR(first->DistanceToB(52.0, 5.0), 6.0, 1e-9);
}

TEST(RoutePoints, TooFewPointsHaveNoLegs) {
    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        TRoutePoints points;
        if (n == 1)
            points.AppendWpt(52.0, 5.0);
        points.DetermineLegs();
        EXPECT_EQ(points.Legs()->Count(), 0);
        EXPECT_EQ(points.Distance(), 0);
        const TGeoPoint anywhere(52.05, 5.1);
        EXPECT_EQ(points.XTE(anywhere), 0);
        EXPECT_EQ(points.ATD(anywhere), 0);
    }
}

TEST(RoutePoints, CrossTrackAndAlongTrackUseTheFirstLegBesideThePosition) {
    TRoutePoints points;
    FillThreePoints(points);
    struct TCase {
        const char* Name;
        double Lat, Lng;
        int Leg; // index of the leg beside the position, -1 for none
        double XTE, ATD;
    };
    const TCase cases[] = {
        // East of the northbound leg is starboard (negative), west is port (positive).
        {"east of the first leg", 52.05, 5.01, 0, -0.369, 3.0},
        {"west of the first leg", 52.05, 4.99, 0, 0.369, 3.0},
        // Beside the middle of the second leg, beyond the end of the first: the ATD counts
        // from P2, not from the start of the route.
        {"north of the second leg", 52.11, 5.1, 1, 0.6, 3.685},
        // A position behind the start of the first leg has its foot before P1, so it lies
        // beside no leg at all.
        {"behind the start", 51.95, 5.0, -1, 0, 0},
        {"past the end", 52.1, 5.3, -1, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TGeoPoint pos(c.Lat, c.Lng);
        const TLeg* leg = points.Legs()->PerpendicularLeg(pos);
        EXPECT_EQ(leg ? points.Legs()->IndexOf(leg) : -1, c.Leg);
        EXPECT_NEAR(points.XTE(pos), c.XTE, 0.005);
        EXPECT_NEAR(points.ATD(pos), c.ATD, 0.005);
    }
}

TEST(RoutePoints, IntendedLegStartsAtTheIntendedPoint) {
    TRoutePoints points;
    FillThreePoints(points);
    points.SetIntendedRoutepoint(points.Items(1));
    EXPECT_EQ(points.IntendedLeg(), points.Legs()->Items(1));
    points.SetIntendedRoutepoint(points.Items(2));
    EXPECT_EQ(points.IntendedRoutepoint(), points.Items(2));
    EXPECT_EQ(points.IntendedLeg(), nullptr);
    points.SetIntendedRoutepoint(nullptr);
    EXPECT_EQ(points.IntendedLeg(), nullptr);

    // A rebuild keeps the intended point and finds its new leg.
    points.SetIntendedRoutepoint(points.Items(0));
    points.DetermineLegs();
    EXPECT_EQ(points.IntendedRoutepoint(), points.Items(0));
    EXPECT_EQ(points.IntendedLeg(), points.Legs()->Items(0));
}

TEST(RoutePoints, RemovingAPointDropsTheLegsThatPointAtIt) {
    TRoutePoints points;
    FillThreePoints(points);
    points.SetIntendedRoutepoint(points.Items(1));
    const double distance = points.Distance();
    points.Delete(1);
    EXPECT_EQ(points.IntendedRoutepoint(), nullptr);
    EXPECT_EQ(points.IntendedLeg(), nullptr);
    EXPECT_EQ(points.Legs()->Count(), 0);
    EXPECT_EQ(points.Distance(), distance); // as of the last DetermineLegs
    EXPECT_EQ(points.XTE(TGeoPoint(52.05, 5.01)), 0);
    points.DetermineLegs();
    EXPECT_EQ(points.Legs()->Count(), 1);
}

TEST(RoutePoints, LoadingReplacesThePointsAndRebuildsTheLegs) {
    TRoutePoints source;
    FillThreePoints(source);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    source.ToStream(&buffer);

    TRoutePoints points;
    FillThreePoints(points);
    // The same identities as the stored points: the intended point carries over.
    points.Items(1)->SetGUID(source.Items(1)->GUID());
    points.SetIntendedRoutepoint(points.Items(1));
    points.AppendWpt(53, 6);
    buffer.seek(0);
    points.LoadFromStream(&buffer);
    ASSERT_EQ(points.Count(), 3);
    EXPECT_EQ(points.Legs()->Count(), 2);
    EXPECT_NEAR(points.Distance(), source.Distance(), 1e-12);
    ASSERT_NE(points.IntendedRoutepoint(), nullptr);
    EXPECT_EQ(points.IntendedRoutepoint(), points.Items(1));
    EXPECT_EQ(points.IntendedLeg(), points.Legs()->Items(1));
}
