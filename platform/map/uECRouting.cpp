#include "uECRouting.h"

#include "uECObservers.h"
#include "uECShapes.h"
#include "uECTileFetch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QObject>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace {

// The engine routines belong to the program; whatever they raise fails their request and is
// logged, and goes no further.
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

// Planners escape "/" in their JSON; the engines read the text with it restored. An escaped
// backslash is left escaped, so that the JSON reader still sees it as one backslash. One pass
// from the left, so "\\/" stays an escaped backslash followed by "/".
QString UnescapeReply(const QString& aText) {
    QString result;
    result.reserve(aText.size());
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText[i];
        if (c == u'\\' && i + 1 < aText.size() && aText[i + 1] == u'/') {
            result += u'/';
            ++i;
        } else if (c == u'\\' && i + 1 < aText.size() && aText[i + 1] == u'\\') {
            // Turned into a lone backslash, "\\\"" would end a JSON string early and
            // "\\n" would become a line break.
            result += QStringLiteral("\\\\");
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

bool IsEmptyOwner(const std::weak_ptr<const void>& aPointer) {
    const std::weak_ptr<const void> none;
    return !aPointer.owner_before(none) && !none.owner_before(aPointer);
}

std::atomic<int> gRunningThreads{0};

} // namespace

void TECRouteHttp::setHeader(const QString& aName, const QString& aValue) {
    const QByteArray name = aName.toUtf8();
    // A header of that name is replaced, never sent twice; CR and LF cannot smuggle in another.
    if (name.contains('\r') || name.contains('\n') || aValue.contains(u'\r') || aValue.contains(u'\n'))
        return;
    for (auto& header : fHeaders) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = aValue.toUtf8();
            return;
        }
    }
    fHeaders.append({name, aValue.toUtf8()});
}

struct TECRouting::TPending {
    std::shared_ptr<TECThreadDataRoute> Data;
    TECThreadRoutingUrl Url;
    TECThreadRoutingExecute Execute;
    TECThreadRoutingUrl ValidateUrl;
    QByteArray UserAgent;
    TRouteDone OnDone;
    std::weak_ptr<const void> Requester;
    bool HasRequester = false;
    bool HadLine = false;
};

// Receives the routing thread's "results are waiting" on the main thread. The event carries
// nothing: the results wait in the shared state under its lock, which orders the hand-over
// for thread checkers as well (the event queue's own lock is invisible to them).
class TECRouting::TContext : public QObject {
public:
    explicit TContext(TECRouting& aOwner) : fOwner(aOwner) {}

protected:
    void customEvent(QEvent*) override { fOwner.DeliverOnMain(); }

private:
    TECRouting& fOwner;
};

struct TECRouting::TShared {
    std::mutex Lock;
    std::condition_variable Wake;
    std::deque<std::shared_ptr<TPending>> Queue;
    std::shared_ptr<TPending> Running;
    std::deque<std::shared_ptr<TPending>> Done; // waiting for the main thread
    bool DeliveryPosted = false;
    bool Stop = false;
    // Nil once the engine is gone: results are then dropped.
    QObject* Context = nullptr;
    TECRouteCache Cache;
};

// The routing thread's work on one request; see the order at the top of the header.
static void ProcessRequest(TECRouteCache& aCache, TECThreadDataRoute& aData, const TECThreadRoutingUrl& aUrl,
                           const TECThreadRoutingExecute& aExecute, const TECThreadRoutingUrl& aValidateUrl,
                           const QByteArray& aUserAgent, std::unique_ptr<QNetworkAccessManager>& aManager,
                           const std::atomic<bool>& aStop) {
    if (!aUrl) {
        aData.Error = QStringLiteral("no route engine installed");
        return;
    }
    if (!CallLogged("TECRouting.EngineURL", [&] { aUrl(&aData); })) {
        aData.Error = QStringLiteral("the route engine could not build its request");
        return;
    }
    if (aValidateUrl && !CallLogged("TECRouting.EngineValidateURL", [&] { aValidateUrl(&aData); })) {
        aData.Error = QStringLiteral("the route engine could not check its request");
        return;
    }
    if (aStop.load())
        return;
    if (aData.Url.isEmpty()) {
        aData.Error = QStringLiteral("the route engine gave no request URL");
        return;
    }

    QByteArray reply;
    bool downloaded = false;
    const QString& folder = aData.GeoLocalise.LocalCache();
    if (aCache.Find(aData.EngineName, aData.Url, folder, reply)) {
        aData.FromCache = true;
        aData.Http.ResponseCode = 200;
    } else if (aData.OnlyLocal) {
        aData.Error = QStringLiteral("no cached route for this request");
    } else {
        if (!aManager)
            aManager = std::make_unique<QNetworkAccessManager>();
        TTileFetchRequest request;
        request.Url = aData.Url;
        request.UserAgent = aUserAgent;
        request.Headers = aData.Http.Headers();
        request.ConnexionTimeout = TECRouting::cSafetyTimeoutMs / 4;
        request.ResponseTimeout = TECRouting::cSafetyTimeoutMs - request.ConnexionTimeout;
        const TTileFetchResult fetched = FetchTile(*aManager, request, aStop);
        if (fetched.Cancelled)
            return;
        if (fetched.Ok) {
            reply = fetched.Data;
            downloaded = true;
            aData.Http.ResponseCode = 200;
        } else if (fetched.ErrorCode == cTileErrorConnection) {
            aData.Http.ResponseCode = 0;
            aData.Error = QStringLiteral("the route planner did not answer");
        } else if (fetched.ErrorCode == cTileErrorBadImage) {
            aData.Http.ResponseCode = 200;
            aData.Error = QStringLiteral("the route planner's reply was empty or too large");
        } else {
            aData.Http.ResponseCode = fetched.ErrorCode;
            aData.Error = QStringLiteral("the route planner answered HTTP %1").arg(fetched.ErrorCode);
        }
    }
    aData.RequestResult = UnescapeReply(QString::fromUtf8(reply));
    if (aStop.load())
        return;

    // The executor also runs after a failed download: the planners read the status and log
    // their own message for it.
    bool valid = false;
    if (aExecute) {
        if (!CallLogged("TECRouting.EngineExecute", [&] { aExecute(&aData, valid); })) {
            valid = false;
            if (aData.Error.isEmpty())
                aData.Error = QStringLiteral("the route engine could not read the reply");
        }
    } else {
        valid = aData.Error.isEmpty();
    }
    aData.Valid = valid;
    if (valid && downloaded && aData.Error.isEmpty())
        aCache.Store(aData.EngineName, aData.Url, folder, reply);
}

TECRouting::TECRouting(TNativeMapObservers* aObservers)
    : fShared(std::make_shared<TShared>()), fContext(std::make_unique<TContext>(*this)),
      fObservers(aObservers) {
    fShared->Context = fContext.get();
    ++gRunningThreads;
    fThread = std::thread([shared = fShared] {
        std::unique_ptr<QNetworkAccessManager> manager; // made on first download, on this thread
        for (;;) {
            std::shared_ptr<TPending> pending;
            {
                std::unique_lock lock(shared->Lock);
                shared->Wake.wait(lock, [&] { return shared->Stop || !shared->Queue.empty(); });
                if (shared->Stop)
                    break;
                pending = shared->Queue.front();
                shared->Queue.pop_front();
                shared->Running = pending;
            }
            TECThreadDataRoute& data = *pending->Data;
            if (!data.Cancelled())
                ProcessRequest(shared->Cache, data, pending->Url, pending->Execute, pending->ValidateUrl,
                               pending->UserAgent, manager, data.fCancelled);
            std::lock_guard lock(shared->Lock);
            shared->Running.reset();
            if (data.Cancelled() || !shared->Context)
                continue;
            shared->Done.push_back(std::move(pending));
            if (!shared->DeliveryPosted) {
                shared->DeliveryPosted = true;
                // Posted under the lock: the engine clears Context under it before the
                // context object goes, so the post never reaches a deleted object.
                QCoreApplication::postEvent(shared->Context, new QEvent(QEvent::User));
            }
        }
        manager.reset();
        --gRunningThreads;
    });
}

TECRouting::~TECRouting() {
    bool idle = false;
    {
        std::lock_guard lock(fShared->Lock);
        fShared->Stop = true;
        fShared->Context = nullptr;
        for (auto& pending : fShared->Queue)
            pending->Data->fCancelled = true;
        fShared->Queue.clear();
        fShared->Done.clear();
        if (fShared->Running)
            fShared->Running->Data->fCancelled = true;
        idle = !fShared->Running;
    }
    fShared->Wake.notify_all();
    // An idle thread ends at once; a running request may be waiting for the main thread,
    // so it is left to finish on its own (its download stops at the cancel).
    if (idle)
        fThread.join();
    else
        fThread.detach();
}

int TECRouting::RunningThreads() {
    return gRunningThreads.load();
}

void TECRouting::Reset() {
    fEngine = TRoutingEngine::reOSRM;
    fEngineName.clear();
    fEngineKey.clear();
    fUrl = nullptr;
    fExecute = nullptr;
    fValidateUrl = nullptr;
}

void TECRouting::InstallEngine(const QString& aName, TECThreadRoutingUrl aUrl,
                               TECThreadRoutingExecute aExecute, TECThreadRoutingUrl aValidateUrl) {
    fEngine = TRoutingEngine::reCustom;
    fEngineName = aName;
    fUrl = std::move(aUrl);
    fExecute = std::move(aExecute);
    fValidateUrl = std::move(aValidateUrl);
}

TECRouteCache& TECRouting::RouteCache() {
    return fShared->Cache;
}

int TECRouting::Request(const std::vector<double>& aWayPoints, const QString& aParams, TECShapeLine* aLine,
                        TRouteDone aOnDone, std::weak_ptr<const void> aRequester) {
    if (aWayPoints.empty() || aWayPoints.size() % 2 != 0)
        return 0;
    for (const double value : aWayPoints)
        if (!std::isfinite(value))
            return 0;
    auto pending = std::make_shared<TPending>();
    pending->Data = std::make_shared<TECThreadDataRoute>();
    TECThreadDataRoute& data = *pending->Data;
    data.Id = ++fLastId;
    data.EngineName = fEngineName;
    data.Params = aParams;
    data.Line = aLine;
    data.GeoLocalise.setLocalCache(fLocalCache);
    for (const double value : aWayPoints)
        data.LatLngWayPoints.append(QString::number(value, 'f', 6));
    pending->Url = fUrl;
    pending->Execute = fExecute;
    pending->ValidateUrl = fValidateUrl;
    pending->UserAgent = fUserAgent.isEmpty() ? QCoreApplication::applicationName().toUtf8() : fUserAgent;
    pending->OnDone = std::move(aOnDone);
    pending->HasRequester = !IsEmptyOwner(aRequester);
    pending->Requester = std::move(aRequester);
    pending->HadLine = aLine != nullptr;
    {
        std::lock_guard lock(fShared->Lock);
        fShared->Queue.push_back(std::move(pending));
    }
    fShared->Wake.notify_one();
    return data.Id;
}

bool TECRouting::Cancel(int aId) {
    std::lock_guard lock(fShared->Lock);
    for (auto it = fShared->Queue.begin(); it != fShared->Queue.end(); ++it) {
        if ((*it)->Data->Id == aId) {
            (*it)->Data->fCancelled = true;
            fShared->Queue.erase(it);
            return true;
        }
    }
    if (fShared->Running && fShared->Running->Data->Id == aId) {
        fShared->Running->Data->fCancelled = true;
        return true;
    }
    for (auto& pending : fShared->Done) {
        if (pending->Data->Id == aId && !pending->Data->Cancelled()) {
            pending->Data->fCancelled = true;
            return true;
        }
    }
    return false;
}

void TECRouting::CancelLine(const TECShapeLine* aLine) {
    if (!aLine)
        return;
    std::lock_guard lock(fShared->Lock);
    auto cancel = [&](TPending& aPending) {
        // Line is read here on the main thread; the routing thread may set it, but only for
        // a request that had none, which this one did not.
        if (aPending.HadLine && aPending.Data->Line == aLine)
            aPending.Data->fCancelled = true;
    };
    for (auto& pending : fShared->Queue)
        cancel(*pending);
    if (fShared->Running)
        cancel(*fShared->Running);
    for (auto& pending : fShared->Done)
        cancel(*pending);
    std::erase_if(fShared->Queue, [](const auto& aPending) { return aPending->Data->Cancelled(); });
}

void TECRouting::CancelAll() {
    std::lock_guard lock(fShared->Lock);
    for (auto& pending : fShared->Queue)
        pending->Data->fCancelled = true;
    fShared->Queue.clear();
    if (fShared->Running)
        fShared->Running->Data->fCancelled = true;
    for (auto& pending : fShared->Done)
        pending->Data->fCancelled = true;
}

bool TECRouting::Busy() const {
    std::lock_guard lock(fShared->Lock);
    return !fShared->Queue.empty() || fShared->Running || !fShared->Done.empty();
}

void TECRouting::DeliverOnMain() {
    std::deque<std::shared_ptr<TPending>> done;
    {
        std::lock_guard lock(fShared->Lock);
        fShared->DeliveryPosted = false;
        done.swap(fShared->Done);
    }
    for (auto& pending : done)
        CallLogged("TECRouting.DeliverOnMain", [&] { Report(*pending); });
}

void TECRouting::Report(TPending& aPending) {
    TECThreadDataRoute* data = aPending.Data.get();
    if (data->Cancelled())
        return;
    if (aPending.HasRequester && aPending.Requester.expired())
        return; // whoever asked is gone: nobody to tell, and the line may be gone with it
    const bool failed = data->Failed();
    if (!failed && OnApplyRoute)
        OnApplyRoute(this, data);
    if (fObservers) {
        if (failed)
            fObservers->NotifyErrorRoute(data);
        else if (aPending.HadLine)
            fObservers->NotifyChangeRoute(data);
        else
            fObservers->NotifyAddRoute(data);
    }
    if (data->Cancelled())
        return; // an observer cancelled it
    if (failed) {
        if (OnErrorRoute)
            OnErrorRoute(this, data);
    } else {
        if (TECShapeLine* line = data->Line) {
            line->SetColor(LineColor);
            line->SetHoverColor(LineHoverColor);
            line->SetWeight(LineWeight);
            line->SetPenStyle(LinePenStyle);
        }
        if (aPending.HadLine) {
            if (OnChangeRoute)
                OnChangeRoute(data->Line, data->Params);
        } else if (OnAddRoute) {
            OnAddRoute(data->Line, data->Params);
        }
        if (OnDrawRoute)
            OnDrawRoute(this);
    }
    if (aPending.OnDone)
        aPending.OnDone(data);
}
