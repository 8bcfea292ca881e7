/*
 * Slides a queue of timed intervals under two running sums, so Average is a single division
 * however many samples are held. Add does all the upkeep and expects fixes in time order. Two free
 * functions choose the speed for arrival times and word a duration.
 */
#include "uSpeedAverager.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uMyShip.h"
#include "uSettingsObject.h"
#include "uTrackSettings.h"

#include <cmath>

void TSpeedAverager::Clear() {
    fSamples.clear();
    fLastDateTime = 0;
    fSumSpeedSeconds = 0;
    fSumSeconds = 0;
}

void TSpeedAverager::Add(TDateTime aDateTime, double aSpeed) {
    // After Clear the last time is 0, so this fix only opens the next interval.
    if (fLastDateTime != 0 && (aDateTime < fLastDateTime || aDateTime - fLastDateTime > cWindow))
        Clear();
    if (fLastDateTime != 0) {
        const double seconds = (aDateTime - fLastDateTime) * 86400.0;
        if (seconds > 0 && aSpeed >= cMinSpeed) {
            fSamples.push_back({aDateTime, aSpeed, seconds});
            fSumSpeedSeconds += aSpeed * seconds;
            fSumSeconds += seconds;
        }
    }
    // Moves on for a slow fix too, or the next fast one would also be weighted with the slow time.
    fLastDateTime = aDateTime;
    while (!fSamples.empty() && fSamples.front().DateTime < aDateTime - cWindow) {
        fSumSpeedSeconds -= fSamples.front().Speed * fSamples.front().Seconds;
        fSumSeconds -= fSamples.front().Seconds;
        fSamples.pop_front();
    }
    // Repeated subtraction can leave a rounding residue, which Average would divide by.
    if (fSamples.empty()) {
        fSumSpeedSeconds = 0;
        fSumSeconds = 0;
    }
}

double TSpeedAverager::Average() const {
    // 6 knots for 60 s and 8 knots for 30 s give 600 / 90 = 6.67.
    return fSumSeconds > 0 ? fSumSpeedSeconds / fSumSeconds : 0;
}

double ETASpeedFor(double aAverageSpeed) {
    // With the nominal speed chosen but no ship, the answer is 0, not the average.
    if (Settings && Settings->TrackSettings() &&
        Settings->TrackSettings()->ETASpeedSource() == TETASpeedSource::esNominal)
        return Settings->MyShip() ? Settings->MyShip()->NominalSpeed() : 0;
    return aAverageSpeed;
}

QString HoursToDurationStr(double aHours) {
    if (aHours <= 0)
        return InlineText(QStringLiteral("-"));
    const auto minutes = static_cast<int>(std::nearbyint(aHours * 60));
    if (minutes < 60)
        return Format(InlineText(QStringLiteral("%d min")), {minutes});
    if (minutes < 1440)
        return Format(InlineText(QStringLiteral("%d uur %d min")), {minutes / 60, minutes % 60});
    // 49.6 hours round to 50, shown as 2 days and 2 hours.
    const auto hours = static_cast<int>(std::nearbyint(aHours));
    if (hours / 24 == 1)
        return Format(InlineText(QStringLiteral("1 dag %d uur")), {hours % 24});
    return Format(InlineText(QStringLiteral("%d dagen %d uur")), {hours / 24, hours % 24});
}
