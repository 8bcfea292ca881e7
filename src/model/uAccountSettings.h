#pragma once

#include "uSettingsObject.h"

// The user's account e-mail address and password for the cloud account service (section
// "mydata"). The password lives in the desktop's secret store under the e-mail address and the
// ini key "password" stays empty; a password still enciphered in the ini file is moved there on
// loading. Only where no secret store runs is the password kept in the ini file, enciphered
// with the settings pass phrase of the root, in a file that only the user may read.
class TAccountSettings : public TSettingsObject {
public:
    using TSettingsObject::TSettingsObject;

    const QString& EMail() const { return fEMail; }
    const QString& Password() const { return fPassword; }
    void SetEMail(const QString& aValue) { SetValue(fEMail, aValue, TPropID::pidMyData_EMail); }
    void SetPassword(const QString& aValue) { SetValue(fPassword, aValue, TPropID::pidMyData_Password); }
    bool HasCredentials() const { return !fEMail.isEmpty() && !fPassword.isEmpty(); }

protected:
    void _LoadProperties() override;
    void _SaveProperties() override;
    void _FactoryReset() override;

private:
    QString CodecPassword() const;
    // Writes the password enciphered into the ini file (no secret store here).
    void KeepPasswordInIni();
    void RestrictIniFile() const;

    QString fEMail;
    QString fPassword;
    // The e-mail address under which the secret store holds the password we saved or read;
    // a changed address moves it.
    QString fSecretKey;
    bool fSecretKeyKnown = false;
};

// The account e-mail read straight from the main ini file, without the settings tree (for the
// error reports); empty when the file does not exist.
QString ReadAccountEMailFromFile();
