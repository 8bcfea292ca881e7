/*
 * Fetches one or more alternative routes, has the user choose when there are at least two, and
 * puts a copy of the chosen one in the request's points and line. Zevro2_Execute runs the sequence
 * on the routing thread and goes to the main thread through SyncToMain for the line and the host's
 * functions. The user's answer comes back through the single shared TChoice:
 * Zevro2_SetUserChosenRoute and then Zevro2_SignalRouteChosen, or Zevro2_CancelRouteChoice. The
 * copy stays in TChoice, with the line's tag pointing at it, until Zevro2_TakeChosenRoute, the
 * next request or Zevro2_Finalize takes it out.
 */
#include "uZevro_2.h"

#include "uDM_Language.h"
#include "uECRouting.h"
#include "uECShapes.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uJSONUtils.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uRouteEngineUtils.h"
#include "uRoutingService_Zevro_2.h"
#include "uRoutingServices_BuiltIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace {

// Path and query of a complete request between two fixed points, with a small boat; Zevro2_Status
// appends it to the service address.
const QString cProbeRoute = QStringLiteral(
    "52.704196,5.304551;52.703027,5.338368?target=WINDOWS&numberOfAlternative=0&fallbackEnabled=true&"
    "boatLength=3.0&boatWidth=2.0&boatHeight=2.0&boatDraught=1.0");

// The choice of one request. The event is manual-reset: set by the main thread, polled by
// the routing thread every 50 ms.
struct TChoice {
    // Guards the plain members below. The two atomics may also be read without it, as the summary
    // loop does with UserCancelled.
    std::mutex Lock;
    std::condition_variable Changed;
    bool Signalled = false;
    std::atomic<bool> RouteChosen{false};
    // Set by Zevro2_CancelRouteChoice, and by Zevro2_Execute itself when the request was cancelled
    // while waiting; from there on both count as the same.
    std::atomic<bool> UserCancelled{false};
    TAdvisedRoute* UserChosenRoute = nullptr; // a member of the running request's list
    // The copy of the last chosen alternative, until a route takes it.
    std::unique_ptr<TAdvisedRoute> ChosenCopy;
    TPointsOnRouteSummaryCalculator Calculator;
};

TChoice& Choice() {
    static TChoice choice;
    return choice;
}

// No lock guards it, so the routing thread reaches it through SyncToMain only.
TZevro2Host& Host() { // main thread only
    static TZevro2Host host;
    return host;
}

TRouteService* FindService() {
    TRouteServices* services = SettingsRouteServices();
    return services ? services->ServiceByGUID(cZevro2GUID()) : nullptr;
}

// The service's own token goes before the one of the deployment. The cast gives null for a missing
// service or one of another type, and then the deployment's token is used.
QString TokenOf(TRouteService* aService) {
    if (auto* v2 = dynamic_cast<TRouteService_Zevro_2*>(aService); v2 && !v2->AccessToken().isEmpty())
        return v2->AccessToken();
    return RouteServiceDeployment().Zevro2AccessToken;
}

QString ReplyText(const TECThreadDataRoute* aData) {
    if (aData->RequestResult.isEmpty() || aData->RequestResult.at(0) == QChar(0))
        return QString();
    return aData->RequestResult;
}

void ReportWithReply(QString& aResult, const QString& aText, int aCode, const QString& aReply) {
    ReportEngineMessage(aResult, aText, aCode);
    LogWarning(ReplyHead(aReply));
}

// One alternative; raises when a member is missing, has the wrong type, or a point lies
// outside the coordinate range.
std::unique_ptr<TAdvisedRoute> ReadAlternative(const QJsonObject& aObject) {
    // Tells a missing member from a null one: null is not undefined, so it passes here and fails
    // in the type test below.
    auto need = [&](const char* aKey) {
        const QJsonValue v = aObject.value(QLatin1String(aKey));
        if (v.isUndefined())
            throw std::runtime_error(std::string("missing \"") + aKey + "\"");
        return v;
    };
    auto route = std::make_unique<TAdvisedRoute>();
    const QJsonValue distance = need("distanceMeter");
    const QJsonValue fallback = need("isFallback");
    const QJsonValue alternative = need("isAlternative");
    const QJsonValue list = need("routeList");
    if (!distance.isDouble() || !fallback.isBool() || !alternative.isBool() || !list.isArray())
        throw std::runtime_error("a member has the wrong type");
    route->DistanceMeter = distance.toDouble();
    route->IsFallback = fallback.toBool();
    route->IsAlternative = alternative.toBool();
    for (const QJsonValue& p : list.toArray()) {
        const QJsonValue lat = p.toObject().value(QStringLiteral("latitude"));
        const QJsonValue lng = p.toObject().value(QStringLiteral("longitude"));
        // One bad point rejects the whole alternative. Skipping it would leave a route that runs
        // straight across the gap and no longer fits its distance.
        if (!lat.isDouble() || !lng.isDouble() || !ValidLatLng(lat.toDouble(), lng.toDouble()))
            throw std::runtime_error("a point without a valid latitude and longitude");
        route->AddPoint(lat.toDouble(), lng.toDouble());
    }
    if (route->Count() < 2)
        throw std::runtime_error("fewer than two route points");
    return route;
}

// The summary is written on the main thread, because the host reads the route there; the host's
// function, if set, is told right after the change.
void Publish(TAdvisedRoute* aRoute, const TPointsOnRouteSummary& aSummary) {
    SyncToMain([&] {
        aRoute->PointsOnRouteSummary = aSummary;
        if (Host().UpdateAdvisedRoutePointsOnRouteSummary)
            RunLogged("Zevro2_PublishPointsOnRouteSummary",
                      [&] { Host().UpdateAdvisedRoutePointsOnRouteSummary(aRoute); });
    });
}

TPointsOnRouteSummary FailedSummary() {
    TPointsOnRouteSummary s;
    s.State = TPointsOnRouteSummaryState::porsFailed;
    return s;
}

// Takes each alternative from "calculating" to "ready" or "failed" and publishes both steps. A
// failure touches that route alone and the loop goes on. Only a user's cancel ends it early; a
// choice made meanwhile is picked up after the loop, by WaitForChoice.
void CalculateSummaries(TAdvisedRoutes& aRoutes, const TPointsOnRouteSummaryCalculator& aCalculator) {
    const int n = aRoutes.Count();
    Log(Format(QStringLiteral("PointsOnRoute summaries - START: %d route alternatives"), {n}));
    for (int i = 0; i < n; ++i) {
        TAdvisedRoute* route = aRoutes.Items(i);
        if (Choice().UserCancelled.load()) {
            Log(QStringLiteral("PointsOnRoute summaries - cancelled by user"));
            return;
        }
        Log(Format(QStringLiteral("PointsOnRoute summary - route %d/%d START"), {i + 1, n}));
        TPointsOnRouteSummary calculating;
        calculating.State = TPointsOnRouteSummaryState::porsCalculating;
        Publish(route, calculating);
        // Starts as failed, so a missing calculator needs no assignment of its own.
        TPointsOnRouteSummary summary = FailedSummary();
        if (!aCalculator) {
            LogWarning(QStringLiteral("PointsOnRoute summary failed: no points-on-route scan available"));
        } else {
            try {
                // Thrown inside the try, so an incomplete route ends in the same catch as an error
                // of the calculator.
                if (route->Count() < 2)
                    throw EQuillError(
                        QStringLiteral("Cannot calculate PointsOnRoute for an incomplete advised route"));
                summary = aCalculator(*route);
            } catch (...) {
                summary = FailedSummary();
                LogWarning(Format(QStringLiteral("PointsOnRoute summary failed: %s: %s"),
                                  {QStringLiteral("Exception"), CurrentExceptionMessage()}));
            }
        }
        // Asked again because the calculation may take long. After a cancel its result is dropped
        // and the finished notice below is not sent.
        if (Choice().UserCancelled.load()) {
            Log(QStringLiteral("PointsOnRoute summaries - cancelled by user after calculation"));
            return;
        }
        Publish(route, summary);
        if (summary.State == TPointsOnRouteSummaryState::porsReady)
            Log(Format(
                QStringLiteral("PointsOnRoute summary - route %d/%d READY: total=%d, fixed=%d, movable=%d, "
                               "locks=%d, notices=%d"),
                {i + 1, n, summary.TotalCount, summary.FixedBridgeCount, summary.MovableBridgeCount,
                 summary.LockCount, summary.NotificationCount}));
        else
            LogWarning(Format(QStringLiteral("PointsOnRoute summary - route %d/%d FAILED"), {i + 1, n}));
    }
    Log(QStringLiteral("PointsOnRoute summaries - END"));
    // Sent once after a full pass, also when some or all of the summaries failed.
    SyncToMain([] {
        if (Host().PointsOnRouteSummariesFinished)
            RunLogged("Zevro2.PointsOnRouteSummariesFinished",
                      [] { Host().PointsOnRouteSummariesFinished(); });
    });
}

// Waits until the user decided or the request was cancelled; true when it was decided.
bool WaitForChoice(const TECThreadDataRoute* aData) {
    TChoice& c = Choice();
    std::unique_lock lock(c.Lock);
    // A choice signalled before this point, for instance while the summaries were being
    // calculated, is seen at once, without waiting.
    while (!c.RouteChosen.load()) {
        if (aData->Cancelled())
            return false;
        // The wait gives up the lock, so the main thread can signal. It lasts at most 50 ms
        // because a cancelled request does not notify; the loop then asks Cancelled again. The
        // Signalled test keeps a spurious wake-up from ending the wait early.
        c.Changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return c.Signalled; });
    }
    return true;
}

} // namespace

void Zevro2_SetHost(TZevro2Host aHost) {
    Host() = std::move(aHost);
}

void Zevro2_SetSummaryCalculator(TPointsOnRouteSummaryCalculator aCalculator) {
    // The routing thread copies the calculator under the same lock, so it may be replaced while a
    // request runs; summaries already under way keep the copy they took.
    std::lock_guard lock(Choice().Lock);
    Choice().Calculator = std::move(aCalculator);
}

// Counts the points by kind and builds the preview list. Example with passability evaluated: a
// lock that is not passable and lacks data, a notice and a point without a marker give TotalCount
// 3; LockCount, LockNotPassableCount and LockIncompleteAssessmentCount 1 each; NotificationCount
// 1; OtherCount 1; and two preview items.
TPointsOnRouteSummary Zevro2_SummaryOfPoints(const std::vector<TPointOnRouteFacts>& aPoints,
                                             bool aPassabilityEvaluated) {
    TPointsOnRouteSummary s;
    s.PassabilityEvaluated = aPassabilityEvaluated;
    s.TotalCount = static_cast<std::int32_t>(aPoints.size());
    auto preview = std::make_shared<std::vector<TPointsOnRoutePreviewItem>>();
    for (const TPointOnRouteFacts& p : aPoints) {
        // The switch points these at the counters of the kind, so that the code below it serves
        // locks and both sorts of bridges. The other cases continue with the next point and never
        // reach it with null pointers.
        std::int32_t* count = nullptr;
        std::int32_t* notPassable = nullptr;
        std::int32_t* incomplete = nullptr;
        TPointsOnRouteObjectKind kind = TPointsOnRouteObjectKind::porokNotification;
        // A point without a marker is handled as gtNone whatever its group type says, and so lands
        // under the other points.
        switch (p.Marker ? p.GroupType : TGroupType::gtNone) {
        case TGroupType::gtLocks:
            kind = TPointsOnRouteObjectKind::porokLock;
            count = &s.LockCount;
            notPassable = &s.LockNotPassableCount;
            incomplete = &s.LockIncompleteAssessmentCount;
            break;
        case TGroupType::gtBridgesFixed:
            kind = TPointsOnRouteObjectKind::porokFixedBridge;
            count = &s.FixedBridgeCount;
            notPassable = &s.FixedBridgeNotPassableCount;
            incomplete = &s.FixedBridgeIncompleteAssessmentCount;
            break;
        case TGroupType::gtBridgesMovable:
            kind = TPointsOnRouteObjectKind::porokMovableBridge;
            count = &s.MovableBridgeCount;
            notPassable = &s.MovableBridgeNotPassableCount;
            incomplete = &s.MovableBridgeIncompleteAssessmentCount;
            break;
        case TGroupType::gtNotifications:
            // Notices are counted and listed but carry no passability, so they skip the assessment
            // below.
            ++s.NotificationCount;
            preview->push_back({TPointsOnRouteObjectKind::porokNotification, p.Marker, p.RouteS_M});
            preview->back().MarkerRef = p.MarkerRef;
            continue;
        default:
            // Counted in the total and here, but not shown in the preview.
            ++s.OtherCount;
            continue;
        }
        ++*count;
        TPointsOnRoutePreviewItem item{kind, p.Marker, p.RouteS_M};
        item.MarkerRef = p.MarkerRef;
        // Without an evaluation the counters for not passable and incomplete stay as they were,
        // and the item is not marked as evaluated; PassabilityEvaluated tells the reader which
        // case it is.
        if (aPassabilityEvaluated) {
            item.Evaluated = true;
            item.NotPassable = p.NotPassable;
            item.DataMissing = p.DataMissing;
            item.Assessment = p.Assessment;
            // The two tests are independent: one object can raise both counters.
            if (p.NotPassable)
                ++*notPassable;
            if (p.DataMissing)
                ++*incomplete;
        }
        preview->push_back(item);
    }
    // The list is held through a shared pointer, so copying a summary does not copy the items.
    s.PreviewItems = std::move(preview);
    s.State = TPointsOnRouteSummaryState::porsReady;
    return s;
}

QString Zevro2_GetHint() {
    return InlineText(QStringLiteral("De Zevro routing service bepaalt de route"));
}

bool Zevro2_Available(QString& ErrorCode, QString& ErrorMsg) {
    ErrorCode.clear();
    ErrorMsg.clear();
    return Zevro2_Status(ErrorCode, ErrorMsg) == 200;
}

// Gives the HTTP status of a probe, or 0 when there is none: no service, an address the token may
// not travel to, or a failed connection. The first case leaves both texts empty; the other two
// fill them.
int Zevro2_Status(QString& ErrorCode, QString& ErrorMsg) {
    ErrorCode.clear();
    ErrorMsg.clear();
    TRouteService* service = FindService();
    if (!service) {
        LogWarning(QStringLiteral("Zevro2 service not found in route services"));
        return 0;
    }
    const QString url = service->URL() + u'/' + cProbeRoute;
    if (!SecretMayTravelTo(url, QStringLiteral("The route planner's access token"))) {
        ErrorCode = QStringLiteral("Exception");
        ErrorMsg = QStringLiteral("HTTP Exception: the planner address is not https");
        return 0;
    }
    const TProbeResult probe =
        ProbeGet(url, {{QByteArray("Authorization"), QByteArray("Bearer ") + TokenOf(service).toUtf8()}});
    if (probe.Status == 0) {
        ErrorCode = QStringLiteral("ENetHTTPClientException");
        ErrorMsg = Format(QStringLiteral("HTTP Error:  %s"), {probe.ErrorText});
        return 0;
    }
    // Without the planner's own error body the status itself is the code, so that a tile can
    // still tell maintenance (503) from other failures.
    if (!Zevro2_ParseErrorResponse(QString::fromUtf8(probe.Body), ErrorCode, ErrorMsg) && probe.Status != 200)
        ErrorCode = QString::number(probe.Status);
    // Reading the error body clears both texts first. A 503 with a page that is not JSON therefore
    // gives code "503" and an empty message, and a 200 with a normal route leaves both empty.
    return probe.Status;
}

// Expects an object "error" holding both "code" and "message". When it gives false both texts are
// empty, which callers may rely on.
bool Zevro2_ParseErrorResponse(const QString& aJSON, QString& ErrorCode, QString& ErrorMessage) {
    ErrorCode.clear();
    ErrorMessage.clear();
    // An empty body is left out of the log; a body that can't be parsed is logged as an error.
    if (aJSON.trimmed().isEmpty())
        return false;
    QJsonDocument doc;
    QString error;
    if (!TryParseJSONDocument(aJSON.toUtf8(), doc, error)) {
        LogError(error);
        LogError(ReplyHead(aJSON));
        return false;
    }
    const QJsonValue body = doc.object().value(QStringLiteral("error"));
    if (!body.isObject())
        return false;
    const QJsonValue code = body.toObject().value(QStringLiteral("code"));
    const QJsonValue message = body.toObject().value(QStringLiteral("message"));
    if (code.isUndefined() || message.isUndefined())
        return false;
    // The code may come as a number or as text; the number 503 and the text "503" both give "503".
    ErrorCode = code.isDouble() ? QString::number(code.toInteger()) : code.toString();
    ErrorMessage = message.toString();
    return true;
}

bool Zevro2_ValidData(QStringList& aParamList, QString& aResult) {
    aResult = CollectCommonProblems(aParamList, false).join(u',');
    return aResult.isEmpty();
}

void Zevro2_URL(TECThreadDataRoute* sender) {
    if (!sender)
        return;
    TRouteService* service = FindService();
    QString url = service ? service->URL() : QString();
    const QStringList& w = sender->LatLngWayPoints;
    // Two points go into the path, latitude before longitude: 52.1, 5.1, 52.2 and 5.2 become
    // "/52.1,5.1;52.2,5.2". The query can only start after this.
    if (w.size() == 4)
        url += u'/' + w[0] + u',' + w[1] + u';' + w[2] + u',' + w[3];
    url += QStringLiteral("?target=WINDOWS");
    auto* v2 = dynamic_cast<TRouteService_Zevro_2*>(service);
    // A service of another type, or none, has no setting for the number of alternatives, so 1 is
    // asked for.
    url += Format(QStringLiteral("&numberOfAlternative=%d"), {v2 ? v2->NrOfAlternativeRoutes() : 1});
    const QStringList lines = ParamLines(sender->Params);
    if (ParamBool(lines, QStringLiteral("AccountForShipDimensions"))) {
        url += QStringLiteral("&fallbackEnabled=true");
        static const char* const cKeys[4] = {"&boatLength=", "&boatWidth=", "&boatHeight=", "&boatDraught="};
        url += VesselDimensionQuery(lines, cKeys);
    }
    // The planner needs its token; without a safe way to send it there is no request.
    if (!SecretMayTravelTo(url, QStringLiteral("The route planner's access token"))) {
        sender->Url.clear();
        return;
    }
    sender->Url = url;
    // The token goes into a header and not into the address, so it is not part of the Url that is
    // logged later.
    sender->Http.setHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + TokenOf(service));
}

void Zevro2_ValidateURL(TECThreadDataRoute* sender) {
    if (!sender)
        return;
    sender->GeoLocalise.setLocalCache(QString());
    sender->OnlyLocal = false;
}

bool Zevro2_ValidResponse(TECThreadDataRoute* sender, QString& aResult) {
    aResult.clear();
    Log(QStringLiteral("Zevro_ValidResponse - START"));
    if (!sender) {
        ReportEngineMessage(aResult, InlineText(QStringLiteral("Geen data parameter beschikbaar")), 1);
        return false;
    }
    Log(MaskSecrets(sender->Url));
    bool result = false;
    const int status = sender->Http.ResponseCode;
    QString failure;
    // An empty failure text stands for status 200; the other statuses set one, so the body is
    // parsed for 200 only.
    switch (status) {
    case 200:
        break;
    case 400:
    case 404:
        failure = QStringLiteral("Missende informatie");
        break;
    case 401:
        failure = QStringLiteral("Authenticatie mislukt");
        break;
    case 500:
        failure = QStringLiteral("Onverwachtte fout");
        break;
    case 503:
        failure = QStringLiteral("Service in onderhoud. Probeer het later nog eens.");
        break;
    default:
        failure = QStringLiteral("Onbekende foutsituatie");
        break;
    }
    if (!failure.isEmpty()) {
        // The HTTP status serves as the code in the message, so maintenance is reported as 503.
        ReportEngineMessage(aResult, InlineText(failure), status);
    } else {
        // Only asks whether the reply can be read; the list is dropped and Zevro2_Execute parses
        // again. A reply with an empty list is valid here, and Zevro2_Execute makes it invalid
        // because nothing can be chosen from it.
        result = Zevro2_Parse(ReplyText(sender), aResult) != nullptr;
    }
    Log(QStringLiteral("Zevro_ValidResponse - END"));
    return result;
}

// Null means an unusable reply, with the reason in aResult. A list that is empty, because the
// planner sent none or none could be read, is returned as a list.
std::unique_ptr<TAdvisedRoutes> Zevro2_Parse(const QString& aJSON, QString& aResult) {
    aResult.clear();
    Log(QStringLiteral("Zevro_Parser - START"));
    auto routes = std::make_unique<TAdvisedRoutes>();
    // Dropping the list here is what makes the function return null, so nothing may be added to it
    // after a failure.
    auto fail = [&](const QString& aText, int aCode) {
        ReportWithReply(aResult, InlineText(aText), aCode, aJSON);
        routes.reset();
    };
    if (aJSON.isEmpty()) {
        fail(QStringLiteral("Geen routeadvies ontvangen"), 2);
    } else {
        QJsonValue doc;
        QString error;
        if (!ParseJSONValue(aJSON, doc, error)) {
            fail(QStringLiteral("Fout tijdens verwerken routeadvies"), 3);
        } else if (!doc.isObject()) {
            fail(QStringLiteral("Onverwacht antwoordformaat ontvangen"), 3);
        } else {
            const QJsonValue list = doc.toObject().value(QStringLiteral("routeResultList"));
            QString problem;
            if (!list.isArray())
                problem = QStringLiteral("\"routeResultList\" is not an array");
            // When the member is not an array, toArray gives an empty one: the loop does not run
            // and the problem noted above stands.
            for (const QJsonValue& item : list.toArray()) {
                if (!item.isObject()) {
                    problem = QStringLiteral("an alternative that is not an object");
                    break;
                }
                // An object that can't be read costs only that alternative, while an element that
                // is no object rejects the whole reply. Of three alternatives with the second
                // lacking "distanceMeter", two remain.
                try {
                    routes->Add(ReadAlternative(item.toObject()));
                } catch (const std::exception& e) {
                    LogWarning(Format(QStringLiteral("Zevro_Parse: routealternatief overgeslagen, %s"),
                                      {QString::fromUtf8(e.what())}));
                }
            }
            // Tested after the loop, so alternatives read before the problem was met are thrown
            // away too.
            if (!problem.isEmpty())
                fail(Format(InlineText(QStringLiteral(
                                "Onbekende fout (%s: %s). Probeer het nog eens of neem contact met ons op")),
                            {QStringLiteral("EJSONException"), problem}),
                     3);
        }
    }
    Log(QStringLiteral("Zevro_Parser - END"));
    return routes;
}

void Zevro2_Execute(TECThreadDataRoute* sender, bool& valid) {
    valid = false;
    if (!sender)
        return;
    TChoice& c = Choice();
    Log(QStringLiteral("Zevro_Execute - START"));
    Log(MaskSecrets(sender->Url));
    // Clears the signal of an earlier request; left standing, it would let WaitForChoice return
    // before the user has answered.
    Zevro2_ResetRouteChosen();
    c.UserCancelled = false;
    TECShapeLine* line = sender->Line;
    // Every result delivered before this request has reached the main thread by now; a copy
    // that no route took is freed here, once.
    SyncToMain([&] {
        // Declared outside the inner block, so the old copy is freed after the lock is released
        // and after the line's tag has been cleared.
        std::unique_ptr<TAdvisedRoute> old;
        {
            std::lock_guard lock(c.Lock);
            c.UserChosenRoute = nullptr;
            old = std::move(c.ChosenCopy);
        }
        // The line may still carry the old copy as its tag. That has to go before the copy is
        // freed, or the line would keep a pointer to a deleted object.
        if (old && line && line->TagObject() == old.get())
            line->SetTagObject(nullptr);
    });

    QString message;
    valid = Zevro2_ValidResponse(sender, message);
    if (!line)
        LogWarning(QStringLiteral("Zevro: No line assigned"));
    SyncToMain([&] {
        if (!line)
            return;
        // Opens an update that the last SyncToMain closes with EndUpdate. The waiting for the user
        // lies in between, so no path added there may return early; the line would stay unready
        // and in its update.
        line->BeginUpdate();
        line->SetReady(false);
        line->Clear();
    });

    std::unique_ptr<TAdvisedRoutes> routes;
    std::unique_ptr<TAdvisedRoute> chosen;
    if (valid) {
        // Zevro2_ValidResponse has already reported on this same text, so the message is not
        // needed a second time.
        QString ignored;
        routes = Zevro2_Parse(ReplyText(sender), ignored);
        const int count = routes ? routes->Count() : 0;
        Log(Format(QStringLiteral("Route alternatives received: %d"), {count}));
        c.UserCancelled = false;
        if (count >= 2) {
            Zevro2_ResetRouteChosen();
            bool hostShown = false;
            SyncToMain([&] {
                {
                    // The lock is given up before the host is called. The host may call
                    // Zevro2_SetUserChosenRoute from there, and that takes the same mutex, which
                    // can't be locked twice by one thread.
                    std::lock_guard lock(c.Lock);
                    c.UserChosenRoute = nullptr;
                }
                if (Host().UserSelectedAdvisedRoute)
                    hostShown = RunLogged("Zevro2.UserSelectedAdvisedRoute",
                                          [&] { Host().UserSelectedAdvisedRoute(routes.get()); });
            });
            if (!hostShown) {
                // Nobody can ask the user: the planner's first alternative is the route.
                LogWarning(
                    QStringLiteral("Alternative route selection - no chooser, first alternative taken"));
                // A copy, because the list with the alternatives is freed at the end of this
                // method.
                chosen = routes->Items(0)->Clone();
            } else {
                Log(QStringLiteral("Alternative route selection - dialog presented"));
                TPointsOnRouteSummaryCalculator calculator;
                {
                    // Copied out, so the calculations run without the lock and the main thread can
                    // set or cancel the choice meanwhile.
                    std::lock_guard lock(c.Lock);
                    calculator = c.Calculator;
                }
                CalculateSummaries(*routes, calculator);
                const bool decided = WaitForChoice(sender);
                TAdvisedRoute* picked = nullptr;
                {
                    std::lock_guard lock(c.Lock);
                    picked = c.UserChosenRoute;
                }
                // A cancelled request is treated like a user who cancelled, so one flag covers
                // both below.
                if (!decided)
                    c.UserCancelled = true;
                // The pointer is used only when it is found in this request's list, which keeps
                // out null and a route of another list.
                const int index = routes->IndexOf(picked);
                if (decided && !c.UserCancelled.load() && index >= 0) {
                    Log(Format(QStringLiteral(
                                   "Alternative route selection - selected source index=%d, distance=%.0f m"),
                               {index + 1, picked->DistanceMeter}));
                    // The summaries were written on the main thread; copy them there too.
                    SyncToMain([&] { chosen = picked->Clone(); });
                }
                if (c.UserCancelled.load())
                    Log(QStringLiteral("Alternative route selection - cancelled by user"));
            }
        } else if (count == 1) {
            // A single alternative is taken without asking, and no summary is calculated for it.
            chosen = routes->Items(0)->Clone();
        } else {
            LogWarning(QStringLiteral("Zevro: No route alternatives received in response"));
        }
    }
    // No chosen alternative: no route, whatever the reply said.
    if (!chosen)
        valid = false;

    // The points are filled with or without a line; when nothing was chosen they stay empty, and
    // no waypoint line is drawn instead.
    sender->Points.clear();
    if (chosen)
        for (int i = 0; i < chosen->Count(); ++i)
            sender->Points.push_back(TLatLng{chosen->Items(i)->Latitude, chosen->Items(i)->Longitude});

    SyncToMain([&] {
        // The raw pointer is taken before chosen is moved below. The line's tag and ChosenCopy
        // then name the same object, and by that match Zevro2_TakeChosenRoute recognises it.
        TAdvisedRoute* copy = chosen.get();
        if (line) {
            if (copy)
                line->SetTagObject(copy);
            for (const TLatLng& p : sender->Points)
                line->Add(p.Latitude, p.Longitude, -9999);
            line->SetReady(true);
            line->EndUpdate();
        }
        {
            std::lock_guard lock(c.Lock);
            // Cleared before the list goes, as it points into that list.
            c.UserChosenRoute = nullptr;
            c.ChosenCopy = std::move(chosen);
        }
        // The host gets the chance to let go of the alternatives while they still exist. Freeing
        // them follows in the same main thread call, so no other main thread work can come
        // between.
        if (routes && Host().ReleaseAdvisedRoutes)
            RunLogged("Zevro2.ReleaseAdvisedRoutes", [&] { Host().ReleaseAdvisedRoutes(routes.get()); });
        routes.reset();
    });
    Log(QStringLiteral("Zevro_Execute - END"));
}

// Has to be called before Zevro2_SignalRouteChosen: once signalled, the routing thread reads the
// pointer and takes a null one as no choice.
void Zevro2_SetUserChosenRoute(TAdvisedRoute* aRoute) {
    std::lock_guard lock(Choice().Lock);
    Choice().UserChosenRoute = aRoute;
}

TAdvisedRoute* Zevro2_UserChosenRoute() {
    std::lock_guard lock(Choice().Lock);
    return Choice().UserChosenRoute;
}

void Zevro2_SignalRouteChosen() {
    TChoice& c = Choice();
    {
        // The flags change under the lock, so the signal can't slip in between the waiting
        // thread's test and its wait and be missed.
        std::lock_guard lock(c.Lock);
        c.RouteChosen = true;
        c.Signalled = true;
    }
    c.Changed.notify_all();
}

void Zevro2_CancelRouteChoice() {
    {
        // The lock ends with this block because Zevro2_SignalRouteChosen takes it again. The
        // cancel flag is set before the signal, so the woken routing thread already sees it.
        std::lock_guard lock(Choice().Lock);
        Choice().UserChosenRoute = nullptr;
        Choice().UserCancelled = true;
    }
    Zevro2_SignalRouteChosen();
}

// Both flags go back together. With Signalled left true the timed wait would return at once each
// time, and the loop in WaitForChoice would spin.
void Zevro2_ResetRouteChosen() {
    std::lock_guard lock(Choice().Lock);
    Choice().RouteChosen = false;
    Choice().Signalled = false;
}

bool Zevro2_UserCancelled() {
    return Choice().UserCancelled.load();
}

// Hands over the copy only to the caller whose tag is that very object. Ownership moves with it,
// so a second call with the same tag gets null.
std::unique_ptr<TAdvisedRoute> Zevro2_TakeChosenRoute(const TObject* aTag) {
    std::lock_guard lock(Choice().Lock);
    if (!aTag || Choice().ChosenCopy.get() != aTag)
        return nullptr;
    return std::move(Choice().ChosenCopy);
}

bool Zevro2_IsChosenRoute(const TObject* aTag) {
    std::lock_guard lock(Choice().Lock);
    // The test for null is needed: without it a null tag would equal an empty ChosenCopy and count
    // as chosen.
    return aTag && Choice().ChosenCopy.get() == aTag;
}

// Belongs on the main thread, as it resets the host without a lock. It frees a copy nobody took
// and lets go of the calculator and the host's functions, so none of them is called afterwards.
void Zevro2_Finalize() {
    // Declared before the locked block, so the copy is destroyed once the lock has been released.
    std::unique_ptr<TAdvisedRoute> old;
    {
        std::lock_guard lock(Choice().Lock);
        old = std::move(Choice().ChosenCopy);
        Choice().UserChosenRoute = nullptr;
        Choice().Calculator = nullptr;
    }
    Host() = TZevro2Host();
}
