/*
 * Turns stored tile-server names back into enum values by comparing them with ToString of each
 * kind, so the names are spelled in one place.
 */
#include "uTileServerHelpers.h"

bool TTileServerHelpers::TryParse(const QString& aText, TTileServer& aValue) {
    const QString text = aText.trimmed();
    if (text.isEmpty())
        return false;
    // tsNone comes first and tsAzure last among the map's kinds.
    for (int kind = int(TTileServer::tsNone); kind <= int(TTileServer::tsAzure); ++kind) {
        if (text.compare(ToString(TTileServer(kind)), Qt::CaseInsensitive) == 0) {
            aValue = TTileServer(kind);
            return true;
        }
    }
    // aValue is left as it was when no name matches.
    return false;
}

TTileServer TTileServerHelpers::ParseDef(const QString& aText, TTileServer aDefault) {
    TTileServer value = aDefault;
    return TryParse(aText, value) ? value : aDefault;
}
