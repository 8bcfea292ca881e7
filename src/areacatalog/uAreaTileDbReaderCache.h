#pragma once

// The process-wide pool of read-only tile-database readers.
//
// Every tile of every downloaded area is read through here, from many threads at once (the
// map's tile threads, diagnostics on the main thread), while the main thread or a download
// thread may close a database to replace or delete its file. Contract:
// - Each thread gets its own reader (connection and prepared statement) per database, made
//   on its first read of that file; opening is serialised across threads and timed.
// - A file that fails to open or read is marked bad once (one error line) and skipped
//   without file access until Clear, EnableDatabase or DisableAndCloseDatabase.
// - A file that another connection keeps locked past the busy time-out is not damaged: its
//   reads answer "busy" (one warning line a spell) and are tried again after a pause that
//   grows while the lock lasts; during the pause they answer at once, without a wait.
// - DisableAndCloseDatabase refuses new reads of the file, waits (bounded) for running reads
//   and closes every pooled reader of it; EnableDatabase allows reads again. Every replacement
//   or deletion of an area database is bracketed by the two.
// - A reader is only ever destroyed when no read runs on it: the pool and the reading thread
//   share it, and a reader dropped while its read still runs (a timed-out wait) is closed by
//   that thread when the read ends.
// - A tile read takes no lock: each database has a small shared state (read count, disabled
//   and bad flags) that readers change with atomic operations, and each thread remembers its
//   reader of each file. fLock guards the lists and is held for bookkeeping only, never
//   during database work or a wait; fReaderCreateLock only while fLock is not held.
// File names are used verbatim: two spellings of one file are two entries.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

class TTileDbReader;

// What one read of a tile database gave.
enum class TTileDbRead {
    tdFound,    // the tile is the whole of the buffer
    tdNotFound, // no such tile, or the database is disabled or bad
    tdBusy,     // the database is locked by another connection just now: ask again later
};

class TTileDbReaderCache {
public:
    // aWaitTimeoutMs bounds the waits for running reads before a database is closed or the
    // pool cleared.
    explicit TTileDbReaderCache(int aWaitTimeoutMs = 5000);
    ~TTileDbReaderCache();
    TTileDbReaderCache(const TTileDbReaderCache&) = delete;
    TTileDbReaderCache& operator=(const TTileDbReaderCache&) = delete;

    // True with the tile as the whole of aTile; false with aTile empty when the tile is not
    // there, the database is disabled or bad, or it is busy. Never raises for a database error.
    bool TryLoadTile(const QString& aDatabaseFilename, std::int64_t aTileIndex, QByteArray& aTile);
    // The same, telling a locked database from a missing tile.
    TTileDbRead ReadTile(const QString& aDatabaseFilename, std::int64_t aTileIndex, QByteArray& aTile);
    void DisableAndCloseDatabase(const QString& aDatabaseFilename);
    void EnableDatabase(const QString& aDatabaseFilename);
    // Closes every reader when no read runs (waiting a bounded time) and forgets bad marks.
    void Clear();

    bool IsBadDatabase(const QString& aDatabaseFilename) const;
    bool IsDisabledDatabase(const QString& aDatabaseFilename) const;
    void MarkBadDatabase(const QString& aDatabaseFilename, const QString& aReason);
    // For diagnostics: reads of the file in progress, and readers pooled for it.
    int ActiveReadCount(const QString& aDatabaseFilename) const;
    int ReaderCount(const QString& aDatabaseFilename) const;

    // The busy time-out of readers opened from now on (the program keeps the default).
    void SetBusyTimeoutMs(int aValue) { fBusyTimeoutMs = aValue; }
    // The pause before a locked database is tried again, after aFailures busy reads in a row.
    static std::chrono::milliseconds BusyBackOff(int aFailures);

private:
    // What readers of one file share. A reader counts itself in before it looks at the flags,
    // and the closer sets the flag before it looks at the count, so one of them always sees
    // the other (both sequentially consistent).
    struct TDatabaseState {
        std::atomic<int> ActiveReads{0};
        std::atomic<bool> Disabled{false};
        std::atomic<bool> Bad{false};
        // Busy reads in a row, and until when (steady clock, ms) reads answer busy at once.
        std::atomic<int> BusyFailures{0};
        std::atomic<std::int64_t> BusyUntilMs{0};
    };
    using TReaders = std::unordered_map<QString, std::shared_ptr<TTileDbReader>>;
    // The state of the file, made on first use. Under fLock.
    std::shared_ptr<TDatabaseState> StateOf(const QString& aDatabaseFilename);
    // This thread's remembered state and reader of the file (kept by the thread itself).
    TDatabaseState* StateForCurrentThread(const QString& aDatabaseFilename,
                                          std::weak_ptr<TTileDbReader>*& aReader);
    void EndRead(TDatabaseState& aState);
    std::shared_ptr<TTileDbReader> ReaderForCurrentThread(const QString& aDatabaseFilename);
    // False when reads were still running at the time-out. aState empty: reads of any file.
    bool WaitForNoActiveReads(const std::shared_ptr<TDatabaseState>& aState, int aTimeoutMs);

    void NoteBusy(const QString& aDatabaseFilename, TDatabaseState& aState, const QString& aReason);

    const int fWaitTimeoutMs;
    std::atomic<int> fBusyTimeoutMs;
    // Tells the threads' remembered readers of an earlier pool from this one's.
    const std::uint64_t fSerial;
    mutable std::mutex fLock;
    std::mutex fReaderCreateLock;
    std::unordered_map<std::thread::id, TReaders> fReadersByThread;
    QHash<QString, QString> fBadDatabases;
    QHash<QString, bool> fDisabledDatabases;
    // The read counts live in the states, one per file.
    QHash<QString, std::shared_ptr<TDatabaseState>> fDatabases;
    // Waits in progress for reads to end: only then does a read that ends wake anyone.
    std::atomic<int> fWaiters{0};
    std::condition_variable fReadCompleted;
};

// The global pool, from start-up to shutdown.
void InitializeAreaTileDbReaderCache();
void FinalizeAreaTileDbReaderCache();
// The global pool, or nullptr outside that time.
TTileDbReaderCache* TileDbReaderCache();

// What the rest of the program calls: forwards to the global pool. Without a pool the first
// three do nothing and TryLoadTile yields false.
class TAreaTileDbReaderCache {
public:
    TAreaTileDbReaderCache() = delete;
    static void Clear();
    static void DisableAndCloseDatabase(const QString& aDatabaseFilename);
    static void EnableDatabase(const QString& aDatabaseFilename);
    static bool TryLoadTile(const QString& aDatabaseFilename, std::int64_t aTileIndex, QByteArray& aTile);
    static TTileDbRead ReadTile(const QString& aDatabaseFilename, std::int64_t aTileIndex, QByteArray& aTile);
};

// Re-enables the database when it goes out of scope, whatever the file operation did.
class TDisabledDatabaseScope {
public:
    explicit TDisabledDatabaseScope(const QString& aDatabaseFilename) : fFilename(aDatabaseFilename) {
        TAreaTileDbReaderCache::DisableAndCloseDatabase(fFilename);
    }
    ~TDisabledDatabaseScope() { TAreaTileDbReaderCache::EnableDatabase(fFilename); }
    TDisabledDatabaseScope(const TDisabledDatabaseScope&) = delete;
    TDisabledDatabaseScope& operator=(const TDisabledDatabaseScope&) = delete;

private:
    QString fFilename;
};
