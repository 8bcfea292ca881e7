#pragma once

// Pieces every planner engine shares: reading the request's parameter lines, reading and
// range-checking coordinates, the warning form of reply-check messages, the guard that keeps
// keys off plain http, and the blocking probe request with the planners' time-outs.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TECThreadDataRoute;

// The parameter text of a request (CR LF separated "key=value" lines) as lines.
QStringList ParamLines(const QString& aParams);
// The value of the first line named aName (case-insensitive, as the chart view's lines are
// looked up); aFound tells whether there is one.
QString ParamValue(const QStringList& aLines, const QString& aName, bool* aFound = nullptr);
// A line reads as true when it holds a non-zero number or a true text; an absent or
// unreadable line is false.
bool ParamBool(const QStringList& aLines, const QString& aName);
// The vessel's dimensions among aLines as query parts: each of "VesselLength", "VesselWidth",
// "VesselHeight" and "VesselDepth" that is present follows its own key of aKeys (same order,
// e.g. "&length="), with a decimal comma made a point.
QString VesselDimensionQuery(const QStringList& aLines, const char* const (&aKeys)[4]);
bool TextIsTrue(const QString& aText);

// A decimal number, a ',' read as '.'; false for anything else (also NaN and infinity).
bool ReadDecimal(const QString& aText, double& aValue);
// Latitude within -90..90 and longitude within -180..180, both finite.
bool ValidLatLng(double aLatitude, double aLongitude);

// Logs aText with its code as a warning through the translated "%s (code=%d)" and appends
// the formatted line to aResult (CR LF between messages).
void ReportEngineMessage(QString& aResult, const QString& aText, int aCode);
// The first 512 characters of a reply, with " ..." when it is longer.
QString ReplyHead(const QString& aReply);

// A key or token may travel only over https, or to this machine itself; false (and a
// logged warning naming aWhat) for any other address.
bool SecretMayTravelTo(const QString& aUrl, const QString& aWhat);

struct TProbeResult {
    int Status = 0;    // HTTP status, 0 when no answer came
    QByteArray Body;   // the reply body (also of an error status)
    QString ErrorText; // transfer error, empty when the server answered
    bool TimedOut = false;
};
// A GET on the calling thread with the planners' probe time-outs (5000 ms to connect,
// 5000 ms for the answer), with its own network objects.
TProbeResult ProbeGet(const QString& aUrl, const QList<QPair<QByteArray, QByteArray>>& aHeaders = {});
constexpr int cProbeTimeoutMs = 5000;

// Adds one point to the request's line and to its point list; the caller holds what the
// engine's Part asks for (line lock or main thread).
void AddRoutePoint(TECThreadDataRoute* aData, double aLatitude, double aLongitude);
// Draws the straight line through the request's waypoints (the fallback of an unusable
// reply); false when the waypoint texts are not pairs.
bool AddWaypointLine(TECThreadDataRoute* aData, const QString& aWhere);

// The checks every planner's validator shares, in this order: "URL missing" (no or an empty
// "EngineURL" line), "API key missing" when aNeedsKey (no or an empty "EngineAPIKey" line),
// then "Waypoints not found" (no "Waypoints" line) or "Waypoints invalid".
QStringList CollectCommonProblems(const QStringList& aParamList, bool aNeedsKey);

class TECShapeLine;
// The bracket in which an engine rebuilds a line on the routing thread: the line's lock,
// its update bracket, not ready and empty; on leaving (also by an exception) ready, the
// bracket closed and the lock given back. Nothing happens for a null line.
class TLineRebuild {
public:
    explicit TLineRebuild(TECShapeLine* aLine);
    ~TLineRebuild();
    TLineRebuild(const TLineRebuild&) = delete;
    TLineRebuild& operator=(const TLineRebuild&) = delete;

private:
    TECShapeLine* fLine;
};

class QJsonValue;
// Parses a reply that may be any JSON value, a bare string or number too; false with the
// parser's message for anything that is not JSON.
bool ParseJSONValue(const QString& aText, QJsonValue& aValue, QString& aError);
