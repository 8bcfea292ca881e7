#include "uTileServerHelpers.h"

#include <array>
#include <utility>

namespace {
// Declaration order: the first match wins.
const std::array<std::pair<TTileServer, const char*>, 5> cNames{{
    {TTileServer::tsNone, "tsNone"},
    {TTileServer::tsOSM, "tsOSM"},
    {TTileServer::tsOwnerDraw, "tsOwnerDraw"},
    {TTileServer::tsArcGisWorldImagery, "tsArcGisWorldImagery"},
    {TTileServer::tsAzure, "tsAzure"},
}};
} // namespace

QString ToString(TTileServer aValue) {
    for (const auto& [value, name] : cNames)
        if (value == aValue)
            return QString::fromLatin1(name);
    return QString();
}

bool TTileServerHelpers::TryParse(const QString& aText, TTileServer& aValue) {
    const QString text = aText.trimmed();
    if (text.isEmpty())
        return false;
    for (const auto& [value, name] : cNames) {
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            aValue = value;
            return true;
        }
    }
    return false;
}

TTileServer TTileServerHelpers::ParseDef(const QString& aText, TTileServer aDefault) {
    TTileServer value = aDefault;
    return TryParse(aText, value) ? value : aDefault;
}
