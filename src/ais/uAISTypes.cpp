/*
 * Converts navigational statuses to and from their text names and resets a report to its empty
 * state. Both conversions index one name table by the enum ordinal, so the table must keep the
 * order of TNavStatus.
 */
#include "uAISTypes.h"

#include <array>

namespace {

const std::array<const char*, 16> cNavStatusNames = {
    "UsingEngine", "AtAnchor",   "NotUnderCommand", "Restricted", "Constrained", "Moored",
    "Aground",     "Fishing",    "Sailing",         "HSC",        "WIG",         "Reserved11",
    "Reserved12",  "Reserved13", "AISSART",         "NotDefined"};

} // namespace

QString ToString(TNavStatus aValue) {
    // A value past the table, such as a cast 16, gives a null string.
    const auto i = static_cast<std::size_t>(aValue);
    return i < cNavStatusNames.size() ? QString::fromLatin1(cNavStatusNames[i]) : QString();
}

// Case is ignored, so "moored" gives ordinal 5; text that matches no name gives the fallback.
TNavStatus TNavStatusFromString(const QString& aText, TNavStatus aFallback) {
    for (std::size_t i = 0; i < cNavStatusNames.size(); ++i)
        if (aText.compare(QLatin1String(cNavStatusNames[i]), Qt::CaseInsensitive) == 0)
            return static_cast<TNavStatus>(i);
    return aFallback;
}

void TTarget::Clear() {
    Code = -1;
    mmsi = -1;
    NavStatus = TNavStatus::nsNotDefined;
    lat = long_ = course = speed = 0;
    heading = 0;
    latavail = longavail = headingavail = courseavail = speedavail = false;
    bluesignavailable = bluesign = false;
    DateTimeUTC = NowUTC();
    IMONumber = 0;
    Destination.clear();
    rotavail = false;
    RoT = 0;
    MessageType = -1;
    fCallSign.clear();
    fVesselName.clear();
}
