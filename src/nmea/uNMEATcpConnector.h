#pragma once

#include <QString>
#include <QTcpSocket>

#include <functional>
#include <memory>

// The IP versions a connection can be made on (named as the reader's log lines name them).
enum class TIdIPVersion { Id_IPv4, Id_IPv6 };

// The TCP client the connector and the readers use: the socket plus the settings a connect
// needs. The socket belongs to the thread that creates the client; create the client on the
// thread that reads it.
class TNMEATcpClient {
public:
    TNMEATcpClient();
    ~TNMEATcpClient();
    TNMEATcpClient(const TNMEATcpClient&) = delete;
    TNMEATcpClient& operator=(const TNMEATcpClient&) = delete;

    QString Host;
    int Port = 0;
    TIdIPVersion IPVersion = TIdIPVersion::Id_IPv4;
    int ConnectTimeout = 5000; // ms
    int ReadTimeout = 5000;    // ms
    // Asked between short slices of a connect wait: true ends the attempt at once, so that a
    // reader being stopped does not sit out a whole connect time-out.
    std::function<bool()> ShouldAbort;

    QTcpSocket& Socket() { return *fSocket; }
    // Tries one connect with the current host, port and IP version; true when connected.
    // aError receives "<error kind>: <message>" on failure.
    bool Connect(QString& aError);
    // Whether the socket is connected; moves arrived bytes into the socket's buffer
    // without waiting.
    bool Connected();
    void Disconnect();

private:
    bool ConnectAbortable(QAbstractSocket::NetworkLayerProtocol aProtocol, QString& aError);

    std::unique_ptr<QTcpSocket> fSocket;
};

// Switches the socket's keep-alive on with the given idle time and probe interval (whole
// seconds on this system, at least 1). False with the system's reason in aError when the
// socket has no descriptor or refuses an option.
bool EnableTcpKeepAlive(QTcpSocket& aSocket, int aIdleMs, int aIntervalMs, QString& aError);

// What ConnectNMEATcp made.
struct TNMEATcpConnectionInfo {
    TIdIPVersion IPVersion = TIdIPVersion::Id_IPv4;
    QString PeerIP;
    bool FallbackUsed = false;

    QString FamilyName() const;
    QString ToLogMessage(const QString& aHost, int aPort) const;
};

QString NormalizedHost(const QString& aHost);
bool IsIPv4Literal(const QString& aHost);
bool IsIPv6Literal(const QString& aHost);
TIdIPVersion OtherIPVersion(TIdIPVersion aVersion);
QString IPVersionName(TIdIPVersion aVersion);
// A TCP port is 1..65535; anything else is refused before a socket is touched, so a
// negative or large number never wraps onto some other port.
bool IsValidTcpPort(int aPort);

// Connects aClient to aHost:aPort: once for an IP literal (its own version), else the
// preferred version and then the other one. On failure aError names each attempt's version
// and what went wrong ("IPv6: ...; IPv4: ...").
bool ConnectNMEATcp(TNMEATcpClient& aClient, const QString& aHost, int aPort, TIdIPVersion aPreferred,
                    TNMEATcpConnectionInfo& aInfo, QString& aError);
