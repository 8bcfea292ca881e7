#include "uNetworkIdentityLogger.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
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

namespace {

// Six or more octets, the separator the same throughout; not part of a longer run of hex.
// Built once per thread, so that no thread waits for another.
const QRegularExpression& MacPattern() {
    thread_local const QRegularExpression pattern(QStringLiteral(
        "(?<![0-9A-Fa-f:-])[0-9A-Fa-f]{2}([:-])[0-9A-Fa-f]{2}(?:\\1[0-9A-Fa-f]{2}){4,}(?![0-9A-Fa-f:-])"));
    return pattern;
}

} // namespace

QString MaskedMacAddress(const QString& aMacAddress) {
    const QString mac = aMacAddress.trimmed();
    if (mac.isEmpty())
        return QString();
    const QRegularExpressionMatch match = MacPattern().match(mac);
    if (!match.hasMatch() || match.capturedLength() != mac.size())
        return QStringLiteral("xx");
    const QChar separator = match.captured(1).at(0);
    QStringList octets = mac.split(separator);
    for (qsizetype i = 3; i < octets.size(); ++i)
        octets[i] = QStringLiteral("xx");
    return octets.join(separator);
}

QString MaskMacAddresses(const QString& aText) {
    // Ordinary lines have too few separators to hold an address and skip the expression.
    if (aText.count(u':') < 5 && aText.count(u'-') < 5)
        return aText;
    QString result;
    qsizetype done = 0;
    QRegularExpressionMatchIterator it = MacPattern().globalMatch(aText);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(aText).mid(done, match.capturedStart() - done);
        result += MaskedMacAddress(match.captured());
        done = match.capturedEnd();
    }
    if (done == 0)
        return aText;
    result += QStringView(aText).mid(done);
    return result;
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
                     .arg(nic.humanReadableName(),
                          mac.isEmpty() ? QStringLiteral("n.a.") : MaskedMacAddress(mac),
                          ipText.isEmpty() ? QStringLiteral("n.a.") : ipText);
    }
    return lines;
}
