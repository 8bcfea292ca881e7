#pragma once

// The program's title, version, edition and user-agent texts, in the current user-interface
// language, and the application identifier of the cloud account service.

#include <QString>

#include <cstdint>

struct TXAID {
    std::int32_t APPID;
    std::int32_t Platform;
    std::int32_t SDKVersion;
    std::int32_t MajorVersion;
    std::int32_t MinorVersion;

    // "major.minor".
    QString MajorMinor() const;
    // The five numbers, each with at least two digits, joined by ".".
    QString ToString() const;
};

// The program's identifier: fixed numbers and the program's own major and minor version.
extern const TXAID XAID;
extern const QString VersionPlatform; // "64-bit"
inline constexpr const char* cEditionYear = "2026";

QString GetTitle();
QString GetVersion();
QString GetCurrentEdition();
QString GetCopyright();
QString GetUserAgent();
