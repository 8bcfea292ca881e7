/*
 * Converts tile numbers to degrees by undoing the Web-Mercator projection.
 */
#include "uTileServerUtils.h"

#include <cmath>
#include <numbers>

namespace {
// 2^z in single precision: exact for every zoom level a tile can have.
float TilesPerSide(int z) {
    return std::ldexp(1.0f, z);
}
double SinH(double t) {
    return (std::exp(t) - std::exp(-t)) / 2.0;
}
} // namespace

double TileXToLng(std::int64_t x, int z) {
    return double(x) / double(TilesPerSide(z)) * 360.0 - 180.0;
}

// Row 1 at zoom 1 makes the argument of SinH zero, hence latitude 0, the equator.
double TileYToLat(std::int64_t y, int z) {
    const double pi = std::numbers::pi;
    return std::atan(SinH(pi - 2.0 * pi * double(y) / double(TilesPerSide(z)))) * 180.0 / pi;
}

QPointF PositionByXYZ(std::int64_t X, std::int64_t Y, int Z) {
    const double pi = std::numbers::pi;
    // Calculated in double; only the two results are rounded to float.
    const double n = TilesPerSide(Z);
    const float lat = float(std::atan(SinH((1.0 - 2.0 * double(Y) / n) * pi)) * 180.0 / pi);
    const float lng = float(double(X) / n * 360.0 - 180.0);
    return QPointF(lat, lng);
}
