#include "uOnlineConfig.h"

#include "uAdminTasks.h"
#include "uAppSettings.h"
#include "uDeployment.h"
#include "uFormat.h"
#include "uIniFile.h"
#include "uKestravaAPIDataModule.h"
#include "uLogging.h"
#include "uQMSupportTicket.h"
#include "uRoutingServices_BuiltIn.h"
#include "uZevroAPIDataModule.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace {

const std::array<std::pair<TServiceHostSetting, const char*>, 9> cHostKeys{{
    {TServiceHostSetting::hsSearchEngine, "host_searchengine"},
    {TServiceHostSetting::hsUpdateServer, "host_updateserver"},
    {TServiceHostSetting::hsWebshop, "host_webshop"},
    {TServiceHostSetting::hsWebsite, "host_website"},
    {TServiceHostSetting::hsUsageStatistics, "host_usagestatistics"},
    {TServiceHostSetting::hsCloudService, "host_cloudservice"},
    {TServiceHostSetting::hsSatelliteImagery, "host_satelliteimagery"},
    {TServiceHostSetting::hsOSConnectivityProbe, "host_osconnectivityprobe"},
    {TServiceHostSetting::hsCDNProbe, "host_cdnprobe"},
}};

// An https address with a host, else empty (with a warning naming the key).
QString HttpsURL(const TIniFile* aIniFile, const char* aKey) {
    if (!aIniFile)
        return QString();
    const QString value =
        aIniFile->ReadString(TOnlineConfig::cSection, QString::fromLatin1(aKey), QString()).trimmed();
    if (value.isEmpty())
        return QString();
    if (!TDeployment::IsServiceAddress(value)) {
        LogWarning(Format(QStringLiteral("TOnlineConfig: %s=%s is no https address; the default stays"),
                          {QString::fromLatin1(aKey), value}));
        return QString();
    }
    return value;
}

} // namespace

QString TOnlineConfig::KeyOf(TServiceHostSetting aSetting) {
    for (const auto& [setting, key] : cHostKeys)
        if (setting == aSetting)
            return QString::fromLatin1(key);
    return QString();
}

void TOnlineConfig::ApplyHosts(const TIniFile* aIniFile) {
    if (!aIniFile)
        return;
    for (const auto& [setting, key] : cHostKeys) {
        const QString value = aIniFile->ReadString(cSection, QString::fromLatin1(key), QString()).trimmed();
        if (value.isEmpty())
            continue;
        try {
            THTTPConnectivityProbe::BuildURL(value, 80);
        } catch (const EArgumentException& e) {
            LogWarning(Format(QStringLiteral("TOnlineConfig: %s=%s is no host name (%s); the default stays"),
                              {QString::fromLatin1(key), value, e.Message()}));
            continue;
        }
        TInternetServiceHelper::SetHost(setting, value);
    }
}

QString TOnlineConfig::AdminPassPhrase(const TIniFile* aIniFile) {
    const QString value =
        aIniFile ? aIniFile->ReadString(cSection, cPassPhraseKey, QString()).trimmed() : QString();
    return value.isEmpty() ? TAdminTasks::DefaultKey() : value;
}

void TOnlineConfig::ApplySupportDesk(const TIniFile* aIniFile) {
    SetSupportTicketBaseURL(HttpsURL(aIniFile, "supportticketurl"));
    const QString email =
        aIniFile ? aIniFile->ReadString(cSection, QStringLiteral("supportemail"), QString()).trimmed()
                 : QString();
    SetSupportEMail(email);
}

QString TOnlineConfig::StatisticsURL(const TIniFile* aIniFile) {
    const QString value = HttpsURL(aIniFile, "statisticsurl");
    return value.isEmpty() ? TKestravaAPIDataModule::cDefaultBaseURL : value;
}

void TOnlineConfig::ApplyDeployment(const QString& aProgramDir) {
    const QString found = TDeployment::Find(aProgramDir);
    TDeployment::Load(found);
    // The start-up error window may send its ticket before the main window exists.
    ApplySupportDesk(TDeployment::Ini());
    TRouteServiceDeployment& routes = RouteServiceDeployment();
    const TRouteServiceDeployment builtIn;
    routes.ZevroEndpoint = TDeployment::Value(QStringLiteral("zevrourl"), builtIn.ZevroEndpoint);
    routes.Zevro2Endpoint = TDeployment::Value(QStringLiteral("zevro2url"), builtIn.Zevro2Endpoint);
    routes.Zevro2AccessToken = TDeployment::Value(QStringLiteral("zevro2token"), builtIn.Zevro2AccessToken);
    routes.VavuveZuzoEndpoint =
        TDeployment::Value(QStringLiteral("vavuvezuzourl"), builtIn.VavuveZuzoEndpoint);
    routes.VavuveZuzoDefaultKeyCoded =
        TDeployment::Value(QStringLiteral("vavuvezuzokey"), builtIn.VavuveZuzoDefaultKeyCoded);
    routes.OSRMEndpoint = TDeployment::Value(QStringLiteral("osrmurl"), builtIn.OSRMEndpoint);
    const QString file = TDeployment::Filename();
    if (!file.isEmpty())
        Log(QStringLiteral("SERVICE ADDRESSES (from %1)").arg(file));
    else if (!found.isEmpty())
        Log(QStringLiteral("SERVICE ADDRESSES (built in, %1 not used)").arg(found));
    else
        Log(QStringLiteral("SERVICE ADDRESSES (built in, no deployment.ini)"));
    for (const QString& line : ServiceAddresses())
        Log(QStringLiteral("  ") + line);
}

QString TOnlineConfig::AccountURL() {
    return TDeployment::Value(QStringLiteral("accounturl"), cZevroDefaultBaseURL);
}

QStringList TOnlineConfig::ServiceAddresses() {
    const TRouteServiceDeployment& routes = RouteServiceDeployment();
    const TIniFile* ini = TDeployment::Ini();
    const QString supportDesk = HttpsURL(ini, "supportticketurl");
    return {
        QStringLiteral("account service : ") + AccountURL(),
        QStringLiteral("route planner 1 : ") + routes.ZevroEndpoint,
        QStringLiteral("route planner 2 : ") + routes.Zevro2Endpoint,
        QStringLiteral("VavuveZuzo      : ") + routes.VavuveZuzoEndpoint,
        QStringLiteral("OSRM            : ") + routes.OSRMEndpoint,
        QStringLiteral("update server   : ") +
            TDeployment::Value(QStringLiteral("updateurl"), TAppSettings::cDefaultUpdateURL),
        QStringLiteral("webshop         : ") +
            TDeployment::Value(QStringLiteral("nautilofturl"), TAppSettings::cDefaultNautiloftURL),
        QStringLiteral("support desk    : ") +
            (supportDesk.isEmpty() ? cDefaultSupportTicketURL : supportDesk),
        QStringLiteral("statistics      : ") + StatisticsURL(ini),
    };
}

QString TOnlineConfig::StatisticsAPIKey(const TIniFile* aIniFile) {
    const QString value =
        aIniFile ? aIniFile->ReadString(cSection, QStringLiteral("statisticskey"), QString()).trimmed()
                 : QString();
    static const QRegularExpression hex27(QStringLiteral("^[0-9A-Fa-f]{27}$"));
    if (value.isEmpty())
        return cDefaultStatisticsAPIKey;
    if (!hex27.match(value).hasMatch()) {
        // The value itself stays out of the log: it is meant to be a key.
        LogWarning(QStringLiteral(
            "TOnlineConfig: statisticskey is no key of 27 hexadecimal digits; the default stays"));
        return cDefaultStatisticsAPIKey;
    }
    return value.toUpper();
}
