#include "uZevroAPI_LocalRoutesTypes.h"

#include "uFormat.h"
#include "uJSONUtils.h"
#include "uLogging.h"
#include "uObject.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// Writes a JSON string literal; only printable ASCII goes out as it is.
void AppendJSONString(QString& aOut, const QString& aValue) {
    aOut += QLatin1Char('"');
    for (const QChar c : aValue) {
        const char16_t u = c.unicode();
        if (u == u'"')
            aOut += QLatin1String("\\\"");
        else if (u == u'\\')
            aOut += QLatin1String("\\\\");
        else if (u >= 0x20 && u < 0x7F)
            aOut += c;
        else
            aOut += QStringLiteral("\\u%1").arg(static_cast<unsigned>(u), 4, 16, QLatin1Char('0'));
    }
    aOut += QLatin1Char('"');
}

QString JSONNumber(double aValue) {
    if (!std::isfinite(aValue))
        return QStringLiteral("0");
    return QString::number(aValue, 'g', QLocale::FloatingPointShortest);
}

QString GUIDText(const QUuid& aValue) {
    return aValue.toString(QUuid::WithBraces).toUpper();
}

qint64 ToUnixSeconds(TDateTime aUTC) {
    return DateTimeToQt(aUTC, Qt::UTC).toSecsSinceEpoch();
}

TDateTime FromUnixSeconds(double aSeconds) {
    return DateTimeFromQt(
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(aSeconds * 1000.0)), Qt::UTC));
}

QString StringMember(const TJSONValue& aObject, const char* aKey) {
    const auto it = aObject.find(aKey);
    if (it == aObject.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

QString ToString(TLocalRouteStatus aValue) {
    switch (aValue) {
    case TLocalRouteStatus::lrsSynced:
        return QStringLiteral("synced");
    case TLocalRouteStatus::lrsDeleted:
        return QStringLiteral("deleted");
    case TLocalRouteStatus::lrsNotSynced:
        return QStringLiteral("notsynced");
    }
    return QStringLiteral("synced");
}

TLocalRouteStatus TLocalRouteStatusFromString(const QString& aValue) {
    if (aValue.compare(QLatin1String("deleted"), Qt::CaseInsensitive) == 0)
        return TLocalRouteStatus::lrsDeleted;
    if (aValue.compare(QLatin1String("notsynced"), Qt::CaseInsensitive) == 0)
        return TLocalRouteStatus::lrsNotSynced;
    return TLocalRouteStatus::lrsSynced;
}

void TZevroRemoteRoute::Clear() {
    ID = QUuid();
    Name.clear();
    Description.clear();
    Filename.clear();
    Modified = NowUTC();
    Distance = 0;
}

TRouteSyncData::TRouteSyncData() {
    Clear();
}

void TRouteSyncData::Clear() {
    fRemoteRoute.Clear();
    fLocalFilename.clear();
    fLocalRouteStatus = TLocalRouteStatus::lrsNotSynced;
    fTimeStamp = NowUTC();
    fTag = 0;
}

bool TRouteSyncData::RestoreInterruptedDeletion() {
    if (fLocalRouteStatus != TLocalRouteStatus::lrsDeleted)
        return false;
    fLocalRouteStatus =
        fRemoteRoute.ID.isNull() ? TLocalRouteStatus::lrsNotSynced : TLocalRouteStatus::lrsSynced;
    return true;
}

QString TRouteSyncData::ToJSON() const {
    QString out = QStringLiteral("{\"type\":\"zevrosync\",\"localroutestatus\":");
    AppendJSONString(out, ToString(fLocalRouteStatus));
    out += QLatin1String(",\"remoteroute\":{\"id\":");
    AppendJSONString(out, GUIDText(fRemoteRoute.ID));
    out += QLatin1String(",\"name\":");
    AppendJSONString(out, fRemoteRoute.Name);
    out += QLatin1String(",\"description\":");
    AppendJSONString(out, fRemoteRoute.Description);
    out += QLatin1String(",\"filename\":");
    AppendJSONString(out, fRemoteRoute.Filename);
    out += QLatin1String(",\"modified\":");
    out += QString::number(ToUnixSeconds(fRemoteRoute.Modified));
    out += QLatin1String(",\"distance\":");
    out += JSONNumber(fRemoteRoute.Distance);
    out += QLatin1String("}}");
    return out;
}

void TRouteSyncData::FromJSON(const QString& aValue) {
    TJSONValue doc;
    QString message;
    if (!TryParseJSONValue(aValue, doc, [&message](const QString& aMessage) { message = aMessage; })) {
        if (message.isEmpty())
            message = QStringLiteral("JSON parse error: empty text");
        LogError(Format("TRouteSyncData.FromJSON - %s", {message}));
        LogError(aValue);
        throw EQuillError(message);
    }
    if (!doc.is_object())
        return;
    if (StringMember(doc, "type").compare(QLatin1String("zevrosync"), Qt::CaseInsensitive) != 0)
        return;
    const auto remote = doc.find("remoteroute");
    if (remote == doc.end() || !remote->is_object())
        return;

    const QString id = StringMember(*remote, "id");
    fRemoteRoute.ID = (id.size() == 36 || id.size() == 38) ? QUuid::fromString(id) : QUuid();
    fRemoteRoute.Name = StringMember(*remote, "name");
    fRemoteRoute.Description = StringMember(*remote, "description");
    fRemoteRoute.Filename = StringMember(*remote, "filename");
    const auto modified = remote->find("modified");
    if (modified != remote->end() && modified->is_number())
        fRemoteRoute.Modified = FromUnixSeconds(modified->get<double>());
    const auto distance = remote->find("distance");
    if (distance != remote->end() && distance->is_number())
        fRemoteRoute.Distance = distance->get<double>();

    const auto status = doc.find("localroutestatus");
    if (status != doc.end())
        fLocalRouteStatus = TLocalRouteStatusFromString(
            status->is_string() ? QString::fromStdString(status->get<std::string>()) : QString());
}
