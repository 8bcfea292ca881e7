/*
 * Wraps the standard functions for angles in degrees; dividing by 360 before multiplying by 2π
 * fixes the rounding, so keep that order.
 */
#include "TPUMath1.h"

#include <cmath>

namespace {
constexpr double cTwoPi = 6.283185307179586;
}

double COSG(double aInvoer) {
    return std::cos(aInvoer / 360 * cTwoPi);
}

double TANG(double aInvoer, bool& aFout) {
    aFout = false;
    const double x = aInvoer / 360 * cTwoPi;
    const double c = std::cos(x);
    if (c == 0) {
        aFout = true;
        return 0;
    }
    return std::sin(x) / c;
}

double ARCTANG(double aInvoer) {
    return std::atan(aInvoer) / cTwoPi * 360;
}
