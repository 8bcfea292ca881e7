#pragma once

// Trigonometry in degrees, as the rhumb-line sailing formulas want it. The angle is
// converted with the factor 2π / 360 written out, so results match the stored values
// of older files bit for bit.

// Cosine of an angle in degrees.
double COSG(double aInvoer);
// Tangent of an angle in degrees; aFout is cleared first and set (with result 0) when the
// cosine is exactly 0.
double TANG(double aInvoer, bool& aFout);
// Arctangent of a ratio, in degrees (−90..90).
double ARCTANG(double aInvoer);
