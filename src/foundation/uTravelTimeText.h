#pragma once

// Texts for a time on the way and for the ordinal words of the Dutch interface, shared by
// every page that shows a travel time or counts points.

#include <QString>

// "ca. %0.0f min" under an hour, "ca. %0.0f uur %0.0f min" up to ten hours, "ca. %0.0f uur"
// from then on (lexicon texts). The minutes are rounded once, before they are split into
// hours and minutes, so 1.999 h reads "2 uur 0 min" and never "1 uur 60 min"; the band is
// chosen on the rounded minutes as well. Empty for a time that is not positive or not finite.
QString TravelTimeText(double aHours);

// The Dutch ordinal of a positive number: "1ste", "2de" … "7de", "8ste", "9de" … "19de",
// "20ste", "21ste" …; the rule repeats on the last two digits ("102de", "100ste").
QString DutchOrdinal(int aNumber);
