/*
 * Turns pressures, changes, ages and states into the short texts and arrows the instruments show.
 * Numbers pass through Fixed, which puts in the program's decimal separator. NaN means unknown,
 * and the texts for ages, changes and pressures test for it before they format.
 */
#include "uBarometerTexts.h"

#include "uDM_Language.h"
#include "uFormatSettings.h"

#include <cmath>

namespace BarometerTexts {

QString Fixed(double aValue, int aDecimals) {
    const double scale = std::pow(10.0, aDecimals);
    // Rounding the magnitude sends ties away from zero on both sides: 1013.25 with one decimal
    // gives 10132.5, then 10133, so 1013.3.
    const double rounded = std::round(std::fabs(aValue) * scale) / scale;
    QString text = QString::number(rounded, 'f', aDecimals);
    const QChar sep = ProgramFormatSettings().DecimalSeparator;
    if (!sep.isNull() && sep != u'.')
        text.replace(u'.', sep);
    // -0.04 with one decimal rounds to 0 and is written 0.0, without a minus.
    const bool zero = rounded == 0;
    return aValue < 0 && !zero ? QStringLiteral("-") + text : text;
}

QString SignedOneDecimal(double aValue) {
    if (std::round(std::fabs(aValue) * 10.0) == 0)
        return Fixed(0, 1);
    return (aValue > 0 ? QStringLiteral("+") : QStringLiteral("-")) + Fixed(std::fabs(aValue), 1);
}

QString DataStatusText(TBarometerDataStatus aStatus, double aAgeSec) {
    switch (aStatus) {
    case TBarometerDataStatus::bdsNoData:
        return QStringLiteral("NO DATA");
    case TBarometerDataStatus::bdsLive:
        return QStringLiteral("LIVE");
    case TBarometerDataStatus::bdsStale:
        break;
    }
    if (std::isnan(aAgeSec))
        return QStringLiteral("STALE");
    // Ties go to the even number, as the seconds and minutes are rounded on screen.
    const double a = std::max(0.0, std::nearbyint(aAgeSec));
    // Compared after rounding, so 59.6 s becomes 60 and reads 1m, never 60s.
    if (a < 60)
        return QStringLiteral("STALE %1s").arg(static_cast<long long>(a));
    // 90 s is 1.5 and 150 s is 2.5 minutes, and both read 2m.
    return QStringLiteral("STALE %1m").arg(static_cast<long long>(std::nearbyint(a / 60)));
}

QString DialArrow(double aDelta) {
    if (std::isnan(aDelta))
        return {};
    if (std::fabs(aDelta) < 0.2)
        return QStringLiteral("→");
    return aDelta > 0 ? QStringLiteral("↑") : QStringLiteral("↓");
}

QString Rate3h(double aDelta) {
    if (std::isnan(aDelta))
        return QStringLiteral("-");
    return SignedOneDecimal(aDelta / 3) + QStringLiteral("/h");
}

QString TrendArrow(TBarometerTrend aTrend) {
    switch (aTrend) {
    case TBarometerTrend::btFalling:
        return QStringLiteral("↓");
    case TBarometerTrend::btSteady:
        return QStringLiteral("→");
    case TBarometerTrend::btRising:
        return QStringLiteral("↑");
    case TBarometerTrend::btUnknown:
        break;
    }
    return QStringLiteral("-");
}

QString PressureText(double aPressure) {
    if (std::isnan(aPressure))
        return QStringLiteral("--.- hPa");
    return Fixed(aPressure, 1) + QStringLiteral(" hPa");
}

QFont SymbolFont(double aPixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // Qt refuses a pixel size of zero or less, so a tiny dial still gets 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(aPixelSize))));
    return font;
}

} // namespace BarometerTexts
