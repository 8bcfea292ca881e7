#include "uAreaTileDbReaderCache.h"

#include "uFormat.h"
#include "uLogging.h"
#include "uObject.h"
#include "uTileDbReader.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>

namespace {
std::atomic<TTileDbReaderCache*> gTileDbReaderCache{nullptr};

// A number for the thread in the log lines.
qulonglong ThreadNumber() {
    return qulonglong(std::hash<std::thread::id>{}(std::this_thread::get_id()));
}
} // namespace

TTileDbReaderCache::TTileDbReaderCache(int aWaitTimeoutMs) : fWaitTimeoutMs(aWaitTimeoutMs) {}

TTileDbReaderCache::~TTileDbReaderCache() = default;

bool TTileDbReaderCache::TryLoadTile(const QString& aDatabaseFilename, std::int64_t aTileIndex,
                                     QByteArray& aTile) {
    // Emptied, not freed: a caller reading tile after tile keeps one buffer.
    aTile.resize(0);
    std::shared_ptr<TTileDbReader> reader;
    bool bad = false;
    if (!BeginRead(aDatabaseFilename, reader, bad))
        return false;
    bool result = false;
    try {
        if (!bad) {
            if (!reader)
                reader = ReaderForCurrentThread(aDatabaseFilename);
            result = reader->TryLoadTile(aTileIndex, aTile);
        }
    } catch (const std::exception& e) {
        MarkBadDatabase(aDatabaseFilename,
                        Format(QStringLiteral("%s: %s"), {ExceptionClassName(e), ExceptionMessage(e)}));
        aTile.resize(0);
        result = false;
    } catch (...) {
        // Not a failure of the database: counted out, then on to whoever can handle it.
        reader.reset();
        EndRead(aDatabaseFilename);
        throw;
    }
    // A reader the pool dropped while this read ran is closed here, on its own thread.
    reader.reset();
    EndRead(aDatabaseFilename);
    return result;
}

bool TTileDbReaderCache::BeginRead(const QString& aDatabaseFilename, std::shared_ptr<TTileDbReader>& aReader,
                                   bool& aBad) {
    std::lock_guard guard(fLock);
    if (fDisabledDatabases.contains(aDatabaseFilename))
        return false;
    ++fActiveReads[aDatabaseFilename];
    aBad = fBadDatabases.contains(aDatabaseFilename);
    if (!aBad) {
        const auto thread = fReadersByThread.find(std::this_thread::get_id());
        if (thread != fReadersByThread.end()) {
            const auto found = thread->second.find(aDatabaseFilename);
            if (found != thread->second.end())
                aReader = found->second;
        }
    }
    return true;
}

void TTileDbReaderCache::EndRead(const QString& aDatabaseFilename) {
    bool drained = false;
    {
        std::lock_guard guard(fLock);
        const auto found = fActiveReads.find(aDatabaseFilename);
        if (found != fActiveReads.end() && found.value() > 1) {
            --found.value();
        } else {
            fActiveReads.remove(aDatabaseFilename);
            drained = true;
        }
    }
    if (drained)
        fReadCompleted.notify_all();
}

std::shared_ptr<TTileDbReader> TTileDbReaderCache::ReaderForCurrentThread(const QString& aDatabaseFilename) {
    const std::thread::id thread = std::this_thread::get_id();
    {
        std::lock_guard guard(fLock);
        TReaders& readers = fReadersByThread[thread];
        const auto found = readers.find(aDatabaseFilename);
        if (found != readers.end())
            return found->second;
    }
    QElapsedTimer total;
    total.start();
    LogDetailed(Format(QStringLiteral("AREA - reader create wait, thread=%d, db=%s"),
                       {ThreadNumber(), aDatabaseFilename}));
    std::shared_ptr<TTileDbReader> created;
    {
        std::lock_guard create(fReaderCreateLock);
        const qint64 waited = total.elapsed();
        LogDetailed(Format(QStringLiteral("AREA - reader create start, thread=%d, waited=%d ms, db=%s"),
                           {ThreadNumber(), waited, aDatabaseFilename}));
        QElapsedTimer creation;
        creation.start();
        created = std::make_shared<TTileDbReader>(aDatabaseFilename);
        LogDetailed(
            Format(QStringLiteral("AREA - reader create done, thread=%d, create=%d ms, total=%d ms, db=%s"),
                   {ThreadNumber(), creation.elapsed(), total.elapsed(), aDatabaseFilename}));
    }
    if (total.elapsed() >= 1000)
        LogWarning(Format(QStringLiteral("TTileDbReaderCache.ReaderForCurrentThread: slow reader create, "
                                         "thread=%d, total=%d ms, db=%s"),
                          {ThreadNumber(), total.elapsed(), aDatabaseFilename}));
    std::lock_guard guard(fLock);
    // A file disabled while it was being opened is not pooled: this read still uses the
    // reader, which then closes with it, and the next read after EnableDatabase opens afresh.
    if (fDisabledDatabases.contains(aDatabaseFilename))
        return created;
    TReaders& readers = fReadersByThread[thread];
    const auto [it, added] = readers.emplace(aDatabaseFilename, created);
    return it->second;
}

bool TTileDbReaderCache::IsBadDatabase(const QString& aDatabaseFilename) const {
    std::lock_guard guard(fLock);
    return fBadDatabases.contains(aDatabaseFilename);
}

bool TTileDbReaderCache::IsDisabledDatabase(const QString& aDatabaseFilename) const {
    std::lock_guard guard(fLock);
    return fDisabledDatabases.contains(aDatabaseFilename);
}

void TTileDbReaderCache::MarkBadDatabase(const QString& aDatabaseFilename, const QString& aReason) {
    {
        std::lock_guard guard(fLock);
        if (fBadDatabases.contains(aDatabaseFilename))
            return;
        fBadDatabases.insert(aDatabaseFilename, aReason);
    }
    LogError(Format(QStringLiteral("AREA DB reader disabled for %s: %s"), {aDatabaseFilename, aReason}));
}

int TTileDbReaderCache::ActiveReadCount(const QString& aDatabaseFilename) const {
    std::lock_guard guard(fLock);
    return fActiveReads.value(aDatabaseFilename, 0);
}

int TTileDbReaderCache::ReaderCount(const QString& aDatabaseFilename) const {
    std::lock_guard guard(fLock);
    int count = 0;
    for (const auto& [thread, readers] : fReadersByThread)
        count += int(readers.count(aDatabaseFilename));
    return count;
}

bool TTileDbReaderCache::WaitForNoActiveReads(const QString& aDatabaseFilename, int aTimeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(aTimeoutMs);
    std::unique_lock lock(fLock);
    return fReadCompleted.wait_until(lock, deadline,
                                     [&] { return !fActiveReads.contains(aDatabaseFilename); });
}

void TTileDbReaderCache::DisableAndCloseDatabase(const QString& aDatabaseFilename) {
    if (aDatabaseFilename.isEmpty())
        return;
    {
        std::lock_guard guard(fLock);
        fDisabledDatabases.insert(aDatabaseFilename, true);
    }
    if (!WaitForNoActiveReads(aDatabaseFilename, fWaitTimeoutMs))
        LogWarning(
            Format(QStringLiteral("TTileDbReaderCache.DisableAndCloseDatabase: timeout waiting for active "
                                  "tile reads to finish (%s)"),
                   {aDatabaseFilename}));
    // Closed outside the lock: a reader whose read still runs is only released here and
    // closes when that read ends.
    std::vector<std::shared_ptr<TTileDbReader>> dropped;
    {
        std::lock_guard guard(fLock);
        for (auto& [thread, readers] : fReadersByThread) {
            const auto found = readers.find(aDatabaseFilename);
            if (found != readers.end()) {
                dropped.push_back(std::move(found->second));
                readers.erase(found);
            }
        }
        fBadDatabases.remove(aDatabaseFilename);
    }
    dropped.clear();
}

void TTileDbReaderCache::EnableDatabase(const QString& aDatabaseFilename) {
    if (aDatabaseFilename.isEmpty())
        return;
    std::lock_guard guard(fLock);
    fDisabledDatabases.remove(aDatabaseFilename);
    fBadDatabases.remove(aDatabaseFilename);
}

void TTileDbReaderCache::Clear() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(fWaitTimeoutMs);
    std::unordered_map<std::thread::id, TReaders> dropped;
    bool timedOut = false;
    {
        std::unique_lock lock(fLock);
        timedOut = !fReadCompleted.wait_until(lock, deadline, [&] { return fActiveReads.isEmpty(); });
        if (!timedOut)
            dropped.swap(fReadersByThread);
        fBadDatabases.clear();
    }
    dropped.clear();
    if (timedOut)
        LogWarning(QStringLiteral(
            "TTileDbReaderCache.Clear: timeout waiting for active tile reads to finish, readers kept"));
}

void InitializeAreaTileDbReaderCache() {
    if (gTileDbReaderCache.load() != nullptr)
        return;
    sqlite3_initialize();
    auto* pool = new TTileDbReaderCache();
    TTileDbReaderCache* expected = nullptr;
    if (!gTileDbReaderCache.compare_exchange_strong(expected, pool))
        delete pool;
}

void FinalizeAreaTileDbReaderCache() {
    delete gTileDbReaderCache.exchange(nullptr);
}

TTileDbReaderCache* TileDbReaderCache() {
    return gTileDbReaderCache.load();
}

void TAreaTileDbReaderCache::Clear() {
    if (auto* pool = TileDbReaderCache())
        pool->Clear();
}

void TAreaTileDbReaderCache::DisableAndCloseDatabase(const QString& aDatabaseFilename) {
    if (auto* pool = TileDbReaderCache())
        pool->DisableAndCloseDatabase(aDatabaseFilename);
}

void TAreaTileDbReaderCache::EnableDatabase(const QString& aDatabaseFilename) {
    if (auto* pool = TileDbReaderCache())
        pool->EnableDatabase(aDatabaseFilename);
}

bool TAreaTileDbReaderCache::TryLoadTile(const QString& aDatabaseFilename, std::int64_t aTileIndex,
                                         QByteArray& aTile) {
    if (auto* pool = TileDbReaderCache())
        return pool->TryLoadTile(aDatabaseFilename, aTileIndex, aTile);
    aTile.clear();
    return false;
}
