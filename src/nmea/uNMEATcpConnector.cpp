#include "uNMEATcpConnector.h"

#include "uFormat.h"

#include <QHostAddress>
#include <QMetaEnum>

TNMEATcpClient::TNMEATcpClient() : fSocket(std::make_unique<QTcpSocket>()) {}

TNMEATcpClient::~TNMEATcpClient() {
    fSocket->abort();
}

bool TNMEATcpClient::Connect(QString& aError) {
    aError.clear();
    if (fSocket->state() != QAbstractSocket::UnconnectedState)
        fSocket->abort();
    if (!IsValidTcpPort(Port)) {
        aError = Format("EIdInvalidPort: Port %d is no TCP port (1 to 65535)", {Port});
        return false;
    }
    const auto protocol =
        IPVersion == TIdIPVersion::Id_IPv6 ? QAbstractSocket::IPv6Protocol : QAbstractSocket::IPv4Protocol;
    fSocket->connectToHost(Host, static_cast<quint16>(Port), QIODevice::ReadWrite, protocol);
    if (fSocket->waitForConnected(ConnectTimeout) && fSocket->state() == QAbstractSocket::ConnectedState)
        return true;
    const QAbstractSocket::SocketError error = fSocket->error();
    QString kind;
    QString message = fSocket->errorString();
    if (fSocket->state() != QAbstractSocket::UnconnectedState &&
        (error == QAbstractSocket::UnknownSocketError || error == QAbstractSocket::SocketTimeoutError)) {
        kind = QStringLiteral("EIdConnectTimeout");
        message = QStringLiteral("Connect timed out.");
    } else {
        kind = QString::fromLatin1(QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(error));
    }
    fSocket->abort();
    if (kind.isEmpty())
        return false; // no reason known: the caller says the connection was not established
    aError = kind + QStringLiteral(": ") + message;
    return false;
}

bool TNMEATcpClient::Connected() {
    if (fSocket->state() != QAbstractSocket::ConnectedState)
        return false;
    // A zero wait lets the socket take what has arrived and notice a closed peer.
    fSocket->waitForReadyRead(0);
    return fSocket->state() == QAbstractSocket::ConnectedState;
}

void TNMEATcpClient::Disconnect() {
    fSocket->abort();
}

QString TNMEATcpConnectionInfo::FamilyName() const {
    return IPVersionName(IPVersion);
}

QString TNMEATcpConnectionInfo::ToLogMessage(const QString& aHost, int aPort) const {
    return Format(
        "NMEA TCP connected: host=%s, peer=%s, port=%d, family=%s, fallback=%s",
        {aHost, PeerIP, aPort, FamilyName(), FallbackUsed ? QStringLiteral("yes") : QStringLiteral("no")});
}

QString NormalizedHost(const QString& aHost) {
    QString h = aHost.trimmed();
    if (h.length() > 1 && h.startsWith(u'[') && h.endsWith(u']'))
        h = h.mid(1, h.length() - 2);
    return h;
}

bool IsIPv4Literal(const QString& aHost) {
    QHostAddress address;
    return address.setAddress(aHost) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

bool IsIPv6Literal(const QString& aHost) {
    QHostAddress address;
    return address.setAddress(aHost) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

TIdIPVersion OtherIPVersion(TIdIPVersion aVersion) {
    return aVersion == TIdIPVersion::Id_IPv6 ? TIdIPVersion::Id_IPv4 : TIdIPVersion::Id_IPv6;
}

QString IPVersionName(TIdIPVersion aVersion) {
    return aVersion == TIdIPVersion::Id_IPv6 ? QStringLiteral("IPv6") : QStringLiteral("IPv4");
}

bool IsValidTcpPort(int aPort) {
    return aPort >= 1 && aPort <= 65535;
}

bool ConnectNMEATcp(TNMEATcpClient& aClient, const QString& aHost, int aPort, TIdIPVersion aPreferred,
                    TNMEATcpConnectionInfo& aInfo, QString& aError) {
    aInfo = TNMEATcpConnectionInfo();
    aError.clear();
    const QString h = NormalizedHost(aHost);
    if (!IsValidTcpPort(aPort)) {
        aError = Format("Invalid port %d: a TCP port lies between 1 and 65535", {aPort});
        return false;
    }
    std::vector<TIdIPVersion> attempts;
    if (IsIPv4Literal(h))
        attempts = {TIdIPVersion::Id_IPv4};
    else if (IsIPv6Literal(h))
        attempts = {TIdIPVersion::Id_IPv6};
    else
        attempts = {aPreferred, OtherIPVersion(aPreferred)};
    aClient.Host = h;
    aClient.Port = aPort;
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        QString attemptText = QStringLiteral("connection was not established");
        aClient.IPVersion = attempts[i];
        QString error;
        if (aClient.Connect(error) && aClient.Socket().state() == QAbstractSocket::ConnectedState) {
            const QHostAddress peer = aClient.Socket().peerAddress();
            aInfo.IPVersion = peer.protocol() == QAbstractSocket::IPv6Protocol ? TIdIPVersion::Id_IPv6
                                                                               : TIdIPVersion::Id_IPv4;
            aInfo.PeerIP = peer.toString();
            aInfo.FallbackUsed = i == 1;
            return true;
        }
        if (!error.isEmpty())
            attemptText = error;
        if (!aError.isEmpty())
            aError += QStringLiteral("; ");
        aError += IPVersionName(attempts[i]) + QStringLiteral(": ") + attemptText;
    }
    return false;
}
