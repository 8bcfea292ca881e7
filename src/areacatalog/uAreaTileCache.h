#pragma once

// The map's local tile cache for base charts that can be shown offline: every tile the map
// wants is first looked up in the downloaded chart areas, before the map's own file cache or
// the tile server. While the program works offline (gAreaTilesOnlyLocal) a tile that no area holds
// comes from the map's file cache or is answered as no tile here (the map's plain no-data
// field), so no tile server is ever asked; online such a tile is left to the map. A tile whose area is
// locked by another program just now is neither: the map shows nothing for it yet and asks
// again after a pause (LoadLocalTile answers ltLater).
//
// Threads: LoadLocalTile and doLoadLocalStream run on the map's tile threads, several at
// once, and keep their state in locals; they rely on the catalogue's tile search and the
// reader pool, which are safe for that. No error leaves them: online the map falls back to
// its own cache and the server, offline it shows no tile there.

#include "uECCustomTileCache.h"

#include <QByteArray>
#include <QString>

class TLocalAreaCatalog;

class TAreaTileCache : public TCustomTileCache {
public:
    using TCustomTileCache::TCustomTileCache;

    void doLoadLocalStream(const TNativeMapServer* Sender, int X, int Y, int Z, QByteArray& aStream,
                           bool& aHandled) override;
    TLocalTileAnswer LoadLocalTile(const TNativeMapServer* Sender, int X, int Y, int Z,
                                   QByteArray& aStream) override;

    // The style part of the map's file-cache folder name of the current server.
    QString TileCacheStyleSuffix() const;
    // The tile from the map's file cache of the current server; AFilename gets the file tried.
    // False (aStream empty) when there is none or it is empty or unreadable.
    bool TryLoadFileCacheTile(int X, int Y, int Z, QByteArray& aStream, QString& AFilename) const;

private:
    // The program's catalogue of chart areas, or nullptr before the settings exist.
    static TLocalAreaCatalog* AreaCatalog();
};
