/*
 * Works out angles, distances and positions for the map view and checks values that come from
 * outside. Positions are in degrees and become radians only for the trigonometry. LookAheadCenter
 * alone asks the map for its projection and rotation; it relies on the normalising functions to
 * cross 180°. The two checks answer false at the first thing that does not fit.
 */
#include "uMapViewMath.h"

#include "uECNativeMap.h"
#include "uMapSettings.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double cEarthDiameterKM = 12756.274;
constexpr double cDegToRad = std::numbers::pi / 180.0;
} // namespace

double DistanceKM(double aLat1, double aLng1, double aLat2, double aLng2) {
    const double p1 = aLat1 * cDegToRad, p2 = aLat2 * cDegToRad;
    const double dp = p2 - p1, dl = (aLng2 - aLng1) * cDegToRad;
    // The haversine formula. The squared sine makes a longitude step of 358° count as 2°, so 180°
    // needs no special case.
    const double a = std::sin(dp / 2) * std::sin(dp / 2) +
                     std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    // The diameter stands for twice the radius: one degree along a meridian gives about 111.32 km.
    // Rounding can lift the root just above 1 for opposite points, where asin would give NaN.
    return cEarthDiameterKM * std::asin(std::min(1.0, std::sqrt(a)));
}

double Normalise360(double aDegrees) {
    double result = std::fmod(aDegrees, 360.0);
    // fmod keeps the sign: -30 becomes 330.
    if (result < 0)
        result += 360.0;
    return result;
}

double Normalise180(double aDegrees) {
    double result = Normalise360(aDegrees);
    // 190 becomes -170, while both 180 and -180 come out as 180.
    if (result > 180.0)
        result -= 360.0;
    return result;
}

bool LongitudeInRange(double aLng, double aWest, double aEast) {
    if (aWest <= aEast)
        return aWest <= aLng && aLng <= aEast;
    return aLng >= aWest || aLng <= aEast;
}

bool ParseMapSwitch(const QString& aValue, TMapSwitchView& aView) {
    const QStringList parts = aValue.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return false;
    bool ok[3] = {false, false, false};
    const qlonglong lat = parts[0].trimmed().toLongLong(&ok[0]);
    const qlonglong lng = parts[1].trimmed().toLongLong(&ok[1]);
    const int zoom = parts[2].trimmed().toInt(&ok[2]);
    // aView is untouched on failure. An empty part, as in "1/2/", fails here too.
    if (!ok[0] || !ok[1] || !ok[2])
        return false;
    aView.Latitude = static_cast<double>(lat) / 100000.0;
    aView.Longitude = static_cast<double>(lng) / 100000.0;
    aView.Zoom = zoom;
    return true;
}

QPointF ShiftIntoView(const QPointF& aPoint, const QSizeF& aSize, double aMargin) {
    const auto along = [aMargin](double aAt, double aLength) {
        // With a margin of 50 on a length of 800, a point at 20 gives 30 and one at 790 gives -40.
        if (aLength < 2 * aMargin)
            return aLength / 2 - aAt;
        if (aAt < aMargin)
            return aMargin - aAt;
        if (aAt > aLength - aMargin)
            return aLength - aMargin - aAt;
        return 0.0;
    };
    return {along(aPoint.x(), aSize.width()), along(aPoint.y(), aSize.height())};
}

TLatLng LookAheadCenter(const TECNativeMap& aMap, int aWidth, int aHeight, bool aNorthUp, double aLat,
                        double aLng, double aCourse, double aFactor) {
    if (aWidth < 1 || aHeight < 1 || !aNorthUp)
        return {aLat, aLng};
    const QPointF ship = aMap.LatLngToXY(aLat, aLng);
    // For a map 800 wide this is 340: on course 90 with factor 1 the centre lies 340 px right of
    // the ship, leaving it 60 px from the left edge. The minimum of 1 keeps the direction on a
    // small map.
    const double rx = std::max(1.0, aWidth / 2.0 - 60.0);
    const double ry = std::max(1.0, aHeight / 2.0 - 90.0);
    const double angle = Normalise360(aCourse + aMap.RotationAngle()) * cDegToRad;
    const double dx = aFactor * rx * std::sin(angle);
    const double dy = aFactor * ry * -std::cos(angle); // screen y grows downwards
    const TLatLng p0 = aMap.XYToLatLng(ship.x(), ship.y());
    const TLatLng p1 = aMap.XYToLatLng(std::round(ship.x() + dx), std::round(ship.y() + dy));
    const double lat = std::clamp(aLat + (p1.Latitude - p0.Latitude), -89.9999, 89.9999);
    // The difference is folded first: from 179.9 to -179.9 is -359.8, which becomes a step of 0.2.
    const double lng = Normalise180(aLng + Normalise180(p1.Longitude - p0.Longitude));
    return {lat, lng};
}

bool IsUsableStoredView(const TMapSettings& aSettings, int aMinZoom, int aMaxZoom, QString* aReason) {
    auto fail = [aReason](const QString& aText) {
        if (aReason)
            *aReason = aText;
        return false;
    };
    const struct {
        const char* Name;
        double Value;
        double Limit;
    } values[] = {{"NELat", aSettings.NELat(), 90},         {"SWLat", aSettings.SWLat(), 90},
                  {"CenterLat", aSettings.CenterLat(), 90}, {"NELng", aSettings.NELng(), 180},
                  {"SWLng", aSettings.SWLng(), 180},        {"CenterLng", aSettings.CenterLng(), 180}};
    for (const auto& value : values)
        if (!std::isfinite(value.Value) || std::abs(value.Value) > value.Limit)
            return fail(QStringLiteral("%1=%2").arg(QLatin1String(value.Name)).arg(value.Value));
    // Longitudes are not compared this way, since a view across 180° has its east below its west.
    if (aSettings.NELat() < aSettings.SWLat())
        return fail(QStringLiteral("NELat below SWLat"));
    if (aSettings.Zoomlevel() < aMinZoom || aSettings.Zoomlevel() > aMaxZoom)
        return fail(QStringLiteral("ZoomLevel=%1").arg(aSettings.Zoomlevel()));
    return true;
}
