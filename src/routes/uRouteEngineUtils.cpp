/*
 * Supplies the planner engines with text parsing, checks, a blocking probe and access to the line
 * being drawn. Request text is split into lines first, and the other readers look up their values
 * in those lines through one lookup function. Numbers are accepted with a decimal comma or point,
 * and coordinates pass a range check before they reach the route. The functions keep no state
 * between calls; results go into the caller's objects, and TLineRebuild holds a line's lock for as
 * long as it lives.
 */
#include "uRouteEngineUtils.h"

#include "uBlockingHttp.h"
#include "uDM_Language.h"
#include "uECRouting.h"
#include "uECShapes.h"
#include "uFormat.h"
#include "uJSONUtils.h"
#include "uLogging.h"
#include "uWaypoint.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <cmath>

// Only the CR LF pair separates lines. A single CR or LF left at the end of a piece is cut off, so
// "a=1", CR LF, "b=2", LF gives "a=1" and "b=2", but a lone LF in the middle stays inside its
// line.
QStringList ParamLines(const QString& aParams) {
    QStringList lines = aParams.split(QStringLiteral("\r\n"));
    for (QString& line : lines)
        if (line.endsWith(u'\r') || line.endsWith(u'\n'))
            line.chop(1);
    return lines;
}

// With the key "&length=", the line "VesselLength=12,5" adds "&length=12.5". The value is not
// escaped or checked as a number, and a line that is present but empty still adds its key.
QString VesselDimensionQuery(const QStringList& aLines, const char* const (&aKeys)[4]) {
    static const char* const cNames[4] = {"VesselLength", "VesselWidth", "VesselHeight", "VesselDepth"};
    QString query;
    for (int i = 0; i < 4; ++i) {
        bool found = false;
        const QString value = ParamValue(aLines, QString::fromLatin1(cNames[i]), &found);
        if (found)
            query += QString::fromLatin1(aKeys[i]) + QString(value).replace(u',', u'.');
    }
    return query;
}

QString ParamValue(const QStringList& aLines, const QString& aName, bool* aFound) {
    for (const QString& line : aLines) {
        // The first '=' ends the name, so a value may contain more of them: "Key=a=b" gives "a=b".
        // Lines without one are passed over, and neither name nor value is trimmed.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (line.left(eq).compare(aName, Qt::CaseInsensitive) == 0) {
            if (aFound)
                *aFound = true;
            return line.mid(eq + 1);
        }
    }
    if (aFound)
        *aFound = false;
    return QString();
}

// "TRUE", "1" and "0,5" are true; "0", "yes" and an empty text are false.
bool TextIsTrue(const QString& aText) {
    const QString t = aText.trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double v = QString(t).replace(u',', u'.').toDouble(&ok);
    return ok && v != 0;
}

bool ParamBool(const QStringList& aLines, const QString& aName) {
    bool found = false;
    const QString value = ParamValue(aLines, aName, &found);
    return found && TextIsTrue(value);
}

// aValue is written only on success, so a caller's default survives a bad text. " 52,5 " gives
// 52.5, but "1.234,5" fails because it turns into "1.234.5".
bool ReadDecimal(const QString& aText, double& aValue) {
    bool ok = false;
    const double v = QString(aText).trimmed().replace(u',', u'.').toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    aValue = v;
    return true;
}

bool ValidLatLng(double aLatitude, double aLongitude) {
    return std::isfinite(aLatitude) && std::isfinite(aLongitude) && aLatitude >= -90 && aLatitude <= 90 &&
           aLongitude >= -180 && aLongitude <= 180;
}

void ReportEngineMessage(QString& aResult, const QString& aText, int aCode) {
    const QString line = Format(InlineText(QStringLiteral("%s (code=%d)")), {aText, aCode});
    LogWarning(line);
    // The separator is added only after earlier text, so the first message starts without a blank
    // line.
    if (!aResult.isEmpty())
        aResult += QStringLiteral("\r\n");
    aResult += line;
}

QString ReplyHead(const QString& aReply) {
    if (aReply.size() > 512)
        return aReply.left(512) + QStringLiteral(" ...");
    return aReply;
}

// Every scheme other than https is held to the same rule as http: the host has to be this machine.
bool SecretMayTravelTo(const QString& aUrl, const QString& aWhat) {
    const QUrl url(aUrl);
    if (url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0)
        return true;
    const QString host = url.host();
    QHostAddress address;
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
        (address.setAddress(host) && address.isLoopback()))
        return true;
    LogWarning(Format(QStringLiteral("%s is not sent over plain http: %s"), {aWhat, MaskSecrets(aUrl)}));
    return false;
}

TProbeResult ProbeGet(const QString& aUrl, const QList<QPair<QByteArray, QByteArray>>& aHeaders) {
    TProbeResult result;
    THttpCall call;
    call.Url = QUrl(aUrl);
    call.Headers = aHeaders;
    call.ConnectionTimeoutMs = cProbeTimeoutMs;
    call.ResponseTimeoutMs = cProbeTimeoutMs;
    QByteArray body;
    call.OnData = [&body](const QByteArray& aChunk) {
        // A probe's answer is small; a server that sends more is not a planner.
        if (body.size() + aChunk.size() > 1024 * 1024)
            return false;
        body += aChunk;
        return true;
    };
    const THttpOutcome outcome = RunHttpCall(call);
    // An HTTP error status counts as a response and is passed on as it is.
    result.Status = outcome.Responded ? outcome.Head.Status : 0;
    result.Body = body;
    result.TimedOut = outcome.TimedOut;
    // Without a response the error text is never empty, so callers can tell the two outcomes apart
    // by it.
    if (!outcome.Responded)
        result.ErrorText = outcome.ErrorText.isEmpty() ? QStringLiteral("no answer") : outcome.ErrorText;
    return result;
}

// A request without a line still collects its points.
void AddRoutePoint(TECThreadDataRoute* aData, double aLatitude, double aLongitude) {
    if (aData->Line)
        aData->Line->Add(aLatitude, aLongitude, -9999);
    aData->Points.push_back(TLatLng{aLatitude, aLongitude});
}

// The texts alternate latitude and longitude. An odd number is refused before anything is added. A
// bad pair is logged and left out, and the result is still true: "52,1", "4,3", "95", "4" adds one
// point, because 95 is beyond 90.
bool AddWaypointLine(TECThreadDataRoute* aData, const QString& aWhere) {
    const QStringList& w = aData->LatLngWayPoints;
    if (w.size() % 2 != 0)
        return false;
    for (qsizetype i = 0; i + 1 < w.size(); i += 2) {
        double lat = 0, lng = 0;
        if (ReadDecimal(w[i], lat) && ReadDecimal(w[i + 1], lng) && ValidLatLng(lat, lng))
            AddRoutePoint(aData, lat, lng);
        else
            LogWarning(Format(QStringLiteral("%s: Invalid waypoint [%s, %s]"), {aWhere, w[i], w[i + 1]}));
    }
    return true;
}

QStringList CollectCommonProblems(const QStringList& aParamList, bool aNeedsKey) {
    QStringList problems;
    bool found = false;
    // ParamValue gives an empty text for an absent line too, so one test covers missing and empty.
    // Only the waypoint check below needs found.
    if (ParamValue(aParamList, QStringLiteral("EngineURL"), &found).isEmpty())
        problems << QStringLiteral("URL missing");
    if (aNeedsKey && ParamValue(aParamList, QStringLiteral("EngineAPIKey"), &found).isEmpty())
        problems << QStringLiteral("API key missing");
    const QString waypoints = ParamValue(aParamList, QStringLiteral("Waypoints"), &found);
    if (!found) {
        problems << QStringLiteral("Waypoints not found");
    } else {
        TWaypoints list;
        list.LoadFromString(waypoints);
        if (list.IsEmpty() || !list.IsValid())
            problems << QStringLiteral("Waypoints invalid");
    }
    return problems;
}

// The lock is taken before the first change and the update bracket opened inside it, so clearing
// the line happens under both.
TLineRebuild::TLineRebuild(TECShapeLine* aLine) : fLine(aLine) {
    if (!fLine)
        return;
    fLine->Lock();
    fLine->BeginUpdate();
    fLine->SetReady(false);
    fLine->Clear();
}

// Undoes the constructor from the inside out: the line is marked ready within the update bracket,
// and the lock goes last.
TLineRebuild::~TLineRebuild() {
    if (!fLine)
        return;
    fLine->SetReady(true);
    fLine->EndUpdate();
    fLine->Unlock();
}

bool ParseJSONValue(const QString& aText, QJsonValue& aValue, QString& aError) {
    // Qt's reader takes only objects and arrays at the top; a one-element array around any
    // other text reads a single value and still rejects whatever is not JSON. An array or
    // object is read as it stands, so the wrapper does not count against the nesting limit.
    const QByteArray utf8 = aText.toUtf8();
    // The first character that is not white space tells whether the text is already an array or
    // object.
    const QByteArray start = utf8.trimmed().left(1);
    const bool container = start == "[" || start == "{";
    QJsonDocument doc;
    if (!TryParseJSONDocument(container ? utf8 : "[" + utf8 + "]", doc, aError))
        return false;
    if (container) {
        aValue = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        return true;
    }
    // The wrapper would also let through "1,2", read as an array of two, and a blank text, read as
    // an empty array; neither is one value.
    if (doc.array().size() != 1) {
        aError = QStringLiteral("not one value");
        return false;
    }
    aValue = doc.array().at(0);
    return true;
}
