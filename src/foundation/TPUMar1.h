#pragma once

// Rhumb-line (loxodrome) sailing on a sphere: the program's ordinary course and distance.
// Positions are latitude b and longitude l in degrees (north and east positive), A the
// start and B the end; distances are nautical miles (one minute of arc each).

// The reverse course: aCourse + 180, less 360 when that passes 360; values outside
// 0..360 come back unchanged.
double CourseInverse(double aCourse);
// Signed longitude difference from A to B in degrees (−180..180), the short way across
// the antimeridian; 0 when either longitude lies outside −180..180.
double LENGTE_VERSCHIL(double aLA, double aLB);
// Meridional parts of latitude aBA in degrees of arc. aError is set (and the result is 0)
// when the tangent cannot be taken.
double VERGROTENDE_BREEDTE(double aBA, bool& aError);
// Rhumb-line course from A to B in degrees, 0..360.
double LOXODROOMKOERS(double aBA, double aLA, double aBB, double aLB);
// Rhumb-line distance from A to B in nautical miles, never negative.
double LOXODROOMVERHEID(double aBA, double aLA, double aBB, double aLB);
