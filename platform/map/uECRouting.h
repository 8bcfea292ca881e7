#pragma once

// The routing engine of a map: one routing thread that turns waypoints into a route by
// calling the routines a route service installs (URL builder, URL validator, executor),
// downloading the planner's reply in between, and reports the result on the main thread.
//
// One request, in order, on the routing thread: the URL builder (it must set Url); the
// validator; unless a cached reply for (engine name, Url) exists or OnlyLocal is set, an
// HTTP GET of Url with the data's headers; the reply, with "\/" read as "/" (an escaped
// backslash stays escaped), into RequestResult; the executor, whose valid becomes Valid; a
// valid downloaded reply into the route cache. Then one queued call on the main thread:
// OnApplyRoute (a valid result), the map's observers (last attached first), the engine's look
// on the line (LineColor …), then OnAddRoute (the request had no line), OnChangeRoute (it had
// one) or OnErrorRoute (no engine, no URL, the download failed or Valid is false), OnDrawRoute
// after a valid result, and the request's own completion routine.
//
// Contract:
// - Request, Cancel, installing and every event: main thread. The engine routines run on the
//   routing thread; they may wait for the main thread, so the main thread never waits for
//   the routing thread: requests are queued, cancelling only marks them, and the engine's
//   destructor does not wait for a running request (the thread finishes it and ends).
// - Requests run one at a time in the order asked.
// - A cancelled request reports nothing; neither does one whose requester (the weak
//   pointer given with it) is gone when its result reaches the main thread, nor one whose
//   engine was destroyed meanwhile. A running download stops within 50 ms of a cancel.
// - A routine that raises is logged and makes its request fail.

#include "uECMapTypes.h"
#include "uECRouteCache.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QObject;
class TECShapeLine;
class TNativeMapObservers;
class TECRouting;

// The HTTP side of one request: headers the engine adds, and the status of the reply
// (0 when no answer came: no connection, time-out, no download at all).
class TECRouteHttp {
public:
    void setHeader(const QString& aName, const QString& aValue);
    const QList<QPair<QByteArray, QByteArray>>& Headers() const { return fHeaders; }
    int ResponseCode = 0;

private:
    QList<QPair<QByteArray, QByteArray>> fHeaders;
};

// Where replies of this request are cached; empty means no route cache for it.
class TECGeoLocalise {
public:
    void setLocalCache(const QString& aFolder) { fLocalCache = aFolder; }
    const QString& LocalCache() const { return fLocalCache; }

private:
    QString fLocalCache;
};

// One routing request. Made on the main thread, filled on the routing thread, read on the
// main thread once its result was delivered.
class TECThreadDataRoute {
public:
    int Id = 0;                   // the engine's number for the request, never 0
    QString EngineName;           // the installed engine's name at the time of the request
    QString Url;                  // set by the URL builder
    QString Params;               // the parameter lines, CR LF joined
    QStringList LatLngWayPoints;  // latitude, longitude text per waypoint, "." and 6 decimals
    QString RequestResult;        // the reply text
    TECShapeLine* Line = nullptr; // the line to fill; nil: the result is a new line
    TECRouteHttp Http;
    TECGeoLocalise GeoLocalise;
    bool OnlyLocal = false; // cache only: no download
    bool Valid = false;     // the executor's verdict

    // Filled by the executor for whoever turns the result into a map line, and for the
    // route's summary: the calculated points, length in km and duration in seconds.
    std::vector<TLatLng> Points;
    double Distance = 0;
    double Duration = 0;
    // Why the request failed, when it failed before or outside the executor; empty otherwise.
    QString Error;
    bool FromCache = false; // the reply came from the route cache

    bool Cancelled() const { return fCancelled.load(); }
    // True when the request failed: OnErrorRoute is raised for it.
    bool Failed() const { return !Error.isEmpty() || !Valid; }

private:
    friend class TECRouting;
    std::atomic<bool> fCancelled{false};
};

using TECThreadRoutingUrl = std::function<void(TECThreadDataRoute* sender)>;
using TECThreadRoutingExecute = std::function<void(TECThreadDataRoute* sender, bool& valid)>;

enum class TRoutingEngine { reOSRM, reCustom };

class TECRouting {
public:
    using TRouteLineEvent = std::function<void(TECShapeLine* aLine, const QString& aParams)>;
    using TRouteErrorEvent = std::function<void(TECRouting* Sender, TECThreadDataRoute* aData)>;
    using TRouteEvent = std::function<void(TECRouting* Sender)>;
    using TRouteDataEvent = std::function<void(TECRouting* Sender, TECThreadDataRoute* aData)>;
    using TRouteDone = std::function<void(TECThreadDataRoute* aData)>;

    // A download takes at most this long; the planners' own time-outs are shorter.
    static constexpr int cSafetyTimeoutMs = 120000;

    // aObservers: the map's observers, told of every finished request; may be nil. They
    // must outlive the engine.
    explicit TECRouting(TNativeMapObservers* aObservers = nullptr);
    ~TECRouting();
    TECRouting(const TECRouting&) = delete;
    TECRouting& operator=(const TECRouting&) = delete;

    // Back to the standard engine with an empty key: no routines installed.
    void Reset();
    void InstallEngine(const QString& aName, TECThreadRoutingUrl aUrl, TECThreadRoutingExecute aExecute,
                       TECThreadRoutingUrl aValidateUrl);
    TRoutingEngine Engine() const { return fEngine; }
    const QString& EngineName() const { return fEngineName; }
    const QString& EngineKey() const { return fEngineKey; }

    // Off: a click on a calculated line does not start editing it.
    bool EditOnClick = true;

    // The route cache folder new requests start with (the validator may change it per
    // request); empty: no route cache.
    void SetLocalCache(const QString& aFolder) { fLocalCache = aFolder; }
    const QString& LocalCache() const { return fLocalCache; }
    TECRouteCache& RouteCache();
    // Sent with every download; empty: the application's name.
    void SetUserAgent(const QByteArray& aValue) { fUserAgent = aValue; }
    const QByteArray& UserAgent() const { return fUserAgent; }

    // Queues a request; aWayPoints is latitude, longitude, latitude, longitude … Returns its
    // id, or 0 when the waypoints are not pairs of finite numbers (nothing is queued).
    int Request(const std::vector<double>& aWayPoints, const QString& aParams, TECShapeLine* aLine,
                TRouteDone aOnDone = {}, std::weak_ptr<const void> aRequester = {});
    // Cancels a queued or running request; false when it is not known (any more).
    bool Cancel(int aId);
    // Cancels every request that fills aLine (the line is going away).
    void CancelLine(const TECShapeLine* aLine);
    void CancelAll();
    // A request is queued, running or its result not yet delivered.
    bool Busy() const;

    // The engine's own look, given to the line of a valid result after the observers and
    // before OnAddRoute / OnChangeRoute; the program may restyle the line from then on.
    std::uint32_t LineColor = 0xFF0050C8, LineHoverColor = 0xFFFF8C00;
    int LineWeight = 4;
    TPenStyle LinePenStyle = TPenStyle::psSolid;

    TRouteDataEvent OnApplyRoute; // a valid result, before the observers: make or fill the line
    TRouteLineEvent OnAddRoute;
    TRouteLineEvent OnChangeRoute;
    TRouteErrorEvent OnErrorRoute;
    TRouteEvent OnDrawRoute;

    // Routing threads still running in this process (a destroyed engine's thread finishes
    // its request first).
    static int RunningThreads();

private:
    struct TShared;
    struct TPending;
    class TContext;
    void DeliverOnMain();
    void Report(TPending& aPending);

    std::shared_ptr<TShared> fShared;
    std::unique_ptr<QObject> fContext; // receives the deliveries on the main thread
    std::thread fThread;
    TNativeMapObservers* fObservers;
    TRoutingEngine fEngine = TRoutingEngine::reOSRM;
    QString fEngineName;
    QString fEngineKey;
    TECThreadRoutingUrl fUrl;
    TECThreadRoutingExecute fExecute;
    TECThreadRoutingUrl fValidateUrl;
    QString fLocalCache;
    QByteArray fUserAgent;
    int fLastId = 0;
};
