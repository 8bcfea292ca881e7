/*
 * Checks the HTTP probe and the TCheckInternet object built on it, against small servers on
 * loopback addresses instead of the real services. A test starts a server, points a service's host
 * setting at its address, asks the checker and then counts the requests that arrived, which tells
 * a cached answer from a new probe. Host settings and network state are shared by the whole
 * program, so the fixture resets them around each test. Blocking questions answer directly; the
 * asynchronous ones probe on a worker and deliver through the main thread's event loop, so those
 * tests have to wait for the callback.
 */
#include "uCheckInternet.h"

#include "OnlineTestPki.h"
#include "TestSupport.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Addresses of the servers below: each test uses its own 127.65.x.y on the service row's
// real port, so the host settings point at them unchanged (the test certificate names them all).

// A HEAD server on one loopback address and port, counting the requests it answers.
class TProbeServer {
public:
    // Binds in the constructor and serves on a thread of its own. After a failed bind there is no
    // thread and no waiting, and Bound() tells the test to skip. Otherwise it returns once the
    // server runs, or after about five seconds of polling, so a probe does not come too early.
    TProbeServer(const std::string& aHost, int aPort, int aStatus, bool aTls = false, int aFirstDelayMs = 0)
        : fStatus(aStatus), fFirstDelayMs(aFirstDelayMs) {
        if (aTls)
            fServer = std::make_unique<httplib::SSLServer>(Pki().Cert.toStdString().c_str(),
                                                           Pki().Key.toStdString().c_str());
        else
            fServer = std::make_unique<httplib::Server>();
        // cpp-httplib also sends HEAD requests to its GET handlers, so this one handler answers
        // the probes. The count goes up before the delay, so a request whose client gave up
        // waiting is counted as well; fetch_add returns the old value, so just the first request
        // is late.
        fServer->Get(".*", [this](const httplib::Request&, httplib::Response& aRes) {
            // The server's own slowness, not a wait of the test: the first answer comes late.
            if (fCount.fetch_add(1) == 0 && fFirstDelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(fFirstDelayMs));
            aRes.status = fStatus;
        });
        // Binding here and not on the thread makes the outcome known before the constructor
        // returns.
        fBound = fServer->bind_to_port(aHost, aPort);
        if (fBound)
            fThread = std::thread([this] { fServer->listen_after_bind(); });
        // Older cpp-httplib has no wait_until_ready: poll is_running instead.
        for (int i = 0; fBound && i < 5000 && !fServer->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TProbeServer() {
        // Stopping must come before the join: the thread sits in listen_after_bind until the
        // server is told to stop.
        fServer->stop();
        if (fThread.joinable())
            fThread.join();
    }
    bool Bound() const { return fBound; }
    int Count() const { return fCount.load(); }

private:
    std::unique_ptr<httplib::Server> fServer;
    std::thread fThread;
    // Atomic because the server's threads raise it while the test thread reads it.
    std::atomic<int> fCount{0};
    int fStatus;
    int fFirstDelayMs;
    bool fBound = false;
};

// Accepts connections into its backlog and never answers: the probe's time-out.
class TSilentServer {
public:
    // Binds to port 0, so the system picks a free port, which getsockname then reads back. There
    // is no accept call: the system completes the connection from the backlog, so a client gets
    // connected and then waits in vain for an answer.
    TSilentServer() {
        fFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fFd, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fFd, reinterpret_cast<sockaddr*>(&addr), &len);
        fPort = ntohs(addr.sin_port);
    }
    ~TSilentServer() { ::close(fFd); }
    std::uint16_t Port() const { return fPort; }

private:
    int fFd = -1;
    std::uint16_t fPort = 0;
};

// The port was free a moment ago and has no listener now, so a connection to it is refused at once
// instead of timing out.
std::uint16_t ClosedPort() {
    TSilentServer s;
    return s.Port(); // closed again when s goes
}

// Ports 80 and 443 may need special rights, so a failed bind skips the test instead of failing it.
// GTEST_SKIP returns from the current function, so the macro belongs in the test body itself and
// not in a helper that the test goes on after.
#define REQUIRE_BOUND(server)                                                                                \
    if (!(server).Bound())                                                                                   \
    GTEST_SKIP() << "cannot listen on a loopback address with a privileged port here"

class CheckInternetTest : public ::testing::Test {
protected:
    void SetUp() override {
        TInternetServiceHelper::ResetHosts();
        // Sets the network state by hand, so the tests do not depend on the machine's own
        // connection.
        TNetworkState::Set(true, true);
        fChecker = std::make_unique<TCheckInternet>();
        // With the test switch on, questions would be answered with yes and no probe would be
        // sent.
        fChecker->SetSkipTest(false);
        // The checker reads its time in milliseconds from fNow, so a test can let the cache age
        // without waiting.
        fChecker->SetClock([this] { return fNow.load(); });
        fChecker->SetOnLog([this](const QString& aText, TLogLevel) {
            // Log lines also come from the checker's worker thread, so writing and reading the
            // list share this lock.
            std::lock_guard guard(fLogLock);
            fLog << aText;
        });
    }
    void TearDown() override {
        // The checker goes first because freeing it waits for its worker. Left to the fixture's
        // destructor it would go after fLog and fLogLock, which are declared later and so
        // destroyed earlier, and a late log line would write to a dead list.
        fChecker.reset();
        TInternetServiceHelper::ResetHosts();
        TNetworkState::Set(true, true);
    }
    QStringList LogLines(const QString& aPart) {
        std::lock_guard guard(fLogLock);
        return fLog.filter(aPart);
    }
    // Atomic because the checker may ask for the time on its worker while the test moves it
    // forward.
    std::atomic<std::int64_t> fNow{1000000};
    std::unique_ptr<TCheckInternet> fChecker;
    std::mutex fLogLock;
    QStringList fLog;
};

} // namespace

TEST(ConnectivityProbe, BuildsUrlsFromHostAndPort) {
    // In these cases 443 alone gives https, and 80 and 443 are left out of the URL because the
    // scheme implies them. 8443 therefore stays visible and gets plain http.
    const struct {
        const char* Host;
        std::uint16_t Port;
        const char* Url;
    } cases[] = {
        {"::1", 8080, "http://[::1]:8080/"}, // bare IPv6 gets brackets
        {"[::1]", 443, "https://[::1]/"},    // already bracketed, secure, no port
        {"tiles.example.org", 80, "http://tiles.example.org/"},
        {"  update.example.org ", 443, "https://update.example.org/"}, // trimmed
        {"127.0.0.1", 8443, "http://127.0.0.1:8443/"},                 // other ports are plain HTTP
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Host);
        EXPECT_EQ(THTTPConnectivityProbe::BuildURL(QString::fromLatin1(c.Host), c.Port),
                  QLatin1String(c.Url));
    }
}

TEST(ConnectivityProbe, RefusesHostsThatWouldReshapeTheUrl) {
    // Hosts also come from tile-server definitions: none of these may smuggle in a user,
    // a path, a query or a second host.
    for (const char* host : {"", "   ", "evil.example/path", "user@evil.example", "a.example?x=1",
                             "a.example#f", "a b.example", "a.example\\x"}) {
        SCOPED_TRACE(host);
        EXPECT_THROW(THTTPConnectivityProbe::BuildURL(QString::fromLatin1(host), 80), EArgumentException);
    }
    // A port of 0 throws even with a good host. CheckDetailed turns this into a failed result, as
    // the test of the failures below shows.
    EXPECT_THROW(THTTPConnectivityProbe::BuildURL(QStringLiteral("a.example"), 0), EArgumentException);
}

TEST(ConnectivityProbe, CategorizesErrorTexts) {
    // The match ignores case and looks for several words: the certificate text names neither SSL
    // nor TLS and still counts as TLS. A text without any known word falls back to TRANSPORT.
    const struct {
        const char* Text;
        const char* Category;
    } cases[] = {{"Request timed out", "TIMEOUT"},
                 {"Connection TIMEOUT", "TIMEOUT"},
                 {"The certificate is self-signed", "TLS"},
                 {"SSL handshake failed", "TLS"},
                 {"A secure channel could not be made", "TLS"},
                 {"Connection refused", "TRANSPORT"}};
    for (const auto& c : cases)
        EXPECT_EQ(THTTPConnectivityProbe::CategorizeError(QString::fromLatin1(c.Text)),
                  QLatin1String(c.Category))
            << c.Text;
}

TEST(ConnectivityProbe, AnyStatusCountsAsReachable) {
    int index = 1;
    for (int status : {200, 404, 500}) {
        SCOPED_TRACE(status);
        const std::string host = "127.65.0." + std::to_string(index++);
        TProbeServer server(host, 80, status);
        REQUIRE_BOUND(server);
        THTTPConnectivityProbeDetails details;
        EXPECT_TRUE(THTTPConnectivityProbe::CheckDetailed(QString::fromStdString(host), 80, 2000, details));
        EXPECT_EQ(details.StatusCode, status);
        EXPECT_EQ(details.URL, QString::fromStdString("http://" + host + "/"));
        // An empty category marks success, also for 404 and 500: any HTTP answer proves that the
        // host can be reached.
        EXPECT_TRUE(details.ErrorCategory.isEmpty());
    }
}

TEST(ConnectivityProbe, FailuresEndAsCategorisedFalse) {
    // One record serves all three failures, so each call has to overwrite what the one before left
    // in it.
    THTTPConnectivityProbeDetails details;
    EXPECT_FALSE(THTTPConnectivityProbe::CheckDetailed(QStringLiteral("127.0.0.1"), 0, 2000, details));
    EXPECT_EQ(details.ErrorCategory, QLatin1String("TRANSPORT"));
    EXPECT_TRUE(details.ErrorText.contains(QLatin1String("A port is required")))
        << details.ErrorText.toStdString();

    EXPECT_FALSE(
        THTTPConnectivityProbe::CheckDetailed(QStringLiteral("127.0.0.1"), ClosedPort(), 2000, details));
    EXPECT_EQ(details.ErrorCategory, QLatin1String("TRANSPORT")) << details.ErrorText.toStdString();
    // Zero means that no HTTP answer came at all.
    EXPECT_EQ(details.StatusCode, 0);

    TSilentServer silent;
    EXPECT_FALSE(
        THTTPConnectivityProbe::CheckDetailed(QStringLiteral("127.0.0.1"), silent.Port(), 300, details));
    EXPECT_EQ(details.ErrorCategory, QLatin1String("TIMEOUT")) << details.ErrorText.toStdString();
    // The limit is 300 ms; the 50 ms of slack allows for coarse timers, while the bound still
    // shows that the probe waited and did not fail at once.
    EXPECT_GE(details.ElapsedMs, 250);
}

TEST(ConnectivityProbe, TlsIsCheckedAgainstTheTrustedAuthorities) {
    // The first use of Pki() makes the certificates, so this check has to come before a server
    // loads them.
    ASSERT_TRUE(Pki().Ok) << "openssl could not make the test certificates";
    TProbeServer trusted("127.65.10.1", 443, 200, true);
    REQUIRE_BOUND(trusted);
    THTTPConnectivityProbeDetails details;
    EXPECT_TRUE(THTTPConnectivityProbe::CheckDetailed(QStringLiteral("127.65.10.1"), 443, 3000, details))
        << details.ErrorText.toStdString();

    // The same server seen by a client that trusts another CA only: a failure, never a pass.
    QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration other = saved;
    QString otherCa;
    ASSERT_TRUE(Pki().MakeUntrustedCa(QStringLiteral("Other CA"), otherCa));
    // This replaces the whole list of authorities, so the one that signed the server's certificate
    // is no longer among them.
    other.setCaCertificates(QSslCertificate::fromPath(otherCa));
    QSslConfiguration::setDefaultConfiguration(other);
    const bool reached =
        THTTPConnectivityProbe::CheckDetailed(QStringLiteral("127.65.10.1"), 443, 3000, details);
    // The default configuration holds for the whole program. It is put back before the result is
    // checked, so that later tests trust the test authority again whatever the outcome here.
    QSslConfiguration::setDefaultConfiguration(saved);
    EXPECT_FALSE(reached);
    EXPECT_EQ(details.ErrorCategory, QLatin1String("TLS")) << details.ErrorText.toStdString();
}

TEST(ConnectivityProbe, ResolvesAddressFamilies) {
    bool v4 = false, v6 = false;
    QString error;
    // Literal addresses need no name server, so the result does not depend on the machine's
    // network. The brackets of an IPv6 literal are accepted too.
    EXPECT_TRUE(THTTPConnectivityProbe::ResolveAddressFamilies(QStringLiteral("127.0.0.1"), v4, v6, error));
    EXPECT_TRUE(v4);
    EXPECT_FALSE(v6);
    EXPECT_TRUE(THTTPConnectivityProbe::ResolveAddressFamilies(QStringLiteral("[::1]"), v4, v6, error));
    EXPECT_TRUE(v6);
    EXPECT_FALSE(THTTPConnectivityProbe::ResolveAddressFamilies(QStringLiteral("  "), v4, v6, error));
    EXPECT_EQ(error, QLatin1String("Host is empty"));
}

TEST_F(CheckInternetTest, CachesAnswersForSixtySeconds) {
    TProbeServer server("127.65.1.1", 80, 200);
    REQUIRE_BOUND(server);
    TInternetServiceHelper::SetHost(TServiceHostSetting::hsSatelliteImagery, QStringLiteral("127.65.1.1"));
    const auto service = TInternetService::isArcGISWorldImagery;
    EXPECT_TRUE(fChecker->ServiceAvailable(service));
    // An entry holds while its age is below 60000 ms: at 59999 the cached answer is used, one
    // millisecond later the server is asked again. The use at 59999 does not renew the entry, or
    // the second probe would not come.
    fNow += 59999;
    EXPECT_TRUE(fChecker->ServiceAvailable(service));
    EXPECT_EQ(server.Count(), 1);
    fNow += 1;
    EXPECT_TRUE(fChecker->ServiceAvailable(service));
    EXPECT_EQ(server.Count(), 2);
    // The clock stands still here, so the third probe can only come from dropping the entry.
    fChecker->InvalidateService(service);
    EXPECT_TRUE(fChecker->ServiceAvailable(service));
    EXPECT_EQ(server.Count(), 3);
    // The host question keeps its own entry, even for the same host and port.
    EXPECT_TRUE(fChecker->ServiceAvailable(QStringLiteral("127.65.1.1"), 80));
    EXPECT_EQ(server.Count(), 4);
    EXPECT_TRUE(fChecker->ServiceAvailable(QStringLiteral("127.65.1.1"), 80));
    EXPECT_EQ(server.Count(), 4);
}

TEST_F(CheckInternetTest, NoNetworkAnswersNoAndStampsOnlyKnownEntries) {
    TProbeServer server("127.65.1.2", 80, 200);
    REQUIRE_BOUND(server);
    TInternetServiceHelper::SetHost(TServiceHostSetting::hsSatelliteImagery, QStringLiteral("127.65.1.2"));
    EXPECT_TRUE(fChecker->ServiceAvailable(TInternetService::isArcGISWorldImagery));
    TNetworkState::Set(false, false);
    // The entry from the question above is still fresh and says yes, yet the answer is no: the
    // network state is looked at before the cache.
    EXPECT_FALSE(fChecker->ServiceAvailable(TInternetService::isArcGISWorldImagery));
    EXPECT_FALSE(fChecker->ServiceAvailable(QStringLiteral("127.65.1.2"), 80));
    EXPECT_EQ(server.Count(), 1);
    EXPECT_EQ(LogLines(QStringLiteral("\"127.65.1.2 (80)\" not available")).size(), 1);
    TNetworkState::Set(true, true);
    // The known entry was stamped as failed just now; the host asked offline got no entry.
    EXPECT_FALSE(fChecker->ServiceAvailable(TInternetService::isArcGISWorldImagery));
    EXPECT_EQ(server.Count(), 1);
    // An entry for the host would have given a cached no; the new probe and the yes show that
    // there was none.
    EXPECT_TRUE(fChecker->ServiceAvailable(QStringLiteral("127.65.1.2"), 80));
    EXPECT_EQ(server.Count(), 2);
}

TEST_F(CheckInternetTest, OfflineByUserWinsOverEverything) {
    // The test switch would answer yes, so every no below shows that the user's choice is looked
    // at first.
    fChecker->SetSkipTest(true);
    fChecker->SetOfflineByUser(true);
    // Setting the same value again changes nothing and must not be logged a second time, which the
    // counts of one below check.
    fChecker->SetOfflineByUser(true);
    EXPECT_EQ(LogLines(QStringLiteral("internet use mode changed")).size(), 1);
    EXPECT_EQ(LogLines(QStringLiteral("runtime state changed")).size(), 1);
    EXPECT_EQ(fChecker->InternetRuntimeState(), TInternetRuntimeState::irsUnavailable);
    EXPECT_FALSE(fChecker->ServiceAvailable(TInternetService::isGoogle));
    EXPECT_FALSE(fChecker->ServiceAvailable(QStringLiteral("127.0.0.1"), 80));
    TInternetServices set, failed;
    set.Include(TInternetService::isGoogle);
    set.Include(TInternetService::isKestravaNtMService);
    EXPECT_FALSE(fChecker->ServiceAvailable(set, failed));
    // Without a probe no member can be cleared, so the whole set comes back as failed.
    EXPECT_EQ(failed, set);
    fChecker->SetOfflineByUser(false);
    // Going online again does not claim that the internet is there: the state stays unknown until
    // something has been checked.
    EXPECT_EQ(fChecker->InternetRuntimeState(), TInternetRuntimeState::irsUnknown);
    EXPECT_TRUE(fChecker->ServiceAvailable(TInternetService::isGoogle)); // SkipTest answers yes
}

TEST_F(CheckInternetTest, SetQuestionRetriesSlowMembers) {
    ASSERT_TRUE(Pki().Ok);
    TProbeServer update("127.65.10.2", 443, 200, true);
    TProbeServer shop("127.65.10.3", 443, 404, true);
    TProbeServer slow("127.65.10.4", 443, 200, true, 3000); // misses the 2 s stage, makes the 5 s one
    REQUIRE_BOUND(slow);
    TInternetServiceHelper::SetHost(TServiceHostSetting::hsUpdateServer, QStringLiteral("127.65.10.2"));
    TInternetServiceHelper::SetHost(TServiceHostSetting::hsWebshop, QStringLiteral("127.65.10.3"));
    TInternetServiceHelper::SetHost(TServiceHostSetting::hsWebsite, QStringLiteral("127.65.10.4"));
    TInternetServices set, failed;
    set.Include(TInternetService::isKestravaUpdateService);
    set.Include(TInternetService::isKestravaNautiloftService);
    set.Include(TInternetService::isKestravaFeedbackService);
    EXPECT_TRUE(fChecker->ServiceAvailable(set, failed));
    EXPECT_TRUE(failed.IsEmpty());
    EXPECT_EQ(update.Count(), 1);
    // The first request ran into the time limit and the retry got its answer, so two arrived. The
    // update server answered in the first stage and is not asked again, hence its count of one.
    EXPECT_EQ(slow.Count(), 2);
    // This line is logged for a member that also fails the second stage, so a successful retry
    // leaves none.
    EXPECT_TRUE(LogLines(QStringLiteral("after retry")).isEmpty());
}

// The set question asked on the worker: the call returns at once, and the answer, on the main
// thread, names the members that failed both stages, as the blocking question does.
TEST_F(CheckInternetTest, AsyncSetQuestionRetriesAndNamesTheMembersThatFailed) {
    ASSERT_TRUE(Pki().Ok);
    const struct {
        const char* Name;
        bool ShopListens;
        int ShopDelayMs;
        bool Available;
        int ShopProbes;
    } cases[] = {
        {"every member answers", true, 0, true, 1},
        {"a slow member makes the retry", true, 3000, true, 2}, // misses the 2 s stage only
        {"a refused member fails both stages", false, 0, false, 0},
    };
    TInternetServices set;
    set.Include(TInternetService::isKestravaUpdateService);
    set.Include(TInternetService::isKestravaNautiloftService);
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each round takes a fresh pair of addresses: .1 and .2, then .3 and .4, then .5 and .6.
        const QString updateHost = QStringLiteral("127.65.12.%1").arg(2 * index + 1);
        const QString shopHost = QStringLiteral("127.65.12.%1").arg(2 * index + 2);
        ++index;
        TProbeServer update(updateHost.toStdString(), 443, 200, true);
        REQUIRE_BOUND(update);
        // Stays null in the last case, so nothing listens on the shop's address and its probes are
        // refused.
        std::unique_ptr<TProbeServer> shop;
        if (c.ShopListens) {
            shop = std::make_unique<TProbeServer>(shopHost.toStdString(), 443, 200, true, c.ShopDelayMs);
            REQUIRE_BOUND(*shop);
        }
        TInternetServiceHelper::SetHost(TServiceHostSetting::hsUpdateServer, updateHost);
        TInternetServiceHelper::SetHost(TServiceHostSetting::hsWebshop, shopHost);
        {
            // Emptied in each round, so the counts of log lines below belong to this case alone.
            std::lock_guard guard(fLogLock);
            fLog.clear();
        }
        QObject context;
        std::optional<std::pair<bool, TInternetServices>> answer;
        // The callback copies "inside" when it runs. It is true until the call has returned, so
        // answeredInside would turn true if the answer came from within the call.
        bool inside = true, answeredInside = false;
        QElapsedTimer clock;
        clock.start();
        fChecker->RequestServicesAvailableAsync(set, &context,
                                                [&](bool aAvailable, TInternetServices aFailed) {
                                                    answeredInside = inside;
                                                    answer = std::make_pair(aAvailable, aFailed);
                                                });
        inside = false;
        // In the slow case the first stage alone takes two seconds, so staying under one second
        // shows that the probing happens elsewhere.
        EXPECT_LT(clock.elapsed(), 1000) << "the call does not wait for the probes";
        // The answer arrives through this thread's event loop. Thirty seconds leave room for the
        // stages of two and five seconds.
        ASSERT_TRUE(WaitFor([&] { return answer.has_value(); }, std::chrono::seconds(30)));
        EXPECT_FALSE(answeredInside);
        EXPECT_EQ(answer->first, c.Available);
        TInternetServices failed;
        if (!c.Available)
            failed.Include(TInternetService::isKestravaNautiloftService);
        EXPECT_EQ(answer->second, failed);
        EXPECT_EQ(update.Count(), 1);
        if (shop) {
            EXPECT_EQ(shop->Count(), c.ShopProbes);
        }
        EXPECT_EQ(LogLines(QStringLiteral("\"Nautiloft Service\" not available after retry")).size(),
                  c.Available ? 0 : 1);
        EXPECT_TRUE(LogLines(QStringLiteral("\"Update Service\" not available")).isEmpty());
    }
}

// Offline by the user, the test switch and a missing network answer the set question without a
// probe, and those answers are posted like the others.
TEST_F(CheckInternetTest, AsyncSetQuestionAnswersWithoutAProbeWhenNoneIsNeeded) {
    // This server would answer, so the count of zero at the end shows that none of the three
    // answers came from a probe.
    TProbeServer server("127.65.12.7", 80, 200);
    REQUIRE_BOUND(server);
    TInternetServiceHelper::SetHost(TServiceHostSetting::hsSatelliteImagery, QStringLiteral("127.65.12.7"));
    TInternetServices set;
    set.Include(TInternetService::isArcGISWorldImagery);
    const struct {
        const char* Name;
        bool OfflineByUser;
        bool SkipTest;
        bool Network;
        bool Available;
    } cases[] = {
        {"offline by the user, even with the test switch on", true, true, true, false},
        {"the test switch", false, true, true, true},
        {"no network", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // All three states are set in every round, so nothing carries over from the case before.
        fChecker->SetOfflineByUser(c.OfflineByUser);
        fChecker->SetSkipTest(c.SkipTest);
        TNetworkState::Set(c.Network, c.Network);
        QObject context;
        std::optional<std::pair<bool, TInternetServices>> answer;
        fChecker->RequestServicesAvailableAsync(set, &context,
                                                [&](bool aAvailable, TInternetServices aFailed) {
                                                    answer = std::make_pair(aAvailable, aFailed);
                                                });
        // The answer was known without probing but is still posted, so callers can rely on their
        // callback not running before the request returns.
        EXPECT_FALSE(answer.has_value()) << "never inside the call";
        ASSERT_TRUE(WaitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->first, c.Available);
        // A refusal names the whole set as failed, a yes names no member.
        EXPECT_EQ(answer->second, c.Available ? TInternetServices{} : set);
    }
    EXPECT_EQ(server.Count(), 0);
}

TEST_F(CheckInternetTest, AsyncSetAnswersNeverReachAGoneContext) {
    // Nothing listens on this address: the probes are refused at once.
    TInternetServiceHelper::SetHost(TServiceHostSetting::hsUpdateServer, QStringLiteral("127.65.12.8"));
    TInternetServices set;
    set.Include(TInternetService::isKestravaUpdateService);
    bool goneCalled = false;
    auto gone = std::make_unique<QObject>();
    fChecker->RequestServicesAvailableAsync(set, gone.get(),
                                            [&](bool, TInternetServices) { goneCalled = true; });
    fChecker->SetOfflineByUser(true); // an immediate answer, queued all the same
    fChecker->RequestServicesAvailableAsync(set, gone.get(),
                                            [&](bool, TInternetServices) { goneCalled = true; });
    // Destroyed before the event loop gets to run, so neither of the two answers can have been
    // delivered yet.
    gone.reset();
    fChecker->SetOfflineByUser(false);
    QObject live;
    std::optional<bool> liveAnswer;
    fChecker->RequestServicesAvailableAsync(
        set, &live, [&](bool aAvailable, TInternetServices) { liveAnswer = aAvailable; });
    // This request was made last, so once its answer is in, the earlier two would have arrived as
    // well. Without that wait the check of goneCalled would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return liveAnswer.has_value(); }, std::chrono::seconds(30))); // in order
    EXPECT_FALSE(*liveAnswer);
    EXPECT_FALSE(goneCalled);
}

TEST_F(CheckInternetTest, AsyncHostQuestionsUseTheCacheButNeverFillIt) {
    TProbeServer server("127.65.2.1", 80, 200);
    REQUIRE_BOUND(server);
    const QString host = QStringLiteral("127.65.2.1");
    int answers = 0;
    QObject context;
    // Both requests go out before an answer is in, and each sends its own probe, so the count
    // becomes two.
    for (int i = 0; i < 2; ++i)
        fChecker->RequestServiceAvailableAsync(
            host, 80, &context, [&](const QString& aHost, std::uint16_t aPort, bool aAvailable) {
                EXPECT_EQ(aHost, host);
                EXPECT_EQ(aPort, 80);
                EXPECT_TRUE(aAvailable);
                ++answers;
            });
    ASSERT_TRUE(WaitFor([&] { return answers == 2; }));
    EXPECT_EQ(server.Count(), 2);
    // The two asynchronous answers left no entry, so this blocking question probes again, as the
    // third request, and it does fill the cache.
    EXPECT_TRUE(fChecker->ServiceAvailable(host, 80));
    EXPECT_EQ(server.Count(), 3);
    bool inside = true, cached = false;
    // The flag is set only by a yes that comes after the call has returned, so the wait below also
    // checks that a cached answer is posted and not given inside the call. The count stays at
    // three.
    fChecker->RequestServiceAvailableAsync(
        host, 80, &context, [&](const QString&, std::uint16_t, bool aValue) { cached = aValue && !inside; });
    inside = false;
    ASSERT_TRUE(WaitFor([&] { return cached; }));
    EXPECT_EQ(server.Count(), 3);
}

TEST_F(CheckInternetTest, AnswersNeverReachAGoneContext) {
    TProbeServer server("127.65.2.2", 80, 200);
    REQUIRE_BOUND(server);
    bool goneCalled = false, liveCalled = false;
    auto gone = std::make_unique<QObject>();
    // The server answers this request, so only the loss of the context can keep the callback from
    // running.
    fChecker->RequestServiceAvailableAsync(QStringLiteral("127.65.2.2"), 80, gone.get(),
                                           [&](const QString&, std::uint16_t, bool) { goneCalled = true; });
    fChecker->SetOfflineByUser(true); // an immediate answer, queued all the same
    fChecker->RequestServiceAvailableAsync(QStringLiteral("127.65.2.2"), 80, gone.get(),
                                           [&](const QString&, std::uint16_t, bool) { goneCalled = true; });
    // Both answers are still undelivered here, because the event loop has not run since the
    // requests were made.
    gone.reset();
    fChecker->SetOfflineByUser(false);
    QObject live;
    fChecker->RequestServiceAvailableAsync(QStringLiteral("127.65.2.2"), 80, &live,
                                           [&](const QString&, std::uint16_t, bool) { liveCalled = true; });
    ASSERT_TRUE(WaitFor([&] { return liveCalled; })); // answers arrive in order
    EXPECT_FALSE(goneCalled);
}

TEST_F(CheckInternetTest, DoubleCheckRetriesAndRefusesASecondRequest) {
    // Nothing listens on these addresses: every probe is refused at once.
    TInternetServiceHelper::SetHost(TServiceHostSetting::hsOSConnectivityProbe, QStringLiteral("127.65.3.1"));
    TInternetServiceHelper::SetHost(TServiceHostSetting::hsCDNProbe, QStringLiteral("127.65.3.2"));
    TInternetServiceHelper::SetHost(TServiceHostSetting::hsSearchEngine, QStringLiteral("127.65.3.3"));
    QObject context;
    std::optional<TInternetDoubleCheckResult> result;
    EXPECT_TRUE(fChecker->RequestInternetDoubleCheckAsync(&context, [&](auto aValue) { result = aValue; }));
    // The first request is still open, since its answer needs the event loop, so the second one is
    // refused and its callback is dropped.
    EXPECT_FALSE(fChecker->RequestInternetDoubleCheckAsync(&context, [&](auto) {}));
    EXPECT_EQ(LogLines(QStringLiteral("already queued or running")).size(), 1);
    ASSERT_TRUE(WaitFor([&] { return result.has_value(); }, std::chrono::seconds(30)));
    EXPECT_EQ(*result, TInternetDoubleCheckResult::idcrNoInternet);
    // Three hosts in two phases give six probes, three of them in the retry phase.
    EXPECT_EQ(LogLines(QStringLiteral("doublecheck probe:")).size(), 6);
    EXPECT_EQ(LogLines(QStringLiteral("phase=\"retry\"")).size(), 3);
    EXPECT_EQ(fChecker->InternetRuntimeState(), TInternetRuntimeState::irsUnavailable);
    // The log names what the desktop's state comes from: here no network state service at all.
    EXPECT_EQ(LogLines(QStringLiteral("CheckInternet doublecheck: no network state service, internet "
                                      "assumed=True; starting quick active probes"))
                  .size(),
              1);

    // Accepted again once the first answer is out; without a network it answers without probing.
    TNetworkState::Set(false, false);
    // Emptied first, or the wait below would end at once on the old answer.
    result.reset();
    EXPECT_TRUE(fChecker->RequestInternetDoubleCheckAsync(&context, [&](auto aValue) { result = aValue; }));
    ASSERT_TRUE(WaitFor([&] { return result.has_value(); }));
    EXPECT_EQ(*result, TInternetDoubleCheckResult::idcrNoNetwork);
    // Still the six from the first request: without a network no new probe was sent.
    EXPECT_EQ(LogLines(QStringLiteral("doublecheck probe:")).size(), 6);
    EXPECT_EQ(
        LogLines(QStringLiteral(
                     "CheckInternet doublecheck: the network state reports no active network connection"))
            .size(),
        1);
    // This program runs on Linux: no line speaks of Windows.
    EXPECT_TRUE(LogLines(QStringLiteral("Windows")).isEmpty())
        << LogLines("Windows").join('\n').toStdString();
}

TEST_F(CheckInternetTest, NetworkTestRetriesOnlyFailedServices) {
    ASSERT_TRUE(Pki().Ok);
    // Every row but the two on the web-site host answers; that host has no server.
    std::vector<std::unique_ptr<TProbeServer>> servers;
    const std::pair<TServiceHostSetting, const char*> tls[] = {
        {TServiceHostSetting::hsSearchEngine, "127.65.11.1"},
        {TServiceHostSetting::hsUpdateServer, "127.65.11.2"},
        {TServiceHostSetting::hsWebshop, "127.65.11.3"},
        {TServiceHostSetting::hsUsageStatistics, "127.65.11.5"},
        {TServiceHostSetting::hsCloudService, "127.65.11.6"}};
    for (const auto& [setting, host] : tls) {
        // Held by pointer because the server's thread and handler keep the object's address, which
        // must not change when the vector grows.
        servers.push_back(std::make_unique<TProbeServer>(host, 443, 200, true));
        REQUIRE_BOUND(*servers.back());
        TInternetServiceHelper::SetHost(setting, QString::fromLatin1(host));
    }
    servers.push_back(std::make_unique<TProbeServer>("127.65.4.1", 80, 200));
    TInternetServiceHelper::SetHost(TServiceHostSetting::hsSatelliteImagery, QStringLiteral("127.65.4.1"));
    // Nothing listens here, so the services on this host fail in both attempts.
    TInternetServiceHelper::SetHost(TServiceHostSetting::hsWebsite, QStringLiteral("127.65.4.2"));
    // (Addresses of its own: the other tests of this program run at the same time under ctest.)

    QObject context;
    std::vector<TNetworkTestResult> results;
    bool done = false;
    ASSERT_TRUE(fChecker->RequestNetworkTestAsync(&context, [&](const auto& aResults) {
        results = aResults;
        done = true;
    }));
    // Refused while the first test is open; its answer cannot have been delivered before the event
    // loop runs.
    EXPECT_FALSE(fChecker->RequestNetworkTestAsync(&context, [](const auto&) {}));
    ASSERT_TRUE(WaitFor([&] { return done; }, std::chrono::seconds(30)));
    // The number of the last service serves as the expected number of results.
    ASSERT_EQ(results.size(), std::size_t(cLastInternetService));
    for (const TNetworkTestResult& r : results) {
        SCOPED_TRACE(TInternetServiceHelper::ToString(r.Service).toStdString());
        const bool website = TInternetServiceHelper::HostSetting(r.Service) == TServiceHostSetting::hsWebsite;
        EXPECT_EQ(r.Available, !website) << r.ErrorText.toStdString();
        // A service that answers is probed once; a failed one gets exactly one more attempt.
        EXPECT_EQ(r.Attempts, website ? 2 : 1);
        // True for the failed services too: their host is a literal address that resolves, so the
        // result tells a missing server from a name that cannot be found.
        EXPECT_TRUE(r.DNSLookupSucceeded);
        EXPECT_TRUE(r.HasIPv4);
        EXPECT_EQ(r.HTTPStatusCode, website ? 0 : 200);
        EXPECT_EQ(r.ErrorCategory.isEmpty(), !website);
    }
    EXPECT_EQ(results.front().Service, TInternetService::isGoogle);
    // The callback captures nothing, because the test body ends without waiting for this answer;
    // the fixture's teardown then waits for the worker.
    EXPECT_TRUE(fChecker->RequestNetworkTestAsync(&context, [](const auto&) {})); // the flag was released
}

TEST_F(CheckInternetTest, FreeingTheCheckerWaitsForARunningTest) {
    // All these hosts point at one address without a server, so the test has failures to retry
    // while the checker is being freed.
    for (auto setting : {TServiceHostSetting::hsSearchEngine, TServiceHostSetting::hsUpdateServer,
                         TServiceHostSetting::hsWebshop, TServiceHostSetting::hsWebsite,
                         TServiceHostSetting::hsUsageStatistics, TServiceHostSetting::hsCloudService,
                         TServiceHostSetting::hsSatelliteImagery})
        TInternetServiceHelper::SetHost(setting, QStringLiteral("127.65.5.1"));
    QObject context;
    int calls = 0;
    ASSERT_TRUE(fChecker->RequestNetworkTestAsync(&context, [&](const auto&) { ++calls; }));
    fChecker.reset(); // joins the worker; whatever it queued touches nothing of the checker
    // Delivers what the worker posted before it ended. The context and the counter are still
    // alive, but the checker is gone, so a queued answer must carry all it needs itself.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Whether the answer was posted before the checker went depends on timing, so none and one are
    // both right; two would mean that it was delivered twice.
    EXPECT_LE(calls, 1);
}
