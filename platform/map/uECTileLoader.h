#pragma once

// The tile threads of one map.
//
// The map hands over the tiles it wants, most wanted first (SetWanted); a new list drops the
// queued tiles that are no longer in it, while tiles already being fetched finish. Each tile
// goes: memory cache → the local tile cache hook (base chart only) → file cache (not
// expired; any age when only local tiles may be used) → the server (unless only local) →
// failure. The hook may also answer that there is no tile here, or that its source is busy
// and the tile comes later; a server's "no such tile" is told apart from its failures. Good
// tiles are decoded here (only pictures of at most the server's own tile size, twice for
// high-density tiles), put into the memory cache, and, when they came from
// the server, into the file cache. Results reach the main thread in batches, one queued call
// for however many tiles finished meanwhile; every request gives exactly one result.

#include "uECCustomTileCache.h"
#include "uECTileCache.h"

#include <QByteArray>
#include <QImage>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QNetworkAccessManager;
class QThread;

struct TTileJob {
    TTileKey Key;
    std::shared_ptr<const TNativeMapServer> Server;
    std::shared_ptr<TCustomTileCache> LocalTileCache; // only for the base chart
    bool OnlyLocal = false;
    int MaxDaysInCache = 0;
    QByteArray UserAgent;
    bool Refresh = false; // a forced reload: the file cache only serves when the server fails
};

enum class TTileOutcome {
    toLoaded,    // Image holds the tile (it is in the memory cache too)
    toFailed,    // a download or decode failure: ErrorCode says which
    toNoTile,    // nothing serves it and none may be asked (only local, handled-but-empty)
    toLater,     // the local source is busy for now: asked again after a pause, no failure
    toCancelled, // the map stopped its threads while it was fetched
};

struct TTileResult {
    TTileKey Key;
    TTileOutcome Outcome = TTileOutcome::toFailed;
    QImage Image;
    int ErrorCode = 0;
    bool TimedOut = false;
    bool Missing = false; // toFailed: the server has no such tile, asking again is no use
};

class TTileLoader {
public:
    using TOnResults = std::function<void(std::vector<TTileResult>&)>;

    // aOnResults runs on the thread that creates the loader (the map's main thread).
    TTileLoader(TMemoryTileCache& aMemory, int aThreads, TOnResults aOnResults);
    TTileLoader(const TTileLoader&) = delete;
    TTileLoader& operator=(const TTileLoader&) = delete;
    ~TTileLoader(); // stops and joins the threads

    void SetWanted(std::vector<TTileJob> aJobs);
    // Stops and joins the threads; queued tiles are dropped, downloads are aborted.
    void Stop();
    bool IsQueuedOrLoading(const TTileKey& aKey) const;
    int Pending() const; // queued plus being fetched

private:
    void Run();
    TTileResult Process(const TTileJob& aJob, QNetworkAccessManager*& aManager);
    void Deliver(TTileResult aResult);
    void DeliverOnMain();

    TMemoryTileCache& fMemory;
    TOnResults fOnResults;
    std::unique_ptr<QObject> fContext; // lives on the main thread; queued deliveries target it
    std::vector<std::unique_ptr<QThread>> fThreads;

    mutable std::mutex fLock;
    std::condition_variable fWake;
    std::deque<TTileJob> fQueue;
    std::unordered_set<TTileKey, TTileKeyHash> fLoading;
    // Wanted while a load of the same tile ran: queued when that load ends (its answer may have
    // been handed over already, before the tile was wanted again).
    std::unordered_map<TTileKey, TTileJob, TTileKeyHash> fAfterLoad;
    std::atomic<bool> fStop{false};

    mutable std::mutex fDoneLock;
    std::vector<TTileResult> fDone;
    bool fDeliveryPosted = false;
};
