/*
 * Serves tile reads from SQLite databases through one reader per thread and file, and lets a file
 * be taken out of use while reads go on. ReadTile finds the file's shared state in thread-local
 * memory, counts itself in, tests the flags, reads and counts itself out through EndRead. Reader
 * exceptions become a busy pause or a bad mark in that state. DisableAndCloseDatabase and Clear
 * wait for the counts to reach zero before they drop pooled readers. The lists are changed under
 * fLock, the state's atomics without it. The functions at the end manage and forward to one global
 * pool, which must be initialised first.
 */
#include "uAreaTileDbReaderCache.h"

#include "uFormat.h"
#include "uLogging.h"
#include "uObject.h"
#include "uTileDbReader.h"

#include <QElapsedTimer>

#include <algorithm>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>

namespace {
std::atomic<TTileDbReaderCache*> gTileDbReaderCache{nullptr};
// Starts at 1 because a thread's cache starts with serial 0: a fresh cache therefore never seems
// to belong to a pool.
std::atomic<std::uint64_t> gNextPoolSerial{1};

// The steady clock does not jump when the system time is changed, so a busy pause keeps its
// length. A stored end time of 0 means no pause.
std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A number for the thread in the log lines.
qulonglong ThreadNumber() {
    // A hash of the id, good for telling threads apart in the log but not guaranteed to be unique.
    return qulonglong(std::hash<std::thread::id>{}(std::this_thread::get_id()));
}
} // namespace

TTileDbReaderCache::TTileDbReaderCache(int aWaitTimeoutMs)
    : fWaitTimeoutMs(aWaitTimeoutMs), fBusyTimeoutMs(TTileDbReader::cBusyTimeoutMs),
      fSerial(gNextPoolSerial.fetch_add(1)) {}

std::chrono::milliseconds TTileDbReaderCache::BusyBackOff(int aFailures) {
    using namespace std::chrono_literals;
    // The pauses run 1, 2, 4, 8 and 16 s for one to five failures; the sixth would give 32 s and
    // is cut to 30 s. The clamp also keeps the shift small for any count and treats 0 like 1.
    const int doublings = std::clamp(aFailures - 1, 0, 5);
    return std::min<std::chrono::milliseconds>(1000ms * (1 << doublings), 30000ms);
}

TTileDbReaderCache::~TTileDbReaderCache() = default;

std::shared_ptr<TTileDbReaderCache::TDatabaseState>
TTileDbReaderCache::StateOf(const QString& aDatabaseFilename) {
    // The [] operator adds an empty entry for a new file, which is filled at once. Entries are not
    // removed while the pool lives, only their flags change, so a state remembered by a thread
    // stays the one the pool works with.
    auto& state = fDatabases[aDatabaseFilename];
    if (!state)
        state = std::make_shared<TDatabaseState>();
    return state;
}

// Takes fLock only the first time a thread meets a file; later calls touch thread-local data
// alone. Both returned pointers lead into this thread's cache, whose map keeps its elements in
// place when it grows. They hold until the thread turns to a pool with another serial.
TTileDbReaderCache::TDatabaseState*
TTileDbReaderCache::StateForCurrentThread(const QString& aDatabaseFilename,
                                          std::weak_ptr<TTileDbReader>*& aReader) {
    // What this thread remembers of each file: its state and its reader. The reader is only
    // remembered weakly, so that closing a database in the pool really closes the file.
    struct TEntry {
        std::shared_ptr<TDatabaseState> State;
        std::weak_ptr<TTileDbReader> Reader;
    };
    struct TThreadCache {
        std::uint64_t Serial = 0;
        std::unordered_map<QString, TEntry> Entries;
    };
    static thread_local TThreadCache cache;
    // The serial is compared rather than the pool's address, since a new pool may be allocated
    // where a deleted one was. Entries of the other pool are forgotten as a whole.
    if (cache.Serial != fSerial) {
        cache.Entries.clear();
        cache.Serial = fSerial;
    }
    auto found = cache.Entries.find(aDatabaseFilename);
    if (found == cache.Entries.end()) {
        std::shared_ptr<TDatabaseState> state;
        {
            std::lock_guard guard(fLock);
            state = StateOf(aDatabaseFilename);
        }
        found = cache.Entries.emplace(aDatabaseFilename, TEntry{std::move(state), {}}).first;
    }
    aReader = &found->second.Reader;
    return found->second.State.get();
}

bool TTileDbReaderCache::TryLoadTile(const QString& aDatabaseFilename, std::int64_t aTileIndex,
                                     QByteArray& aTile) {
    return ReadTile(aDatabaseFilename, aTileIndex, aTile) == TTileDbRead::tdFound;
}

TTileDbRead TTileDbReaderCache::ReadTile(const QString& aDatabaseFilename, std::int64_t aTileIndex,
                                         QByteArray& aTile) {
    // Emptied, not freed: a caller reading tile after tile keeps one buffer.
    aTile.resize(0);
    std::weak_ptr<TTileDbReader>* remembered = nullptr;
    TDatabaseState* const state = StateForCurrentThread(aDatabaseFilename, remembered);
    // Counted in first, then the flags: see TDatabaseState.
    state->ActiveReads.fetch_add(1);
    if (state->Disabled.load()) {
        EndRead(*state);
        return TTileDbRead::tdNotFound;
    }
    // A locked file is not waited for again by every tile of it: during its pause the answer
    // comes at once.
    if (state->BusyUntilMs.load() > SteadyMs()) {
        EndRead(*state);
        return TTileDbRead::tdBusy;
    }
    TTileDbRead result = TTileDbRead::tdNotFound;
    std::shared_ptr<TTileDbReader> reader;
    try {
        // A bad file falls through with tdNotFound and is not opened again.
        if (!state->Bad.load()) {
            // Fails on the thread's first read of the file and after the pool has dropped the
            // reader; either way a reader is then fetched from the pool or opened.
            reader = remembered->lock();
            if (!reader) {
                reader = ReaderForCurrentThread(aDatabaseFilename);
                *remembered = reader;
            }
            result = reader->TryLoadTile(aTileIndex, aTile) ? TTileDbRead::tdFound : TTileDbRead::tdNotFound;
            // Any completed read ends the busy spell, also one that finds no such tile. The test
            // comes first so that ordinary reads do not write to the shared counter.
            if (state->BusyFailures.load() != 0) {
                state->BusyFailures = 0;
                Log(Format(QStringLiteral("AREA DB readable again: %s"), {aDatabaseFilename}));
            }
        }
    } catch (const ETileDbBusy& e) {
        // A lock must not reach the general handler below, which would mark the file bad and stop
        // its reads until someone resets it.
        NoteBusy(aDatabaseFilename, *state, ExceptionMessage(e));
        aTile.resize(0);
        result = TTileDbRead::tdBusy;
    } catch (const std::exception& e) {
        MarkBadDatabase(aDatabaseFilename,
                        Format(QStringLiteral("%s: %s"), {ExceptionClassName(e), ExceptionMessage(e)}));
        aTile.resize(0);
        result = TTileDbRead::tdNotFound;
    } catch (...) {
        // Not a failure of the database: counted out, then on to whoever can handle it.
        reader.reset();
        EndRead(*state);
        throw;
    }
    // A reader the pool dropped while this read ran is closed here, on its own thread.
    reader.reset();
    // Counted out only after the reader is released. A closer that sees the count at zero can then
    // rely on the pool holding the last share, so that dropping it really closes the file.
    EndRead(*state);
    return result;
}

void TTileDbReaderCache::NoteBusy(const QString& aDatabaseFilename, TDatabaseState& aState,
                                  const QString& aReason) {
    // Every failing read counts, also those that time out side by side: three threads failing
    // together can bring the pause to 4 s at once. Only the first failure of a spell is logged.
    const int failures = aState.BusyFailures.fetch_add(1) + 1;
    const auto pause = BusyBackOff(failures);
    aState.BusyUntilMs = SteadyMs() + pause.count();
    if (failures == 1)
        LogWarning(Format(QStringLiteral("AREA DB busy, its tiles come later: %s: %s"),
                          {aDatabaseFilename, aReason}));
}

void TTileDbReaderCache::EndRead(TDatabaseState& aState) {
    // fetch_sub returns the count before the subtraction, so 1 means this was the last read of the
    // file. Without a waiter the lock and the wake-up are skipped, which keeps ordinary reads free
    // of fLock.
    if (aState.ActiveReads.fetch_sub(1) == 1 && fWaiters.load() > 0) {
        // Through the lock, so that a waiter between its test and its wait is not missed.
        { std::lock_guard guard(fLock); }
        fReadCompleted.notify_all();
    }
}

// Looks in the pool, opens a reader if there is none, then pools it, with fLock released during
// the slow opening. Readers are filed under the thread's id and stay after the thread ends; a
// later thread that is given the same id takes them over.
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
        // Waiting here holds up only threads that also need to open a file; reads with a reader at
        // hand go on. If the constructor throws, the lock is released and ReadTile's handlers deal
        // with the error.
        std::lock_guard create(fReaderCreateLock);
        const qint64 waited = total.elapsed();
        LogDetailed(Format(QStringLiteral("AREA - reader create start, thread=%d, waited=%d ms, db=%s"),
                           {ThreadNumber(), waited, aDatabaseFilename}));
        QElapsedTimer creation;
        creation.start();
        created = std::make_shared<TTileDbReader>(aDatabaseFilename, fBusyTimeoutMs.load());
        LogDetailed(
            Format(QStringLiteral("AREA - reader create done, thread=%d, create=%d ms, total=%d ms, db=%s"),
                   {ThreadNumber(), creation.elapsed(), total.elapsed(), aDatabaseFilename}));
    }
    // The total includes the wait for other threads' openings, so the warning can appear for a
    // file that itself opened quickly.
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
    // emplace keeps an entry that is already there, so the pooled reader is returned, not
    // necessarily the one just made.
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
        // Several threads may fail on the same file at once; the first to get here records its
        // reason and the others leave without a second error line.
        if (fBadDatabases.contains(aDatabaseFilename))
            return;
        fBadDatabases.insert(aDatabaseFilename, aReason);
        // The list keeps the reason and answers IsBadDatabase, while this flag is what ReadTile
        // tests without the lock. The two are changed together under fLock.
        StateOf(aDatabaseFilename)->Bad = true;
    }
    LogError(Format(QStringLiteral("AREA DB reader disabled for %s: %s"), {aDatabaseFilename, aReason}));
}

int TTileDbReaderCache::ActiveReadCount(const QString& aDatabaseFilename) const {
    std::lock_guard guard(fLock);
    // value() instead of [] so that asking about an unknown file adds no entry; it then counts as
    // 0 reads.
    const auto state = fDatabases.value(aDatabaseFilename);
    return state ? state->ActiveReads.load() : 0;
}

int TTileDbReaderCache::ReaderCount(const QString& aDatabaseFilename) const {
    std::lock_guard guard(fLock);
    int count = 0;
    for (const auto& [thread, readers] : fReadersByThread)
        count += int(readers.count(aDatabaseFilename));
    return count;
}

bool TTileDbReaderCache::WaitForNoActiveReads(const std::shared_ptr<TDatabaseState>& aState, int aTimeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(aTimeoutMs);
    // Announced before the counts are tested. A read that ends afterwards sees the waiter and
    // wakes it, and one that ended earlier has already lowered the count the test looks at.
    fWaiters.fetch_add(1);
    std::unique_lock lock(fLock);
    // The condition runs with fLock held, which makes walking fDatabases possible. It is tested
    // again at each wake-up, as the end of one file's reads says nothing about the others.
    const bool drained = fReadCompleted.wait_until(lock, deadline, [&] {
        if (aState)
            return aState->ActiveReads.load() == 0;
        for (const auto& state : std::as_const(fDatabases))
            if (state->ActiveReads.load() != 0)
                return false;
        return true;
    });
    lock.unlock();
    fWaiters.fetch_sub(1);
    return drained;
}

// The order matters: new reads are refused first, otherwise the wait might never see a quiet
// moment, and only then are the readers dropped. The file stays disabled on return, until
// EnableDatabase.
void TTileDbReaderCache::DisableAndCloseDatabase(const QString& aDatabaseFilename) {
    if (aDatabaseFilename.isEmpty())
        return;
    std::shared_ptr<TDatabaseState> state;
    {
        std::lock_guard guard(fLock);
        fDisabledDatabases.insert(aDatabaseFilename, true);
        state = StateOf(aDatabaseFilename);
        state->Disabled = true;
    }
    // After a time-out the work goes on all the same, so the file can still be open on return
    // until the last running read ends.
    if (!WaitForNoActiveReads(state, fWaitTimeoutMs))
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
        // The marks belong to the file as it was; what replaces it starts without them.
        fBadDatabases.remove(aDatabaseFilename);
        state->Bad = false;
        state->BusyFailures = 0;
        state->BusyUntilMs = 0;
    }
    // Readers that no read shares any more are destroyed here, which closes their files before the
    // caller goes on to replace or delete them.
    dropped.clear();
}

// Disabling is a flag, not a count: one call here ends it, however many DisableAndCloseDatabase
// calls came before.
void TTileDbReaderCache::EnableDatabase(const QString& aDatabaseFilename) {
    if (aDatabaseFilename.isEmpty())
        return;
    std::lock_guard guard(fLock);
    fDisabledDatabases.remove(aDatabaseFilename);
    fBadDatabases.remove(aDatabaseFilename);
    const auto state = StateOf(aDatabaseFilename);
    state->Disabled = false;
    state->Bad = false;
    state->BusyFailures = 0;
    state->BusyUntilMs = 0;
}

// Unlike DisableAndCloseDatabase this refuses no reads while it waits, so a steady stream of them
// can use up the time-out. Disabled files stay disabled and busy pauses run on.
void TTileDbReaderCache::Clear() {
    const bool drained = WaitForNoActiveReads(nullptr, fWaitTimeoutMs);
    std::unordered_map<std::thread::id, TReaders> dropped;
    {
        std::lock_guard guard(fLock);
        // A read that started since only shares its reader with the pool, so dropping the
        // pool's share is safe: that read closes it when it ends.
        if (drained)
            dropped.swap(fReadersByThread);
        // Bad marks are forgotten even after a time-out, so those files are tried again at their
        // next read.
        fBadDatabases.clear();
        for (const auto& state : std::as_const(fDatabases))
            state->Bad = false;
    }
    dropped.clear();
    if (!drained)
        LogWarning(QStringLiteral(
            "TTileDbReaderCache.Clear: timeout waiting for active tile reads to finish, readers kept"));
}

void InitializeAreaTileDbReaderCache() {
    if (gTileDbReaderCache.load() != nullptr)
        return;
    sqlite3_initialize();
    auto* pool = new TTileDbReaderCache();
    TTileDbReaderCache* expected = nullptr;
    // If two threads get this far together, only one pool is installed; the other thread's
    // exchange fails and it deletes its own unused pool.
    if (!gTileDbReaderCache.compare_exchange_strong(expected, pool))
        delete pool;
}

// To be called once no thread reads tiles any more: the pool's destructor does not wait for
// running reads. A second call deletes nullptr, which does nothing.
void FinalizeAreaTileDbReaderCache() {
    delete gTileDbReaderCache.exchange(nullptr);
}

TTileDbReaderCache* TileDbReaderCache() {
    return gTileDbReaderCache.load();
}

void TAreaTileDbReaderCache::Clear() {
    // The pointer is loaded once, so the test and the call see the same pool.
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

TTileDbRead TAreaTileDbReaderCache::ReadTile(const QString& aDatabaseFilename, std::int64_t aTileIndex,
                                             QByteArray& aTile) {
    if (auto* pool = TileDbReaderCache())
        return pool->ReadTile(aDatabaseFilename, aTileIndex, aTile);
    aTile.clear();
    // Without a pool the answer is not found rather than busy, as busy would tell the caller to
    // ask again later.
    return TTileDbRead::tdNotFound;
}
