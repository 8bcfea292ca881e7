#pragma once

#include "uSettingsObject.h"

// The user's account e-mail address and password for the cloud account service (section
// "mydata"). The password is stored enciphered, keyed by the settings pass phrase of the root.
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

    QString fEMail;
    QString fPassword;
};

// The account e-mail read straight from the main ini file, without the settings tree (for the
// error reports); empty when the file does not exist.
QString ReadAccountEMailFromFile();
