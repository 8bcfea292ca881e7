#include "uZevroAPI_RemoteRoutesTypes.h"

#include "uDeviceUtils.h"
#include "uFormat.h"
#include "uJSONUtils.h"
#include "uZevroAPI_Utils.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

QString NumberText(double aValue) {
    if (!std::isfinite(aValue))
        return QStringLiteral("0");
    return QString::number(aValue, 'g', QLocale::FloatingPointShortest);
}

// A JSON number keeps its own text, a string its value; anything else is no text.
bool MemberText(const nlohmann::ordered_json& aObject, const char* aKey, QString& aText) {
    const auto it = aObject.find(aKey);
    if (it == aObject.end())
        return false;
    if (it->is_string())
        aText = QString::fromStdString(it->get<std::string>());
    else if (it->is_number())
        aText = QString::fromStdString(it->dump());
    else
        return false;
    return true;
}

} // namespace

QString RemoteRouteToJSON(const TRemoteRoute& aRoute) {
    QString out = QStringLiteral("{\"id\":\"");
    out += GUIDToBracedText(aRoute.ID);
    out += QLatin1String("\",\"name\":\"") + EscapeJSONStringASCII(aRoute.Name);
    out += QLatin1String("\",\"description\":\"") + EscapeJSONStringASCII(aRoute.Description);
    out += QLatin1String("\",\"filename\":\"") + EscapeJSONStringASCII(aRoute.Filename);
    out += QLatin1String("\",\"modified\":") + QString::number(DateTimeToUnixSeconds(aRoute.Modified));
    out += QLatin1String(",\"distance\":") +
           NumberText(static_cast<double>(static_cast<float>(aRoute.Distance)));
    out += QLatin1Char('}');
    return out;
}

void RemoteRouteFromJSONObject(TRemoteRoute& aRoute, const nlohmann::ordered_json& aObject) {
    if (!aObject.is_object())
        return;
    QString text;
    if (const auto id = aObject.find("id"); id != aObject.end())
        aRoute.ID = id->is_string() ? GUIDFromText(QString::fromStdString(id->get<std::string>())) : QUuid();
    const std::pair<const char*, QString*> texts[] = {
        {"name", &aRoute.Name}, {"description", &aRoute.Description}, {"filename", &aRoute.Filename}};
    for (const auto& [key, field] : texts) {
        field->clear();
        const auto it = aObject.find(key);
        if (it != aObject.end() && it->is_string())
            *field = QString::fromStdString(it->get<std::string>());
    }
    if (MemberText(aObject, "modified", text)) {
        TDateTime modified = 0;
        if (TryUnixSecondsFromText(text, modified))
            aRoute.Modified = modified;
    }
    if (const auto distance = aObject.find("distance"); distance != aObject.end() && distance->is_number())
        aRoute.Distance = static_cast<float>(distance->get<double>());
}

void RemoteRouteFromJSON(TRemoteRoute& aRoute, const QString& aJSON, const TRemoteRouteLogEvent& aOnLog) {
    TJSONValue value;
    QString message;
    if (!TryParseJSONValue(aJSON, value, [&message](const QString& aMessage) { message = aMessage; })) {
        if (aOnLog) {
            aOnLog(Format("TRemoteRoute.FromJSON - %s", {message}), TLogLevel::llError);
            aOnLog(aJSON, TLogLevel::llInfo);
        }
        return;
    }
    if (value.is_object())
        RemoteRouteFromJSONObject(aRoute, value);
}

QString RemoteRouteNameFromKMZ(const QString& aKMZFile) {
    const QString text = ReadTextFileFromZip(aKMZFile);
    QString name =
        GetTagValue(GetTagValue(text, QStringLiteral("<ExtendedData>"), QStringLiteral("</ExtendedData>")),
                    QStringLiteral("<orvendqm:name>"), QStringLiteral("</orvendqm:name>"))
            .trimmed();
    if (name.isEmpty())
        name = GetTagValue(GetTagValue(text, QStringLiteral("<Placemark>"), QStringLiteral("</Placemark>")),
                           QStringLiteral("<name>"), QStringLiteral("</name>"))
                   .trimmed();
    return name;
}

TRemoteRoute* TRemoteRoutes::Add() {
    fItems.push_back(std::make_unique<TRemoteRoute>());
    fItems.back()->Clear();
    return fItems.back().get();
}

TRemoteRoute* TRemoteRoutes::ByID(const QUuid& aGUID) const {
    for (const auto& route : fItems)
        if (route->ID == aGUID)
            return route.get();
    return nullptr;
}

void TRemoteRoutes::RemoveExcept(const QUuid& aGUID) {
    std::erase_if(fItems, [&aGUID](const auto& aRoute) { return aRoute->ID != aGUID; });
}

void TRemoteRoutes::RemoveByID(const QUuid& aGUID) {
    const auto it = std::find_if(fItems.begin(), fItems.end(),
                                 [&aGUID](const auto& aRoute) { return aRoute->ID == aGUID; });
    if (it != fItems.end())
        fItems.erase(it);
}

void TRemoteRoutes::CopyFrom(const TRemoteRoutes& aValue) {
    if (&aValue == this)
        return;
    fItems.clear();
    for (const auto& route : aValue.fItems) {
        *Add() = *route;
        fItems.back()->Tag = 0;
        fItems.back()->TagObject = nullptr;
    }
}

bool TRemoteRoutes::FileExists(const QUuid& aGUID, const QString& aFilename) const {
    return std::any_of(fItems.begin(), fItems.end(), [&](const auto& aRoute) {
        return aRoute->ID != aGUID && aRoute->Filename == aFilename;
    });
}

bool TRemoteRoutes::NameExists(const QUuid& aGUID, const QString& aName) const {
    return std::any_of(fItems.begin(), fItems.end(),
                       [&](const auto& aRoute) { return aRoute->ID != aGUID && aRoute->Name == aName; });
}

QString TRemoteRoutes::AdjustName(const QUuid& aGUID, const QString& aName) const {
    return AdjustName(aGUID, aName, GetComputerName());
}

QString TRemoteRoutes::AdjustName(const QUuid& aGUID, const QString& aName,
                                  const QString& aComputerName) const {
    const QString first = Format("%s - %s", {aName, aComputerName});
    if (!NameExists(aGUID, first))
        return first;
    for (int n = 1;; ++n) {
        const QString candidate = Format("%s (%d)", {first, n});
        if (!NameExists(aGUID, candidate))
            return candidate;
    }
}

QString TRemoteRoutes::AdjustKMZFilename(const QUuid& aGUID, const QString& aFilename) const {
    return AdjustKMZFilename(aGUID, aFilename, GetComputerName());
}

QString TRemoteRoutes::AdjustKMZFilename(const QUuid& aGUID, const QString& aFilename,
                                         const QString& aComputerName) const {
    const QFileInfo info(aFilename);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    QString folder = aFilename.left(aFilename.size() - name.size());
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QDir::separator()))
        folder += QLatin1Char('/');
    const QString stem = Format("%s%s - %s", {folder, base, aComputerName});
    const auto taken = [&](const QString& aCandidate) {
        return FileExists(aGUID, QFileInfo(aCandidate).fileName());
    };
    QString candidate = stem + extension;
    if (!taken(candidate))
        return candidate;
    for (int n = 1;; ++n) {
        candidate = Format("%s (%d)%s", {stem, n, extension});
        if (!taken(candidate))
            return candidate;
    }
}

QStringList TRemoteRoutes::FilesList() const {
    QStringList result;
    for (const auto& route : fItems)
        result << route->Filename;
    return result;
}

QString TRemoteRoutes::ToJSON() const {
    QStringList texts;
    for (const auto& route : fItems)
        texts << RemoteRouteToJSON(*route);
    return texts.join(QLatin1String("\r\n"));
}
