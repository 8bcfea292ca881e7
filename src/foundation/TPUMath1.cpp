#include "TPUMath1.h"

#include <cmath>

namespace {
constexpr double cTwoPi = 6.283185307179586;
}

double COSG(double invoer) {
    return std::cos(invoer / 360 * cTwoPi);
}

double TANG(double invoer, bool& fout) {
    fout = false;
    const double x = invoer / 360 * cTwoPi;
    const double c = std::cos(x);
    if (c == 0) {
        fout = true;
        return 0;
    }
    return std::sin(x) / c;
}

double ARCTANG(double invoer) {
    return std::atan(invoer) / cTwoPi * 360;
}
