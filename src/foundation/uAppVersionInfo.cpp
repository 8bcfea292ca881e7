#include "uAppVersionInfo.h"

#include "QfmxVersion.h"

QString GetVersionInfo(const QString& AIdent) {
    if (AIdent == QLatin1String("FileDescription") || AIdent == QLatin1String("ProductName"))
        return QStringLiteral(QFMX_PRODUCT_NAME);
    if (AIdent == QLatin1String("FileVersion") || AIdent == QLatin1String("ProductVersion"))
        return Build();
    if (AIdent == QLatin1String("LegalCopyright"))
        return QStringLiteral("Copyright © 2026 " QFMX_COMPANY_NAME);
    return QString();
}

QString FileDescription() {
    return GetVersionInfo(QStringLiteral("FileDescription"));
}
QString LegalCopyright() {
    return GetVersionInfo(QStringLiteral("LegalCopyright"));
}
QString DateOfRelease() {
    return GetVersionInfo(QStringLiteral("DateOfRelease"));
}
QString ProductName() {
    return GetVersionInfo(QStringLiteral("ProductName"));
}
QString ProductVersion() {
    return GetVersionInfo(QStringLiteral("ProductVersion"));
}
QString FileVersion() {
    return GetVersionInfo(QStringLiteral("FileVersion"));
}
QString Comments() {
    return GetVersionInfo(QStringLiteral("Comments"));
}

void GetBuildInfo(std::uint16_t& V1, std::uint16_t& V2, std::uint16_t& V3, std::uint16_t& V4) {
    V1 = QFMX_VERSION_MAJOR;
    V2 = QFMX_VERSION_MINOR;
    V3 = QFMX_VERSION_PATCH;
    V4 = QFMX_VERSION_TWEAK;
}

QString Build() {
    std::uint16_t v1 = 0, v2 = 0, v3 = 0, v4 = 0;
    GetBuildInfo(v1, v2, v3, v4);
    return QStringLiteral("%1.%2.%3.%4").arg(v1).arg(v2).arg(v3).arg(v4);
}

int BuildMajor() {
    return QFMX_VERSION_MAJOR;
}
int BuildMinor() {
    return QFMX_VERSION_MINOR;
}
