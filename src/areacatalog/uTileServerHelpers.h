#pragma once

// Tile-server kinds by name, as overlays and settings store them.

#include <QString>

// The tile-server kinds of the map component. The program names only these; the map
// component decides which further kinds it offers, and they go between tsArcGisWorldImagery
// and tsAzure so that tsNone stays first and tsAzure last.
enum class TTileServer { tsNone, tsOSM, tsOwnerDraw, tsArcGisWorldImagery, tsAzure };

QString ToString(TTileServer aValue);

struct TTileServerHelpers {
    // The kind whose name equals the trimmed text, ignoring case; false for an empty text or
    // an unknown name.
    static bool TryParse(const QString& aText, TTileServer& aValue);
    static TTileServer ParseDef(const QString& aText, TTileServer aDefault);
};
