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

QString ReadIniStringLong(const QString& aFilename, const QString& aSection, const QString& aKey,
                          const QString& ADefault) {
    if (!QFileInfo::exists(aFilename))
        return ADefault;
    const TIniFile ini(aFilename);
    const QString value = ini.ReadString(aSection, aKey, ADefault);
    if (value.size() >= cMaxBuffer - 1)
        throw EQuillError(Format(QStringLiteral("INI value too large (>%d chars) for [%s]\\%s in %s"),
                                 {cMaxBuffer, aSection, aKey, aFilename}));
    return value;
}

void WriteIniStringLong(const QString& aFilename, const QString& aSection, const QString& aKey,
                        const QString& AValue) {
    try {
        TIniFile ini(aFilename);
        ini.WriteString(aSection, aKey, AValue);
        errno = 0;
        ini.UpdateFile();
    } catch (const EIniFileError&) {
        throw EQuillError(Format(QStringLiteral("Failed to write [%s]\\%s to %s (WinAPI error %d)"),
                                 {aSection, aKey, aFilename, errno}));
    }
}
