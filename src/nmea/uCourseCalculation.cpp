/*
 * Turns successive positions into a rhumb-line distance and course; CalcCourse measures with
 * CalcDistance from a reference kept in the caller's TCourseState, so the same state must be
 * passed on from call to call.
 */
#include "uCourseCalculation.h"

#include "TPUMar1.h"

#include <cmath>

double CalcDistance(double aLat, double aLng, double aOldLat, double aOldLng) {
    if (aOldLat == 0 && aOldLng == 0)
        return 0;
    return LOXODROOMVERHEID(aOldLat, aOldLng, aLat, aLng);
}

double CalcCourse(TCourseState& aState, double aLat, double aLng, double aOldLat, double aOldLng) {
    if (aOldLat == 0 && aOldLng == 0)
        return 0;
    if (!aState.HasCourseRef) {
        aState.CourseRefLat = aOldLat;
        aState.CourseRefLng = aOldLng;
        aState.HasCourseRef = true;
        return 0;
    }
    if (CalcDistance(aLat, aLng, aState.CourseRefLat, aState.CourseRefLng) < 0.003)
        return aState.PrevCourse;
    double c = LOXODROOMKOERS(aState.CourseRefLat, aState.CourseRefLng, aLat, aLng);
    // After a course of 90, a new 91 becomes 90.5, while a new 95 is taken unchanged.
    if (std::fabs(c - aState.PrevCourse) <= 2)
        c = (c + aState.PrevCourse) / 2;
    aState.PrevCourse = c;
    aState.CourseRefLat = aLat;
    aState.CourseRefLng = aLng;
    return c;
}
