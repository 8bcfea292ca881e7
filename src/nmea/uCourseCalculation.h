#pragma once

// Speed and course from successive positions, shared by the mouse-click and the
// location-sensor readers. Each reader keeps its own course state, so two readers that run
// at the same time never steer each other's course.

// Rhumb-line distance in nautical miles from the old point to the new one; 0 when the old
// point is exactly (0, 0), which stands for "no position yet".
double CalcDistance(double aLat, double aLng, double aOldLat, double aOldLng);

// The course reference and the last course of one reader.
struct TCourseState {
    bool HasCourseRef = false;
    double CourseRefLat = 0;
    double CourseRefLng = 0;
    double PrevCourse = 0;
};

// The course in degrees towards the new point, measured from the course reference, which
// only moves once the new point is 0.003 NM away from it (so small jitter keeps the last
// course); a course within 2 degrees of the last one is averaged with it.
double CalcCourse(TCourseState& aState, double aLat, double aLng, double aOldLat, double aOldLng);
