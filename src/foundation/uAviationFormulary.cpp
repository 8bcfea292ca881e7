#include "uAviationFormulary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Rounding pushes the arguments of the inverse functions just outside −1..1 for identical
// or nearly identical positions; clamping keeps those results at 0 or π instead of NaN.
double SafeAcos(double x) {
    return std::acos(std::clamp(x, -1.0, 1.0));
}
double SafeAsin(double x) {
    return std::asin(std::clamp(x, -1.0, 1.0));
}
} // namespace

double Deg2Rad(double aDeg) {
    return aDeg * 0.017453292519943295;
}

double Rad2NM(double aRad) {
    return aRad * 3437.7467707849396;
}

double Distance(double lat1, double lon1, double lat2, double lon2) {
    return SafeAcos(std::sin(lat1) * std::sin(lat2) +
                    std::cos(lat1) * std::cos(lat2) * std::cos(lon1 - lon2));
}

double Course(double lat1, double lon1, double lat2, double lon2) {
    constexpr double pi = std::numbers::pi;
    if (std::cos(lat1) < 1e-16)
        return lat1 > 0 ? pi : 2 * pi;
    const double d = Distance(lat1, lon1, lat2, lon2);
    const double denominator = std::sin(d) * std::cos(lat1);
    // Coinciding points have no course; taking north keeps the cross-track distance of such
    // a point at 0 rather than NaN.
    const double k =
        denominator == 0 ? 0 : SafeAcos((std::sin(lat2) - std::sin(lat1) * std::cos(d)) / denominator);
    return std::sin(lon2 - lon1) < 0 ? k : 2 * pi - k;
}

double XTD(double lat1, double lon1, double lat2, double lon2, double latD, double lonD) {
    return SafeAsin(std::sin(Distance(lat1, lon1, latD, lonD)) *
                    std::sin(Course(lat1, lon1, latD, lonD) - Course(lat1, lon1, lat2, lon2)));
}

double ATD(double lat1, double lon1, double lat2, double lon2, double latD, double lonD) {
    const double dist = Distance(lat1, lon1, latD, lonD);
    const double xtd = XTD(lat1, lon1, lat2, lon2, latD, lonD);
    const double along = SafeAcos(std::cos(dist) / std::cos(xtd));
    // The arc-cosine alone cannot tell a foot ahead of A from one behind it.
    const double offLeg = Course(lat1, lon1, latD, lonD) - Course(lat1, lon1, lat2, lon2);
    return std::cos(offLeg) < 0 ? -along : along;
}

double XTD2(double lat1, double lon1, double lat2, double lon2, double latD, double lonD) {
    return Rad2NM(
        XTD(Deg2Rad(lat1), Deg2Rad(lon1), Deg2Rad(lat2), Deg2Rad(lon2), Deg2Rad(latD), Deg2Rad(lonD)));
}

double ATD2(double lat1, double lon1, double lat2, double lon2, double latD, double lonD) {
    return Rad2NM(
        ATD(Deg2Rad(lat1), Deg2Rad(lon1), Deg2Rad(lat2), Deg2Rad(lon2), Deg2Rad(latD), Deg2Rad(lonD)));
}
