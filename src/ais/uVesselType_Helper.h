#pragma once

// The display text of a vessel type of the ship settings, in the current language.

#include "uMyShip.h"

#include <QString>

struct TVesselTypeHelper {
    static QString ToString(TVesselType aValue);
};
