#include "uZevroAPIRequestModels.h"

#include "uNetworkIdentityLogger.h"
#include "uZevroAPI_Utils.h"

#include <QCryptographicHash>
#include <QNetworkInterface>

#include <algorithm>

namespace {

QString Number2(float aValue) {
    return QString::number(static_cast<double>(aValue), 'f', 2);
}

} // namespace

QString TAccessRequestModel::ToJSON(bool aMasked) const {
    const bool withPassword =
        RequestType == QLatin1String("AccountLogin") || RequestType == QLatin1String("AccountCreate");
    const std::pair<const char*, QString> fields[] = {
        {"Language", Language},
        {"XAID", XAID},
        {"MacAddress", aMasked ? MaskedMacAddress(MacAddress) : MacAddress},
        {"OSDetails", OSDetails},
        {"DeviceName", DeviceName},
        {"Token", aMasked && !Token.isEmpty() ? cMaskedSecret : Token},
        {"UserName", UserName.toLower()},
        {"Password", !withPassword                    ? QString()
                     : aMasked && !Password.isEmpty() ? cMaskedSecret
                                                      : Password},
    };
    QString text;
    for (const auto& [key, value] : fields) {
        if (value.isEmpty())
            continue;
        if (text.isEmpty() && qstrcmp(key, "Language") == 0)
            text += QLatin1Char(' ');
        text += QStringLiteral("\"%1\":\"%2\", ").arg(QLatin1String(key), EscapeJSONString(value));
    }
    text += QStringLiteral("\"Type\":\"%1\" ").arg(EscapeJSONString(RequestType));
    return QLatin1Char('{') + text + QLatin1Char('}');
}

QString CheckUsernameBody(const TAccessRequestModel& aModel, bool aMasked) {
    return QStringLiteral(
               "{ \"language\": \"%1\", \"username\": \"%2\", \"token\": \"%3\", \"XAID\": \"%4\", \"Type\": "
               "\"CheckUserName\" }")
        .arg(EscapeJSONString(aModel.Language), EscapeJSONString(aModel.UserName.toLower()),
             aMasked ? cMaskedSecret : EscapeJSONString(aModel.Token), EscapeJSONString(aModel.XAID));
}

QString AccountCreateBody(const TAccessRequestModel& aModel, bool aMasked) {
    return QStringLiteral(
               "{ \"language\": \"%1\", \"XAID\": \"%2\", \"username\": \"%3\", \"password\": \"%4\", "
               "\"token\": \"%5\",\"Type\": \"AccountCreate\"}")
        .arg(EscapeJSONString(aModel.Language), EscapeJSONString(aModel.XAID),
             EscapeJSONString(aModel.UserName.toLower()),
             aMasked ? cMaskedSecret : EscapeJSONString(aModel.Password),
             aMasked ? cMaskedSecret : EscapeJSONString(aModel.Token));
}

QString ShipDataBody(const QString& aToken, const QString& aXAID, const TZevroShipData& aShipData,
                     bool aMasked) {
    return QStringLiteral(
               "{ \"token\": \"%1\", \"xaid\": \"%2\", \"boatName\": \"%3\", \"boatLength\": \"%4\", "
               "\"boatWidth\": \"%5\", \"boatDraft\": \"%6\", \"boatHeight\": \"%7\", \"boatMarge\": "
               "\"%8\", \"boatMinimalHeight\": \"%9\", \"boatMMSI\": \"%10\" }")
        .arg(aMasked ? cMaskedSecret : EscapeJSONString(aToken), EscapeJSONString(aXAID),
             EscapeJSONString(aShipData.BoatName), Number2(aShipData.BoatLength),
             Number2(aShipData.BoatWidth), Number2(aShipData.BoatDraft), Number2(aShipData.BoatHeight),
             Number2(aShipData.BoatMarge), Number2(aShipData.BoatMinimalHeight))
        .arg(aShipData.BoatMMSI);
}

QString DeviceTokenFor(const QString& aMacAddress) {
    if (aMacAddress.isEmpty())
        return {};
    const QString hex =
        QString::fromLatin1(QCryptographicHash::hash(aMacAddress.toUtf8(), QCryptographicHash::Md5).toHex())
            .toUpper();
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) +
           QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

QString FirstPhysicalMacAddress() {
    QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    std::sort(interfaces.begin(), interfaces.end(),
              [](const QNetworkInterface& a, const QNetworkInterface& b) { return a.name() < b.name(); });
    for (const QNetworkInterface& item : interfaces) {
        if (item.type() == QNetworkInterface::Loopback || item.type() == QNetworkInterface::Virtual)
            continue;
        const QString mac = item.hardwareAddress();
        if (mac.isEmpty() || mac == QLatin1String("00:00:00:00:00:00"))
            continue;
        return mac;
    }
    return {};
}
