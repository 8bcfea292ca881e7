#include "uDeviceIdentity.h"

#include "uLogging.h"
#include "uVersionInfo.h"
#include "uZevroAPIDataModule.h"
#include "uZevroAPIRequestModels.h"

#include <QCryptographicHash>
#include <QSysInfo>

TDeviceIdentity TDeviceIdentity::Make(const QString& aComputerName, const QString& aMacAddress,
                                      const QString& aDeviceText, const QString& aPlatformVersion,
                                      TLanguage aLanguage) {
    TDeviceIdentity id;
    id.DeviceName = aComputerName.isEmpty() ? QStringLiteral("PC_QUILLMERE") : aComputerName;
    id.MacAddress =
        !aMacAddress.isEmpty()
            ? aMacAddress
            : QString::fromLatin1(
                  QCryptographicHash::hash(id.DeviceName.toUtf8(), QCryptographicHash::Sha1).toHex());
    id.XAID = ::XAID.ToString();
    QString details = aDeviceText + QStringLiteral("_") + aPlatformVersion;
    id.OSDetails = details.replace(u' ', u'_');
    id.Language = TLanguageHelper::AsISO(aLanguage);
    return id;
}

TDeviceIdentity TDeviceIdentity::OfThisMachine(TLanguage aLanguage) {
    return Make(QSysInfo::machineHostName(), FirstPhysicalMacAddress(), QSysInfo::prettyProductName(),
                QSysInfo::kernelVersion(), aLanguage);
}

void PrepareZevroAPI(TZevroAPIDataModule* aModule, TLanguage aLanguage) {
    Log(QStringLiteral("TFormMain.PrepareZevroAPI start"));
    if (aModule) {
        aModule->Initialize();
        aModule->SetOnLog([](const QString& aMessage, TLogLevel aLevel) { Log(aMessage, aLevel); });
        const TDeviceIdentity id = TDeviceIdentity::OfThisMachine(aLanguage);
        aModule->SetDeviceName(id.DeviceName);
        aModule->SetMacAddress(id.MacAddress);
        aModule->SetXAID(id.XAID);
        aModule->SetOSDetails(id.OSDetails);
        aModule->SetLanguage(id.Language);
    }
    Log(QStringLiteral("TFormMain.PrepareZevroAPI end"));
}
