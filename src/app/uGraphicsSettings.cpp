/*
 * Reads and writes a single choice by opening the ini file anew each time.
 */
#include "uGraphicsSettings.h"

#include "uDirectories.h"
#include "uIniFile.h"
#include "uLogging.h"

bool AlternativeGraphicsEnabled() {
    try {
        const TIniFile ini(gIniFilename);
        return ini.ReadBool(QStringLiteral("Graphics"), QStringLiteral("AlternativeGraphics"), false);
    } catch (const EIniFileError& e) {
        // An ini file that fails counts as "off", so start-up continues; the setter lets such an
        // error through.
        LogError(QStringLiteral("AlternativeGraphicsEnabled: ") + e.Message());
        return false;
    }
}

void SetAlternativeGraphicsEnabled(bool aValue) {
    TIniFile ini(gIniFilename);
    ini.WriteBool(QStringLiteral("Graphics"), QStringLiteral("AlternativeGraphics"), aValue);
    ini.UpdateFile();
}
