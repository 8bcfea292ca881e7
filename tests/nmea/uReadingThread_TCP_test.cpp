// The TCP reader against real servers on the loopback addresses: started through the engine
// with its queue, distributor, parser and notifier, values reaching a subscriber on the main
// thread; and on its own with a queue where the framing is what is looked at.

#include "NMEATcpTestServer.h"
#include "TestSupport.h"
#include "uDM_NMEAEngine.h"
#include "uNMEADataMessageQueue.h"
#include "uNMEASource.h"
#include "uNMEASource_TCP.h"
#include "uNMEAUtils.h"
#include "uRWOSubscriptionManager.h"
#include "uReadingThread_TCP.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

QString Sealed(const QString& aBody) {
    return aBody + QStringLiteral("*%1").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper();
}

// An RMC fix at 52°30' N and aMinutesEast minutes east of Greenwich.
QString RMC(int aMinutesEast) {
    return Sealed(QStringLiteral("$GPRMC,120000.00,A,5230.0000,N,000%1.0000,E,6.0,45.0,010624,,")
                      .arg(aMinutesEast, 2, 10, QChar(u'0')));
}
QByteArray Line(const QString& aSentence) {
    return aSentence.toLatin1() + "\r\n";
}

// Records the positions it is given, on the main thread.
class TPositionLog : public IRWODataSubscriber {
public:
    void UpdateData(const QString&, std::int32_t, const TValue& Value, TDateTime) override {
        if (Value.IsType<TPointF>())
            Entries << QStringLiteral("%1,%2")
                           .arg(Value.AsType<TPointF>().X, 0, 'f', 4)
                           .arg(Value.AsType<TPointF>().Y, 0, 'f', 4);
    }
    QStringList Entries;
};

// Short waits for the tests; the defaults come back afterwards.
class TcpReader : public ::testing::Test {
protected:
    void SetUp() override {
        fSaved = TTcpReadingThread::DefaultTimings();
        TTcpReaderTimings t;
        t.ConnectTimeout = 2000;
        t.RetryInterval = 20;
        t.ReconnectPause = 10;
        t.CallLimit = 200;
        TTcpReadingThread::SetDefaultTimings(t);
    }
    void TearDown() override { TTcpReadingThread::SetDefaultTimings(fSaved); }

private:
    TTcpReaderTimings fSaved;
};

struct TEngineRig {
    std::unique_ptr<TNMEAEngine> Engine;
    std::shared_ptr<TPositionLog> Positions = std::make_shared<TPositionLog>();
    QStringList Logs;
    QStringList Errors;

    TEngineRig() {
        Engine = std::make_unique<TNMEAEngine>();
        NMEAEngine = Engine.get();
        // Reader lines come as "<source name>;<line>".
        Engine->OnLog = [this](TObject*, const QString& m) {
            Logs << (m.startsWith("Mast;") ? m.mid(5) : m);
        };
        Engine->OnReadingError = [this](TObject*, int, const QString& m, int aCode) {
            Errors << QStringLiteral("%1 %2").arg(aCode).arg(m);
        };
        Engine->RWOSubscriptionManager()->Subscribe("position", Positions);
    }
    ~TEngineRig() {
        Engine.reset();
        NMEAEngine = nullptr;
    }
    TNMEASource_TCP* AddSource(const QString& aHost, int aPort, bool aAutoReconnect) {
        auto* s = Engine->Sources()->AddSource<TNMEASource_TCP>();
        s->SetDisplayName("Mast");
        s->SetHost(aHost);
        s->SetPort(aPort);
        s->SetAutoReconnect(aAutoReconnect);
        s->Options().SetForNavigationData(true);
        s->Options().SetUseChecksumValidation(true);
        return s;
    }
    bool Logged(const QString& aStart) const {
        for (const QString& l : Logs)
            if (l.startsWith(aStart))
                return true;
        return false;
    }
    int CountLogged(const QString& aStart) const {
        int n = 0;
        for (const QString& l : Logs)
            n += l.startsWith(aStart) ? 1 : 0;
        return n;
    }
    bool WaitNoReaders() {
        return WaitFor([&] { return Engine->SourceThreads().Count() == 0; });
    }
};

QStringList Drain(TNMEADataMessageQueue& aQueue) {
    QStringList out;
    TNMEADataMessage m;
    while (aQueue.PopItem(m) == TWaitResult::wrSignaled)
        out << m.Sentence;
    return out;
}

std::unique_ptr<TTcpReadingThread> MakeReader(TNMEADataMessageQueue& aQueue, const QString& aHost, int aPort,
                                              bool aAutoReconnect, QStringList* aLogs = nullptr,
                                              QStringList* aRaw = nullptr) {
    return std::make_unique<TTcpReadingThread>(
        3, true, &aQueue, nullptr, 0, nullptr,
        [aLogs](TObject*, int, const QString& aMsg) {
            if (aLogs)
                *aLogs << aMsg;
        },
        [aRaw](TObject*, int, const QString& aSentence, TSentenceStates aStates) {
            if (aRaw && aStates.Contains(TSentenceState::ssDiscarded))
                *aRaw << aSentence;
        },
        nullptr, nullptr, nullptr, aHost, aPort, aAutoReconnect);
}

} // namespace

// The server sends, drops the connection and goes away, then comes back on the same port:
// the reader started by the engine reconnects and the new values reach the subscriber. While
// the server is away the log hears of the loss, of the first failed attempt and of each change
// of its error, then only a summary now and then instead of a line per retry; the return is
// logged with the count.
TEST_F(TcpReader, ReconnectsToAServerThatComesBackAndTheValuesArrive) {
    TTcpReaderTimings t = TTcpReadingThread::DefaultTimings();
    t.RetrySummaryInterval = 150;
    TTcpReadingThread::SetDefaultTimings(t);
    TEngineRig rig;
    const int port = PortOutsideAutomaticRange();
    auto server = std::make_unique<TNMEATcpTestServer>("127.0.0.1", port);
    ASSERT_TRUE(server->Listening());
    server->SetGreeting(Line(RMC(10)));
    auto* source = rig.AddSource("127.0.0.1", port, true);
    ASSERT_NE(rig.Engine->StartSource(source), nullptr);
    ASSERT_TRUE(WaitFor([&] { return rig.Positions->Entries.contains("52.5000,0.1667"); }));

    const qsizetype linesBefore = rig.Logs.size();
    server.reset(); // connection dropped, nothing listens any more
    QElapsedTimer away;
    away.start();
    const QString summary = QStringLiteral("TCP: still waiting for 127.0.0.1 port %1: ").arg(port);
    // The failed attempts the latest summary counts.
    const auto attempts = [&] {
        int most = 0;
        for (const QString& l : rig.Logs)
            if (l.startsWith(summary))
                most = std::max(most, l.mid(summary.size()).section(u' ', 0, 0).toInt());
        return most;
    };
    ASSERT_TRUE(WaitFor([&] { return attempts() >= 60; }));
    const int failed = attempts();
    EXPECT_TRUE(rig.Logged("TCP: connection lost (closed by peer or network error), reconnecting..."));
    // One line for the first refusal (a second when the old listener still answered once).
    EXPECT_GE(rig.CountLogged("Waiting for TCP server: IPv4: ConnectionRefusedError: "), 1);
    EXPECT_LE(rig.CountLogged("Waiting for TCP server: "), 2);
    // Every line since the server went: a few for the change of state and one summary per
    // interval, however many attempts failed meanwhile (a busy machine makes fewer of them in
    // an interval, so the bound is by time, not by attempts).
    const qsizetype elapsedMs = away.elapsed();
    qsizetype summaries = 0;
    for (qsizetype i = linesBefore; i < rig.Logs.size(); ++i)
        if (rig.Logs[i].startsWith(summary))
            ++summaries;
    const qsizetype linesWhileAway = rig.Logs.size() - linesBefore;
    EXPECT_LE(linesWhileAway - summaries, 6) << rig.Logs.mid(linesBefore).join("\n").toStdString();
    EXPECT_LE(summaries, elapsedMs / t.RetrySummaryInterval + 1);
    EXPECT_LT(linesWhileAway, failed) << rig.Logs.mid(linesBefore).join("\n").toStdString();

    server = std::make_unique<TNMEATcpTestServer>("127.0.0.1", port);
    ASSERT_TRUE(server->Listening());
    server->SetGreeting(Line(RMC(20)));
    ASSERT_TRUE(WaitFor([&] { return rig.Positions->Entries.contains("52.5000,0.3333"); }));
    EXPECT_TRUE(rig.Logged("TCP: server reached after "));
    // At least the first connection and the one to the server that came back; a reconnect can
    // also reach the old listener in the moment between its client being closed and itself.
    EXPECT_GE(rig.CountLogged(QStringLiteral("NMEA TCP connected: host=127.0.0.1, peer=127.0.0.1, port=%1, "
                                             "family=IPv4, fallback=no")
                                  .arg(port)),
              2);
    EXPECT_TRUE(rig.Logged(QStringLiteral("TTcpReadingThread: 127.0.0.1, port %1").arg(port)));
    EXPECT_TRUE(source->GetIsRunning());
    EXPECT_TRUE(rig.Errors.isEmpty()) << rig.Errors.join("\n").toStdString();

    rig.Engine->StopSource(source, true);
    EXPECT_TRUE(rig.WaitNoReaders());
}

TEST_F(TcpReader, ReadsFromAnIPv6LoopbackServer) {
    TNMEATcpTestServer server("::1");
    if (!server.Listening())
        GTEST_SKIP() << "no IPv6 loopback here";
    server.SetGreeting(Line(RMC(30)));
    TEngineRig rig;
    auto* source = rig.AddSource(" [::1] ", server.Port(), true);
    ASSERT_NE(rig.Engine->StartSource(source), nullptr);
    ASSERT_TRUE(WaitFor([&] { return rig.Positions->Entries.contains("52.5000,0.5000"); }));
    EXPECT_TRUE(
        rig.Logged(QStringLiteral("NMEA TCP connected: host=::1, peer=::1, port=%1, family=IPv6, fallback=no")
                       .arg(server.Port())));

    // A dropped connection is made again on the same family.
    server.DropClient();
    ASSERT_TRUE(server.WaitForClient(2));
    ASSERT_TRUE(server.Send(Line(RMC(40))));
    ASSERT_TRUE(WaitFor([&] { return rig.Positions->Entries.contains("52.5000,0.6667"); }));
    rig.Engine->StopSource(source, true);
    EXPECT_TRUE(rig.WaitNoReaders());
}

// A host name tried on IPv6 first where only IPv4 listens: the first connection falls back,
// and the reconnect tries IPv4 first (so it needs no fallback).
TEST_F(TcpReader, ReconnectPrefersTheVersionThatWorked) {
    TNMEATcpTestServer server("127.0.0.1");
    ASSERT_TRUE(server.Listening());
    server.SetGreeting(Line(RMC(10)));
    TEngineRig rig;
    auto* source = rig.AddSource("localhost", server.Port(), true);
    ASSERT_NE(rig.Engine->StartSource(source), nullptr);
    ASSERT_TRUE(server.WaitForClient(1));
    server.DropClient();
    ASSERT_TRUE(server.WaitForClient(2));
    ASSERT_TRUE(WaitFor([&] { return rig.CountLogged("NMEA TCP connected: host=localhost") == 2; }));
    QStringList connects;
    for (const QString& l : rig.Logs)
        if (l.startsWith("NMEA TCP connected: "))
            connects << l.section(", family=", 1);
    EXPECT_EQ(connects, QStringList({"IPv4, fallback=yes", "IPv4, fallback=no"}));
    rig.Engine->StopSource(source, true);
    EXPECT_TRUE(rig.WaitNoReaders());
}

// Without auto-reconnect a lost connection ends the reader: it returns "::DONE::", the
// engine sees it stop, and the server never sees a second connection.
TEST_F(TcpReader, WithoutAutoReconnectALostConnectionEndsTheReader) {
    TNMEATcpTestServer server("127.0.0.1");
    ASSERT_TRUE(server.Listening());
    server.SetGreeting(Line(RMC(10)));
    TEngineRig rig;
    auto* source = rig.AddSource("127.0.0.1", server.Port(), false);
    ASSERT_NE(rig.Engine->StartSource(source), nullptr);
    ASSERT_TRUE(WaitFor([&] { return rig.Positions->Entries.contains("52.5000,0.1667"); }));
    server.DropClient();
    ASSERT_TRUE(rig.WaitNoReaders());
    QCoreApplication::processEvents();
    EXPECT_FALSE(source->GetIsRunning());
    EXPECT_TRUE(rig.Logged("TCP: connection lost (closed by peer or network error); auto-reconnect is off, "
                           "the reader ends"));
    EXPECT_FALSE(rig.Logged("Waiting for TCP server: "));
    EXPECT_EQ(server.Accepted(), 1);
    EXPECT_TRUE(rig.Errors.isEmpty());
}

// A first connection that cannot be made: one error event (9114) either way; with
// auto-reconnect the reader waits for the server, without it the reader ends.
TEST_F(TcpReader, FirstConnectionFailureIsReportedOnce) {
    const int port = PortOutsideAutomaticRange(); // nothing listens there yet
    for (bool autoReconnect : {false, true}) {
        SCOPED_TRACE(autoReconnect ? "auto-reconnect" : "no auto-reconnect");
        TEngineRig rig;
        auto* source = rig.AddSource("127.0.0.1", port, autoReconnect);
        ASSERT_NE(rig.Engine->StartSource(source), nullptr);
        ASSERT_TRUE(WaitFor([&] { return !rig.Errors.isEmpty(); }));
        EXPECT_TRUE(rig.Errors[0].startsWith("9114 TCP Connection error: IPv4: ConnectionRefusedError: "))
            << rig.Errors[0].toStdString();
        EXPECT_TRUE(rig.Errors[0].endsWith("(Pcode: 9114)"));
        if (autoReconnect) {
            ASSERT_TRUE(WaitFor([&] { return rig.Logged("Waiting for TCP server: IPv4: "); }));
            TNMEATcpTestServer server("127.0.0.1", port);
            ASSERT_TRUE(server.Listening());
            server.SetGreeting(Line(RMC(50)));
            ASSERT_TRUE(WaitFor([&] { return rig.Positions->Entries.contains("52.5000,0.8333"); }));
            rig.Engine->StopSource(source, true);
        } else {
            ASSERT_TRUE(rig.WaitNoReaders());
            EXPECT_TRUE(rig.Logged("TCP: no connection and auto-reconnect is off, the reader ends"));
        }
        EXPECT_TRUE(rig.WaitNoReaders());
        EXPECT_EQ(rig.Errors.size(), 1);
    }
}

// Starting a TCP source marks its host available once the reader has connected, as a serial
// source's port is marked once it is open; while nothing answers the mark stays off.
TEST_F(TcpReader, ConnectingMarksTheHostAvailable) {
    const int port = PortOutsideAutomaticRange(); // nothing listens there yet
    TEngineRig rig;
    int changes = 0;
    struct TChanges : INMEASourceObserver {
        int& Count;
        explicit TChanges(int& aCount) : Count(aCount) {}
        void SourcesChanged(TNMEASource*, TNMEASourceAction) override { ++Count; }
    } observer(changes);
    rig.Engine->Sources()->RegisterObserver(&observer);
    auto* source = rig.AddSource("127.0.0.1", port, true);
    ASSERT_NE(rig.Engine->StartSource(source), nullptr);
    ASSERT_TRUE(WaitFor([&] { return rig.Logged("Waiting for TCP server: "); }));
    EXPECT_TRUE(source->GetIsRunning());
    EXPECT_FALSE(source->HostAvailable());

    TNMEATcpTestServer server("127.0.0.1", port);
    ASSERT_TRUE(server.Listening());
    const int before = changes;
    ASSERT_TRUE(WaitFor([&] { return source->HostAvailable(); }));
    // The list's observers (the source page) hear of it.
    EXPECT_GT(changes, before);
    rig.Engine->StopSource(source, true);
    EXPECT_TRUE(rig.WaitNoReaders());
    rig.Engine->Sources()->UnRegisterObserver(&observer);
}

// A port outside 1..65535 is refused with its own message and never cut to 16 bits: the
// server at p is not reached through 65536 + p.
TEST_F(TcpReader, PortOutsideTheTcpRangeIsRefused) {
    TNMEATcpTestServer server("127.0.0.1");
    ASSERT_TRUE(server.Listening());
    for (int port : {0, -1, 65536 + server.Port(), 1 << 20}) {
        SCOPED_TRACE(port);
        TEngineRig rig;
        auto* source = rig.AddSource("127.0.0.1", port, true);
        ASSERT_NE(rig.Engine->StartSource(source), nullptr);
        ASSERT_TRUE(rig.WaitNoReaders());
        QCoreApplication::processEvents();
        ASSERT_EQ(rig.Errors.size(), 1);
        EXPECT_EQ(rig.Errors[0],
                  QStringLiteral("9114 TCP Connection error: Invalid port %1: a TCP port lies between "
                                 "1 and 65535 (Pcode: 9114)")
                      .arg(port));
        EXPECT_FALSE(source->GetIsRunning());
    }
    EXPECT_EQ(server.Accepted(), 0);
}

// A connection that stays open but silent is made again once the data watchdog fires.
TEST_F(TcpReader, SilentConnectionIsMadeAgain) {
    TTcpReaderTimings t = TTcpReadingThread::DefaultTimings();
    t.NoDataReconnect = 150;
    TTcpReadingThread::SetDefaultTimings(t);
    TNMEATcpTestServer server("127.0.0.1");
    ASSERT_TRUE(server.Listening());
    TEngineRig rig;
    auto* source = rig.AddSource("127.0.0.1", server.Port(), true);
    ASSERT_NE(rig.Engine->StartSource(source), nullptr);
    ASSERT_TRUE(server.WaitForClient(3));
    ASSERT_TRUE(WaitFor([&] { return rig.Logged("TCP: no data received for "); }));
    rig.Engine->StopSource(source, true);
    EXPECT_TRUE(rig.WaitNoReaders());
}

// The reader makes no socket and no connection while it is created: that happens on its own
// thread once it runs. A listener that nobody accepts on shows it: a connect made during
// construction would already wait in its queue.
TEST_F(TcpReader, CreatingTheReaderDoesNotConnect) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length), 0);
    const int port = ntohs(a.sin_port);

    TNMEADataMessageQueue queue(1000, 100, 100);
    auto reader = MakeReader(queue, "127.0.0.1", port, true);
    EXPECT_LT(::accept(fd, nullptr, nullptr), 0); // nothing connected yet
    EXPECT_EQ(errno, EAGAIN);

    reader->Start();
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    const int client = ::accept(fd, nullptr, nullptr);
    EXPECT_GE(client, 0);
    ASSERT_TRUE(WaitFor([&] { return reader->ConnectionsMade() == 1; }));
    reader.reset(); // stops and joins the thread, which frees its socket
    if (client >= 0)
        ::close(client);
    ::close(fd);
}

// Framing at the reader: a sentence split over two sends comes whole, three in one send
// come one by one, garbage is reported as discarded and never returned, and what arrived
// right before the server closed is still delivered before the reader ends.
TEST_F(TcpReader, FramesTheStreamAndKeepsWhatCameBeforeTheClose) {
    TNMEATcpTestServer server("127.0.0.1");
    ASSERT_TRUE(server.Listening());
    TNMEADataMessageQueue queue(1000, 100, 100);
    QStringList logs;
    QStringList discarded;
    auto reader = MakeReader(queue, "127.0.0.1", server.Port(), false, &logs, &discarded);
    reader->Start();
    const QString a = RMC(1), b = RMC(2), c = RMC(3), d = RMC(4), e = RMC(5);
    ASSERT_TRUE(server.Send(a.left(20).toLatin1()));
    ASSERT_TRUE(WaitFor([&] { return reader->ConnectionsMade() == 1; }));
    ASSERT_TRUE(server.Send(a.mid(20).toLatin1() + "\r\nnoise here " + Line(b) + Line(c) + Line(d)));
    ASSERT_TRUE(server.Send(Line(e)));
    server.DropClient();
    ASSERT_TRUE(WaitFor([&] { return reader->Finished(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Drain(queue), QStringList({a, b, c, d, e})); // ended by the medium: no end marker
    EXPECT_EQ(reader->MessagesRead(), 5u);
    EXPECT_TRUE(discarded.join("").contains("noise here")) << discarded.join("|").toStdString();
    EXPECT_TRUE(logs.contains("TCP Connected (Pcode: 9100)"));
    EXPECT_TRUE(logs.contains("TCP Disonnected (Pcode: 9101)"));
    EXPECT_TRUE(logs.contains("TCP Status: Connecting to 127.0.0.1. (Pcode: 9102)"));
    EXPECT_FALSE(logs.join("\n").contains("keepalive could not be enabled"));
}

// Stopping a reader that waits for a server that is not there ends it promptly with one end
// marker, and the reader can be freed at once.
TEST_F(TcpReader, StopWhileTheServerIsAwayEndsTheReader) {
    const int port = PortOutsideAutomaticRange(); // nothing listens there
    TNMEADataMessageQueue queue(1000, 100, 100);
    QStringList logs;
    auto reader = MakeReader(queue, "127.0.0.1", port, true, &logs);
    reader->Start();
    ASSERT_TRUE(WaitFor([&] { return reader->FailedAttempts() >= 2; }));
    reader->Cancel();
    reader->Terminate();
    ASSERT_TRUE(WaitFor([&] { return reader->Finished(); }));
    EXPECT_EQ(Drain(queue), QStringList({"::DONE::"}));
}

// A server that never completes the handshake (its accept queue is full): a stop ends the
// connect in progress instead of sitting out its time-out.
TEST_F(TcpReader, StopEndsAConnectInProgress) {
    TStalledTcpListener stalled;
    ASSERT_TRUE(stalled.Listening());
    TNMEADataMessageQueue queue(1000, 100, 100);
    QStringList logs;
    QStringList errors;
    auto reader = std::make_unique<TTcpReadingThread>(
        3, true, &queue, nullptr, 0, nullptr, [&](TObject*, int, const QString& aMsg) { logs << aMsg; },
        nullptr, nullptr, [&](TObject*, int, const QString& aMsg, int) { errors << aMsg; }, nullptr,
        "127.0.0.1", stalled.Port(), true);
    TTcpReaderTimings t = reader->Timings();
    t.ConnectTimeout = 120000;
    reader->SetTimings(t);
    reader->Start();
    ASSERT_TRUE(WaitFor([&] { return logs.contains("TCP Status: Connecting to 127.0.0.1. (Pcode: 9102)"); }));
    reader->Cancel();
    reader->Terminate();
    ASSERT_TRUE(WaitFor([&] { return reader->Finished(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(reader->ConnectionsMade(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString(); // a stop is no connect error
    EXPECT_EQ(Drain(queue), QStringList({"::DONE::"}));
    reader.reset();
}

// The extractor keeps its text over a reconnect: a sentence cut off by the old connection is
// discarded (and logged as such) once the next sentence starts, never glued to it.
TEST_F(TcpReader, PartialSentenceOfALostConnectionIsDiscarded) {
    TNMEATcpTestServer server("127.0.0.1");
    ASSERT_TRUE(server.Listening());
    TNMEADataMessageQueue queue(1000, 100, 100);
    QStringList discarded;
    auto reader = MakeReader(queue, "127.0.0.1", server.Port(), true, nullptr, &discarded);
    reader->Start();
    ASSERT_TRUE(server.Send("$GPRMC,1200"));
    ASSERT_TRUE(WaitFor([&] { return reader->ConnectionsMade() == 1; }));
    server.DropClient();
    ASSERT_TRUE(server.WaitForClient(2));
    const QString full = RMC(7);
    ASSERT_TRUE(server.Send(Line(full)));
    TNMEADataMessage m;
    ASSERT_TRUE(WaitFor([&] { return queue.PopItem(m) == TWaitResult::wrSignaled; }));
    EXPECT_EQ(m.Sentence, full);
    QCoreApplication::processEvents();
    EXPECT_TRUE(discarded.contains("$GPRMC,1200")) << discarded.join("|").toStdString();
    reader.reset();
    EXPECT_EQ(Drain(queue), QStringList({"::DONE::"}));
}

namespace {
// aCount text sentences, numbered, one line each.
QByteArray Burst(int aCount) {
    QByteArray out;
    for (int i = 0; i < aCount; ++i)
        out += Line(Sealed(QStringLiteral("$GPTXT,01,01,02,burst %1").arg(i)));
    return out;
}
// A line that frames as a sentence but is NUL bytes between its "$" and its checksum.
QByteArray NulLine() {
    return "$" + QByteArray(60, '\0') + "*00\r\n";
}
} // namespace

// A burst far beyond what one sentence per pass (10 ms each) could take in the test's time:
// the reader takes everything the socket holds without a pause between sentences.
TEST_F(TcpReader, ABurstIsTakenAtReadingSpeed) {
    TNMEATcpTestServer server("127.0.0.1");
    ASSERT_TRUE(server.Listening());
    TNMEADataMessageQueue queue(6000, 100, 100);
    QStringList discarded;
    auto reader = MakeReader(queue, "127.0.0.1", server.Port(), true, nullptr, &discarded);
    reader->Start();
    ASSERT_TRUE(server.WaitForClient(1));
    const int count = 5000; // 50 s at one sentence a pass
    ASSERT_TRUE(server.Send(Burst(count)));
    ASSERT_TRUE(WaitFor([&] { return queue.Length() >= static_cast<std::uint32_t>(count); },
                        std::chrono::seconds(20)))
        << queue.Length() << " of " << count;
    const QStringList got = Drain(queue);
    ASSERT_EQ(got.size(), count);
    EXPECT_EQ(got.first(), Sealed("$GPTXT,01,01,02,burst 0"));
    EXPECT_EQ(got.last(), Sealed(QStringLiteral("$GPTXT,01,01,02,burst %1").arg(count - 1)));
    EXPECT_EQ(reader->MessagesDropped(), 0u);
    QCoreApplication::processEvents();
    EXPECT_TRUE(discarded.isEmpty()) << discarded.join("|").toStdString();
}

// Lines of NUL bytes that frame as sentences are refused as fast as they are read: the good
// sentence behind them is not held up by one pass per garbage line.
TEST_F(TcpReader, NulGarbageIsSkippedAtReadingSpeed) {
    TNMEATcpTestServer server("127.0.0.1");
    ASSERT_TRUE(server.Listening());
    TNMEADataMessageQueue queue(1000, 100, 100);
    auto reader = MakeReader(queue, "127.0.0.1", server.Port(), true);
    reader->Start();
    ASSERT_TRUE(server.WaitForClient(1));
    QByteArray garbage;
    const int lines = 4000; // 40 s at one line a pass
    for (int i = 0; i < lines; ++i)
        garbage += (i % 4 == 0 ? QByteArray(200, '\0') + "\r\n" : NulLine());
    const QString good = RMC(9);
    ASSERT_TRUE(server.Send(garbage + Line(good)));
    TNMEADataMessage m;
    ASSERT_TRUE(
        WaitFor([&] { return queue.PopItem(m) == TWaitResult::wrSignaled; }, std::chrono::seconds(20)));
    EXPECT_EQ(m.Sentence, good);
    EXPECT_EQ(reader->MessagesInvalidated(), static_cast<std::uint32_t>(lines - lines / 4));
}

// The line end of a sentence that comes with the next read belongs to that sentence: it is not
// reported as discarded text.
TEST_F(TcpReader, LineEndInTheNextReadIsNotDiscarded) {
    TNMEATcpTestServer server("127.0.0.1");
    ASSERT_TRUE(server.Listening());
    TNMEADataMessageQueue queue(1000, 100, 100);
    QStringList discarded;
    auto reader = MakeReader(queue, "127.0.0.1", server.Port(), true, nullptr, &discarded);
    reader->Start();
    const QString a = RMC(1), b = RMC(2);
    ASSERT_TRUE(server.Send(a.toLatin1()));
    TNMEADataMessage m;
    ASSERT_TRUE(WaitFor([&] { return queue.PopItem(m) == TWaitResult::wrSignaled; }));
    EXPECT_EQ(m.Sentence, a);
    ASSERT_TRUE(server.Send("\r\n" + Line(b)));
    ASSERT_TRUE(WaitFor([&] { return queue.PopItem(m) == TWaitResult::wrSignaled; }));
    EXPECT_EQ(m.Sentence, b);
    QCoreApplication::processEvents();
    EXPECT_TRUE(discarded.isEmpty()) << discarded.join("|").toStdString();
}

// Nobody takes from the queue: while newer sentences wait behind it, a sentence the full queue
// cannot take is dropped at once (before, each waited the queue's push time-out and the reader
// fell ever further behind); the last one, with nothing behind it, waits for room and arrives.
TEST_F(TcpReader, UnderOverloadTheNewestSentenceWins) {
    TNMEATcpTestServer server("127.0.0.1");
    ASSERT_TRUE(server.Listening());
    TNMEADataMessageQueue queue(10, 5000, 100);
    auto reader = MakeReader(queue, "127.0.0.1", server.Port(), true);
    reader->Start();
    ASSERT_TRUE(server.WaitForClient(1));
    const int count = 500; // 2500 s at one push time-out each
    const QString last = RMC(33);
    ASSERT_TRUE(server.Send(Burst(count) + Line(last)));
    ASSERT_TRUE(WaitFor([&] { return reader->MessagesRead() == static_cast<std::uint32_t>(count + 1); },
                        std::chrono::seconds(20)))
        << reader->MessagesRead();
    QStringList got;
    ASSERT_TRUE(WaitFor([&] {
        TNMEADataMessage m;
        while (queue.Length() > 0 && queue.PopItem(m) == TWaitResult::wrSignaled)
            got << m.Sentence;
        return !got.isEmpty() && got.last() == last;
    }));
    EXPECT_GT(reader->MessagesDropped(), 0u);
    EXPECT_EQ(got.size() + static_cast<qsizetype>(reader->MessagesDropped()), count + 1);
}
