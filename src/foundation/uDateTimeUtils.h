#pragma once

#include "uDateTime.h"

#include <QString>

// The time from aThen to aNow in words ("1 dag, 5 minuten"), through the unit lexicon;
// "-" when aThen is not before aNow, "< 1 minuut" for less than a minute.
QString DurationToString(TDateTime aNow, TDateTime aThen);
