/*
 * Serves the program's version block from build-time macros. The named text getters pass a fixed
 * key to GetVersionInfo, which picks the text; version keys go on to Build, which formats the four
 * numbers filled in by GetBuildInfo. Nothing is stored, so the texts and the numbers cannot drift
 * apart.
 */
#include "uAppVersionInfo.h"

#include "QfmxVersion.h"

QString GetVersionInfo(const QString& aIdent) {
    // Keys are matched exactly, letter case included.
    if (aIdent == QLatin1String("FileDescription") || aIdent == QLatin1String("ProductName"))
        return QStringLiteral(QFMX_PRODUCT_NAME);
    if (aIdent == QLatin1String("FileVersion") || aIdent == QLatin1String("ProductVersion"))
        return Build();
    // The company name is joined on at compile time, so its macro must be a string literal.
    if (aIdent == QLatin1String("LegalCopyright"))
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

void GetBuildInfo(std::uint16_t& aV1, std::uint16_t& aV2, std::uint16_t& aV3, std::uint16_t& aV4) {
    aV1 = QFMX_VERSION_MAJOR;
    aV2 = QFMX_VERSION_MINOR;
    aV3 = QFMX_VERSION_PATCH;
    aV4 = QFMX_VERSION_TWEAK;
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
