/*
 * Turns a route request into one planner address, judges the JSON reply and writes its nodes into
 * the request's points and line. The request object carries everything between the steps:
 * VavuveZuzo_URL reads its waypoints and parameters and fills Url, and once the reply is in
 * RequestResult, VavuveZuzo_Execute has VavuveZuzo_ValidResponse check it and then reads the
 * nodes. When the reply gives no route, the line through the waypoints takes its place and valid
 * is false. The service entry with address and key is looked up by GUID on each use, so nothing is
 * kept here between requests.
 */
#include "uVavuveZuzo.h"

#include "uDM_Language.h"
#include "uECRouting.h"
#include "uFormat.h"
#include "uJSONUtils.h"
#include "uLogging.h"
#include "uRouteEngineUtils.h"
#include "uRoutingServices_BuiltIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Null when there is no service list, so callers test the result before using it.
TRouteService* FindService() {
    TRouteServices* services = SettingsRouteServices();
    return services ? services->ServiceByGUID(cVavuveZuzoGUID()) : nullptr;
}

// A reply that begins with a NUL character counts as no reply at all. The isEmpty test has to come
// first, because at(0) must not be called on an empty string.
QString ReplyText(const TECThreadDataRoute* aData) {
    if (aData->RequestResult.isEmpty() || aData->RequestResult.at(0) == QChar(0))
        return QString();
    return aData->RequestResult;
}

// Planner codes of the ship's vessel types 0..5.
QString VesselCode(const QString& aType) {
    // The codes skip 1, so from type 1 on the code is one higher than the type: "1" gives "2" and
    // "5" gives "6". Type 0, a number outside 0..5 and text that is not a number all give "0".
    bool ok = false;
    const int type = aType.trimmed().toInt(&ok);
    static const char* const cCodes[] = {"0", "2", "3", "4", "5", "6"};
    if (!ok || type < 0 || type > 5)
        return QStringLiteral("0");
    return QString::fromLatin1(cCodes[type]);
}

// Accepts a coordinate as a JSON number or as decimal text. Null, a boolean or a missing member
// gives false and leaves aNumber as it was.
bool ReadNodeNumber(const QJsonValue& aValue, double& aNumber) {
    if (aValue.isDouble()) {
        aNumber = aValue.toDouble();
        return true;
    }
    return aValue.isString() && ReadDecimal(aValue.toString(), aNumber);
}

} // namespace

QString VavuveZuzo_GetHint() {
    return InlineText(QStringLiteral("De VavuveZuzo routing service bepaalt de route"));
}

bool VavuveZuzo_Available(QString& ErrorCode, QString& ErrorMsg) {
    ErrorCode.clear();
    ErrorMsg.clear();
    TRouteService* service = FindService();
    if (!service) {
        ErrorCode = QStringLiteral("Exception");
        ErrorMsg = QStringLiteral("VavuveZuzo not found in route services");
        LogWarning(ErrorMsg);
        return false;
    }
    // The bare plan address without a key: the planner refuses it with 403 when it runs.
    const TProbeResult probe = ProbeGet(service->URL());
    if (probe.Status == 403)
        return true;
    // The HTTP status doubles as the error code, so a reply with status 500 gives "500" and, when
    // the probe has no text of its own, "HTTP status 500".
    ErrorCode = QString::number(probe.Status);
    ErrorMsg =
        probe.ErrorText.isEmpty() ? QStringLiteral("HTTP status %1").arg(probe.Status) : probe.ErrorText;
    LogWarning(Format(QStringLiteral("VavuveZuzo not available: %s"), {MaskSecrets(service->URL())}));
    return false;
}

// Gathers the problems instead of stopping at the first, so the user sees them together, joined by
// commas. An empty aResult means the data is valid.
bool VavuveZuzo_ValidData(QStringList& aParamList, QString& aResult) {
    QStringList problems = CollectCommonProblems(aParamList, true);
    bool found = false;
    const QString type = ParamValue(aParamList, QStringLiteral("VesselType"), &found);
    if (!found) {
        problems << InlineText(QStringLiteral("Geen scheepstype opgegeven"));
    } else {
        static const QStringList cAccepted = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                              QStringLiteral("5"), QStringLiteral("6")};
        // VesselCode answers "0" both for type 0 and for text it can't read, so leaving "0" out of
        // the accepted codes rejects both here. Type "1" passes, as its code is "2".
        if (!cAccepted.contains(VesselCode(type)))
            problems << InlineText(QStringLiteral("Onbekend scheepstype"));
    }
    aResult = problems.join(u',');
    return aResult.isEmpty();
}

void VavuveZuzo_URL(TECThreadDataRoute* sender) {
    if (!sender)
        return;
    QString url;
    if (TRouteService* service = FindService()) {
        // One copy of the address: the one checked is the one the key travels to.
        const QString base = service->URL();
        // Checked before the key is appended; on refusal the address is emptied and nothing
        // further is built.
        if (!SecretMayTravelTo(base, QStringLiteral("The VavuveZuzo API key"))) {
            sender->Url.clear();
            return;
        }
        url = base + QStringLiteral("?key=") + service->APIKey();
    }
    const QStringList& w = sender->LatLngWayPoints;
    // The waypoints are a flat list of latitude and longitude texts, two per point, so four
    // entries are the least that give a start and an end.
    if (w.size() >= 4) {
        url += QStringLiteral("&from=") + w[0] + u',' + w[1];
        url += QStringLiteral("&to=") + w[w.size() - 2] + u',' + w[w.size() - 1];
        int k = 1;
        // Walks the points between the first and the last. With four points (8 entries) from is
        // w[0],w[1] and to is w[6],w[7]; i = 2 gives via1, i = 4 gives via2, and i = 6 stops
        // because 9 is not below 8. With two points there is no via.
        for (qsizetype i = 2; i + 3 < w.size(); i += 2, ++k)
            url += QStringLiteral("&via%1=").arg(k) + w[i] + u',' + w[i + 1];
    }
    const QStringList lines = ParamLines(sender->Params);
    bool found = false;
    const QString type = ParamValue(lines, QStringLiteral("VesselType"), &found);
    if (found)
        url += QStringLiteral("&vessel=") + VesselCode(type);
    // A switch has three outcomes: absent from the parameters it is left out of the address,
    // present and true it gets aOn, present and false it gets "0". AvoidObjectLocks set to true
    // gives "&avoidlocks=5".
    auto flag = [&](const char* aParam, const char* aLine, const char* aOn) {
        bool present = false;
        ParamValue(lines, QString::fromLatin1(aLine), &present);
        if (present)
            url += QString::fromLatin1(aParam) + (ParamBool(lines, QString::fromLatin1(aLine))
                                                      ? QString::fromLatin1(aOn)
                                                      : QStringLiteral("0"));
    };
    flag("&attractive=", "AtractiveAreas", "1");
    flag("&avoidbridges=", "AvoidObjectBridges", "5");
    flag("&avoidlocks=", "AvoidObjectLocks", "5");
    flag("&avoidbigcanals=", "AvoidObjectBigChannels", "5");
    QStringList rules;
    static const char* const cRules[][2] = {{"AvoidAreaSea", "sea"},
                                            {"AvoidAreaRPR", "rpr"},
                                            {"AvoidAreaSTZ", "tz"},
                                            {"AvoidAreaKVB2", "kvb2"},
                                            {"AvoidAreaKGT", "gt"}};
    for (const auto& rule : cRules)
        if (ParamBool(lines, QString::fromLatin1(rule[0])))
            rules << QString::fromLatin1(rule[1]);
    // Sent even when no rule is chosen, then with an empty value. With the sea and KGT rules on it
    // reads "&avoidrules=sea,gt".
    url += QStringLiteral("&avoidrules=") + rules.join(u',');
    url += QStringLiteral("&alternatives=0");
    static const char* const cValues[][2] = {
        {"&width=", "VesselWidth"},         {"&weight=", "VesselWeight"},
        {"&depth=", "VesselDepth"},         {"&length=", "VesselLength"},
        {"&minheight=", "VesselMinHeight"}, {"&maxheight=", "VesselHeight"},
        {"&maxspeed=", "VesselMaxSpeed"},   {"&nominalspeed=", "VesselNominalSpeed"}};
    // The values go into the address as the text found in the parameters, without conversion; a
    // parameter that is absent is left out.
    for (const auto& value : cValues) {
        bool present = false;
        const QString text = ParamValue(lines, QString::fromLatin1(value[1]), &present);
        if (present)
            url += QString::fromLatin1(value[0]) + text;
    }
    url += QStringLiteral("&consumptionperhour=0&fueltype=NONE");
    flag("&ignoreblocks=", "IgnoreBlocks", "1");
    flag("&ignoreengine=", "IgnoreEngine", "1");
    flag("&ignoreoneway=", "IgnoreOneWay", "1");
    flag("&ignorenosports=", "IgnoreNoSports", "1");
    url += QStringLiteral("&language=nl");
    flag("&allowMastDown=", "LoweringMastAllowed", "1");
    sender->Url = url;
}

void VavuveZuzo_ValidateURL(TECThreadDataRoute* sender) {
    if (sender)
        sender->OnlyLocal = false;
}

// The checks run from the outside of the reply inwards, each relying on the one before, and the
// first that fails decides the message and its code.
bool VavuveZuzo_ValidResponse(TECThreadDataRoute* sender, QString& aResult) {
    aResult.clear();
    Log(QStringLiteral("VavuveZuzo_ValidResponse - START"));
    auto fail = [&](const char* aText, int aCode) {
        ReportEngineMessage(aResult, InlineText(QString::fromUtf8(aText)), aCode);
        return false;
    };
    if (!sender)
        return fail("Geen data parameter beschikbaar", 1);
    const QString reply = ReplyText(sender);
    if (reply.isEmpty())
        return fail("Geen routeadvies ontvangen", 2);
    // This refusal is plain text, not JSON, so it has to be recognised before parsing; otherwise
    // it would end as a parse error with an empty aResult.
    if (reply.trimmed().compare(QStringLiteral("NO ACCESS TO THIS API"), Qt::CaseInsensitive) == 0)
        return fail("Geen toegang tot de service verkregen. Controleer je service-sleutel (API key)", 3);
    LogJSON(reply);
    QJsonValue doc;
    QString error;
    // In this branch aResult stays empty: the parser's message and the head of the reply go to the
    // log only.
    if (!ParseJSONValue(reply, doc, error)) {
        LogError(Format(QStringLiteral("VavuveZuzo_ValidResponse: %s"), {error}));
        LogError(ReplyHead(reply));
        // Not JSON is no route: the caller treats it as a failed request.
        return false;
    }
    if (!doc.isObject())
        return fail("Geen goede response ontvangen van de service", 4);
    const QJsonObject root = doc.toObject();
    const QJsonValue plan = root.value(QStringLiteral("planResult"));
    // The planner's own result text goes into the message between the brackets; when planResult is
    // missing or not a text, the brackets stay empty.
    if (!plan.isString() || plan.toString().compare(QStringLiteral("OK"), Qt::CaseInsensitive) != 0) {
        ReportEngineMessage(aResult,
                            Format(InlineText(QStringLiteral("Geen routeplan gevonden (%s)")),
                                   {plan.isString() ? plan.toString() : QString()}),
                            5);
        return false;
    }
    const QJsonValue routes = root.value(QStringLiteral("routes"));
    if (!routes.isArray())
        return fail("Geen routes gevonden", 6);
    if (routes.toArray().isEmpty())
        return fail("Geen routes gevonden", 7);
    // Only the first route counts, here and in VavuveZuzo_Execute.
    const QJsonValue first = routes.toArray().at(0);
    if (!first.isObject())
        return fail("Geen route gevonden", 8);
    const QJsonValue nodes = first.toObject().value(QStringLiteral("nodes"));
    if (!nodes.isArray())
        return fail("Onvoldoende informatie ontvangen voor een routeplan", 9);
    // The nodes themselves are not looked at here. A list without one usable node still passes,
    // and VavuveZuzo_Execute turns valid back to false for it.
    if (nodes.toArray().isEmpty())
        return fail("Onvoldoende informatie ontvangen voor een routeplan", 10);
    Log(QStringLiteral("VavuveZuzo_ValidResponse - END"));
    return true;
}

void VavuveZuzo_Execute(TECThreadDataRoute* sender, bool& valid) {
    valid = false;
    if (!sender)
        return;
    Log(QStringLiteral("VavuveZuzo_Execute - START"));
    Log(MaskSecrets(sender->Url));
    QString message;
    valid = VavuveZuzo_ValidResponse(sender, message);
    if (!sender->Line)
        LogWarning(QStringLiteral("No line assigned"));
    {
        // The guard lives to the end of this block, so clearing, filling and the fallback belong
        // to one rebuild of the line.
        const TLineRebuild rebuild(sender->Line);
        // Must happen before the nodes are added: points left from earlier would mix with the new
        // ones and defeat the empty test below.
        sender->Points.clear();
        if (!valid) {
            Log(QStringLiteral("Invalid response: using sender waypoints"));
            const qsizetype n = sender->LatLngWayPoints.size();
            // Coordinates come in pairs, so an odd count such as 5 can't be split into points and
            // no line is drawn.
            if (n > 1 && n % 2 != 0)
                LogError(QStringLiteral("Invalid sender-waypoints encountered"));
            else
                AddWaypointLine(sender, QStringLiteral("VavuveZuzo_Execute"));
        } else {
            QJsonDocument reply;
            QString error;
            TryParseJSONDocument(ReplyText(sender).toUtf8(), reply, error); // checked above
            const QJsonArray nodes = reply.object()
                                         .value(QStringLiteral("routes"))
                                         .toArray()
                                         .at(0)
                                         .toObject()
                                         .value(QStringLiteral("nodes"))
                                         .toArray();
            // An unusable node is logged with its index, counted from 0, and skipped; the nodes
            // around it are then joined directly.
            for (qsizetype i = 0; i < nodes.size(); ++i) {
                const QJsonObject node = nodes.at(i).toObject();
                double lat = 0, lng = 0;
                if (nodes.at(i).isObject() && ReadNodeNumber(node.value(QStringLiteral("latitude")), lat) &&
                    ReadNodeNumber(node.value(QStringLiteral("longitude")), lng) && ValidLatLng(lat, lng))
                    AddRoutePoint(sender, lat, lng);
                else
                    LogWarning(
                        Format(QStringLiteral("Node %d missing valid lat/lng"), {static_cast<int>(i)}));
            }
            // Reached when not one node had a usable position; the request then ends like an
            // invalid reply, with the waypoint line.
            if (sender->Points.empty()) {
                LogWarning(QStringLiteral("VavuveZuzo: reply held no usable route node"));
                valid = false;
                AddWaypointLine(sender, QStringLiteral("VavuveZuzo_Execute"));
            }
        }
    }
    Log(QStringLiteral("VavuveZuzo_Execute - END"));
}
