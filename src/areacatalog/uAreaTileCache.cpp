/*
 * Answers the map's tile requests from the downloaded areas and decides what happens when they
 * have no tile. LoadLocalTile does the work: it asks the catalogue first, and after a miss either
 * leaves the tile to the map (online) or tries the map's file cache itself (offline).
 * doLoadLocalStream wraps it for callers that only understand handled or not handled.
 * gAreaTilesOnlyLocal selects between the two modes, and the stream is emptied on the paths that
 * yield no tile.
 */
#include "uAreaTileCache.h"

#include "uAreaCatalog.h"
#include "uFormat.h"
#include "uGlobalParams.h"
#include "uLogging.h"
#include "uObject.h"
#include "uSettingsObject.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {
// Formatted only when written: this runs for every tile.
#define AREA_DETAILED(...)                                                                                   \
    do {                                                                                                     \
        if (gLogDetailed)                                                                                    \
            LogDetailed(Format(__VA_ARGS__));                                                                \
    } while (false)
} // namespace

// Looked up anew for each tile, so nothing is kept here that could outlive the settings. The cast
// also gives nullptr when the map settings hold another kind of catalogue; LoadLocalTile then
// treats the tile as not found.
TLocalAreaCatalog* TAreaTileCache::AreaCatalog() {
    TSettings* settings = Settings;
    if (settings == nullptr || settings->MapSettings() == nullptr)
        return nullptr;
    return dynamic_cast<TLocalAreaCatalog*>(settings->MapSettings()->LocalAreaCatalog());
}

void TAreaTileCache::doLoadLocalStream(const TNativeMapServer* Sender, int X, int Y, int Z,
                                       QByteArray& aStream, bool& aHandled) {
    // Handled with an empty stream means there is nothing to show and the map should not look
    // further, so a missing and a failed tile look the same to this caller.
    switch (LoadLocalTile(Sender, X, Y, Z, aStream)) {
    case TLocalTileAnswer::ltTile:
    case TLocalTileAnswer::ltNoTile:
    case TLocalTileAnswer::ltFailed:
        aHandled = true;
        break;
    case TLocalTileAnswer::ltNotHandled:
        aHandled = false;
        break;
    case TLocalTileAnswer::ltLater:
        // Whoever asks this way cannot be told "later": the tile counts as not in the areas.
        aStream.resize(0);
        // Offline the request ends here, so that no server is asked; online the map may go on to
        // its other sources.
        aHandled = gAreaTilesOnlyLocal.load();
        break;
    }
}

TLocalTileAnswer TAreaTileCache::LoadLocalTile(const TNativeMapServer* Sender, int X, int Y, int Z,
                                               QByteArray& aStream) {
    (void)Sender;
    aStream.resize(0);
    QElapsedTimer watch;
    watch.start();
    // Read once, so that a switch between online and offline during the request cannot mix the two
    // behaviours within this call.
    const bool internet = !gAreaTilesOnlyLocal.load();
    AREA_DETAILED(QStringLiteral("AREA - %d, %d, %d - Requesting tile"), {X, Y, Z});
    try {
        // Straight into the map's buffer: a tile thread reading tile after tile keeps one.
        TLocalAreaCatalog* catalog = AreaCatalog();
        const TAreaTileFind found =
            catalog != nullptr ? catalog->FindTile(X, Y, Z, aStream) : TAreaTileFind::atNotFound;
        // A tile that is found but holds no bytes counts as a miss and takes the same fallback as
        // one that is not there.
        if (found == TAreaTileFind::atFound && !aStream.isEmpty()) {
            AREA_DETAILED(
                QStringLiteral("AREA - %d, %d, %d - Tile served from area DB bytes=%d elapsed=%d ms"),
                {X, Y, Z, qlonglong(aStream.size()), watch.elapsed()});
            return TLocalTileAnswer::ltTile;
        }
        aStream.resize(0);
        if (found == TAreaTileFind::atBusy) {
            // Another program holds the area's database: its tile comes when the lock is gone,
            // not from elsewhere in the meantime.
            AREA_DETAILED(QStringLiteral("AREA - %d, %d, %d - Area DB busy; tile comes later elapsed=%d ms"),
                          {X, Y, Z, watch.elapsed()});
            return TLocalTileAnswer::ltLater;
        }
        // The file cache is not tried here while online, because the map looks there itself once
        // the tile is left to it.
        if (internet) {
            AREA_DETAILED(
                QStringLiteral("AREA - %d, %d, %d - Tile not available in area DB; allowing internet "
                               "fallback elapsed=%d ms"),
                {X, Y, Z, watch.elapsed()});
            return TLocalTileAnswer::ltNotHandled;
        }
        QString file;
        if (TryLoadFileCacheTile(X, Y, Z, aStream, file)) {
            AREA_DETAILED(QStringLiteral("AREA - %d, %d, %d - Tile served from file-cache after area DB miss "
                                         "bytes=%d file=%s elapsed=%d ms"),
                          {X, Y, Z, qlonglong(aStream.size()), file, watch.elapsed()});
            return TLocalTileAnswer::ltTile;
        }
        AREA_DETAILED(QStringLiteral("AREA - %d, %d, %d - Tile not available in area DB or file-cache; "
                                     "offline mode delegates error tile to TecNative elapsed=%d ms"),
                      {X, Y, Z, watch.elapsed()});
        return TLocalTileAnswer::ltNoTile;
    } catch (const std::exception& e) {
        // The exception may have come after part of the tile was written to the buffer, so it is
        // emptied before the answer.
        aStream.resize(0);
        LogError(Format(internet
                            ? QStringLiteral("AREA - %d, %d, %d - Area DB tile request failed; allowing "
                                             "internet fallback after %d ms: %s: %s")
                            : QStringLiteral("AREA - %d, %d, %d - Area DB tile request failed; offline mode "
                                             "delegates error tile to TecNative after %d ms: %s: %s"),
                        {X, Y, Z, watch.elapsed(), ExceptionClassName(e), ExceptionMessage(e)}));
        // Offline, a tile that is there but cannot be read failed to load: the error tile
        // says so, where an area that simply lacks the tile shows the plain no-data fill.
        return internet ? TLocalTileAnswer::ltNotHandled : TLocalTileAnswer::ltFailed;
    }
}

QString TAreaTileCache::TileCacheStyleSuffix() const {
    const auto server = Server();
    if (!server)
        return QString();
    // The leading :: selects the free function; without it the name would resolve to this member,
    // which takes no arguments.
    return ::TileCacheStyleSuffix(server->TileServerInfo, server->TileSize);
}

bool TAreaTileCache::TryLoadFileCacheTile(int X, int Y, int Z, QByteArray& aStream,
                                          QString& AFilename) const {
    AFilename.clear();
    aStream.resize(0);
    const auto server = Server();
    if (!server || server->LocalCache.isEmpty() || !QFileInfo(server->LocalCache).isDir())
        return false;
    // The map's own layout, so that what it cached online is found offline.
    AFilename = TileCacheFileName(*server, X, Y, Z);
    if (AFilename.isEmpty() || !QFileInfo::exists(AFilename))
        return false;
    QFile file(AFilename);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    aStream = file.readAll();
    // readAll returns what it got before an error, so a partly read tile is dropped here rather
    // than passed on as a whole one.
    if (file.error() != QFileDevice::NoError)
        aStream.resize(0);
    return !aStream.isEmpty();
}
