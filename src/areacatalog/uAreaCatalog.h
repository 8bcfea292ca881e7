#pragma once

// The catalogue of chart areas: an invisible root, one node per country, one node per area,
// kept in the binary file "LocalAreaCatalog.area" in the folder of the area databases.
//
// The file is outside input: counts and string lengths are checked against the bytes left
// before anything is allocated, nesting is bounded, and a damaged file leaves the catalogue
// empty with an error line, never half-built. Saving goes through a temporary file, so a
// failed save keeps the previous file whole.
//
// Threads: the catalogue lock (re-entrant) guards the tree's shape and the node states other
// threads change; a download thread takes it around its state changes and saves. The tree is
// replaced only by Clear, LoadFromFile and Assign, and the last two are refused while an area
// downloads (its thread holds a node of the tree).

#include "uAreaTileLookup.h"
#include "uLocalAreaCatalogItem.h"
#include "uMapSettings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// The highest zoom level of the area databases.
constexpr int AREACATALOG_MAXZOOM = 15;

class TRemoteAreaCatalog;

class TLocalAreaCatalog : public TCustomLocalAreaCatalog {
public:
    explicit TLocalAreaCatalog(const QString& aFilename);
    ~TLocalAreaCatalog() override;

    void Lock() { fLock.lock(); }
    void Unlock() { fLock.unlock(); }

    void Clear() override;
    void LoadFromFile(const QString& aFilename) override;
    void SaveToFile() override;
    // Raises when the file cannot be written (for instance a folder without write access).
    void SaveToFile(const QString& aFilename);
    // True when the whole tree was read; otherwise the catalogue is left empty and the
    // failure is logged.
    bool LoadFromStream(TStream& aStream);
    void SaveToStream(TStream& aStream);
    void Assign(TLocalAreaCatalog* Source);
    // No area download queued or running.
    static bool CanReplaceCatalog();

    TLocalAreaCatalogItem* AddCountry(const QString& aTitle);
    TLocalAreaCatalogItem* ItemByCountry(const QString& aCountry) const;
    TLocalAreaCatalogItem* ItemByID(std::int32_t aID) const;
    TLocalAreaCatalogItemList AllAreas();
    // The locally available areas, by the title of their country.
    TLocalAreaCatalogItemList LocalAreas();
    // "title [id] - status" per area.
    QStringList AsList();
    void ToLog() override;

    // The key of tile X, Y at zoom Z in the area databases: Z·4^Z + X·2^Z + Y, 64-bit.
    static std::int64_t IndexByXYZ(std::int64_t X, std::int64_t Y, int Z);
    // The first local area whose outline holds the tile's north-west corner, or its database.
    TLocalAreaCatalogItem* ItemByXYZ(std::int64_t X, std::int64_t Y, int Z);
    QString DatabaseFilenameByXYZ(std::int64_t X, std::int64_t Y, int Z);

    // The tile's bytes from the downloaded areas (last-used area first, then by outline);
    // false with aTile empty when no area holds it. Any thread.
    bool TileByXYZ(std::int64_t X, std::int64_t Y, int Z, QByteArray& aTile) {
        return fTileLookup->TileByXYZ(X, Y, Z, aTile);
    }
    // The same, telling a tile whose area is locked just now (to be asked again) from a miss.
    TAreaTileFind FindTile(std::int64_t X, std::int64_t Y, int Z, QByteArray& aTile) {
        return fTileLookup->FindTile(X, Y, Z, aTile);
    }
    TLocalAreaCatalogItem* GetLastAreaCatalogItem() { return fTileLookup->GetLastAreaCatalogItem(); }
    void SetLastAreaCatalogItem(TLocalAreaCatalogItem* aItem) { fTileLookup->SetLastAreaCatalogItem(aItem); }
    void ClearLastAreaCatalogItemIfSame(TLocalAreaCatalogItem* aItem) {
        fTileLookup->ClearLastAreaCatalogItemIfSame(aItem);
    }
    void ClearTileNotFoundCache() { fTileLookup->ClearTileNotFoundCache(); }
    void TileNotFoundCacheClear() { fTileLookup->ClearTileNotFoundCache(); }
    QString TileNotFoundCacheReport() const { return fTileLookup->TileNotFoundCacheReport(); }
    QString TileKeyScanReport(std::int64_t aTileIndex) { return fTileLookup->TileKeyScanReport(aTileIndex); }
    TAreaTileLookup& TileLookup() { return *fTileLookup; }
    // A node of the tree or its state changed (called by the nodes).
    void TreeChanged() { fTileLookup->Changed(false); }

    // Merges the server's catalogue into the tree: new areas are added (with their country),
    // known ones take the server's data, areas the server no longer lists are marked
    // discontinued and kept. What the user downloaded (version, file, states) stays. True when
    // a remote catalogue was given.
    bool UpdateFrom(const TRemoteAreaCatalog* aRemoteCatalog);

    QString Filename() const override;
    // The folder of the area databases, with its trailing separator.
    QString DownloadFolder() const;
    TLocalAreaCatalogItem* Root() const { return fRoot.get(); }
    bool ClearsTileReaderCache() const { return fClearsTileReaderCache; }
    void SetClearsTileReaderCache(bool aValue) { fClearsTileReaderCache = aValue; }
    // Raised by Assign, on its caller's thread, before the tree is replaced.
    std::function<void(TLocalAreaCatalog* Sender)> OnBeforeReplace;

    // Makes the map settings hold a catalogue of this class.
    static void InstallFactory();

private:
    void SetFilenameAndFolder(const QString& aFilename);
    std::unique_ptr<TLocalAreaCatalogItem> NewRoot();
    void ReplaceRoot(std::unique_ptr<TLocalAreaCatalogItem> aRoot);

    // A standard lock rather than Qt's, so that thread checkers see it.
    mutable std::recursive_mutex fLock;
    // Made first: the nodes tell it of every change from the start.
    std::unique_ptr<TAreaTileLookup> fTileLookup;
    std::unique_ptr<TLocalAreaCatalogItem> fRoot;
    QString fFilename;
    QString fDownloadFolder;
    bool fClearsTileReaderCache = true;
};
