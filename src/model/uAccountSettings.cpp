#include "uAccountSettings.h"

#include "uDirectories.h"
#include "uFMX.Encryption.h"
#include "uIniFile.h"
#include "uLogging.h"

#include <QFileInfo>

namespace {
const QString cSection = QStringLiteral("mydata");
}

QString TAccountSettings::CodecPassword() const {
    const QString phrase = Settings() ? Settings()->GetKey() : cDefaultSettingsKey;
    return TDM_Encryption::GetKey(phrase);
}

void TAccountSettings::_LoadProperties() {
    if (!fIniFile)
        return;
    NoteMissingSection(cSection);
    fEMail = ReadString(cSection, QStringLiteral("email"), QString());
    const QString cipher = ReadString(cSection, QStringLiteral("password"), QString());
    QString plain;
    if (cipher.isEmpty()) {
        fPassword.clear();
    } else if (TDM_Encryption::TryDecryptUTF8(cipher, CodecPassword(), plain)) {
        fPassword = plain;
    } else {
        fPassword.clear();
        Log(QStringLiteral("TAccountSettings._LoadProperties: invalid encrypted password, ignored"),
            TLogLevel::llWarning);
    }
    fHasChanged = false;
}

void TAccountSettings::_SaveProperties() {
    if (!fIniFile)
        return;
    WriteString(cSection, QStringLiteral("email"), fEMail);
    WriteString(cSection, QStringLiteral("password"),
                fPassword.isEmpty() ? QString() : TDM_Encryption::EncryptUTF8(fPassword, CodecPassword()));
    fHasChanged = false;
}

void TAccountSettings::_FactoryReset() {
    Log(QStringLiteral("TAccountSettings.FactoryReset"), TLogLevel::llInfo);
    if (!fIniFile)
        return;
    EraseSection(cSection);
    _LoadProperties();
}

QString ReadAccountEMailFromFile() {
    if (gIniFilename.isEmpty() || !QFileInfo::exists(gIniFilename))
        return QString();
    try {
        TIniFile ini(gIniFilename);
        return ini.ReadString(cSection, QStringLiteral("email"), QString());
    } catch (const EIniFileError&) {
        return QString();
    }
}
