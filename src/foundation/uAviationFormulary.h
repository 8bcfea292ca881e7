#pragma once

// Great-circle formulas. Distance, Course, XTD and ATD work in radians; XTD2 and ATD2 take
// degrees and answer nautical miles (one minute of arc each). Longitudes are east-positive.

double Deg2Rad(double aDeg);
double Rad2NM(double aRad);
// Central angle between A and B.
double Distance(double aLat1, double aLon1, double aLat2, double aLon2);
// Initial great-circle course from A to B in the formulary's west-positive convention:
// with east-positive longitudes the value is 2π minus the true course (due north 2π,
// due east 3π/2). A start at a pole gives π (north pole) or 2π (south pole).
double Course(double aLat1, double aLon1, double aLat2, double aLon2);
// Signed cross-track distance of D from the great circle A→B: positive when D lies to the
// left (port) of the direction A→B, negative to the right.
double XTD(double aLat1, double aLon1, double aLat2, double aLon2, double aLatD, double aLonD);
// Along-track distance from A to the foot of D on the great circle A→B. A foot that lies
// behind A (D more than a quarter turn off the leg's direction as seen from A) is counted
// negative, so a point before the start of a leg is never taken to lie beside the leg.
double ATD(double aLat1, double aLon1, double aLat2, double aLon2, double aLatD, double aLonD);
// XTD and ATD with the six arguments in degrees, results in nautical miles.
double XTD2(double aLat1, double aLon1, double aLat2, double aLon2, double aLatD, double aLonD);
double ATD2(double aLat1, double aLon1, double aLat2, double aLon2, double aLatD, double aLonD);
