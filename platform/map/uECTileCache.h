#pragma once

// The two tile caches of a map.
//
// TMemoryTileCache holds decoded tiles, bounded in bytes, evicting the least recently used;
// painting looks tiles up (which keeps the visible ones recent), the tile threads insert, and
// any thread may clear it. All members are thread-safe; a looked-up image is a shared copy, so
// a clear never pulls a tile out from under a paint. The bound is set in tiles of 256 × 256
// pixels: a server's larger tiles take their own size of it, so a few big tiles cannot hold
// what a count of tiles would allow.
//
// TFileTileCache reads and writes the files of the on-disk cache. Several maps (and the
// program's own offline fallback) share one folder: a tile is written to a temporary file
// beside it and renamed over the old one, so a reader never sees half a tile; a folder
// deleted meanwhile is made again on the next write, and a failed write only costs the cache.

#include "uECMapTypes.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <list>
#include <mutex>
#include <unordered_map>

class TMemoryTileCache {
public:
    // What one 256-pixel tile of 32 bits a pixel takes; every entry is charged at least this
    // much, so a flood of tiny tiles stays bounded in number as well.
    static constexpr qint64 cTileBytes = 256 * 256 * 4;

    explicit TMemoryTileCache(int aCapacity = 250) // 62.5 MiB
        : fMaxBytes(BytesFor(aCapacity)) {}

    void SetCapacity(int aTiles);
    int Capacity() const; // in 256-pixel tiles
    int Count() const;
    qint64 Bytes() const;    // what the held tiles take
    qint64 MaxBytes() const; // the bound

    void Insert(const TTileKey& aKey, const QImage& aImage);
    bool Find(const TTileKey& aKey, QImage& aImage); // marks the tile recently used
    bool Contains(const TTileKey& aKey) const;
    void Remove(const TTileKey& aKey);
    void RemoveLayer(int aLayer);
    void Clear();

private:
    using TEntries = std::list<std::pair<TTileKey, QImage>>;
    static qint64 BytesFor(int aTiles) { return (aTiles < 1 ? 1 : aTiles) * cTileBytes; }
    static qint64 CostOf(const QImage& aImage);
    void TrimLocked(TEntries* aEvicted = nullptr);
    mutable std::mutex fLock;
    qint64 fMaxBytes;
    qint64 fBytes = 0;
    TEntries fEntries; // most recently used first
    std::unordered_map<TTileKey, TEntries::iterator, TTileKeyHash> fIndex;
};

class TFileTileCache {
public:
    // Days after which a cached tile is fetched again when online; 0 stands for the default.
    static constexpr int cDefaultMaxDays = 30;

    // False when there is no such file or it is empty; aExpired tells that it is older than
    // aMaxDays days (it is still read).
    static bool Read(const QString& aFileName, int aMaxDays, QByteArray& aData, bool& aExpired);
    // False when the file could not be written (the cache is then just without it).
    static bool Write(const QString& aFileName, const QByteArray& aData);
};
