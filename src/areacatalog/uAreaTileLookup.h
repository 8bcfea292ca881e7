#pragma once

// Finding a map tile in the downloaded chart areas, for the map's tile threads.
//
// Areas overlap and a tile can be in several databases or in none. A search tries the area
// that served the previous tile first, then the areas whose outline meets the tile, then the
// rest (an outline is the server's drawing of the area and need not hold every tile of its
// database, so no area is left out), and remembers the keys that no area holds: asking for
// such a key again costs no database access.
//
// Threads: any number of tile threads search at once. Each keeps its own copy of what it needs
// of the areas (file, titles, outline bounds), taken under the catalogue lock only when the
// catalogue changed since its last copy; database reads run on the thread's pooled readers
// without any catalogue lock. Every change of the tree or of an area's state moves the
// catalogue's generation on and empties the negative cache, and a miss found on an older copy
// is not remembered, so a tile of an area installed meanwhile is found on the next request.
// With gAreaTilesShowInfo (the "tilesshowinfo" switch) a served tile is drawn over with its
// numbers and a frame in red and handed on as PNG, to see on the chart which tile is which;
// a found tile that is no picture then raises EInvalidGraphic.
// The last-used area is a node pointer kept atomically: it is only compared with the nodes of
// a current copy, never followed outside the catalogue lock.

#include "uAlreadyLoggedList.h"
#include "uObject.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

class TLocalAreaCatalog;
class TLocalAreaCatalogItem;

// A tile that the tile-info aid cannot decode to draw on.
class EInvalidGraphic : public EQuillError {
public:
    using EQuillError::EQuillError;
};

// What one search needs of one area, copied under the catalogue lock.
struct TAreaTileSource {
    std::int32_t ItemID = -1;
    // The node the copy was taken from: compared, never followed outside the catalogue lock.
    TLocalAreaCatalogItem* Item = nullptr;
    QString ParentTitle;
    QString Title;
    // The full database file name; empty when the area has no usable one.
    QString Filename;
    bool IsPartialDownloaded = false;
    // The outline's bounds (x latitude, y longitude); HasOutline false when it has none.
    QRectF Bounds;
    bool HasOutline = false;
};

TAreaTileSource AreaTileSourceFromItem(const TLocalAreaCatalogItem& aItem);
// One attempt in one area database: true with the tile as the whole of aTile; false with
// aTile empty when the area is partly downloaded, its file is missing or it lacks the key.
bool TryLoadTileFromSource(const TAreaTileSource& aSource, std::int64_t X, std::int64_t Y, int Z,
                           std::int64_t aKey, QByteArray& aTile);

// What a search of the areas gave.
enum class TAreaTileFind {
    atFound,    // the tile is the whole of the buffer
    atNotFound, // no area holds it
    atBusy,     // no area could give it, and one whose outline meets it is locked just now:
                // the tile is to be asked for again later. (A locked area elsewhere makes the
                // miss one that is not remembered.)
};

class TAreaTileLookup {
public:
    explicit TAreaTileLookup(TLocalAreaCatalog& aCatalog);
    TAreaTileLookup(const TAreaTileLookup&) = delete;
    TAreaTileLookup& operator=(const TAreaTileLookup&) = delete;

    bool TileByXYZ(std::int64_t X, std::int64_t Y, int Z, QByteArray& aTile);
    TAreaTileFind FindTile(std::int64_t X, std::int64_t Y, int Z, QByteArray& aTile);

    // Under the catalogue lock: the last-used area when it is still a node of the tree.
    TLocalAreaCatalogItem* GetLastAreaCatalogItem();
    // Remembers aItem when it is given, not partly downloaded and its database exists;
    // otherwise forgets the last-used area.
    void SetLastAreaCatalogItem(TLocalAreaCatalogItem* aItem);
    void ClearLastAreaCatalogItemIfSame(TLocalAreaCatalogItem* aItem);

    // The tree or an area's state changed: searches take a new copy, the negative cache is
    // emptied. aTreeReplaced also forgets the last-used area and the logged keys.
    void Changed(bool aTreeReplaced);
    void ClearTileNotFoundCache();
    // "Count: n" and the keys ascending, one per line, each line ended by CR LF.
    QString TileNotFoundCacheReport() const;
    // Which available area databases hold aTileIndex, each asked on a connection of its own.
    QString TileKeyScanReport(std::int64_t aTileIndex);
    std::size_t TileNotFoundCount() const { return fTileNotFoundCache.Count(); }

    // How long a search trusts that an area's database file exists before it looks again; a
    // file deleted outside the program is noticed within this time. 0 looks on every search.
    void SetFileCheckIntervalMs(int aValue) { fFileCheckIntervalMs = aValue; }

private:
    struct TSourceEntry {
        TAreaTileSource Source;
        bool Exists = false;
        std::int64_t CheckedUntilMs = -1;
    };
    struct TThreadView {
        std::uint64_t Owner = 0;
        std::uint64_t Generation = 0;
        std::vector<TSourceEntry> Entries;
    };
    TThreadView& ViewForCurrentThread();
    bool FileExists(TSourceEntry& aEntry);

    TLocalAreaCatalog& fCatalog;
    // Tells the threads' copies made for an earlier lookup from this one's.
    const std::uint64_t fSerial;
    std::atomic<std::uint64_t> fGeneration{1};
    std::atomic<TLocalAreaCatalogItem*> fLastAreaCatalogItem{nullptr};
    std::atomic<int> fFileCheckIntervalMs{1000};
    TAlreadyLoggedList fTileNotFoundCache;
    TAlreadyLoggedList fAlreadyLoggedList;
};
