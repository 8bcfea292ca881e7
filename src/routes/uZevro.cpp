/*
 * Builds the address for a route between two points, judges the JSON reply and copies its route
 * points into the request. Zevro_URL fills Url from the waypoints and the ship's parameters; after
 * the reply has arrived in RequestResult, Zevro_Execute calls Zevro_ValidResponse and then parses
 * the same text again for the points. Without a usable route it falls back to the line through the
 * waypoints and sets valid to false. Error details and their codes go to the log, while callers of
 * Zevro_ValidResponse get a shorter text.
 */
#include "uZevro.h"

#include "uDM_Language.h"
#include "uECRouting.h"
#include "uECShapes.h"
#include "uFormat.h"
#include "uJSONUtils.h"
#include "uLogging.h"
#include "uRouteEngineUtils.h"
#include "uRoutingServices_BuiltIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

TRouteService* FindService() {
    TRouteServices* services = SettingsRouteServices();
    return services ? services->ServiceByGUID(cZevroGUID()) : nullptr;
}

// A reply that begins with a NUL character is treated like an empty one, so both end as "no advice
// received".
QString ReplyText(const TECThreadDataRoute* aData) {
    if (aData->RequestResult.isEmpty() || aData->RequestResult.at(0) == QChar(0))
        return QString();
    return aData->RequestResult;
}

// Zevro_ValidResponse passes a local text here and sets its own aResult separately, so the coded
// message does not reach its caller.
void Report(QString& aResult, const QString& aText, int aCode, const QString& aReply) {
    ReportEngineMessage(aResult, InlineText(aText), aCode);
    LogWarning(ReplyHead(aReply));
}

} // namespace

QString Zevro_GetHint() {
    return InlineText(QStringLiteral("De Zevro routing service bepaalt de route"));
}

// On failure both texts stay empty; the reason is found in the log only.
bool Zevro_Available(QString& ErrorCode, QString& ErrorMsg) {
    ErrorCode.clear();
    ErrorMsg.clear();
    TRouteService* service = FindService();
    if (!service) {
        LogWarning(QStringLiteral("Zevro service not found in route services"));
        return false;
    }
    // The probe uses the bare service address and expects status 200; another status, or no
    // answer, counts as unavailable.
    const TProbeResult probe = ProbeGet(service->URL());
    if (probe.Status == 200)
        return true;
    LogWarning(Format(QStringLiteral("Zevro service not available: %s"), {MaskSecrets(service->URL())}));
    return false;
}

bool Zevro_ValidData(QStringList& aParamList, QString& aResult) {
    aResult = CollectCommonProblems(aParamList, false).join(u',');
    return aResult.isEmpty();
}

void Zevro_URL(TECThreadDataRoute* sender) {
    if (!sender)
        return;
    TRouteService* service = FindService();
    QString url = service ? service->URL() : QString();
    const QStringList& w = sender->LatLngWayPoints;
    // Four entries are exactly two points, latitude before longitude. The parts begin with "&", so
    // the service address has to bring the question mark itself.
    if (w.size() == 4)
        url += QStringLiteral("&lat1=") + w[0] + QStringLiteral("&lon1=") + w[1] + QStringLiteral("&lat2=") +
               w[2] + QStringLiteral("&lon2=") + w[3];
    const QStringList lines = ParamLines(sender->Params);
    // The ship's size is sent only when the parameters ask for it; otherwise the planner gets the
    // positions alone.
    if (ParamBool(lines, QStringLiteral("AccountForShipDimensions"))) {
        static const char* const cKeys[4] = {"&length=", "&width=", "&height=", "&draught="};
        url += VesselDimensionQuery(lines, cKeys);
    }
    sender->Url = url;
}

void Zevro_ValidateURL(TECThreadDataRoute* sender) {
    if (sender)
        sender->OnlyLocal = false;
}

bool Zevro_ValidResponse(TECThreadDataRoute* sender, QString& aResult) {
    aResult.clear();
    // Stays false through every branch but one: an object without an error text and with a
    // non-empty route array.
    bool result = false;
    Log(QStringLiteral("Zevro_ValidResponse - START"));
    if (!sender) {
        LogWarning(InlineText(QStringLiteral("Geen data parameter beschikbaar")));
        return false;
    }
    Log(MaskSecrets(sender->Url));
    const QString reply = ReplyText(sender);
    if (reply.isEmpty()) {
        aResult = InlineText(QStringLiteral("Geen routeadvies ontvangen"));
        LogWarning(aResult);
    } else {
        LogJSON(reply);
        QString messages;
        QJsonValue doc;
        QString error;
        // A parse error leads to the general "unknown error" text, with the parser's message in
        // it.
        if (!ParseJSONValue(reply, doc, error)) {
            LogError(QStringLiteral("EJSONParseException: ") + error);
            aResult = Format(InlineText(QStringLiteral(
                                 "Onbekende fout (%s: %s). Probeer het nog eens of neem contact met ons op")),
                             {QStringLiteral("EJSONParseException"), error});
        } else if (!doc.isObject()) {
            Report(messages, QStringLiteral("Geen goede response ontvangen van de service (no JSON object)"),
                   17, reply);
            aResult = InlineText(QStringLiteral("Geen goede response ontvangen van de service"));
            // Reached by JSON that is not an object, such as a quoted text. The general message is
            // set first and replaced when the reply speaks of refused access; the comparison is on
            // upper case, so the planner's spelling doesn't matter.
            if (reply.toUpper().contains(QStringLiteral("NO ACCESS TO THIS API"))) {
                const QString access = QStringLiteral(
                    "Geen toegang tot de service verkregen. Controleer je service-sleutel (API key)");
                Report(messages, access, 16, reply);
                aResult = InlineText(access);
            }
        } else {
            const QJsonObject root = doc.toObject();
            const QJsonValue err = root.value(QStringLiteral("error"));
            const QJsonValue route = root.value(QStringLiteral("route"));
            // An error text wins over a route in the same reply. An empty error text counts as no
            // error, so a reply may carry the member and still be valid.
            if (err.isString() && !err.toString().isEmpty()) {
                Report(messages,
                       Format(InlineText(QStringLiteral("Geen routeplan gevonden (%s)")), {err.toString()}),
                       10, reply);
                aResult = InlineText(QStringLiteral("Geen routeplan gevonden"));
            } else if (route.isArray() && !route.toArray().isEmpty()) {
                // One element is enough here; whether the points are usable is found out in
                // Zevro_Execute.
                result = true;
            } else if (route.isArray()) {
                // An empty route array and a missing one give the caller the same text; only the
                // logged message and its code, 13 or 12, tell them apart.
                Report(messages, QStringLiteral("Geen VNodes beschikbaar"), 13, reply);
                aResult = InlineText(QStringLiteral("Geen route gevonden"));
            } else {
                Report(messages, QStringLiteral("Geen route gevonden"), 12, reply);
                aResult = InlineText(QStringLiteral("Geen route gevonden"));
            }
        }
    }
    Log(QStringLiteral("Zevro_ValidResponse - END"));
    return result;
}

void Zevro_Execute(TECThreadDataRoute* sender, bool& valid) {
    valid = false;
    if (!sender)
        return;
    Log(QStringLiteral("Zevro_Execute - START"));
    Log(MaskSecrets(sender->Url));
    QString message;
    valid = Zevro_ValidResponse(sender, message);
    TECShapeLine* line = sender->Line;
    if (!line) {
        LogWarning(QStringLiteral("Zevro: No line assigned"));
        // Nothing to draw into; the points still go to whoever takes the result.
    }
    {
        // The guard is made without a line too, because the points have to be filled in either
        // case. It covers the block to its end, including the fallback.
        const TLineRebuild rebuild(line);
        sender->Points.clear();
        if (!valid) {
            // The result is tested so that waypoints which give no line are logged.
            if (!AddWaypointLine(sender, QStringLiteral("Zevro_Execute")))
                LogError(QStringLiteral("Zevro: Invalid waypoints encountered"));
        } else {
            QJsonDocument reply;
            QString error;
            TryParseJSONDocument(ReplyText(sender).toUtf8(), reply, error); // checked above
            const QJsonArray route = reply.object().value(QStringLiteral("route")).toArray();
            int index = 0;
            for (const QJsonValue& v : route) {
                // An element that is not an object becomes an empty one here, so its members are
                // missing and it takes the warning branch below.
                const QJsonObject p = v.toObject();
                const QJsonValue lat = p.value(QStringLiteral("latitude"));
                const QJsonValue lng = p.value(QStringLiteral("longitude"));
                // Only JSON numbers are accepted; a coordinate sent as text is skipped like a
                // missing one.
                if (lat.isDouble() && lng.isDouble() && ValidLatLng(lat.toDouble(), lng.toDouble()))
                    AddRoutePoint(sender, lat.toDouble(), lng.toDouble());
                else
                    LogWarning(Format(QStringLiteral("Zevro: point %d missing valid lat/lng"), {index}));
                // Counts the skipped points too, so the number in the warning is the position in
                // the reply: with the first point bad and the second good, the log names point 0.
                ++index;
            }
            // A reply whose points are all unusable is no route.
            if (sender->Points.empty()) {
                LogWarning(QStringLiteral("Zevro: reply held no usable route point"));
                // Zevro_ValidResponse had accepted the reply for its non-empty array; this takes
                // that verdict back before the waypoint line is drawn.
                valid = false;
                AddWaypointLine(sender, QStringLiteral("Zevro_Execute"));
            }
        }
    }
    Log(QStringLiteral("Zevro_Execute - END"));
}
