/*
 * Tests how NMEA servers are reached over TCP and probed for data, using real sockets on the
 * loopback addresses. A test server listens on a port of its own, and the test passes that port to
 * the connector or probe. The connector tests cover address forms, the order of IPv4 and IPv6
 * attempts, error texts and the port range; the probe tests add listening for sentences. Blocking
 * probes hold up the test's thread, so a helper thread plays the server's part and is joined
 * before the server goes away. The asynchronous ones answer on the main thread and need WaitFor.
 */
#include "NMEATcpTestServer.h"
#include "TestSupport.h"
#include "uMainThread.h"
#include "uNMEASource_TCP_Utils.h"
#include "uNMEATcpConnector.h"
#include "uNMEAUtils.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include <netinet/tcp.h>

namespace {

// An RMC sentence counts as navigation data and the VDM below as AIS data, so the two together
// cover both kinds of traffic. Each ends in CR LF, which closes the line for a reader.
const QByteArray RMCLine = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
const QByteArray VDMLine = "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C\r\n";

// A port that nothing listens on: bound once and closed again.
int ClosedPort() {
    // The port number is read before the server is destroyed on return. A later connect to it is
    // then refused at once and does not run into a time-out.
    TNMEATcpTestServer server("127.0.0.1");
    return server.Port();
}

} // namespace

TEST(NMEATcpConnector, NormalizedHostAndLiterals) {
    struct Case {
        QString Host;
        QString Normalized;
        bool IPv4;
        bool IPv6;
    };
    const Case cases[] = {
        {" [::1] ", "::1", false, true},
        {"[", "[", false, false},
        {"[]", "", false, false},
        {"192.168.1.10", "192.168.1.10", true, false},
        {" fe80::1", "fe80::1", false, true},
        {"[fe80::1]", "fe80::1", false, true},
        {"localhost", "localhost", false, false},
        {"999.1.1.1", "999.1.1.1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Host.toStdString());
        // The literal tests get the normalized text. An address still in its brackets is not what
        // they are given here.
        const QString h = NormalizedHost(c.Host);
        EXPECT_EQ(h, c.Normalized);
        EXPECT_EQ(IsIPv4Literal(h), c.IPv4);
        EXPECT_EQ(IsIPv6Literal(h), c.IPv6);
    }
    EXPECT_EQ(OtherIPVersion(TIdIPVersion::Id_IPv4), TIdIPVersion::Id_IPv6);
    EXPECT_EQ(OtherIPVersion(TIdIPVersion::Id_IPv6), TIdIPVersion::Id_IPv4);
    EXPECT_EQ(IPVersionName(TIdIPVersion::Id_IPv6), "IPv6");
    EXPECT_EQ(IPVersionName(TIdIPVersion::Id_IPv4), "IPv4");
}

TEST(NMEATcpConnector, ConnectsToLoopbackServersOfBothFamilies) {
    struct Case {
        std::string Address;
        QString Host;
        TIdIPVersion Preferred;
        TIdIPVersion Expected;
        QString Peer;
    };
    // Each case prefers the family that the literal does not belong to, so the address itself must
    // decide which one is used.
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1", TIdIPVersion::Id_IPv6, TIdIPVersion::Id_IPv4, "127.0.0.1"},
        {"::1", " [::1] ", TIdIPVersion::Id_IPv4, TIdIPVersion::Id_IPv6, "::1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Address);
        TNMEATcpTestServer server(c.Address);
        ASSERT_TRUE(server.Listening());
        TNMEATcpClient client;
        TNMEATcpConnectionInfo info;
        QString error;
        ASSERT_TRUE(ConnectNMEATcp(client, c.Host, server.Port(), c.Preferred, info, error))
            << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(info.IPVersion, c.Expected);
        EXPECT_EQ(info.PeerIP, c.Peer);
        EXPECT_FALSE(info.FallbackUsed); // a literal is tried once
        // The message repeats the host as the caller wrote it, blanks and brackets included, and
        // gives the address really reached as peer.
        EXPECT_EQ(info.ToLogMessage(c.Host, server.Port()),
                  QString("NMEA TCP connected: host=%1, peer=%2, port=%3, family=%4, fallback=no")
                      .arg(c.Host, c.Peer)
                      .arg(server.Port())
                      .arg(IPVersionName(c.Expected)));
    }
}

TEST(NMEATcpConnector, HostNameFallsBackToTheOtherFamily) {
    // "localhost" resolves to both families here; only IPv4 listens, so the IPv6 attempt fails
    // first and the IPv4 one makes the connection.
    TNMEATcpTestServer server("127.0.0.1");
    ASSERT_TRUE(server.Listening());
    TNMEATcpClient client;
    // Limits an attempt to two seconds, in case one gets no answer at all.
    client.ConnectTimeout = 2000;
    TNMEATcpConnectionInfo info;
    QString error;
    // IPv6 is preferred so that the family without a listener is tried first. With IPv4 preferred,
    // the first attempt would succeed and no fallback would be seen.
    ASSERT_TRUE(ConnectNMEATcp(client, "localhost", server.Port(), TIdIPVersion::Id_IPv6, info, error))
        << error.toStdString();
    EXPECT_EQ(info.IPVersion, TIdIPVersion::Id_IPv4);
    EXPECT_TRUE(info.FallbackUsed);
    EXPECT_NE(info.ToLogMessage("localhost", server.Port()).indexOf("fallback=yes"), -1);
}

TEST(NMEATcpConnector, FailuresNameEachAttempt) {
    const int port = ClosedPort();
    TNMEATcpClient client;
    client.ConnectTimeout = 2000;
    TNMEATcpConnectionInfo info;
    QString error;
    EXPECT_FALSE(ConnectNMEATcp(client, "localhost", port, TIdIPVersion::Id_IPv6, info, error));
    // A host name gets one attempt per family, and their errors are joined by "; " in the order
    // tried. Only the IPv4 part has its reason checked; of the IPv6 part just the family name is.
    const QStringList parts = error.split("; ");
    ASSERT_EQ(parts.size(), 2) << error.toStdString();
    EXPECT_TRUE(parts[0].startsWith("IPv6: ")) << error.toStdString();
    EXPECT_TRUE(parts[1].startsWith("IPv4: ConnectionRefusedError: ")) << error.toStdString();

    // A literal has one family, so there is one attempt and one reason, even with IPv6 preferred.
    EXPECT_FALSE(ConnectNMEATcp(client, "127.0.0.1", port, TIdIPVersion::Id_IPv6, info, error));
    EXPECT_TRUE(error.startsWith("IPv4: ConnectionRefusedError: ")) << error.toStdString();
    EXPECT_EQ(error.indexOf(';'), -1);
}

TEST(NMEATcpConnector, PortsOutsideTheTcpRangeAreRefusedNotWrapped) {
    // 65536 + port would land on the server's port if the number were cut to 16 bits.
    TNMEATcpTestServer server("127.0.0.1");
    ASSERT_TRUE(server.Listening());
    // For a server on port 40000 the third value is 105536, whose low 16 bits are 40000 again. The
    // last value, 1048576, would become 0 when cut.
    for (int port : {-1, 0, 65536 + server.Port(), 1 << 20}) {
        SCOPED_TRACE(port);
        TNMEATcpClient client;
        TNMEATcpConnectionInfo info;
        QString error;
        EXPECT_FALSE(ConnectNMEATcp(client, "127.0.0.1", port, TIdIPVersion::Id_IPv4, info, error));
        EXPECT_EQ(error, QString("Invalid port %1: a TCP port lies between 1 and 65535").arg(port));
        QString message;
        EXPECT_FALSE(HostExists("127.0.0.1", port, message));
        // Only checked for being there, because HostExists has another text for port 0 than the
        // connector has.
        EXPECT_FALSE(message.isEmpty());
    }
    // The server was listening all the time, so no accepted client means that none of the four
    // numbers led to a connection.
    EXPECT_EQ(server.Accepted(), 0);
}

TEST(NMEATcpProbes, HostExists) {
    // Listens on IPv6 only; the bracketed address in the table has to reach it.
    TNMEATcpTestServer server("::1");
    ASSERT_TRUE(server.Listening());
    const int closed = ClosedPort();
    struct Case {
        QString Host;
        int Port;
        bool Result;
        QString MessageStart;
    };
    // An empty host and port 0 are turned down with messages of the probe itself. The other
    // messages come from the connector: its log line on success, its list of attempts on failure.
    const Case cases[] = {
        {"", 1234, false, "Geen server adres opgegeven"},
        {"::1", 0, false, "Geen poort opgegeven"},
        {"   ", 1234, false, "IPv6: "}, // blanks are not empty here: the connector fails
        {"[::1]", server.Port(), true, "NMEA TCP connected: host=[::1], peer=::1"},
        {"127.0.0.1", closed, false, "IPv4: ConnectionRefusedError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Host.toStdString());
        QString message;
        EXPECT_EQ(HostExists(c.Host, c.Port, message), c.Result);
        EXPECT_TRUE(message.startsWith(c.MessageStart)) << message.toStdString();
    }
}

TEST(NMEATcpProbes, HostTransmitsNMEAListensAndReportsTypes) {
    TNMEATcpTestServer server("127.0.0.1");
    ASSERT_TRUE(server.Listening());
    // The greeting stops after 20 characters of the VDM sentence, and the helper thread sends the
    // rest later. The probe finds VDM only if it keeps the unfinished line until more data
    // arrives. The "noise" line must be passed over.
    server.SetGreeting("noise\r\n" + RMCLine + VDMLine.left(20));
    // HostTransmitsNMEA blocks this thread while it listens, so the second half must be sent from
    // another one. It first waits for the client, since before that there is nobody to send to.
    std::thread sender([&] {
        server.WaitForClient(1);
        server.Send(VDMLine.mid(20));
    });
    QString message;
    TTrafficTypes traffic;
    TSentenceTypes sentences;
    const bool result = HostTransmitsNMEA("127.0.0.1", server.Port(), message, traffic, sentences, 1500);
    // Joined before the first check and before the server is destroyed, as the thread uses the
    // server by reference.
    sender.join();
    EXPECT_TRUE(result) << message.toStdString();
    EXPECT_TRUE(message.startsWith("NMEA TCP connected: host=127.0.0.1"));
    EXPECT_EQ(sentences, TSentenceTypes({TSentenceType::stRMC, TSentenceType::stVDM}));
    EXPECT_EQ(traffic, TTrafficTypes({TTrafficType::ttNavigationData, TTrafficType::ttAISData}));
}

TEST(NMEATcpProbes, HostTransmitsNMEAWithoutSentences) {
    struct Case {
        const char* Name;
        QByteArray Greeting;
        bool Drop;
    };
    // The first server stays connected but sends no sentence, so the probe has to give up by its
    // own time limit. The second closes the connection under it. Both must end in the same answer.
    const Case cases[] = {{"text only", "hello\r\nno sentences here\r\n", false},
                          {"closed at once", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TNMEATcpTestServer server("127.0.0.1");
        server.SetGreeting(c.Greeting);
        std::thread dropper([&] {
            // Waits for the probe to connect before dropping it; otherwise there would be no
            // connection to close. In the other case the thread ends at once.
            if (c.Drop && server.WaitForClient(1))
                server.DropClient();
        });
        QString message;
        TTrafficTypes traffic;
        TSentenceTypes sentences;
        EXPECT_FALSE(HostTransmitsNMEA("127.0.0.1", server.Port(), message, traffic, sentences, 1000));
        dropper.join();
        // Connecting did succeed, but the message now tells that nothing was received, not how the
        // connection was made.
        EXPECT_EQ(message, "Geen NMEA ontvangen");
        EXPECT_TRUE(sentences.IsEmpty());
        EXPECT_TRUE(traffic.IsEmpty());
    }
}

TEST(NMEATcpProbes, AsyncProbesAnswerOnTheMainThread) {
    TNMEATcpTestServer server("127.0.0.1");
    server.SetGreeting(RMCLine);
    // The callbacks write to these locals by reference, so the test must wait for each probe to
    // answer before it goes on.
    bool existsDone = false, existsResult = false, existsOnMain = false;
    HostExists_Async("127.0.0.1", server.Port(), [&](bool aResult, const QString&) {
        existsOnMain = IsMainThread();
        existsResult = aResult;
        existsDone = true;
    });
    ASSERT_TRUE(WaitFor([&] { return existsDone; }));
    EXPECT_TRUE(existsResult);
    EXPECT_TRUE(existsOnMain);

    bool nmeaDone = false, nmeaResult = false;
    TSentenceTypes seen;
    // The last argument is the listening time in milliseconds. One RMC greeting is all the server
    // sends, so exactly that type is expected.
    HostTransmitsNMEA_Async(
        "127.0.0.1", server.Port(),
        [&](bool aResult, const QString&, TTrafficTypes, TSentenceTypes aSentences) {
            nmeaResult = aResult;
            seen = aSentences;
            nmeaDone = true;
        },
        800);
    ASSERT_TRUE(WaitFor([&] { return nmeaDone; }));
    EXPECT_TRUE(nmeaResult);
    EXPECT_EQ(seen, TSentenceTypes({TSentenceType::stRMC}));
}

TEST(NMEATcpConnector, KeepAliveIsSwitchedOnWithItsTimes) {
    TNMEATcpTestServer server("127.0.0.1");
    ASSERT_TRUE(server.Listening());
    TNMEATcpClient client;
    QString error;
    // Before Connect there is no open socket to set options on; the call must say so with an error
    // text and not report success.
    EXPECT_FALSE(EnableTcpKeepAlive(client.Socket(), 10000, 1000, error)); // no socket yet
    EXPECT_FALSE(error.isEmpty());
    client.Host = "127.0.0.1";
    client.Port = server.Port();
    ASSERT_TRUE(client.Connect(error)) << error.toStdString();
    // The times are passed in milliseconds, while the system keeps whole seconds: 10000 becomes 10
    // and 1000 becomes 1 below.
    ASSERT_TRUE(EnableTcpKeepAlive(client.Socket(), 10000, 1000, error)) << error.toStdString();
    // Asks the system through the descriptor, so the test sees what really took effect and not
    // what the client remembers.
    const int fd = static_cast<int>(client.Socket().socketDescriptor());
    int on = 0, idle = 0, interval = 0;
    socklen_t n = sizeof(int);
    ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, &n), 0);
    ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &n), 0);
    ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, &n), 0);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(idle, 10);
    EXPECT_EQ(interval, 1);
}

// A connect that the server does not answer (its accept queue is full, so the handshake is
// never completed) ends as soon as the owner no longer wants it, not after the time-out.
TEST(NMEATcpConnector, AConnectInProgressCanBeAborted) {
    TStalledTcpListener stalled;
    ASSERT_TRUE(stalled.Listening());
    TNMEATcpClient client;
    client.Host = "127.0.0.1";
    client.Port = stalled.Port();
    // A full minute, far longer than the abort should take. The expected error text is that of an
    // abort, so a run into this limit would fail the test.
    client.ConnectTimeout = 60000;
    std::atomic<int> asked{0};
    // Says no the first time and yes the second, so the abort falls in the middle of the connect
    // and not before it starts. The count of exactly 2 also shows that it is not asked again after
    // the yes.
    client.ShouldAbort = [&] { return ++asked >= 2; };
    QString error;
    EXPECT_FALSE(client.Connect(error));
    EXPECT_EQ(error, "EIdConnectAborted: Connect aborted.");
    EXPECT_EQ(asked.load(), 2);
}
