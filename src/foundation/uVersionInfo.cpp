#include "uVersionInfo.h"

#include "QfmxVersion.h"
#include "uDM_Language.h"
#include "uFormat.h"

namespace {
// The numbers by which the cloud service knows this program; 2 is the Linux platform.
constexpr std::int32_t cAppID = 12;
constexpr std::int32_t cPlatformLinux = 2;
constexpr std::int32_t cSDKVersion = 1;
} // namespace

// The values follow the member order of TXAID; all five have the same type, so a swapped pair
// would still compile.
const TXAID XAID = {cAppID, cPlatformLinux, cSDKVersion, QFMX_VERSION_MAJOR, QFMX_VERSION_MINOR};
const QString VersionPlatform = QStringLiteral("64-bit");

QString TXAID::MajorMinor() const {
    return Format(QStringLiteral("%d.%d"), {MajorVersion, MinorVersion});
}

QString TXAID::ToString() const {
    // Version 3.7 would give "12.02.01.03.07" here, but "3.7" from MajorMinor.
    return Format(QStringLiteral("%.2d.%.2d.%.2d.%.2d.%.2d"),
                  {APPID, Platform, SDKVersion, MajorVersion, MinorVersion});
}

QString GetTitle() {
    return UnitText(QStringLiteral("Quillmeres"));
}

QString GetVersion() {
    return Format(UnitText(QStringLiteral("Versie %s (%s)")), {XAID.MajorMinor(), VersionPlatform});
}

QString GetCurrentEdition() {
    return Format(UnitText(QStringLiteral("Editie %s")), {QString::fromLatin1(cEditionYear)});
}

QString GetCopyright() {
    return Format(UnitText(QStringLiteral("Copyright © %s Kestrava. Alle rechten voorbehouden.")),
                  {QString::fromLatin1(cEditionYear)});
}

QString GetUserAgent() {
    return Format(UnitText(QStringLiteral("Quillmeres (XAID %s)")), {XAID.ToString()});
}
