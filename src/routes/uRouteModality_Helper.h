#pragma once

// Texts of the route modalities, translated through the helper lexicon.

#include "uRoutingService.h"

#include <QString>

struct TRouteModalityHelper {
    // "-", "boot", "auto", "fiets", "lopen"; an empty text for any other value.
    static QString ToString(TRouteModality aValue);
};

struct TRouteModalitiesHelper {
    // "[" + the members' texts in ascending order, joined by ", " + "]".
    static QString ToString(TRouteModalities aValue);
};
