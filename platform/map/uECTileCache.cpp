/*
 * Keeps map tiles in memory and on disk. The memory cache is a list ordered by last use plus an
 * index from key to list position; both, and the byte total, change together under one lock, and
 * tiles fall off the back when the total passes the bound. The disk cache keeps no state between
 * calls: it reads and writes single files and judges their age by modification time.
 */
#include "uECTileCache.h"

#include "uAtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

// Small or null images count as a full cTileBytes, which also limits how many entries fit. The
// cost is recomputed on removal, so it must give the same result as on insertion.
qint64 TMemoryTileCache::CostOf(const QImage& aImage) {
    return std::max<qint64>(aImage.sizeInBytes(), cTileBytes);
}

void TMemoryTileCache::SetCapacity(int aTiles) {
    // Declared before the lock and so destroyed after it is released.
    TEntries evicted;
    std::lock_guard lock(fLock);
    fMaxBytes = BytesFor(aTiles);
    TrimLocked(&evicted);
}

int TMemoryTileCache::Capacity() const {
    std::lock_guard lock(fLock);
    return static_cast<int>(fMaxBytes / cTileBytes);
}

qint64 TMemoryTileCache::Bytes() const {
    std::lock_guard lock(fLock);
    return fBytes;
}

qint64 TMemoryTileCache::MaxBytes() const {
    std::lock_guard lock(fLock);
    return fMaxBytes;
}

int TMemoryTileCache::Count() const {
    std::lock_guard lock(fLock);
    return static_cast<int>(fIndex.size());
}

void TMemoryTileCache::Insert(const TTileKey& aKey, const QImage& aImage) {
    TEntries evicted; // freed after the lock: the other tile threads need not wait for that
    std::lock_guard lock(fLock);
    if (const auto it = fIndex.find(aKey); it != fIndex.end()) {
        // Adds only the difference, so it must run before the old image is replaced: from cost 4
        // to cost 6 adds 2.
        fBytes += CostOf(aImage) - CostOf(it->second->second);
        it->second->second = aImage;
        // Splicing moves the node without invalidating iterators, so the index entry stays right.
        fEntries.splice(fEntries.begin(), fEntries, it->second);
    } else {
        fEntries.emplace_front(aKey, aImage);
        fIndex.emplace(aKey, fEntries.begin());
        fBytes += CostOf(aImage);
    }
    TrimLocked(&evicted);
}

bool TMemoryTileCache::Find(const TTileKey& aKey, QImage& aImage) {
    std::lock_guard lock(fLock);
    const auto it = fIndex.find(aKey);
    if (it == fIndex.end())
        return false;
    // A hit counts as use and moves the tile to the front; Contains leaves the order alone.
    fEntries.splice(fEntries.begin(), fEntries, it->second);
    aImage = it->second->second;
    return true;
}

bool TMemoryTileCache::Contains(const TTileKey& aKey) const {
    std::lock_guard lock(fLock);
    return fIndex.count(aKey) != 0;
}

void TMemoryTileCache::Remove(const TTileKey& aKey) {
    std::lock_guard lock(fLock);
    if (const auto it = fIndex.find(aKey); it != fIndex.end()) {
        fBytes -= CostOf(it->second->second);
        fEntries.erase(it->second);
        fIndex.erase(it);
    }
}

void TMemoryTileCache::RemoveLayer(int aLayer) {
    std::lock_guard lock(fLock);
    for (auto it = fEntries.begin(); it != fEntries.end();) {
        if (it->first.Layer == aLayer) {
            fBytes -= CostOf(it->second);
            // The key lives in the list node, so the index entry goes first.
            fIndex.erase(it->first);
            it = fEntries.erase(it);
        } else {
            ++it;
        }
    }
}

void TMemoryTileCache::Clear() {
    // The images are released outside the lock: a paint waiting for it need not wait for that.
    TEntries old;
    {
        std::lock_guard lock(fLock);
        old.swap(fEntries);
        fIndex.clear();
        fBytes = 0;
    }
}

void TMemoryTileCache::TrimLocked(TEntries* aEvicted) {
    // The tile just put in front always stays, even one larger than the whole bound: it is
    // the one being shown.
    while (fBytes > fMaxBytes && fEntries.size() > 1) {
        // The caller holds fLock. Cost and key are read before the node leaves the list. With room
        // for three equal tiles, a fourth pushes out the one unused longest.
        fBytes -= CostOf(fEntries.back().second);
        fIndex.erase(fEntries.back().first);
        if (aEvicted)
            aEvicted->splice(aEvicted->begin(), fEntries, std::prev(fEntries.end()));
        else
            fEntries.pop_back();
    }
}

bool TFileTileCache::Read(const QString& aFileName, int aMaxDays, QByteArray& aData, bool& aExpired) {
    aData.clear();
    aExpired = false;
    if (aFileName.isEmpty())
        return false;
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    aData = file.readAll();
    if (aData.isEmpty())
        return false;
    // Zero or negative days mean the default.
    const int days = aMaxDays > 0 ? aMaxDays : cDefaultMaxDays;
    const QDateTime modified = QFileInfo(file).lastModified();
    // An expired tile is still returned with true, leaving its use to the caller; an unknown
    // modification time counts as not expired.
    aExpired = modified.isValid() && modified.addDays(days) < QDateTime::currentDateTime();
    return true;
}

bool TFileTileCache::Write(const QString& aFileName, const QByteArray& aData) {
    // Empty data is never stored, matching Read, which treats an empty file as no tile.
    if (aFileName.isEmpty() || aData.isEmpty())
        return false;
    if (!QDir().mkpath(QFileInfo(aFileName).absolutePath()))
        return false;
    // A disk that refuses part of the tile keeps the tile it had (or none), never half a tile.
    QString error;
    if (WriteFileAtomically(aFileName, aData, &error))
        return true;
    qWarning("TFileTileCache.Write: cannot write '%s': %s", qUtf8Printable(aFileName), qUtf8Printable(error));
    return false;
}
