#include "uZevroAPIReplies.h"

#include "uZevroAPI_Utils.h"

#include <QLocale>

#include <cmath>

bool ReplyWholeNumber(const TJSONValue& aValue, std::int32_t& aNumber) {
    if (aValue.is_number_integer()) {
        const auto v = aValue.get<std::int64_t>();
        if (v < INT32_MIN || v > INT32_MAX)
            return false;
        aNumber = static_cast<std::int32_t>(v);
        return true;
    }
    if (aValue.is_string()) {
        bool ok = false;
        const int v = QString::fromStdString(aValue.get<std::string>()).trimmed().toInt(&ok);
        if (ok)
            aNumber = v;
        return ok;
    }
    return false;
}

bool ReplyMemberText(const TJSONValue& aObject, const char* aKey, QString& aText) {
    const auto it = aObject.find(aKey);
    if (it == aObject.end())
        return false;
    aText =
        it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    return true;
}

QString ReplyStringMember(const TJSONValue& aObject, const char* aKey) {
    const auto it = aObject.find(aKey);
    return it != aObject.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                  : QString();
}

float ReplyDecimalMember(const TJSONValue& aObject, const char* aKey) {
    QString text;
    if (!ReplyMemberText(aObject, aKey, text))
        return 0;
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(v) ? static_cast<float>(v) : 0.0f;
}

void ReadRouteListItem(const TJSONValue& aItem, TRemoteRoute& aRoute) {
    if (!aItem.is_object())
        return;
    if (const auto id = aItem.find("id"); id != aItem.end())
        aRoute.ID = id->is_string()
                        ? QUuid::fromString(QLatin1Char('{') +
                                            QString::fromStdString(id->get<std::string>()) + QLatin1Char('}'))
                        : QUuid();
    const std::pair<const char*, QString*> texts[] = {
        {"name", &aRoute.Name}, {"description", &aRoute.Description}, {"fileName", &aRoute.Filename}};
    for (const auto& [key, field] : texts)
        if (const auto it = aItem.find(key); it != aItem.end() && it->is_string())
            *field = QString::fromStdString(it->get<std::string>());
    QString modified;
    if (ReplyMemberText(aItem, "modified", modified)) {
        TDateTime utc = 0;
        if (TryUnixSecondsFromText(modified, utc))
            aRoute.Modified = utc;
    }
    if (const auto distance = aItem.find("distance"); distance != aItem.end() && distance->is_number())
        aRoute.Distance = static_cast<float>(distance->get<double>());
}

void ReadShipDataFields(const TJSONValue& aObject, TZevroShipData& aShipData) {
    TZevroShipData& d = aShipData;
    d.BoatName = ReplyStringMember(aObject, "boatName");
    d.BoatLength = ReplyDecimalMember(aObject, "boatLength");
    d.BoatWidth = ReplyDecimalMember(aObject, "boatWidth");
    d.BoatDraft = ReplyDecimalMember(aObject, "boatDraft");
    d.BoatHeight = ReplyDecimalMember(aObject, "boatHeight");
    d.BoatMarge = ReplyDecimalMember(aObject, "boatMarge");
    d.BoatMinimalHeight = ReplyDecimalMember(aObject, "boatMinimalHeight");
    // Halves to even, the default rounding mode.
    const double mmsi = std::nearbyint(static_cast<double>(ReplyDecimalMember(aObject, "boatMMSI")));
    d.BoatMMSI = mmsi >= INT32_MIN && mmsi <= INT32_MAX ? static_cast<std::int32_t>(mmsi) : 0;
    d.BoatImageFilename = ReplyStringMember(aObject, "boatImageFilename");
    d.BoatImagePath = ReplyStringMember(aObject, "boatImagePath");
    d.BoatAISUserId = ReplyStringMember(aObject, "AISUserId");
}

bool IsPlainFilename(const QString& aName) {
    if (aName.isEmpty() || aName == QLatin1String(".") || aName == QLatin1String(".."))
        return false;
    if (aName.startsWith(QLatin1Char('.')) || aName.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : aName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}
