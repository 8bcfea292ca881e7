#include "uIniFileLongStrings.h"

#include "uFormat.h"
#include "uIniFile.h"
#include "uObject.h"

#include <QFileInfo>

#include <cerrno>

namespace {
// The largest value the program accepts; kept from the buffer limit of the profile-string
// functions the ini files were first written with, so a runaway value is still refused.
constexpr int cMaxBuffer = 1048576;
} // namespace

QString ReadIniStringLong(const QString& AFilename, const QString& ASection, const QString& AKey,
                          const QString& ADefault) {
    if (!QFileInfo::exists(AFilename))
        return ADefault;
    const TIniFile ini(AFilename);
    const QString value = ini.ReadString(ASection, AKey, ADefault);
    if (value.size() >= cMaxBuffer - 1)
        throw EQuillError(Format(QStringLiteral("INI value too large (>%d chars) for [%s]\\%s in %s"),
                                 {cMaxBuffer, ASection, AKey, AFilename}));
    return value;
}

void WriteIniStringLong(const QString& AFilename, const QString& ASection, const QString& AKey,
                        const QString& AValue) {
    try {
        TIniFile ini(AFilename);
        ini.WriteString(ASection, AKey, AValue);
        errno = 0;
        ini.UpdateFile();
    } catch (const EIniFileError&) {
        throw EQuillError(Format(QStringLiteral("Failed to write [%s]\\%s to %s (WinAPI error %d)"),
                                 {ASection, AKey, AFilename, errno}));
    }
}
