#include "uAviationFormulary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Rounding pushes the arguments of the inverse functions just outside −1..1 for identical
// or nearly identical positions; clamping keeps those results at 0 or π instead of NaN.
double SafeAcos(double aX) {
    return std::acos(std::clamp(aX, -1.0, 1.0));
}
double SafeAsin(double aX) {
    return std::asin(std::clamp(aX, -1.0, 1.0));
}
} // namespace

double Deg2Rad(double aDeg) {
    return aDeg * 0.017453292519943295;
}

double Rad2NM(double aRad) {
    return aRad * 3437.7467707849396;
}

double Distance(double aLat1, double aLon1, double aLat2, double aLon2) {
    return SafeAcos(std::sin(aLat1) * std::sin(aLat2) +
                    std::cos(aLat1) * std::cos(aLat2) * std::cos(aLon1 - aLon2));
}

double Course(double aLat1, double aLon1, double aLat2, double aLon2) {
    constexpr double pi = std::numbers::pi;
    if (std::cos(aLat1) < 1e-16)
        return aLat1 > 0 ? pi : 2 * pi;
    const double d = Distance(aLat1, aLon1, aLat2, aLon2);
    const double denominator = std::sin(d) * std::cos(aLat1);
    // Coinciding points have no course; taking north keeps the cross-track distance of such
    // a point at 0 rather than NaN.
    const double k =
        denominator == 0 ? 0 : SafeAcos((std::sin(aLat2) - std::sin(aLat1) * std::cos(d)) / denominator);
    return std::sin(aLon2 - aLon1) < 0 ? k : 2 * pi - k;
}

double XTD(double aLat1, double aLon1, double aLat2, double aLon2, double aLatD, double aLonD) {
    return SafeAsin(std::sin(Distance(aLat1, aLon1, aLatD, aLonD)) *
                    std::sin(Course(aLat1, aLon1, aLatD, aLonD) - Course(aLat1, aLon1, aLat2, aLon2)));
}

double ATD(double aLat1, double aLon1, double aLat2, double aLon2, double aLatD, double aLonD) {
    const double dist = Distance(aLat1, aLon1, aLatD, aLonD);
    const double xtd = XTD(aLat1, aLon1, aLat2, aLon2, aLatD, aLonD);
    const double along = SafeAcos(std::cos(dist) / std::cos(xtd));
    // The arc-cosine alone cannot tell a foot ahead of A from one behind it.
    const double offLeg = Course(aLat1, aLon1, aLatD, aLonD) - Course(aLat1, aLon1, aLat2, aLon2);
    return std::cos(offLeg) < 0 ? -along : along;
}

double XTD2(double aLat1, double aLon1, double aLat2, double aLon2, double aLatD, double aLonD) {
    return Rad2NM(
        XTD(Deg2Rad(aLat1), Deg2Rad(aLon1), Deg2Rad(aLat2), Deg2Rad(aLon2), Deg2Rad(aLatD), Deg2Rad(aLonD)));
}

double ATD2(double aLat1, double aLon1, double aLat2, double aLon2, double aLatD, double aLonD) {
    return Rad2NM(
        ATD(Deg2Rad(aLat1), Deg2Rad(aLon1), Deg2Rad(aLat2), Deg2Rad(aLon2), Deg2Rad(aLatD), Deg2Rad(aLonD)));
}
