#include "uOnlineConfig.h"

#include "uAdminTasks.h"
#include "uFormat.h"
#include "uIniFile.h"
#include "uLogging.h"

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
