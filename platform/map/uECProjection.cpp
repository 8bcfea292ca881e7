/*
 * Converts positions between degrees, the unit world square and tile keys, and solves great-circle
 * problems on a sphere. The functions share no mutable state and can be called in any order.
 * LatLngToWorld and WorldToLatLng undo each other within the Mercator limits; angles come and go
 * in degrees and are turned into radians inside.
 */
#include "uECProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double cDegToRad = std::numbers::pi / 180.0;
constexpr double cEarthRadiusKm = cEarthDiameterKm / 2.0;
} // namespace

double ClampLatitude(double aLatitude) {
    // Tested first because NaN passes through std::clamp unchanged; an infinite latitude becomes
    // the nearer limit.
    if (std::isnan(aLatitude))
        return 0;
    return std::clamp(aLatitude, -cMaxMercatorLatitude, cMaxMercatorLatitude);
}

double NormalizeLongitude(double aLongitude) {
    if (!std::isfinite(aLongitude))
        return 0;
    if (aLongitude >= -180.0 && aLongitude <= 180.0)
        return aLongitude;
    // fmod keeps the sign of its dividend, hence the correction below: -190 gives -10, then 350,
    // then 170. Without the early return above, 180 would come out as -180.
    double l = std::fmod(aLongitude + 180.0, 360.0);
    if (l < 0)
        l += 360.0;
    return l - 180.0;
}

QPointF LatLngToWorld(double aLatitude, double aLongitude) {
    const double lat = ClampLatitude(aLatitude) * cDegToRad;
    // The longitude is not wrapped here: 190 gives a u of about 1.028, which WorldToLatLng turns
    // into -170.
    const double u = (aLongitude + 180.0) / 360.0;
    const double v = 0.5 - std::log(std::tan(std::numbers::pi / 4.0 + lat / 2.0)) / (2.0 * std::numbers::pi);
    return {u, std::clamp(v, 0.0, 1.0)};
}

TLatLng WorldToLatLng(const QPointF& aWorld) {
    double u = aWorld.x();
    if (!std::isfinite(u))
        u = 0.5;
    const double v = std::clamp(std::isfinite(aWorld.y()) ? aWorld.y() : 0.5, 0.0, 1.0);
    const double lat = std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * v))) / cDegToRad;
    return {ClampLatitude(lat), NormalizeLongitude(u * 360.0 - 180.0)};
}

double WorldPixels(double aZoom) {
    return cTileSize * std::exp2(aZoom);
}

QString TileQuadKey(int aX, int aY, int aZ) {
    QString key;
    key.reserve(aZ);
    // One base-4 digit per level, highest bit first: x 3 (011) and y 5 (101) at zoom 3 give "213".
    for (int i = aZ; i > 0; --i) {
        const int mask = 1 << (i - 1);
        int digit = 0;
        if (aX & mask)
            digit += 1;
        if (aY & mask)
            digit += 2;
        key.append(QChar(u'0' + digit));
    }
    return key;
}

double DistanceKm(double aLat1, double aLng1, double aLat2, double aLng2) {
    const double p1 = aLat1 * cDegToRad, p2 = aLat2 * cDegToRad;
    const double dp = p2 - p1, dl = (aLng2 - aLng1) * cDegToRad;
    const double a = std::sin(dp / 2) * std::sin(dp / 2) +
                     std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    // Rounding can lift a just above 1 for opposite points; without the max the root would be NaN.
    return 2.0 * cEarthRadiusKm * std::atan2(std::sqrt(a), std::sqrt(std::max(0.0, 1.0 - a)));
}

double BearingDeg(double aLat1, double aLng1, double aLat2, double aLng2) {
    const double p1 = aLat1 * cDegToRad, p2 = aLat2 * cDegToRad;
    const double dl = (aLng2 - aLng1) * cDegToRad;
    const double y = std::sin(dl) * std::cos(p2);
    const double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
    return std::atan2(y, x) / cDegToRad;
}

TLatLng PointAtDistanceBearing(double aLatitude, double aLongitude, double aMetres, double aBearing) {
    const double d = aMetres / 1000.0 / cEarthRadiusKm;
    const double p1 = aLatitude * cDegToRad, l1 = aLongitude * cDegToRad, b = aBearing * cDegToRad;
    const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(b));
    // May run past 180°, so the return normalises it; the latitude is not cut to the Mercator
    // limit.
    const double l2 =
        l1 + std::atan2(std::sin(b) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
    return {p2 / cDegToRad, NormalizeLongitude(l2 / cDegToRad)};
}
