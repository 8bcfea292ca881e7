/*
 * Translates tile-server kinds to and from their names through one shared table, and gives stream
 * types their file extension.
 */
#include "uECMapTypes.h"

#include <array>
#include <utility>

namespace {
// A new server kind needs an entry here and a larger array size; without one ToString writes it as
// "tsNone" and the choice is lost on reading back.
constexpr std::array<std::pair<TTileServer, const char*>, 5> cTileServerNames{{
    {TTileServer::tsNone, "tsNone"},
    {TTileServer::tsOSM, "tsOSM"},
    {TTileServer::tsOwnerDraw, "tsOwnerDraw"},
    {TTileServer::tsArcGisWorldImagery, "tsArcGisWorldImagery"},
    {TTileServer::tsAzure, "tsAzure"},
}};
} // namespace

QString ToString(TTileServer aValue) {
    for (const auto& [value, name] : cTileServerNames)
        if (value == aValue)
            return QString::fromLatin1(name);
    return QStringLiteral("tsNone");
}

TTileServer TTileServerFromString(const QString& aName, TTileServer aFallback) {
    // " TSosm " reads as tsOSM; an empty or unknown name gives aFallback.
    const QString name = aName.trimmed();
    for (const auto& [value, text] : cTileServerNames)
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return value;
    return aFallback;
}

QString StreamTypeExtension(TStreamType aValue) {
    switch (aValue) {
    case TStreamType::stPng:
        return QStringLiteral(".png");
    case TStreamType::stJpeg:
        return QStringLiteral(".jpeg");
    case TStreamType::stGeoJSON:
        return QStringLiteral(".json");
    case TStreamType::stVMT:
        return QStringLiteral(".vmt");
    case TStreamType::stPBF:
        return QStringLiteral(".pbf");
    // stNone leaves the switch and gets the empty string below.
    case TStreamType::stNone:
        break;
    }
    return QString();
}
