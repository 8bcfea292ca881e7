// Rhumb-line sailing and the degree trigonometry under it.
//
// Reference values were computed independently of this code with the textbook spherical
// formulas, in a desk calculation (Python, double precision):
//   meridional parts  M(φ) = ln tan(45° + φ/2), in degrees of arc (× 60 gives the minutes of
//                     a spherical meridional-parts table: 60° → 4527.37');
//   course            C = atan2(Δλ, ΔM) reduced to 0..360, Δλ taken the short way;
//   distance          D = |Δφ × 60 / cos C|, or |Δλ| × 60 × cos φ along a parallel.
#include "TPUMar1.h"
#include "TPUMath1.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(TPUMath1, DegreeTrigonometry) {
    EXPECT_NEAR(COSG(60), 0.5, 1e-15);
    EXPECT_NEAR(COSG(180), -1, 1e-15);
    bool fout = true;
    EXPECT_NEAR(TANG(45, fout), 1, 1e-15);
    EXPECT_FALSE(fout); // cleared on entry
    EXPECT_NEAR(TANG(-30, fout), -1 / std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(ARCTANG(1), 45, 1e-13);
    EXPECT_NEAR(ARCTANG(-1e300), -90, 1e-13);
}

TEST(TPUMar1, LongitudeDifference) {
    struct TCase {
        double lA, lB, expected;
    } cases[] = {
        {4, 5, 1},       {5, 4, -1},    {179, -179, 2}, // eastward across the antimeridian
        {-179, 179, -2},                                // westward across it
        {-90, 90, 180},                                 // exactly half way round stays as it is
        {90, -90, -180}, {0, 180, 180}, {181, 0, 0},    // a longitude out of range gives no difference at all
        {0, -180.5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lA << " -> " << c.lB);
        EXPECT_DOUBLE_EQ(LENGTE_VERSCHIL(c.lA, c.lB), c.expected);
    }
}

TEST(TPUMar1, MeridionalParts) {
    bool err = true;
    EXPECT_NEAR(VERGROTENDE_BREEDTE(0, err), 0, 1e-13);
    EXPECT_FALSE(err);
    // Spherical table value for 60°: 4527.3678 minutes of arc.
    EXPECT_NEAR(VERGROTENDE_BREEDTE(60, err) * 60, 4527.367757413, 1e-6);
    EXPECT_NEAR(VERGROTENDE_BREEDTE(-60, err) * 60, -4527.367757413, 1e-6);
    // The poles are moved to ±89.99999991°, which has finite parts. So close to the pole the
    // tangent magnifies the last bits of the degree factor, hence the wider margin.
    EXPECT_NEAR(VERGROTENDE_BREEDTE(90, err), 1201.196288622614, 1e-4);
    EXPECT_FALSE(err);
    EXPECT_NEAR(VERGROTENDE_BREEDTE(-90, err), -1201.196288622614, 1e-4);
    // Beyond the pole there is nothing to compute: an error and 0, never NaN.
    EXPECT_EQ(VERGROTENDE_BREEDTE(95, err), 0);
    EXPECT_TRUE(err);
}

TEST(TPUMar1, CourseAndDistanceAgainstReference) {
    struct TCase {
        const char* what;
        double bA, lA, bB, lB, course, distance;
    } cases[] = {
        {"north-east from the origin", 0, 0, 1, 1, 44.9985454851, 84.8506597446},
        {"North Sea leg", 52, 4, 53, 5, 31.3300223986, 70.2422722555},
        {"south-west across the Bay", 50, -5, 40, -20, 226.5766521071, 872.8751457912},
        {"north-east across the antimeridian", 10, 179, 11, -179, 63.0456607282, 132.3684304884},
        {"south-west across the antimeridian", -10, -179.5, -12, 179.5, 206.1411943843, 133.6733035689},
        {"almost due east, Cape Town to Perth", -33.9, 18.4, -34.5, 115.7, 90.4271781123, 4828.5881527024},
        {"near the pole", 89, 0, 89.5, 90, 66.1889320522, 74.3085526882},
        {"London to New York", 51.5, -0.1, 40.7, -74.0, 258.0437983493, 3127.9579646744},
        {"parallel at 60 N", 60, 0, 60, 10, 90, 300},
        {"parallel westward", 60, 10, 60, 0, 270, 300},
        {"equator, one degree", 0, 0, 0, 1, 90, 60},
        {"meridian northward", 10, 5, 11, 5, 0, 60},
        {"meridian southward", 11, 5, 10, 5, 180, 60},
        {"zero-length leg", 52.5, 4.5, 52.5, 4.5, 0, 0},
        {"east across the antimeridian on the equator", 0, 179, 0, -179, 90, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(LOXODROOMKOERS(c.bA, c.lA, c.bB, c.lB), c.course, 1e-8);
        EXPECT_NEAR(LOXODROOMVERHEID(c.bA, c.lA, c.bB, c.lB), c.distance, 1e-6);
    }
}

TEST(TPUMar1, EdgesOfTheCourseRules) {
    // Equal latitudes take exactly 90/270; a latitude difference however small takes the
    // general formula and so a course just off east.
    EXPECT_EQ(LOXODROOMKOERS(52, 4, 52, 5), 90);
    const double nearlyEast = LOXODROOMKOERS(52, 4, 52 + 1e-9, 5);
    EXPECT_LT(nearlyEast, 90);
    EXPECT_GT(nearlyEast, 89.999);
    // The general formula divides two tiny differences here, so it keeps only a few digits.
    EXPECT_NEAR(LOXODROOMVERHEID(52, 4, 52 + 1e-9, 5), 60 * std::cos(52 * M_PI / 180), 1e-3);
    // A longitude outside −180..180 drops the longitude difference: a pure meridian run.
    EXPECT_EQ(LOXODROOMKOERS(10, 200, 11, 5), 0);
    EXPECT_EQ(LOXODROOMKOERS(11, 5, 10, 200), 180);
    EXPECT_DOUBLE_EQ(LOXODROOMVERHEID(11, 5, 10, 200), 60);
    EXPECT_EQ(LOXODROOMKOERS(10, 200, 10, 5), 0);
    // Legs from and to a pole stay finite.
    for (double lng : {0.0, 45.0, -170.0}) {
        SCOPED_TRACE(lng);
        const double c = LOXODROOMKOERS(89.5, 10, 90, lng);
        const double d = LOXODROOMVERHEID(89.5, 10, 90, lng);
        EXPECT_TRUE(std::isfinite(c));
        EXPECT_TRUE(std::isfinite(d));
        EXPECT_GE(c, 0);
        EXPECT_LE(c, 360);
        EXPECT_GE(d, 30); // never shorter than the latitude difference
    }
    // The distance is never negative, whichever way the leg runs.
    for (double b : {-60.0, 0.0, 60.0})
        for (double l : {-170.0, 0.0, 170.0}) {
            EXPECT_GE(LOXODROOMVERHEID(b, l, -b / 2, -l / 3), 0);
            const double c = LOXODROOMKOERS(b, l, -b / 2, -l / 3);
            EXPECT_GE(c, 0);
            EXPECT_LE(c, 360);
        }
}

TEST(TPUMar1, CourseInverse) {
    struct TCase {
        double in, out;
    } cases[] = {{0, 180}, {90, 270}, {180, 360}, {270, 90}, {360, 180}, {-10, -10}, {400, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_DOUBLE_EQ(CourseInverse(c.in), c.out);
    }
}
