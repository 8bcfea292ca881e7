#pragma once

#include <QString>
#include <QTcpSocket>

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

    QTcpSocket& Socket() { return *fSocket; }
    // Tries one connect with the current host, port and IP version; true when connected.
    // aError receives "<error kind>: <message>" on failure.
    bool Connect(QString& aError);
    // Whether the socket is connected; moves arrived bytes into the socket's buffer
    // without waiting.
    bool Connected();
    void Disconnect();

private:
    std::unique_ptr<QTcpSocket> fSocket;
};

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
