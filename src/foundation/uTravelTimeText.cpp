/*
 * Builds short Dutch texts: an approximate travel time from a number of hours, and an ordinal from
 * an integer.
 */
#include "uTravelTimeText.h"

#include "uDM_Language.h"
#include "uFormat.h"

#include <cmath>

QString TravelTimeText(double aHours) {
    if (!std::isfinite(aHours) || aHours <= 0)
        return QString();
    const double minutes = std::round(aHours * 60);
    if (minutes < 60)
        return Format(InlineText(QStringLiteral("ca. %0.0f min")), {minutes});
    if (minutes < 600) {
        const double hours = std::floor(minutes / 60);
        return Format(InlineText(QStringLiteral("ca. %0.0f uur %0.0f min")), {hours, minutes - hours * 60});
    }
    // Rounds to the nearest hour from the unrounded input: 10.6 h is 636 minutes and reads 11.
    return Format(InlineText(QStringLiteral("ca. %0.0f uur")), {std::round(aHours)});
}

QString DutchOrdinal(int aNumber) {
    const int lastTwo = std::abs(aNumber) % 100;
    // Zero is excluded from the hundreds rule: 100 takes "ste", 0 takes "de".
    const bool ste = lastTwo == 1 || lastTwo == 8 || lastTwo >= 20 || (lastTwo == 0 && aNumber != 0);
    return QString::number(aNumber) + (ste ? QStringLiteral("ste") : QStringLiteral("de"));
}
