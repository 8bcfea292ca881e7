/*
 * Makes a TCP connection over IPv4 or IPv6 and sets its keep-alive. ConnectNMEATcp normalizes the
 * host, picks the IP versions to try, writes host, port and version into the client and calls
 * Connect once per version. Connect goes one of two ways: without a ShouldAbort callback the
 * socket waits by itself, with one ConnectAbortable polls a plain descriptor and hands it to the
 * same socket. Failure texts travel upwards through aError, where ConnectNMEATcp joins them into
 * one line. EnableTcpKeepAlive needs a socket descriptor, so it can only follow a successful
 * connect.
 */
#include "uNMEATcpConnector.h"

#include "uFormat.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMetaEnum>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

TNMEATcpClient::TNMEATcpClient() : fSocket(std::make_unique<QTcpSocket>()) {}

TNMEATcpClient::~TNMEATcpClient() {
    fSocket->abort();
}

bool TNMEATcpClient::Connect(QString& aError) {
    aError.clear();
    // A client can be used again: whatever is left of an earlier connection or attempt is dropped,
    // because a new connect has to start from the unconnected state.
    if (fSocket->state() != QAbstractSocket::UnconnectedState)
        fSocket->abort();
    // Tested before the cast to quint16 below, which would turn 65616 into port 80.
    if (!IsValidTcpPort(Port)) {
        aError = Format("EIdInvalidPort: Port %d is no TCP port (1 to 65535)", {Port});
        return false;
    }
    const auto protocol =
        IPVersion == TIdIPVersion::Id_IPv6 ? QAbstractSocket::IPv6Protocol : QAbstractSocket::IPv4Protocol;
    // This asks whether a callback is set, it does not call it. Only a client with a callback
    // needs the sliced wait.
    if (!ShouldAbort) {
        fSocket->connectToHost(Host, static_cast<quint16>(Port), QIODevice::ReadWrite, protocol);
        if (fSocket->waitForConnected(ConnectTimeout) && fSocket->state() == QAbstractSocket::ConnectedState)
            return true;
    } else {
        return ConnectAbortable(protocol, aError);
    }
    // Error, text and state are all read before the abort() further down, which puts the socket
    // back to unconnected.
    const QAbstractSocket::SocketError error = fSocket->error();
    QString kind;
    QString message = fSocket->errorString();
    if (fSocket->state() != QAbstractSocket::UnconnectedState &&
        (error == QAbstractSocket::UnknownSocketError || error == QAbstractSocket::SocketTimeoutError)) {
        kind = QStringLiteral("EIdConnectTimeout");
        message = QStringLiteral("Connect timed out.");
    } else {
        // The enum key becomes the kind, for example "ConnectionRefusedError"; a value without a
        // key leaves the kind empty.
        kind = QString::fromLatin1(QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(error));
    }
    fSocket->abort();
    if (kind.isEmpty())
        return false; // no reason known: the caller says the connection was not established
    aError = kind + QStringLiteral(": ") + message;
    return false;
}

namespace {

QString ErrnoText(int aErr) {
    char buffer[256];
    // The GNU form: thread-safe, and it answers with a pointer to the text.
    return QString::fromLocal8Bit(::strerror_r(aErr, buffer, sizeof buffer));
}

// The same kinds the socket's own connect reports, so that texts do not depend on the path.
QString ConnectErrorText(int aErr) {
    switch (aErr) {
    case ECONNREFUSED:
        return QStringLiteral("ConnectionRefusedError: Connection refused");
    case ETIMEDOUT:
        return QStringLiteral("EIdConnectTimeout: Connect timed out.");
    default:
        return QStringLiteral("NetworkError: ") + ErrnoText(aErr);
    }
}

} // namespace

// Tries the resolved addresses in turn until one connects, the time runs out or the owner aborts.
// Until setSocketDescriptor succeeds the descriptor belongs to this method, so each other way out
// of the loop body has to close it.
bool TNMEATcpClient::ConnectAbortable(QAbstractSocket::NetworkLayerProtocol aProtocol, QString& aError) {
    // The socket's own wait cannot be cut into slices (a timed-out wait gives the attempt
    // up), so the connect is made on a plain descriptor, polled in short slices between
    // which the owner is asked, and the connected descriptor is handed to the socket.
    addrinfo hints{};
    hints.ai_family = aProtocol == QAbstractSocket::IPv6Protocol ? AF_INET6 : AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    // The port is passed as digits, so no service name has to be looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const QByteArray port = QByteArray::number(Port);
    if (::getaddrinfo(Host.toUtf8().constData(), port.constData(), &hints, &found) != 0 || found == nullptr) {
        aError = QStringLiteral("HostNotFoundError: Host not found");
        return false;
    }
    // Frees the address list on every return below.
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, ::freeaddrinfo);
    QElapsedTimer waited;
    // The clock starts after the name lookup and is shared by all addresses: ConnectTimeout limits
    // the attempts together, not each one. If the first address uses 3000 of 5000 ms, the others
    // have 2000 ms left.
    waited.start();
    QString lastError = QStringLiteral("HostNotFoundError: Host not found");
    for (addrinfo* ai = addresses.get(); ai != nullptr; ai = ai->ai_next) {
        // Non-blocking, so that connect() returns at once with EINPROGRESS and the waiting is done
        // by poll().
        const int fd = ::socket(ai->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            lastError = QStringLiteral("UnsupportedSocketOperationError: ") + ErrnoText(errno);
            continue;
        }
        int err = ::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0 ? 0 : errno;
        if (err == EINPROGRESS) {
            // Stands as the result if the loop runs out of time; each earlier exit by break
            // overwrites it.
            err = ETIMEDOUT;
            while (waited.elapsed() < ConnectTimeout) {
                pollfd p{fd, POLLOUT, 0};
                // At most 100 ms, and less near the end: with 4950 of 5000 ms gone the slice is 50
                // ms. The clock may pass the limit after the loop test, and a negative time would
                // make poll() wait without end, hence the lower bound of 0.
                const int slice = static_cast<int>(std::min<qint64>(100, ConnectTimeout - waited.elapsed()));
                const int ready = ::poll(&p, 1, std::max(slice, 0));
                if (ready > 0) {
                    // Writable only means that the attempt is over. SO_ERROR tells how it ended,
                    // and 0 means connected.
                    socklen_t length = sizeof err;
                    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &length) != 0)
                        err = errno;
                    break;
                }
                // A signal that interrupts poll() is no failure; the loop asks the owner and goes
                // on waiting.
                if (ready < 0 && errno != EINTR) {
                    err = errno;
                    break;
                }
                if (ShouldAbort()) {
                    ::close(fd);
                    aError = QStringLiteral("EIdConnectAborted: Connect aborted.");
                    return false;
                }
            }
        }
        if (err == 0) {
            // On success the socket owns the descriptor and closes it later, so it must not be
            // closed here.
            if (fSocket->setSocketDescriptor(fd, QAbstractSocket::ConnectedState, QIODevice::ReadWrite))
                return true;
            lastError = QStringLiteral("UnknownSocketError: ") + fSocket->errorString();
            ::close(fd);
            continue;
        }
        ::close(fd);
        lastError = ConnectErrorText(err);
        // With the time used up the remaining addresses are not tried, and the error of this one
        // is reported.
        if (waited.elapsed() >= ConnectTimeout)
            break;
    }
    aError = lastError;
    return false;
}

bool TNMEATcpClient::Connected() {
    if (fSocket->state() != QAbstractSocket::ConnectedState)
        return false;
    // A zero wait lets the socket take what has arrived and notice a closed peer.
    fSocket->waitForReadyRead(0);
    // The state is read a second time because the wait above may have found the connection closed.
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

// Trims blanks and removes the brackets around an IPv6 address: " [::1] " becomes "::1". Without
// this the literal tests and the name lookup would get the brackets too.
QString NormalizedHost(const QString& aHost) {
    QString h = aHost.trimmed();
    if (h.length() > 1 && h.startsWith(u'[') && h.endsWith(u']'))
        h = h.mid(1, h.length() - 2);
    return h;
}

// Only parses the text and asks no name server, so a host name simply gives false.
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

bool EnableTcpKeepAlive(QTcpSocket& aSocket, int aIdleMs, int aIntervalMs, QString& aError) {
    aError.clear();
    // A socket without a connection has the descriptor -1.
    const qintptr fd = aSocket.socketDescriptor();
    if (fd < 0) {
        aError = QStringLiteral("the socket is not connected");
        return false;
    }
    const int on = 1;
    // Whole seconds, rounded down but at least 1: 2500 ms gives 2, 400 ms gives 1 instead of 0.
    const int idle = std::max(1, aIdleMs / 1000);
    const int interval = std::max(1, aIntervalMs / 1000);
    // Reads errno, so it must be called directly after the setsockopt() that failed. Options set
    // before the failing one stay in force.
    const auto fail = [&](const char* aOption) {
        aError = QStringLiteral("%1: %2").arg(QLatin1StringView(aOption), ErrnoText(errno));
        return false;
    };
    const int s = static_cast<int>(fd);
    if (::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0)
        return fail("SO_KEEPALIVE");
    if (::setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) != 0)
        return fail("TCP_KEEPIDLE");
    if (::setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) != 0)
        return fail("TCP_KEEPINTVL");
    return true;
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
    // An IP literal fits one version only, so a second attempt would be pointless. A name may
    // resolve for either version.
    std::vector<TIdIPVersion> attempts;
    if (IsIPv4Literal(h))
        attempts = {TIdIPVersion::Id_IPv4};
    else if (IsIPv6Literal(h))
        attempts = {TIdIPVersion::Id_IPv6};
    else
        attempts = {aPreferred, OtherIPVersion(aPreferred)};
    aClient.Host = h;
    aClient.Port = aPort;
    // Each pass has its own ConnectTimeout, so a name can take two full waits, 10 seconds with the
    // default of 5000 ms.
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        QString attemptText = QStringLiteral("connection was not established");
        aClient.IPVersion = attempts[i];
        QString error;
        if (aClient.Connect(error) && aClient.Socket().state() == QAbstractSocket::ConnectedState) {
            const QHostAddress peer = aClient.Socket().peerAddress();
            // Taken from the peer's address, so the log names the version really in use.
            aInfo.IPVersion = peer.protocol() == QAbstractSocket::IPv6Protocol ? TIdIPVersion::Id_IPv6
                                                                               : TIdIPVersion::Id_IPv4;
            aInfo.PeerIP = peer.toString();
            // Index 1 exists only for host names, where it is the version that was not preferred.
            aInfo.FallbackUsed = i == 1;
            return true;
        }
        // Connect may fail without giving a reason; the general text set above then stands.
        if (!error.isEmpty())
            attemptText = error;
        if (!aError.isEmpty())
            aError += QStringLiteral("; ");
        // Failures add up in the order tried. When the second attempt succeeds, the first one's
        // text is still in aError, so callers must go by the return value.
        aError += IPVersionName(attempts[i]) + QStringLiteral(": ") + attemptText;
    }
    return false;
}
