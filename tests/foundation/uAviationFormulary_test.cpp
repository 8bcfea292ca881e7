// Great-circle course, cross-track and along-track distance.
//
// Reference values were computed independently of these formulas with the vector method,
// in a desk calculation (Python, double precision): positions as unit vectors, the leg's
// pole n = A × B normalised, cross-track = asin(D · n) (positive to the left of A→B with
// east-positive longitudes), along-track = the signed angle from A to D's foot on the
// great circle; radians × 10800/π give nautical miles.
#include "uAviationFormulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(uAviationFormulary, ConversionsAndDistance) {
    EXPECT_DOUBLE_EQ(Deg2Rad(180), std::numbers::pi);
    EXPECT_DOUBLE_EQ(Rad2NM(std::numbers::pi), 10800);
    // A quarter of the equator and one degree along a meridian.
    EXPECT_NEAR(Distance(0, 0, 0, Deg2Rad(90)), std::numbers::pi / 2, 1e-15);
    EXPECT_NEAR(Rad2NM(Distance(Deg2Rad(10), 0, Deg2Rad(11), 0)), 60, 1e-9);
    // Identical positions: 0, not NaN from an argument rounded past 1.
    const double lat = Deg2Rad(52.123456), lon = Deg2Rad(4.987654);
    EXPECT_EQ(Distance(lat, lon, lat, lon), 0);
}

TEST(uAviationFormulary, CourseUsesWestPositiveConvention) {
    constexpr double pi = std::numbers::pi;
    EXPECT_NEAR(Course(0, 0, 0, Deg2Rad(1)), 3 * pi / 2, 1e-12); // due east
    EXPECT_NEAR(Course(0, 0, Deg2Rad(1), 0), 2 * pi, 1e-12);     // due north
    EXPECT_NEAR(Course(0, 0, 0, Deg2Rad(-1)), pi / 2, 1e-12);    // due west
    EXPECT_NEAR(Course(Deg2Rad(1), 0, 0, 0), pi, 1e-12);         // due south
    EXPECT_EQ(Course(Deg2Rad(90), 0, 0, 0), pi);
    EXPECT_EQ(Course(Deg2Rad(-90), 0, 0, 0), 2 * pi);
    EXPECT_TRUE(std::isfinite(Course(0.1, 0.2, 0.1, 0.2)));
}

TEST(uAviationFormulary, CrossAndAlongTrackAgainstReference) {
    struct TCase {
        const char* what;
        double lat1, lon1, lat2, lon2, latD, lonD, xtd, atd;
    } cases[] = {
        {"northbound leg, point east (starboard)", 0, 0, 1, 0, 0.5, 0.1, -5.9997715382, 30.0000456904},
        {"northbound leg, point west (port)", 0, 0, 1, 0, 0.5, -0.1, 5.9997715382, 30.0000456904},
        {"Los Angeles to New York", 33.95, -118.4, 40.6333, -73.7833, 34.5, -116.5, -7.4521784738,
         99.5884537470},
        {"leg across the antimeridian", 10, 179.5, 10.5, -179.5, 10.3, 179.9, 5.3185364158, 29.2202737273},
        {"eastbound leg along a parallel", 52, 4, 52, 6, 52.2, 5, 11.7459689565, 36.9385239191},
        {"point behind the start", 52, 4, 53, 5, 51.8, 3.9, -2.9849714182, -12.1982087541},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(XTD2(c.lat1, c.lon1, c.lat2, c.lon2, c.latD, c.lonD), c.xtd, 1e-6);
        EXPECT_NEAR(ATD2(c.lat1, c.lon1, c.lat2, c.lon2, c.latD, c.lonD), c.atd, 1e-6);
    }
}

TEST(uAviationFormulary, DegenerateLegsStayFinite) {
    // A point on the start, a zero-length leg, and a leg from the pole.
    EXPECT_NEAR(XTD2(52, 4, 53, 5, 52, 4), 0, 1e-9);
    EXPECT_NEAR(ATD2(52, 4, 53, 5, 52, 4), 0, 1e-9);
    EXPECT_TRUE(std::isfinite(XTD2(52, 4, 52, 4, 52.1, 4.1)));
    EXPECT_TRUE(std::isfinite(ATD2(52, 4, 52, 4, 52.1, 4.1)));
    EXPECT_TRUE(std::isfinite(XTD2(90, 0, 80, 10, 85, 12)));
    EXPECT_TRUE(std::isfinite(ATD2(90, 0, 80, 10, 85, 12)));
    // A point on the leg's end: no cross-track error, the full leg length along it.
    EXPECT_NEAR(XTD2(52, 4, 53, 4, 53, 4), 0, 1e-6);
    EXPECT_NEAR(ATD2(52, 4, 53, 4, 53, 4), 60, 1e-6);
}
