// The TCP source: its file keys, settings text and connectivity check against real loopback
// servers, and the engine's start-up check of TCP sources.

#include "NMEATcpTestServer.h"
#include "TestSupport.h"
#include "uDM_NMEAEngine.h"
#include "uNMEASource.h"
#include "uNMEASource_TCP.h"
#include "uReadingThread_TCP.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <nlohmann/json.hpp>

namespace {

// Keeps its line end, because it is sent as it stands as a server's greeting.
const QByteArray RMCLine = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

// The server is destroyed on return, so the port was valid a moment ago but nobody listens on it
// any more. Connecting to it is then refused, which the tests rely on.
int ClosedPort() {
    TNMEATcpTestServer server("127.0.0.1");
    return server.Port();
}

// Runs the check on the source's test thread, the way the settings screen does, and waits
// for its end on the main thread.
bool RunCheck(TNMEASource_TCP& aSource) {
    bool done = false;
    bool result = false;
    // The callback writes to locals of this function. result is set before done, because done is
    // what releases the wait.
    aSource.StartCheckConnectivity(nullptr, [&](TNMEASource*, bool aSuccess) {
        result = aSuccess;
        done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done; }, std::chrono::seconds(30)));
    return result;
}

} // namespace

TEST(NMEASourceTCP, FileKeysAndSettingsText) {
    TNMEASource_TCP s;
    EXPECT_EQ(s.Host(), "");
    EXPECT_EQ(s.Port(), 0);
    EXPECT_FALSE(s.AutoReconnect());
    EXPECT_FALSE(s.HostAvailable());
    s.SetDisplayName("Mast");
    s.SetID(4);
    // Brackets and surrounding spaces are deliberate: JSON, settings text and the copy below must
    // all carry them unchanged.
    s.SetHost(" [::1] ");
    s.SetPort(10110);
    s.SetAutoReconnect(true);
    const TJSONValue o = s.ToJSON();
    std::vector<std::string> keys;
    for (auto it = o.begin(); it != o.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"classtype", "displayname", "id", "options", "host", "port",
                                              "autoreconnect"}));
    EXPECT_EQ(o["classtype"], "TNMEASource_TCP");
    EXPECT_EQ(o["host"], " [::1] "); // as typed, not trimmed
    EXPECT_EQ(o["port"], 10110);
    EXPECT_EQ(o["autoreconnect"], true);
    EXPECT_EQ(s.SettingsAsString(), "Host= [::1] ; Port=10110; Autoreconnect=True");

    // Reads the JSON back into a new source, so its values can only come from the keys.
    TNMEASource_TCP back;
    back.FromJSON(o);
    EXPECT_EQ(back.Host(), " [::1] ");
    EXPECT_EQ(back.Port(), 10110);
    EXPECT_TRUE(back.AutoReconnect());
    EXPECT_EQ(back.DisplayName(), "Mast");

    // The source list creates the kind from its class name.
    TNMEASources list;
    // AddSource returns a pointer to the general source type, so the cast shows which kind was
    // really made.
    ASSERT_NE(dynamic_cast<TNMEASource_TCP*>(list.AddSource("TNMEASource_TCP")), nullptr);
}

TEST(NMEASourceTCP, MissingAndOutOfRangeKeys) {
    // The too large port 4294977406 is 2^32 + 10110. Cut to 32 bits it would become the believable
    // port 10110, so the nearest int, 2147483647, is expected instead. The lowest int is written
    // as -2147483647 - 1 because 2147483648 does not fit an int.
    struct Case {
        const char* Name;
        const char* Json;
        QString Host;
        int Port;
        bool AutoReconnect;
    };
    // Every case starts from host "old", port 2000, auto-reconnect on.
    const Case cases[] = {
        {"missing host clears it, the rest stays", R"({"classtype":"TNMEASource_TCP"})", "", 2000, true},
        {"all keys", R"({"host":"h","port":10110,"autoreconnect":false})", "h", 10110, false},
        {"port of the wrong type stays", R"({"host":"h","port":"10110"})", "h", 2000, true},
        {"negative port kept", R"({"host":"h","port":-5})", "h", -5, true},
        {"port past 32 bits is not wrapped", R"({"host":"h","port":4294977406})", "h", 2147483647, true},
        {"large negative port is not wrapped", R"({"host":"h","port":-4294967296})", "h", -2147483647 - 1,
         true},
        {"port past 64 bits signed", R"({"host":"h","port":18446744073709551615})", "h", 2147483647, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TNMEASource_TCP s;
        // Values unlike the defaults, so a key that is absent or of the wrong type visibly leaves
        // the old value, while an absent host visibly clears it.
        s.SetHost("old");
        s.SetPort(2000);
        s.SetAutoReconnect(true);
        s.FromJSON(TJSONValue::parse(c.Json));
        EXPECT_EQ(s.Host(), c.Host);
        EXPECT_EQ(s.Port(), c.Port);
        EXPECT_EQ(s.AutoReconnect(), c.AutoReconnect);
    }
    // The same missing key on a new source leaves the default, false, where the table above kept
    // true.
    TNMEASource_TCP fresh;
    fresh.FromJSON(TJSONValue::parse(R"({"host":"h"})"));
    EXPECT_FALSE(fresh.AutoReconnect());
}

TEST(NMEASourceTCP, CheckRefusesMissingOrImpossibleSettingsWithoutTheNetwork) {
    // A server that really listens, so that the count of accepted connections at the end means
    // something: a check that tried the network would have found it.
    TNMEATcpTestServer server("127.0.0.1");
    ASSERT_TRUE(server.Listening());
    struct Case {
        QString Host;
        int Port;
        TConnectivityDiagCode Code;
        QString Message;
    };
    // A host of spaces counts as missing and is reported before the bad port. The port 65536 +
    // server.Port() would, cut to 16 bits, be the server's own port, so a wrapped value would
    // connect instead of being refused.
    const Case cases[] = {
        {"", 10110, TConnectivityDiagCode::cdcTCPNoHost, "No server address specified."},
        {"   ", -1, TConnectivityDiagCode::cdcTCPNoHost, "No server address specified."}, // host first
        {"127.0.0.1", 0, TConnectivityDiagCode::cdcTCPNoPort, "No server port specified."},
        {"127.0.0.1", -1, TConnectivityDiagCode::cdcTCPNoPort, "No server port specified."},
        {"127.0.0.1", 65536 + server.Port(), TConnectivityDiagCode::cdcTCPNoPort,
         QStringLiteral("Invalid server port %1: a TCP port lies between 1 and 65535.")
             .arg(65536 + server.Port())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message.toStdString());
        TNMEASource_TCP s;
        s.SetHost(c.Host);
        s.SetPort(c.Port);
        s.SetHostAvailable(true); // reset by the check
        EXPECT_FALSE(RunCheck(s));
        EXPECT_EQ(s.DiagCode(), c.Code);
        EXPECT_EQ(s.Message(), c.Message);
        EXPECT_FALSE(s.HostAvailable());
        EXPECT_FALSE(s.NMEAAvailable());
        EXPECT_FALSE(s.GetAvailable());
    }
    // None of the cases above opened a connection.
    EXPECT_EQ(server.Accepted(), 0);
}

TEST(NMEASourceTCP, CheckReachesTheServerAndListens) {
    // One server greets with a valid sentence and the other with plain text, so the two differ in
    // what they send and not in whether they can be reached.
    TNMEATcpTestServer nmea("127.0.0.1");
    nmea.SetGreeting(RMCLine);
    TNMEATcpTestServer textOnly("127.0.0.1");
    textOnly.SetGreeting("hello, this is not NMEA\r\n");
    ASSERT_TRUE(nmea.Listening() && textOnly.Listening());
    struct Case {
        const char* Name;
        int Port;
        bool Result;
        TConnectivityDiagCode Code;
        QString Message;
        bool HostAvailable;
    };
    const Case cases[] = {
        {"sends NMEA", nmea.Port(), true, TConnectivityDiagCode::cdcNMEAFound, "", true},
        {"sends text only", textOnly.Port(), false, TConnectivityDiagCode::cdcTCPNoNMEA, "No NMEA received.",
         true},
        {"nobody listens", ClosedPort(), false, TConnectivityDiagCode::cdcTCPConnectionFailed,
         "The server could not be reached.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TNMEASource_TCP s;
        s.SetHost("127.0.0.1");
        s.SetPort(c.Port);
        // Sets the listening time to 400 ms for this source. It must come before RunCheck, which
        // starts the check.
        s.fNMEAListenMs = 400;
        EXPECT_EQ(RunCheck(s), c.Result);
        EXPECT_EQ(s.DiagCode(), c.Code);
        EXPECT_EQ(s.Message(), c.Message);
        EXPECT_EQ(s.HostAvailable(), c.HostAvailable);
        // Availability follows the host alone: the text-only server is available although no NMEA
        // was found.
        EXPECT_EQ(s.GetAvailable(), c.HostAvailable);
        EXPECT_EQ(s.NMEAAvailable(), c.Result);
        if (c.Result) {
            EXPECT_TRUE(s.SentenceTypes().Contains(TSentenceType::stRMC));
            EXPECT_TRUE(s.DetectedTraffic().Contains(TTrafficType::ttNavigationData));
            EXPECT_EQ(s.TechnicalMessage(), "");
        } else if (c.HostAvailable) {
            // The host answered but sent no NMEA. There must be some technical text, but its
            // wording is left open.
            EXPECT_FALSE(s.TechnicalMessage().isEmpty());
        } else {
            // The text names the address family and the Qt socket error. What follows the colon is
            // not compared, as it may differ per system.
            EXPECT_TRUE(s.TechnicalMessage().startsWith("IPv4: ConnectionRefusedError: "))
                << s.TechnicalMessage().toStdString();
        }
    }
}

// At program start a TCP source is started only when its host answers; the answer is kept
// as the source's host availability.
TEST(NMEASourceTCP, AutoStartChecksTheHostFirst) {
    // The default timings are shared by all TCP readers, so they are saved here and put back at
    // the end for the tests that follow.
    TTcpReaderTimings saved = TTcpReadingThread::DefaultTimings();
    TTcpReaderTimings quick = saved;
    quick.RetryInterval = 20;
    quick.CallLimit = 200;
    // Set before the engine starts anything, so readers created below can pick up the short times.
    TTcpReadingThread::SetDefaultTimings(quick);

    TNMEATcpTestServer server("127.0.0.1");
    ASSERT_TRUE(server.Listening());
    auto engine = std::make_unique<TNMEAEngine>();
    NMEAEngine = engine.get();
    QStringList logs;
    engine->OnLog = [&](TObject*, const QString& m) { logs << m; };
    // Taken once and kept, because the same number is needed for the source and for the expected
    // log line.
    const int closed = ClosedPort();
    // The engine's list owns the new source. The returned pointer is used for the checks and is
    // valid while the engine exists.
    auto add = [&](const QString& aName, int aPort) {
        auto* s = engine->Sources()->AddSource<TNMEASource_TCP>();
        s->SetDisplayName(aName);
        s->SetHost("127.0.0.1");
        s->SetPort(aPort);
        s->SetAutoReconnect(true);
        s->Options().SetStartWithApp(true);
        return s;
    };
    auto* up = add("Up", server.Port());
    auto* down = add("Down", closed);
    // Returns the sources that were not started. Auto-reconnect is on for both, so it does not get
    // an unreachable source started anyway.
    const auto failed = engine->AutoStartSources();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], down);
    EXPECT_TRUE(up->HostAvailable());
    EXPECT_FALSE(down->HostAvailable());
    EXPECT_TRUE(logs.contains("Start requested: Up"));
    // filter keeps the log lines containing this text. The system's own wording after the last
    // colon is left out of the match.
    const QStringList notReachable =
        logs.filter("TNMEAEngine.AutoStartSources - TCP source 'Down' is not reachable at "
                    "127.0.0.1:" +
                    QString::number(closed) + ": IPv4: ConnectionRefusedError: ");
    EXPECT_EQ(notReachable.size(), 1) << logs.join("\n").toStdString();
    // value(0) gives an empty string when nothing matched, so the check fails without reading past
    // the end of the list.
    EXPECT_TRUE(notReachable.value(0).endsWith("."));
    EXPECT_EQ(engine->SourceThreads().Count(), 1);
    // The probe's own connection and the reader's.
    EXPECT_TRUE(server.WaitForClient(2));
    engine->StopSources();
    // Locals are destroyed in reverse order, so logs would go before the engine whose OnLog refers
    // to it. Destroying the engine here keeps logs alive until it is finished.
    engine.reset();
    NMEAEngine = nullptr;
    // Restored after the engine and its readers are gone.
    TTcpReadingThread::SetDefaultTimings(saved);
}
