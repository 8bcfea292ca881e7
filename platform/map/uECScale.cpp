/*
 * Finds the longest 1-2-5 distance whose bar fits a given pixel width, in a unit chosen from the
 * measure system and the distance available, and gives the bar's width and text. MetresPerPixel()
 * yields the kind of scale ComputeScaleLegend() takes; no state is kept between calls.
 */
#include "uECScale.h"

#include "uECProjection.h"

#include <cmath>
#include <numbers>

namespace {

// The largest 1-2-5 value not above aLimit.
double RoundDown125(double aLimit) {
    if (!(aLimit > 0) || !std::isfinite(aLimit))
        return 0;
    const double decade = std::pow(10.0, std::floor(std::log10(aLimit)));
    // For a limit of 350 the decade is 100: 500 is too long, 200 fits. The 1e-12 margin lets 5
    // pass when rounding has left the limit a hair below it.
    for (double step : {5.0, 2.0, 1.0})
        if (step * decade <= aLimit * (1 + 1e-12))
            return step * decade;
    return decade;
}

QString Number(double aValue) {
    // "." decimals whatever the locale, no trailing zeros.
    return QString::number(aValue, 'g', 6);
}

TScaleLegend Make(double aUnitMetres, double aMetresPerPixel, int aMaxWidth, const QString& aUnit) {
    const double value = RoundDown125(aMaxWidth * aMetresPerPixel / aUnitMetres);
    // The width follows from the rounded value: 100 pixels at 3 m each allow 300 m, so the bar
    // shows 200 m in 67 pixels.
    return {static_cast<int>(std::lround(value * aUnitMetres / aMetresPerPixel)),
            Number(value) + u' ' + aUnit};
}

} // namespace

double MetresPerPixel(double aLatitude, double aZoom) {
    const double circumference = std::numbers::pi * cEarthDiameterKm * 1000.0;
    return circumference * std::cos(ClampLatitude(aLatitude) * std::numbers::pi / 180.0) / WorldPixels(aZoom);
}

TScaleLegend ComputeScaleLegend(double aMetresPerPixel, TMeasureSystem aSystem, int aMaxWidth) {
    // Written as a negation so that NaN gives the empty legend too.
    if (!(aMetresPerPixel > 0) || aMaxWidth < 1)
        return {};
    const double maxMetres = aMaxWidth * aMetresPerPixel;
    switch (aSystem) {
    case TMeasureSystem::msNautical:
        return Make(1852.0, aMetresPerPixel, aMaxWidth, QStringLiteral("nm"));
    case TMeasureSystem::msImperial:
        if (maxMetres < 1609.344)
            return Make(0.3048, aMetresPerPixel, aMaxWidth, QStringLiteral("ft"));
        return Make(1609.344, aMetresPerPixel, aMaxWidth, QStringLiteral("mi"));
    case TMeasureSystem::msMetric:
        break;
    }
    if (maxMetres < 1000.0)
        return Make(1.0, aMetresPerPixel, aMaxWidth, QStringLiteral("m"));
    return Make(1000.0, aMetresPerPixel, aMaxWidth, QStringLiteral("km"));
}
