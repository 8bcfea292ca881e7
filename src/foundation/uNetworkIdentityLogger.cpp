#include "uNetworkIdentityLogger.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QSysInfo>

QString VarToStrSafe(const QVariant& aValue) {
    if (!aValue.isValid() || aValue.isNull())
        return QString();
    return aValue.toString();
}

QString VariantArrayToCsv(const QVariant& aValue) {
    if (!aValue.isValid() || aValue.isNull())
        return QString();
    if (aValue.canConvert<QVariantList>() && aValue.typeId() != QMetaType::QString) {
        QStringList parts;
        for (const QVariant& v : aValue.toList()) {
            const QString s = VarToStrSafe(v);
            if (!s.isEmpty())
                parts << s;
        }
        return parts.join(QStringLiteral(", "));
    }
    return VarToStrSafe(aValue);
}

QStringList GetLocalNetworkIdentityLog() {
    QStringList lines;
    lines << QStringLiteral("ComputerName=") + QSysInfo::machineHostName();
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        QVariantList ips;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            QString ip = entry.ip().toString();
            const qsizetype scope = ip.indexOf(u'%'); // the interface name is already on the line
            if (scope >= 0)
                ip.truncate(scope);
            ips << ip;
        }
        // Only adapters with an address count, as only those take part in the network.
        if (ips.isEmpty())
            continue;
        const QString mac = nic.hardwareAddress();
        const QString ipText = VariantArrayToCsv(ips);
        lines << QStringLiteral("Adapter: %1 | MAC: %2 | IP: %3")
                     .arg(nic.humanReadableName(), mac.isEmpty() ? QStringLiteral("n.a.") : mac,
                          ipText.isEmpty() ? QStringLiteral("n.a.") : ipText);
    }
    return lines;
}
