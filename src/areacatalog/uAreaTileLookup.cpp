/*
 * Searches the downloaded area databases for a map tile and remembers the keys that none of them
 * held. A request first asks the negative cache, then takes the calling thread's copy of the area
 * list, tries the last used area and after it the others in two passes. Threads share the last
 * used pointer, the generation and two key lists; the copies are private to a thread and renewed
 * when the generation moves. A change must therefore move the generation before it empties the
 * negative cache. Two reports list the remembered keys and scan the databases for one key.
 */
#include "uAreaTileLookup.h"

#include "uAreaCatalog.h"
#include "uAreaTileDbReaderCache.h"
#include "uFormat.h"
#include "uGlobalParams.h"
#include "uLogging.h"
#include "uTileServerUtils.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

namespace {
// Starts at 1 because a thread's view with Owner 0 belongs to no lookup.
std::atomic<std::uint64_t> gNextLookupSerial{1};

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Detailed lines are only formatted when they are written: the search runs for every tile.
#define AREA_DETAILED(...)                                                                                   \
    do {                                                                                                     \
        if (gLogDetailed)                                                                                    \
            LogDetailed(Format(__VA_ARGS__));                                                                \
    } while (false)

// The tile-debugging aid: the tile with its numbers written over it in red and a red frame,
// saved as PNG. A tile that is no picture fails the request, so the one looking at the tiles
// finds the broken one in the log.
void OverdrawTileInfo(QByteArray& aTile, std::int64_t X, std::int64_t Y, int Z, std::int64_t aKey) {
    QImage image;
    if (!image.loadFromData(aTile))
        throw EInvalidGraphic(Format(QStringLiteral("tile %d (%d bytes) is no picture that can be decoded"),
                                     {qlonglong(aKey), qlonglong(aTile.size())}));
    // QPainter cannot draw on an indexed image, the form a palette PNG decodes to, so the picture
    // is brought to 32 bits first.
    image = image.convertToFormat(QImage::Format_ARGB32);
    {
        QPainter painter(&image);
        const QColor red(0xFF, 0x00, 0x00);
        painter.setPen(red);
        painter.drawText(
            QRect(0, 0, image.width(), image.height()), Qt::AlignCenter | Qt::TextWordWrap,
            Format(QStringLiteral("X=%d Y=%d Z=%d I=%d"), {qlonglong(X), qlonglong(Y), Z, qlonglong(aKey)}));
        // The corners are inclusive and the pen's outline reaches one pixel further: on a 256
        // pixel tile the rectangle is 254 wide from 1, and the frame lies on pixels 1 and 255.
        painter.drawRect(QRect(QPoint(1, 1), QPoint(image.width() - 2, image.height() - 2)));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.save(&buffer, "PNG"))
        aTile = png;
}

// Passes the cache's result on, so that the caller can tell a locked database from a lacking key.
// Unless the tile is found, aTile ends empty; with the overlay on, a found tile can still end in
// EInvalidGraphic.
TTileDbRead ReadTile(const TAreaTileSource& aSource, std::int64_t X, std::int64_t Y, int Z, std::int64_t aKey,
                     QByteArray& aTile) {
    const TTileDbRead read = TAreaTileDbReaderCache::ReadTile(aSource.Filename, aKey, aTile);
    if (read == TTileDbRead::tdFound) {
        if (gAreaTilesShowInfo)
            OverdrawTileInfo(aTile, X, Y, Z, aKey);
        AREA_DETAILED(QStringLiteral("AREA - %d, %d, %d - found in '%s'"),
                      {qlonglong(X), qlonglong(Y), Z, aSource.Title});
        return read;
    }
    aTile.resize(0);
    AREA_DETAILED(read == TTileDbRead::tdBusy ? QStringLiteral("AREA - %d, %d, %d - busy in '%s'")
                                              : QStringLiteral("AREA - %d, %d, %d - not found in '%s'"),
                  {qlonglong(X), qlonglong(Y), Z, aSource.Title});
    return read;
}

// The tile's rectangle in the bounds' co-ordinates (x latitude, y longitude).
QRectF TileRect(std::int64_t X, std::int64_t Y, int Z) {
    // Row numbers grow southward, so row Y gives the north edge and Y + 1 the south edge. South
    // and west become left and top, which keeps the rectangle the right way round for Meets.
    const double north = TileYToLat(Y, Z);
    const double south = TileYToLat(Y + 1, Z);
    const double west = TileXToLng(X, Z);
    const double east = TileXToLng(X + 1, Z);
    return QRectF(QPointF(south, west), QPointF(north, east));
}

// An area without an outline counts as meeting, so it is searched in the first pass and a lock on
// it makes the result busy. Equality is included: bounds that end exactly on the tile's edge meet
// it.
bool Meets(const TAreaTileSource& aSource, const QRectF& aTile) {
    if (!aSource.HasOutline)
        return true;
    const QRectF& b = aSource.Bounds;
    return b.left() <= aTile.right() && aTile.left() <= b.right() && b.top() <= aTile.bottom() &&
           aTile.top() <= b.bottom();
}
} // namespace

// Follows the node, so it has to stay alive during the call. FullFilename can take the catalogue
// lock while ViewForCurrentThread already holds it, so the lock must be one that the same thread
// can take again.
TAreaTileSource AreaTileSourceFromItem(const TLocalAreaCatalogItem& aItem) {
    TAreaTileSource source;
    source.ItemID = aItem.ID();
    source.Item = const_cast<TLocalAreaCatalogItem*>(&aItem);
    source.ParentTitle = aItem.Parent() ? aItem.Parent()->Title() : QString();
    source.Title = aItem.Title();
    source.Filename = aItem.FullFilename();
    source.IsPartialDownloaded = aItem.IsPartialDownloaded();
    source.HasOutline = aItem.Polygon().size() >= 3;
    source.Bounds = aItem.PolygonBounds();
    return source;
}

// Looks at the disk afresh, without the check interval of FindTile, and leaves the negative cache
// and the last used area alone. A locked database gives false, just as a lacking key does.
bool TryLoadTileFromSource(const TAreaTileSource& aSource, std::int64_t X, std::int64_t Y, int Z,
                           std::int64_t aKey, QByteArray& aTile) {
    aTile.resize(0);
    if (aSource.IsPartialDownloaded || aSource.Filename.isEmpty() || !QFileInfo::exists(aSource.Filename)) {
        AREA_DETAILED(QStringLiteral("AREA - %d, %d, %d - skipped unavailable '%s'"),
                      {qlonglong(X), qlonglong(Y), Z, aSource.Title});
        return false;
    }
    return ReadTile(aSource, X, Y, Z, aKey, aTile) == TTileDbRead::tdFound;
}

TAreaTileLookup::TAreaTileLookup(TLocalAreaCatalog& aCatalog)
    : fCatalog(aCatalog), fSerial(gNextLookupSerial.fetch_add(1)) {}

// A thread has one view for whichever lookup it asks, so using two lookups in turn copies at each
// switch. A later call may replace the entries: keep no pointer to one beyond the search.
TAreaTileLookup::TThreadView& TAreaTileLookup::ViewForCurrentThread() {
    static thread_local TThreadView view;
    const std::uint64_t generation = fGeneration.load();
    if (view.Owner == fSerial && view.Generation == generation)
        return view;
    // The generation is read before the copy: a change during the copy makes the next search
    // copy again, and a miss found on this copy is then not remembered.
    view.Owner = fSerial;
    view.Generation = generation;
    view.Entries.clear();
    fCatalog.Lock();
    try {
        for (const auto* area : fCatalog.LocalAreas())
            view.Entries.push_back(TSourceEntry{AreaTileSourceFromItem(*area), false, -1});
    } catch (...) {
        fCatalog.Unlock();
        // A copy broken off halfway must not pass for a full one: serials begin at 1, so Owner 0
        // makes the next call copy again.
        view.Owner = 0;
        throw;
    }
    fCatalog.Unlock();
    return view;
}

// Keeps the answer, missing as well as present, for the interval. With 1000 ms a check at 5000
// holds up to 5999 and a call at 6000 looks again; with 0 the limit equals now, so the next call
// looks again. A new copy of the areas starts at -1, not yet checked.
bool TAreaTileLookup::FileExists(TSourceEntry& aEntry) {
    const std::int64_t now = NowMs();
    if (aEntry.CheckedUntilMs < 0 || now >= aEntry.CheckedUntilMs) {
        aEntry.Exists = !aEntry.Source.Filename.isEmpty() && QFileInfo::exists(aEntry.Source.Filename);
        aEntry.CheckedUntilMs = now + fFileCheckIntervalMs.load();
    }
    return aEntry.Exists;
}

bool TAreaTileLookup::TileByXYZ(std::int64_t X, std::int64_t Y, int Z, QByteArray& aTile) {
    return FindTile(X, Y, Z, aTile) == TAreaTileFind::atFound;
}

TAreaTileFind TAreaTileLookup::FindTile(std::int64_t X, std::int64_t Y, int Z, QByteArray& aTile) {
    aTile.resize(0);
    const std::int64_t key = TLocalAreaCatalog::IndexByXYZ(X, Y, Z);
    // Asked before the view is taken, so a remembered miss costs neither a copy nor a file check.
    if (fTileNotFoundCache.IsLogged(key)) {
        AREA_DETAILED(QStringLiteral("AREA - %d, %d, %d - Negative cache hit for tile index %d"),
                      {qlonglong(X), qlonglong(Y), Z, qlonglong(key)});
        return TAreaTileFind::atNotFound;
    }
    bool busy = false, busyElsewhere = false;
    TThreadView& view = ViewForCurrentThread();

    TSourceEntry* last = nullptr;
    if (TLocalAreaCatalogItem* lastItem = fLastAreaCatalogItem.load()) {
        for (auto& entry : view.Entries)
            if (entry.Source.Item == lastItem) {
                last = &entry;
                break;
            }
        if (last != nullptr && (last->Source.IsPartialDownloaded || !FileExists(*last))) {
            if (!last->Source.IsPartialDownloaded)
                LogWarning(Format(QStringLiteral("AREA - last used area file is missing, skipping '%s': %s"),
                                  {last->Source.Title, last->Source.Filename}));
            AREA_DETAILED(QStringLiteral("AREA - %d, %d, %d - Skipping unavailable last used area '%s'"),
                          {qlonglong(X), qlonglong(Y), Z, last->Source.Title});
            last = nullptr;
            ClearLastAreaCatalogItemIfSame(lastItem);
        } else if (last == nullptr) {
            // No longer a locally available area of the current tree.
            ClearLastAreaCatalogItemIfSame(lastItem);
        }
    }
    if (last != nullptr) {
        AREA_DETAILED(QStringLiteral("AREA - %d, %d, %d - Searching last used area"),
                      {qlonglong(X), qlonglong(Y), Z});
        const TTileDbRead read = ReadTile(last->Source, X, Y, Z, key, aTile);
        if (read == TTileDbRead::tdFound)
            return TAreaTileFind::atFound;
        busy = read == TTileDbRead::tdBusy;
        // The shared pointer is cleared but last stays set: the loop below uses it to pass over
        // the area just read.
        ClearLastAreaCatalogItemIfSame(last->Source.Item);
    }

    AREA_DETAILED(QStringLiteral("AREA - %d, %d, %d - Searching other areas"),
                  {qlonglong(X), qlonglong(Y), Z});
    const QRectF tile = TileRect(X, Y, Z);
    // Both passes walk the same list, the first taking the areas for which Meets is true and the
    // second the rest. With a far area, a meeting one and one without outline, in that order, the
    // far one is read last.
    for (const bool meeting : {true, false}) {
        for (auto& entry : view.Entries) {
            if (&entry == last || Meets(entry.Source, tile) != meeting)
                continue;
            if (entry.Source.IsPartialDownloaded || !FileExists(entry)) {
                AREA_DETAILED(QStringLiteral("AREA - %d, %d, %d - skipped unavailable '%s'"),
                              {qlonglong(X), qlonglong(Y), Z, entry.Source.Title});
                continue;
            }
            const TTileDbRead read = ReadTile(entry.Source, X, Y, Z, key, aTile);
            if (read == TTileDbRead::tdFound) {
                // The copy was made from the tree of its generation; the pointer is only ever
                // compared with the nodes of later copies.
                fLastAreaCatalogItem.store(entry.Source.Item);
                return TAreaTileFind::atFound;
            }
            // Only an area whose outline meets the tile is likely to hold it: a lock on one
            // far away does not hold up the tiles elsewhere, though the miss is not remembered.
            if (read == TTileDbRead::tdBusy)
                (meeting ? busy : busyElsewhere) = true;
        }
    }

    // A locked area may well hold the tile: that is no miss to remember.
    if (busy)
        return TAreaTileFind::atBusy;
    // Reported as a miss but not added to the cache, so the next request for this key searches
    // again.
    if (busyElsewhere)
        return TAreaTileFind::atNotFound;
    fTileNotFoundCache.AddId(key, view.Generation, fGeneration);
    if (fAlreadyLoggedList.AddId(key))
        AREA_DETAILED(QStringLiteral("Tile not found in DB for XYZ = %d, %d, %d (%d)"),
                      {qlonglong(X), qlonglong(Y), Z, qlonglong(key)});
    return TAreaTileFind::atNotFound;
}

// Finding the pointer in the tree shows that it is still a node before anyone follows it. The lock
// taken here is released on return, so a caller that uses the node has to hold the catalogue lock
// around both.
TLocalAreaCatalogItem* TAreaTileLookup::GetLastAreaCatalogItem() {
    TLocalAreaCatalogItem* last = fLastAreaCatalogItem.load();
    if (last == nullptr)
        return nullptr;
    fCatalog.Lock();
    TLocalAreaCatalogItem* found = nullptr;
    for (auto* area : fCatalog.AllAreas())
        if (area == last)
            found = area;
    fCatalog.Unlock();
    return found;
}

void TAreaTileLookup::SetLastAreaCatalogItem(TLocalAreaCatalogItem* aItem) {
    const bool usable = aItem != nullptr && !aItem->IsPartialDownloaded() &&
                        !aItem->FullFilename().isEmpty() && QFileInfo::exists(aItem->FullFilename());
    fLastAreaCatalogItem.store(usable ? aItem : nullptr);
}

void TAreaTileLookup::ClearLastAreaCatalogItemIfSame(TLocalAreaCatalogItem* aItem) {
    // A failed exchange writes the value it met into expected, hence the local copy. An area that
    // another thread stored meanwhile stays remembered.
    TLocalAreaCatalogItem* expected = aItem;
    fLastAreaCatalogItem.compare_exchange_strong(expected, nullptr);
}

// In the other order a search on an old copy could add its miss after the emptying while its
// generation still matched, and the key would stay a miss although a new area holds it.
void TAreaTileLookup::Changed(bool aTreeReplaced) {
    // First the generation, then the emptying: see TAlreadyLoggedList::AddId.
    fGeneration.fetch_add(1);
    fTileNotFoundCache.Clear();
    if (aTreeReplaced) {
        // A node of the new tree may lie at the address of an old one and would then be taken for
        // the last used area.
        fLastAreaCatalogItem.store(nullptr);
        fAlreadyLoggedList.Clear();
    }
}

void TAreaTileLookup::ClearTileNotFoundCache() {
    // Also makes the threads copy the areas again, which drops their file checks, and keeps out
    // the miss of a search still under way.
    fGeneration.fetch_add(1);
    fTileNotFoundCache.Clear();
}

QString TAreaTileLookup::TileNotFoundCacheReport() const {
    auto keys = fTileNotFoundCache.Snapshot();
    std::sort(keys.begin(), keys.end());
    QString report = Format(QStringLiteral("Count: %d"), {qulonglong(keys.size())}) + QStringLiteral("\r\n");
    for (const std::int64_t key : keys)
        report += QString::number(key) + QStringLiteral("\r\n");
    return report;
}

QString TAreaTileLookup::TileKeyScanReport(std::int64_t aTileIndex) {
    QStringList lines;
    int found = 0;
    for (const auto* area : fCatalog.LocalAreas()) {
        const QString file = area->FullFilename();
        const QString name = QFileInfo(file.isEmpty() ? area->Filename() : file).fileName();
        if (area->IsPartialDownloaded()) {
            lines << Format(QStringLiteral("  %s: SKIPPED partial download (%s)"), {area->Title(), name});
            continue;
        }
        if (file.isEmpty() || !QFileInfo::exists(file)) {
            lines << Format(QStringLiteral("  %s: SKIPPED file missing (%s)"), {area->Title(), name});
            continue;
        }
        // A connection of its own, not the pool's: the report must not disturb the tile threads.
        sqlite3* db = nullptr;
        sqlite3_stmt* query = nullptr;
        // Read-only opening does not create a file that vanished since the check. SQLite can hand
        // back a handle even when opening fails, so the close below runs on that path too.
        int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        // A step runs only while rc is SQLITE_OK, so rc ends as the first failure or as the result
        // of sqlite3_step, where SQLITE_ROW means the key is there and SQLITE_DONE that it is not.
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db, "SELECT 1 FROM tiles WHERE key = ? LIMIT 1", -1, &query, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_int64(query, 1, aTileIndex);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(query);
        if (rc == SQLITE_ROW) {
            lines << Format(QStringLiteral("  %s: FOUND (%s)"), {area->Title(), name});
            ++found;
        } else if (rc == SQLITE_DONE) {
            lines << Format(QStringLiteral("  %s: not found (%s)"), {area->Title(), name});
        } else {
            // The handle is null when SQLite had no memory for it; the text then comes from the
            // code alone. The message is fetched before the close, which ends the handle it
            // belongs to.
            lines << Format(QStringLiteral("  %s: ERROR %s: %s (%s)"),
                            {area->Title(), QStringLiteral("ESQLiteError"),
                             QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), name});
        }
        sqlite3_finalize(query);
        sqlite3_close_v2(db);
    }
    if (lines.isEmpty())
        return QStringLiteral("  No local area databases available");
    lines.prepend(Format(QStringLiteral("  FOUND total: %d"), {found}));
    return lines.join(QStringLiteral("\r\n"));
}
