/*
 * Keeps the account address in the ini file and the password in the secret store, with an
 * enciphered ini entry as fallback. Loading prefers an ini entry and tries to move it to the
 * store; only when there is none does it ask the store. Saving tries the store first and empties
 * the ini entry on success. fSecretKey, valid only while fSecretKeyKnown is true, remembers the
 * address the stored password is filed under, so that a later save or reset can clear it.
 */
#include "uAccountSettings.h"

#include "uDirectories.h"
#include "uFMX.Encryption.h"
#include "uIniFile.h"
#include "uLogging.h"
#include "uSecretStore.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {
const QString cSection = QStringLiteral("mydata");
const QString cPasswordKey = QStringLiteral("password");

QString SecretLabel(const QString& aEMail) {
    return QStringLiteral("Quillmeres account %1").arg(aEMail);
}

// Said once per run: from then on the reader of the log knows.
void NoteNoSecretStore() {
    // The exchange returns the previous value, so exactly one caller logs, even when several
    // threads arrive together.
    static std::atomic<bool> said = false;
    if (!said.exchange(true))
        Log(QStringLiteral("TAccountSettings: no secret store running; the account password stays "
                           "enciphered in the settings file, readable by this user only"),
            TLogLevel::llWarning);
}
} // namespace

// Enciphering and deciphering both take their key from here; a password written under one phrase
// cannot be read under another.
QString TAccountSettings::CodecPassword() const {
    const QString phrase = Settings() ? Settings()->GetKey() : cDefaultSettingsKey;
    return TDM_Encryption::GetKey(phrase);
}

void TAccountSettings::RestrictIniFile() const {
    const QString file = fIniFile ? fIniFile->FileName() : QString();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    if (!QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        Log(QStringLiteral("TAccountSettings: unable to make %1 private").arg(file), TLogLevel::llWarning);
}

void TAccountSettings::KeepPasswordInIni() {
    NoteNoSecretStore();
    // An empty password is written as an empty entry, not enciphered, because loading takes any
    // non-empty entry for a cipher.
    WriteString(cSection, cPasswordKey,
                fPassword.isEmpty() ? QString() : TDM_Encryption::EncryptUTF8(fPassword, CodecPassword()));
}

void TAccountSettings::_LoadProperties() {
    if (!fIniFile)
        return;
    NoteMissingSection(cSection);
    fEMail = ReadString(cSection, QStringLiteral("email"), QString());
    fPassword.clear();
    // Set again only after the store has confirmed an entry for the address just read.
    fSecretKeyKnown = false;
    const QString cipher = ReadString(cSection, cPasswordKey, QString());
    if (!cipher.isEmpty()) {
        QString plain;
        // On failure the password stays empty and the ini entry is left as it is.
        if (!TDM_Encryption::TryDecryptUTF8(cipher, CodecPassword(), plain)) {
            Log(QStringLiteral("TAccountSettings._LoadProperties: invalid encrypted password, ignored"),
                TLogLevel::llWarning);
        } else {
            fPassword = plain;
            // Moved to the secret store once; the ini file then forgets it.
            QString error;
            // The ini entry is emptied only after the store has accepted the password, so a
            // refusal leaves the enciphered copy in place.
            if (TSecretStore::Store(fEMail, fPassword, SecretLabel(fEMail), &error) ==
                TSecretStore::TResult::srOK) {
                fSecretKey = fEMail;
                fSecretKeyKnown = true;
                WriteString(cSection, cPasswordKey, QString());
                WriteFile();
                Log(QStringLiteral("TAccountSettings: account password moved to the secret store"),
                    TLogLevel::llInfo);
            } else {
                NoteNoSecretStore();
                RestrictIniFile();
            }
        }
    } else {
        QString secret;
        QString error;
        switch (TSecretStore::Lookup(fEMail, secret, &error)) {
        case TSecretStore::TResult::srOK:
            fPassword = secret;
            fSecretKey = fEMail;
            fSecretKeyKnown = true;
            break;
        case TSecretStore::TResult::srNotFound:
            break;
        case TSecretStore::TResult::srUnavailable:
            if (!fEMail.isEmpty())
                NoteNoSecretStore();
            break;
        }
    }
    fHasChanged = false;
}

void TAccountSettings::_SaveProperties() {
    if (!fIniFile)
        return;
    WriteString(cSection, QStringLiteral("email"), fEMail);
    // If the address changed from A to B, the entry under A is cleared before the password is
    // filed under B; otherwise it would stay behind.
    if (fSecretKeyKnown && fSecretKey != fEMail) {
        TSecretStore::Clear(fSecretKey);
        fSecretKeyKnown = false;
    }
    TSecretStore::TResult result;
    // Having nothing to clear counts as success; only an unavailable store leads to the ini
    // fallback.
    if (fPassword.isEmpty())
        result = TSecretStore::Clear(fEMail) == TSecretStore::TResult::srUnavailable
                     ? TSecretStore::TResult::srUnavailable
                     : TSecretStore::TResult::srOK;
    else
        result = TSecretStore::Store(fEMail, fPassword, SecretLabel(fEMail));
    if (result == TSecretStore::TResult::srOK) {
        fSecretKey = fEMail;
        fSecretKeyKnown = !fPassword.isEmpty();
        WriteString(cSection, cPasswordKey, QString());
    } else {
        KeepPasswordInIni();
        if (!fPassword.isEmpty())
            RestrictIniFile();
    }
    fHasChanged = false;
}

void TAccountSettings::_FactoryReset() {
    Log(QStringLiteral("TAccountSettings.FactoryReset"), TLogLevel::llInfo);
    if (!fIniFile)
        return;
    // The reset forgets the account, the kept password with it.
    TSecretStore::Clear(fEMail);
    // The address may have been edited but not yet saved, so the password can still be filed under
    // the earlier one.
    if (fSecretKeyKnown && fSecretKey != fEMail)
        TSecretStore::Clear(fSecretKey);
    fSecretKeyKnown = false;
    EraseSection(cSection);
    // Runs on the erased section, so address and password are read afresh instead of keeping their
    // old values.
    _LoadProperties();
}
QString ReadAccountEMailFromFile() {
    if (gIniFilename.isEmpty() || !QFileInfo::exists(gIniFilename))
        return QString();
    // An ini file that cannot be read gives the same empty answer as an absent one.
    try {
        TIniFile ini(gIniFilename);
        return ini.ReadString(cSection, QStringLiteral("email"), QString());
    } catch (const EIniFileError&) {
        return QString();
    }
}
