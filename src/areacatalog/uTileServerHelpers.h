#pragma once

// Tile-server kinds by name, as overlays and settings store them. The kinds and their names
// are the map component's; this adds the parsing the settings need.

#include "uECMapTypes.h"

#include <QString>

struct TTileServerHelpers {
    // The kind whose name equals the trimmed text, ignoring case; false for an empty text or
    // an unknown name.
    static bool TryParse(const QString& aText, TTileServer& aValue);
    static TTileServer ParseDef(const QString& aText, TTileServer aDefault);
};
