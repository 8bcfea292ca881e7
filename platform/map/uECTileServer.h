#pragma once

// Tile servers: where the tiles of a base chart or an overlay come from, and where the file
// cache keeps them.
//
// A tile address is made only from the server's URL template (or its address callback) and
// the three tile integers; only http and https addresses are fetched, so a template read from
// a settings file cannot make the map read local files. The file cache path is made only
// from the cache folder, the server's folder name (its name and style, with anything that
// could leave the folder replaced), and z, x and y, so no server text can write elsewhere.

#include "uECMapTypes.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Out address, x, y, z. Runs on the tile threads, several at once.
using TGetTileFilename = std::function<void(QString& aUrl, int aX, int aY, int aZ)>;

struct TTileServerInfo {
    QString Name;
    QString Style;
    int MinZoom = 0;
    int MaxZoom = 19;
    int ConnexionTimeout = 10000; // ms
    int ResponseTimeout = 15000;  // ms
    int MaxTilesPending = 64;
    TStreamType StreamType = TStreamType::stPng;
    bool LocalExt = false;
    QImage ErrorTile; // null: the map's own error tile
    QString Copyright;
    // Address of a tile: the callback when set, else the template with {x}, {y}, {z},
    // {q} (quadkey) and {s} (one of Subdomains, picked per tile so a tile always uses the same).
    TGetTileFilename GetTileFilename;
    QString UrlTemplate;
    QStringList Subdomains;
    // Sent with every tile request of this server besides the user agent.
    QList<QPair<QByteArray, QByteArray>> Headers;
};

// The tile server a layer currently uses.
class TNativeMapServer {
public:
    TTileServer Kind = TTileServer::tsNone;
    QString LocalCache; // the file cache folder; empty: no file cache
    QString TileSize = QStringLiteral("256");
    TTileServerInfo TileServerInfo;

    // The built-in servers the program names; tsNone and tsOwnerDraw start empty.
    static TNativeMapServer ForKind(TTileServer aKind);
    bool HasTiles() const; // has a way to name tiles at all
    // The largest picture, in pixels a side, that is a tile of this server: twice its tile
    // size, for the high-density tiles some servers send.
    int MaxTileSide() const;
};

// The folder of this server inside the cache folder: the name, then the style without "&",
// "=" and ":" (after a "-"), then "@512" for 512-pixel servers.
QString TileCacheStyleSuffix(const TTileServerInfo& aInfo, const QString& aTileSize);
QString TileCacheFolderName(const TTileServerInfo& aInfo, const QString& aTileSize);
// The cached file of a tile; empty when the server has no cache folder.
QString TileCacheFileName(const TNativeMapServer& aServer, int aX, int aY, int aZ);

// The address the server gives for a tile, as it gives it; empty when it names none (a chart
// drawn for its areas only, or a template or callback with nothing for this tile).
QString TileAddress(const TTileServerInfo& aInfo, int aX, int aY, int aZ);
// The address of a tile; empty when the server cannot name it or it is not http(s).
QString BuildTileUrl(const TTileServerInfo& aInfo, int aX, int aY, int aZ);
bool IsFetchableTileUrl(const QString& aUrl);
