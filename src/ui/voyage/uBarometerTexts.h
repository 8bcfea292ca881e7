#pragma once

// The numbers and marks the barometer instruments show, written with the program's decimal
// separator, and the one font that has every symbol they draw.

#include "uBarometer.h"

#include <QFont>
#include <QString>

enum class TBarometerDataStatus : std::uint8_t { bdsNoData, bdsLive, bdsStale };

namespace BarometerTexts {
// The number rounded half away from zero with a fixed count of decimals ("0", "0.0").
QString Fixed(double aValue, int aDecimals);
// "+0.0;-0.0;0.0": a sign on both sides of zero, none on a value that rounds to zero.
QString SignedOneDecimal(double aValue);
// "NO DATA", "LIVE", "STALE 59s", "STALE 2m" (an unknown age: "STALE").
QString DataStatusText(TBarometerDataStatus aStatus, double aAgeSec);
// The dial's arrow of a change: "→" below 0.2 hPa either way, else "↑" or "↓"; empty for NaN.
QString DialArrow(double aDelta);
// A change over three hours as a rate: "-1.1/h"; "-" when unknown.
QString Rate3h(double aDelta);
// The mini instrument's arrow of a trend class.
QString TrendArrow(TBarometerTrend aTrend);
// "1013.2 hPa", or "--.- hPa" without a value.
QString PressureText(double aPressure);
// DejaVu Sans at the given pixel size: it has the weather symbols and the arrows.
QFont SymbolFont(double aPixelSize);
} // namespace BarometerTexts
