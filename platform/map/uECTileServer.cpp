/*
 * Describes tile servers and turns a tile's x, y and z into a web address and a cache file path.
 * ForKind fills in the built-in servers; the other functions work only from the data passed to
 * them. TileAddress gives the raw address and IsFetchableTileUrl judges it, while
 * TileCacheFileName builds its path on the folder name from TileCacheFolderName.
 */
#include "uECTileServer.h"

#include "uECProjection.h"

#include <QUrl>

TNativeMapServer TNativeMapServer::ForKind(TTileServer aKind) {
    TNativeMapServer server;
    server.Kind = aKind;
    TTileServerInfo& info = server.TileServerInfo;
    switch (aKind) {
    case TTileServer::tsOSM:
        info.Name = QStringLiteral("OpenStreetMap");
        info.UrlTemplate = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
        info.Copyright = QStringLiteral("© OpenStreetMap contributors");
        info.MaxZoom = 19;
        break;
    case TTileServer::tsArcGisWorldImagery:
        info.Name = QStringLiteral("ArcGisWorldImagery");
        info.UrlTemplate = QStringLiteral(
            "https://server.arcgisonline.com/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}");
        info.StreamType = TStreamType::stJpeg;
        info.Copyright = QStringLiteral("Esri, Maxar, Earthstar Geographics");
        info.MaxZoom = 19;
        break;
    case TTileServer::tsNone:
    case TTileServer::tsOwnerDraw:
    case TTileServer::tsAzure: // named by settings only; shows nothing until a template is given
        break;
    }
    return server;
}

bool TNativeMapServer::HasTiles() const {
    return Kind != TTileServer::tsNone &&
           (TileServerInfo.GetTileFilename || !TileServerInfo.UrlTemplate.isEmpty());
}

// "256" gives 512 and "512" gives 1024; "abc" or "32" falls back to 256 and gives 512.
int TNativeMapServer::MaxTileSide() const {
    bool ok = false;
    const int size = TileSize.trimmed().toInt(&ok);
    // A size from a settings file that makes no sense is taken as the usual one.
    return 2 * (ok && size >= 64 && size <= 1024 ? size : 256);
}

QString TileCacheStyleSuffix(const TTileServerInfo& aInfo, const QString& aTileSize) {
    // Style "a=1&b:2" with size "512" gives "-a1b2@512". The emptiness test follows the removal,
    // so a style of nothing but those signs adds no lone dash.
    QString style = aInfo.Style;
    style.remove(u'&').remove(u'=').remove(u':');
    QString suffix = style.isEmpty() ? QString() : QStringLiteral("-") + style;
    if (aTileSize == QLatin1String("512"))
        suffix += QStringLiteral("@512");
    return suffix;
}

QString TileCacheFolderName(const TTileServerInfo& aInfo, const QString& aTileSize) {
    QString name = aInfo.Name + TileCacheStyleSuffix(aInfo, aTileSize);
    // Names come from settings files: a separator or a lone dot name would step out of the
    // cache folder. Ordinary names contain neither and keep their folder as it was.
    for (QChar& c : name)
        if (c == u'/' || c == u'\\' || c == QChar(0))
            c = u'_';
    // Tested after the style suffix is joined on and the separators are replaced, so it sees the
    // final name: ".." becomes "_..", and an empty name "_" rather than the cache folder itself.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_") + name;
    return name;
}

QString TileCacheFileName(const TNativeMapServer& aServer, int aX, int aY, int aZ) {
    if (aServer.LocalCache.isEmpty())
        return QString();
    QString path = aServer.LocalCache;
    if (!path.endsWith(u'/'))
        path += u'/';
    // Zoom comes first, then column, then row: tile x 4, y 2 at zoom 3 ends in "/3/4/2", before
    // any extension.
    path += TileCacheFolderName(aServer.TileServerInfo, aServer.TileSize) + u'/' + QString::number(aZ) +
            u'/' + QString::number(aX) + u'/' + QString::number(aY);
    if (aServer.TileServerInfo.LocalExt)
        path += StreamTypeExtension(aServer.TileServerInfo.StreamType);
    return path;
}

bool IsFetchableTileUrl(const QString& aUrl) {
    // Strict parsing rejects a malformed address instead of repairing it; an empty string is not
    // valid either.
    const QUrl url(aUrl, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString TileAddress(const TTileServerInfo& aInfo, int aX, int aY, int aZ) {
    QString url;
    // A callback that leaves url empty means no address: the template is not tried after it.
    if (aInfo.GetTileFilename) {
        aInfo.GetTileFilename(url, aX, aY, aZ);
    } else if (!aInfo.UrlTemplate.isEmpty()) {
        url = aInfo.UrlTemplate;
        url.replace(QLatin1String("{x}"), QString::number(aX));
        url.replace(QLatin1String("{y}"), QString::number(aY));
        url.replace(QLatin1String("{z}"), QString::number(aZ));
        url.replace(QLatin1String("{q}"), TileQuadKey(aX, aY, aZ));
        url.replace(QLatin1String("{quadkey}"), TileQuadKey(aX, aY, aZ));
        if (!aInfo.Subdomains.isEmpty()) {
            // With three subdomains, x 5 and y 2 give 7 % 3 = 1, the second entry. Unsigned
            // arithmetic keeps the index in range even for a negative x or y.
            const auto n = static_cast<unsigned>(aInfo.Subdomains.size());
            const unsigned pick = (static_cast<unsigned>(aX) + static_cast<unsigned>(aY)) % n;
            url.replace(QLatin1String("{s}"), aInfo.Subdomains.at(static_cast<qsizetype>(pick)));
        }
    }
    return url;
}

QString BuildTileUrl(const TTileServerInfo& aInfo, int aX, int aY, int aZ) {
    // An unfetchable address and a missing one both come back empty here. A caller that must tell
    // them apart, as TTileLoader::Process does, uses the two functions itself.
    const QString url = TileAddress(aInfo, aX, aY, aZ);
    return IsFetchableTileUrl(url) ? url : QString();
}
