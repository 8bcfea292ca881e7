#include "uCourseCalculation.h"

#include "TPUMar1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {
// 0.1 NM north of (52, 5) is 0.1 minute of latitude.
constexpr double Lat0 = 52.0, Lng0 = 5.0;
constexpr double Tenth = 0.1 / 60.0;
} // namespace

TEST(CourseCalculation, DistanceAndTheNoPositionPoint) {
    EXPECT_NEAR(CalcDistance(Lat0 + Tenth, Lng0, Lat0, Lng0), 0.1, 1e-9);
    EXPECT_EQ(CalcDistance(1, 1, 0, 0), 0.0);
}

TEST(CourseCalculation, ReferenceJitterAndAveraging) {
    TCourseState state;
    EXPECT_EQ(CalcCourse(state, 1, 1, 0, 0), 0.0); // no old position: state untouched
    EXPECT_FALSE(state.HasCourseRef);
    // The first course only sets the reference.
    EXPECT_EQ(CalcCourse(state, Lat0 + Tenth, Lng0, Lat0, Lng0), 0.0);
    EXPECT_DOUBLE_EQ(state.CourseRefLat, Lat0);
    // Due east from the reference: 90 degrees, the reference moves there.
    const double eastLng = Lng0 + 0.2 / 60.0 / std::cos(Lat0 * M_PI / 180.0);
    const double c = CalcCourse(state, Lat0, eastLng, Lat0 + Tenth, Lng0);
    EXPECT_NEAR(c, 90.0, 0.01);
    EXPECT_DOUBLE_EQ(state.CourseRefLng, eastLng);
    // Less than 0.003 NM from the reference: the last course, the reference stays.
    EXPECT_EQ(CalcCourse(state, Lat0 + 0.001 / 60.0, eastLng, Lat0, eastLng), c);
    EXPECT_DOUBLE_EQ(state.CourseRefLat, Lat0);
    // Within 2 degrees of the last course: the two are averaged.
    const double lat1 = Lat0 + 0.01 * 0.0349 / 60.0,
                 lng1 = eastLng + 1.0 / 60.0 / std::cos(Lat0 * M_PI / 180.0);
    const double raw = LOXODROOMKOERS(Lat0, eastLng, lat1, lng1);
    ASSERT_LE(std::fabs(raw - c), 2.0);
    EXPECT_DOUBLE_EQ(CalcCourse(state, lat1, lng1, Lat0, eastLng), (raw + c) / 2);
}

TEST(CourseCalculation, EachReaderKeepsItsOwnState) {
    // Two readers steering at the same time, one north and one south: neither sees the
    // other's reference or course.
    TCourseState north, south;
    auto steer = [](TCourseState& aState, double aStep) {
        double lat = Lat0, course = 0;
        for (int i = 0; i < 1000; ++i) {
            course = CalcCourse(aState, lat + aStep, Lng0, lat, Lng0);
            lat += aStep;
        }
        return course;
    };
    double northCourse = -1, southCourse = -1;
    std::thread a([&] { northCourse = steer(north, Tenth); });
    std::thread b([&] { southCourse = steer(south, -Tenth); });
    a.join();
    b.join();
    EXPECT_NEAR(northCourse, 0.0, 1e-6);
    EXPECT_NEAR(southCourse, 180.0, 1e-6);
}
