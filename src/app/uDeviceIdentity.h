#pragma once

// The identity of this device as the route firm's account service knows it: the computer's
// name, a network address (or, without one, a digest of the device name), the program's
// identifier, the system's name and version and the user-interface language.

#include "uLanguageUtils.h"

#include <QString>

class TZevroAPIDataModule;

struct TDeviceIdentity {
    QString DeviceName;
    QString MacAddress;
    QString XAID;
    QString OSDetails;
    QString Language;

    // From the machine; aMacAddress and aComputerName as the system reports them (empty when
    // none).
    static TDeviceIdentity Make(const QString& aComputerName, const QString& aMacAddress,
                                const QString& aDeviceText, const QString& aPlatformVersion,
                                TLanguage aLanguage);
    static TDeviceIdentity OfThisMachine(TLanguage aLanguage);
};

// Resets the account module and hands it this device's identity; its log goes to the log.
void PrepareZevroAPI(TZevroAPIDataModule* aModule, TLanguage aLanguage);
