/*
 * Serves a map's tile wishes from a small pool of worker threads. SetWanted fills a queue under
 * fLock; each thread takes a job in Run, lets Process try the sources in turn, and hands the
 * result to Deliver. Deliver collects results under fDoneLock and posts one queued call to the
 * creating thread, where DeliverOnMain passes on the batch. A key is worked on by one thread at a
 * time: if wanted again while it loads, it waits in fAfterLoad. Stop is final.
 */
#include "uECTileLoader.h"

#include "uECHostGate.h"
#include "uECTileFetch.h"

#include <QNetworkAccessManager>
#include <QThread>
#include <QUrl>

#include <exception>

namespace {

// The program's own callbacks run on the tile threads; whatever they raise stays with the
// tile that caused it, and is logged.
template <class F> bool CallLogged(const char* aWhere, F&& aCall) {
    try {
        aCall();
        return true;
    } catch (const std::exception& e) {
        qWarning("%s: %s", aWhere, e.what());
    } catch (...) {
        qWarning("%s: unknown exception", aWhere);
    }
    return false;
}

QString HostKey(const QString& aUrl) {
    const QUrl url(aUrl);
    return url.host().toLower() + u':' +
           QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

} // namespace

TTileLoader::TTileLoader(TMemoryTileCache& aMemory, int aThreads, TOnResults aOnResults)
    : fMemory(aMemory), fOnResults(std::move(aOnResults)), fContext(std::make_unique<QObject>()) {
    // 0 or a negative count still gives one thread, 20 gives 8. The threads start in the body,
    // when the locks and queues that Run uses have been built.
    const int count = std::clamp(aThreads, 1, 8);
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<QThread> thread(QThread::create([this] { Run(); }));
        thread->setObjectName(QStringLiteral("TileThread"));
        thread->start();
        fThreads.push_back(std::move(thread));
    }
}

// Stop has to come first, while the members the threads use still exist. Destroying fContext
// afterwards drops a delivery still posted, so DeliverOnMain does not run on a dead loader.
TTileLoader::~TTileLoader() {
    Stop();
}

void TTileLoader::Stop() {
    {
        // fStop is set under fLock although it is atomic: a thread that has just tested the wait
        // condition in Run could otherwise miss the wake-up and sleep on, and wait() below would
        // hang.
        std::lock_guard lock(fLock);
        fStop = true;
        fQueue.clear();
        fAfterLoad.clear();
    }
    fWake.notify_all();
    // Joined without holding fLock, which Run takes again after each Process.
    for (auto& thread : fThreads)
        thread->wait();
    fThreads.clear();
}

void TTileLoader::SetWanted(std::vector<TTileJob> aJobs) {
    {
        std::lock_guard lock(fLock);
        if (fStop)
            return;
        // The new list replaces the old one whole. With B loading, the list A, B, A leaves A in
        // fQueue and B in fAfterLoad; of a repeated key the first job counts.
        fQueue.clear();
        fAfterLoad.clear();
        std::unordered_set<TTileKey, TTileKeyHash> seen;
        for (TTileJob& job : aJobs) {
            if (!seen.insert(job.Key).second)
                continue;
            if (fLoading.count(job.Key))
                fAfterLoad.insert_or_assign(job.Key, std::move(job));
            else
                fQueue.push_back(std::move(job));
        }
    }
    fWake.notify_all();
}

bool TTileLoader::IsQueuedOrLoading(const TTileKey& aKey) const {
    std::lock_guard lock(fLock);
    // Keys in fAfterLoad need no look of their own: each is in fLoading too, and Run removes both
    // under one lock.
    if (fLoading.count(aKey))
        return true;
    for (const TTileJob& job : fQueue)
        if (job.Key == aKey)
            return true;
    return false;
}

int TTileLoader::Pending() const {
    std::size_t undelivered = 0;
    {
        std::lock_guard lock(fDoneLock);
        undelivered = fDone.size();
    }
    std::lock_guard lock(fLock);
    return static_cast<int>(fQueue.size() + fLoading.size() + fAfterLoad.size() + undelivered);
}

void TTileLoader::Run() {
    QNetworkAccessManager* manager = nullptr; // made on first download, on this thread
    for (;;) {
        TTileJob job;
        {
            std::unique_lock lock(fLock);
            fWake.wait(lock, [this] { return fStop || !fQueue.empty(); });
            if (fStop)
                break;
            // Leaving fQueue and entering fLoading happen under one lock, so SetWanted cannot miss
            // the key in between and queue it a second time.
            job = std::move(fQueue.front());
            fQueue.pop_front();
            fLoading.insert(job.Key);
        }
        TTileResult result = Process(job, manager);
        const bool loaded = result.Outcome == TTileOutcome::toLoaded;
        // Handed on before it stops counting as loading, so Pending() never reads 0 early.
        Deliver(std::move(result));
        {
            std::lock_guard lock(fLock);
            fLoading.erase(job.Key);
            // Wanted again meanwhile: asked for once more (from memory, when this load put it there).
            // After a failure the map's pause before asking again holds.
            if (const auto again = fAfterLoad.find(job.Key); again != fAfterLoad.end()) {
                if (loaded)
                    fQueue.push_front(std::move(again->second));
                fAfterLoad.erase(again);
            }
        }
    }
    // A QNetworkAccessManager belongs to the thread that made it, so it is deleted here and not in
    // Stop.
    delete manager;
}

TTileResult TTileLoader::Process(const TTileJob& aJob, QNetworkAccessManager*& aManager) {
    TTileResult result;
    result.Key = aJob.Key;
    const TTileKey& key = aJob.Key;
    if (!aJob.Refresh && fMemory.Find(key, result.Image)) { // a reload fetches past the memory
        result.Outcome = TTileOutcome::toLoaded;
        return result;
    }
    const TNativeMapServer& server = *aJob.Server;
    const int maxSide = server.MaxTileSide();
    // Stores only a picture that decoded. On false the outcome is left alone, so the caller can
    // turn to another source or report a failure.
    auto accept = [&](const QByteArray& aData) {
        if (!DecodeTile(aData, result.Image, maxSide))
            return false;
        fMemory.Insert(key, result.Image);
        result.Outcome = TTileOutcome::toLoaded;
        return true;
    };
    auto fail = [&](int aCode) {
        result.Outcome = TTileOutcome::toFailed;
        result.ErrorCode = aCode;
        return result;
    };

    if (aJob.LocalTileCache) {
        QByteArray stream;
        TLocalTileAnswer answer = TLocalTileAnswer::ltNotHandled;
        // A hook that raises counts as not handling the tile, so the file cache and the server
        // still get their turn.
        if (!CallLogged("TCustomTileCache.LoadLocalTile", [&] {
                answer = aJob.LocalTileCache->LoadLocalTile(&server, key.X, key.Y, key.Z, stream);
            }))
            answer = TLocalTileAnswer::ltNotHandled;
        switch (answer) {
        case TLocalTileAnswer::ltNotHandled:
            break;
        case TLocalTileAnswer::ltNoTile:
            result.Outcome = TTileOutcome::toNoTile;
            return result;
        case TLocalTileAnswer::ltLater:
            result.Outcome = TTileOutcome::toLater;
            return result;
        case TLocalTileAnswer::ltFailed:
            return fail(cTileErrorBadImage);
        case TLocalTileAnswer::ltTile:
            if (stream.isEmpty()) {
                result.Outcome = TTileOutcome::toNoTile;
                return result;
            }
            if (!accept(stream))
                return fail(cTileErrorBadImage);
            return result;
        }
    }

    const QString fileName = TileCacheFileName(server, key.X, key.Y, key.Z);
    QByteArray cached;
    bool expired = false;
    if (TFileTileCache::Read(fileName, aJob.MaxDaysInCache, cached, expired)) {
        // Under OnlyLocal neither age nor a reload rules the file out. A file passed over here
        // stays in cached as the fallback after a failed download; one that does not decode leads
        // on to the server, unless OnlyLocal.
        if ((!(expired || aJob.Refresh) || aJob.OnlyLocal) && accept(cached))
            return result;
    }
    if (aJob.OnlyLocal) {
        result.Outcome = TTileOutcome::toNoTile;
        return result;
    }

    QString url;
    if (!CallLogged("TTileServerInfo.GetTileFilename",
                    [&] { url = TileAddress(server.TileServerInfo, key.X, key.Y, key.Z); }))
        return fail(cTileErrorBadImage);
    if (url.isEmpty()) {
        // A server with no address for the tile (a chart made for its areas alone): there is no
        // tile here, which is no failure to load one.
        result.Outcome = TTileOutcome::toNoTile;
        return result;
    }
    if (!IsFetchableTileUrl(url))
        return fail(cTileErrorBadImage);

    const QString host = HostKey(url);
    THostGate& gate = THostGate::Instance();
    THostGate::TTicket ticket;
    if (!gate.Acquire(host, fStop, ticket)) {
        result.Outcome = TTileOutcome::toCancelled;
        return result;
    }
    // Add no return between here and Release: the ticket has to go back to the gate whatever the
    // fetch brings.
    if (!aManager)
        aManager = new QNetworkAccessManager;
    TTileFetchRequest request;
    request.Url = url;
    request.UserAgent = aJob.UserAgent;
    request.Headers = server.TileServerInfo.Headers;
    request.ConnexionTimeout = server.TileServerInfo.ConnexionTimeout;
    request.ResponseTimeout = server.TileServerInfo.ResponseTimeout;
    TTileFetchResult fetched = FetchTile(*aManager, request, fStop);
    bool decoded = false;
    if (fetched.Ok) {
        // Decoding comes before Release because a reply that is no tile is reported against the
        // host just as a failed request is.
        decoded = accept(fetched.Data);
        if (!decoded) {
            // A captive portal's page, a cut-off file, a picture far larger than a tile.
            fetched.ErrorCode = cTileErrorBadImage;
            fetched.ServerFailed = true;
        }
    }
    gate.Release(host, ticket, !fetched.Cancelled && fetched.ServerFailed, fetched.RetryAfter);

    if (fetched.Cancelled) {
        result.Outcome = TTileOutcome::toCancelled;
        return result;
    }
    if (decoded) {
        // Only what decoded as a tile is kept on disk: an error page never becomes a tile.
        TFileTileCache::Write(fileName, fetched.Data);
        if (aJob.LocalTileCache) {
            bool handled = false;
            CallLogged("TCustomTileCache.doSaveLocalStream", [&] {
                aJob.LocalTileCache->doSaveLocalStream(&server, key.X, key.Y, key.Z, fetched.Data, handled);
            });
        }
        return result;
    }
    // An outdated tile still beats the error tile.
    if (!cached.isEmpty() && accept(cached))
        return result;
    result.TimedOut = fetched.TimedOut;
    result.Missing = fetched.Missing;
    return fail(fetched.ErrorCode);
}

void TTileLoader::Deliver(TTileResult aResult) {
    bool post = false;
    {
        std::lock_guard lock(fDoneLock);
        fDone.push_back(std::move(aResult));
        // Only the first result since the last delivery posts a call. If three tiles finish before
        // the main thread gets to it, one call delivers all three.
        post = !fDeliveryPosted;
        fDeliveryPosted = true;
    }
    if (post)
        QMetaObject::invokeMethod(
            fContext.get(), [this] { DeliverOnMain(); }, Qt::QueuedConnection);
}

void TTileLoader::DeliverOnMain() {
    std::vector<TTileResult> done;
    {
        std::lock_guard lock(fDoneLock);
        // Swap and flag change under one lock, so a result added later posts its own call.
        // fOnResults then runs without the lock, and the threads can go on delivering.
        done.swap(fDone);
        fDeliveryPosted = false;
    }
    if (fOnResults && !done.empty())
        CallLogged("TTileLoader.DeliverOnMain", [&] { fOnResults(done); });
}
