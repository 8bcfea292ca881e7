// The update service engine on a real event loop against a loopback HTTPS update server (a
// throw-away CA): the order and codes of a run's events, failed and refused requests, the
// notices minute, suppressed notifications, cut and masked log lines.

#include "../model/SettingsTestSupport.h"
#include "OnlineTestPki.h"

#include "uCheckInternet.h"
#include "uDM_UpdateService.h"
#include "uGlobalParams.h"
#include "uMainThread.h"
#include "uUpdateMessages.h"

#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QTimer>

#include <httplib.h>

#include <array>
#include <condition_variable>
#include <set>

namespace {

// The update server: documents by path with their status and an optional delay, every
// request recorded.
class TUpdateServer {
public:
    // Tests fill this by position, so the field order is part of its use: {200, "{}", 3000} is
    // status, body, delay. Leaving the last value out means an immediate answer.
    struct TDocument {
        int Status = 200;
        std::string Body;
        int DelayMs = 0;
    };

    TUpdateServer()
        : fServer(std::make_unique<httplib::SSLServer>(Pki().Cert.toStdString().c_str(),
                                                       Pki().Key.toStdString().c_str())) {
        // The pattern takes GET requests for any path, and the handler runs on the server's own
        // threads, so it touches the maps and lists under fLock only.
        fServer->Get(".*", [this](const httplib::Request& aReq, httplib::Response& aRes) {
            // A path that was not served keeps this 404. The document is copied out of the map, so
            // a later Serve() cannot change an answer already being prepared.
            TDocument doc{404, "not here", 0};
            {
                // The lock ends before the delay below. Otherwise a slow document would also block
                // Serve() and Requests(), and a test could not see that a held request has
                // arrived.
                std::lock_guard lock(fLock);
                // The target is recorded with its query, while the lookup uses the bare path.
                // "/u/doc.json?key=SECRET123&language=nl" therefore finds the document
                // "/u/doc.json" and still shows up in full in Requests().
                fRequests.push_back(aReq.target);
                if (const auto it = fDocuments.find(aReq.path); it != fDocuments.end())
                    doc = it->second;
            }
            if (doc.DelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(doc.DelayMs));
            aRes.status = doc.Status;
            aRes.set_content(doc.Body, "application/json; charset=utf-8");
        });
        // The system picks a free port. Binding here, before the listening thread starts, makes
        // fPort final before Url() can be called.
        fPort = fServer->bind_to_any_port("127.0.0.1");
        fThread = std::thread([this] { fServer->listen_after_bind(); });
        // The socket listens from the bind on; the wait only lets stop() find a running server.
        while (!fServer->is_running())
            std::this_thread::yield();
    }
    ~TUpdateServer() {
        // stop() has to come before the join: the thread sits in listen_after_bind() until the
        // server is told to end.
        fServer->stop();
        fThread.join();
    }
    // A second call for the same path replaces the document, which is how tests override the
    // defaults that TEngineFixture serves.
    void Serve(const std::string& aPath, TDocument aDocument) {
        std::lock_guard lock(fLock);
        fDocuments[aPath] = std::move(aDocument);
    }
    QString Url(const QString& aPath = QString()) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(fPort).arg(aPath);
    }
    // Returns a copy, so callers can search it while the server threads go on recording.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(fLock);
        return fRequests;
    }

private:
    std::unique_ptr<httplib::SSLServer> fServer;
    std::thread fThread;
    int fPort = 0;
    mutable std::mutex fLock;
    std::map<std::string, TDocument> fDocuments;
    std::vector<std::string> fRequests;
};

// The baseURL names a host under .invalid, which never resolves. A service that followed it
// instead of the master URL would fetch nothing, and the tests that expect news.json on this
// server would fail.
const char* const cMaster =
    R"({"buildID":"b1","baseURL":"https://elsewhere.invalid/x/","ownsObjects":true,)"
    R"("listHelper":[{"updateType":"utNews","uRL":"news.json"},)"
    R"({"updateType":"utTips","uRL":"tips.json"},{"updateType":"utNtM","uRL":"ntm.json"}]})";

// A service wired as the main window wires it, recording every event as a line of text.
struct TEngineFixture {
    TEngineFixture() {
        // Points the global settings at this fixture's root before the service is used; the
        // destructor clears the pointer again because Settings_ owns the root.
        Settings = Settings_.Root.get();
        Checker.SetSkipTest(true);
        Service.SetCheckInternet(&Checker);
        // Time comes from Tick, so a test moves a minute ahead by adding to it instead of waiting.
        // Tick is atomic, so it may be read from a thread other than the one that advances it.
        Service.SetTickClock([this] { return Tick.load(); });
        Service.SetMasterURL(Server.Url("/u"));
        Service.SetMasterControlfile("updates.json");
        // Gives lines such as "log utNews: text", with "!" after the type when the line is flagged
        // as last. Events has no lock, so the thread check in the handler also guards the vector.
        Service.OnLog = [this](TObject*, const QString& aMsg, TUpdateType aType, bool aLast) {
            EXPECT_TRUE(IsMainThread());
            // All three values go into one arg() call. Chained calls would search the inserted
            // message for place markers too, and a "%2" in a logged URL would be replaced.
            Events.push_back(QStringLiteral("log %1%2: %3")
                                 .arg(TUpdateTypeHelper::ToString(aType), aLast ? "!" : "", aMsg));
        };
        Service.OnGetMessage = [this](TObject*, std::int32_t aCode, QString& aMessage) {
            EXPECT_TRUE(IsMainThread());
            // A code listed in Suppressed gets an empty message. The others give, for example,
            // "code 21 %d": arg() fills in %1 and leaves "%d" alone, so the expected lines below
            // still contain it.
            aMessage = Suppressed.count(aCode) ? QString() : QStringLiteral("code %1 %d").arg(aCode);
        };
        Service.OnNotify = [this](TObject*, const QString& aMsg, TUpdateType aType, bool aLast,
                                  TUpdateNotifyState aState) {
            EXPECT_TRUE(IsMainThread());
            // The last number is the notification state. The tests expect 0 with the opening code
            // 1, 1 after success and 2 after an abort, as in "notify code 3 %d utAll! 1".
            Events.push_back(QStringLiteral("notify %1 %2%3 %4")
                                 .arg(aMsg, TUpdateTypeHelper::ToString(aType), aLast ? "!" : "")
                                 .arg(static_cast<int>(aState)));
        };
        // Builds one handler per event name. The handler keeps just the pointer to the name, which
        // works because the names passed in are string literals.
        auto record = [this](const char* aWhat) {
            return [this, aWhat](TObject*, TUpdateType aType, std::int32_t aTag) {
                EXPECT_TRUE(IsMainThread());
                Events.push_back(QStringLiteral("%1 %2 %3")
                                     .arg(QLatin1String(aWhat), TUpdateTypeHelper::ToString(aType))
                                     .arg(aTag));
            };
        };
        Service.OnBeginUpdate = record("begin");
        Service.OnEndUpdate = record("end");
        Service.OnAbortUpdate = record("abort");
        Service.OnBeginFetchUpdates = [this](TObject*) { Events.push_back("begin fetch"); };
        Service.OnEndFetchUpdates = [this](TObject*) {
            Events.push_back("end fetch");
            // Counts runs that reached their end. An aborted run does not raise this event, so
            // tests of aborts wait for "abort utAll" instead.
            ++Finished;
        };
        Server.Serve("/u/updates.json", {200, cMaster});
        Server.Serve("/u/news.json", {200, R"({"items":1})"});
        Server.Serve("/u/tips.json", {200, R"({"items":2})"});
        Server.Serve("/u/ntm.json", {200, R"({"uRL":"x"})"});
        // Type tasks as small as the engine needs: fetch the type's document and report.
        for (TUpdateType type : {TUpdateType::utNews, TUpdateType::utTips, TUpdateType::utNtM})
            TDM_UpdateService::SetTypeTask(
                type, [this, type](TDM_UpdateService& aService, TUpdateRunCopies&) {
                    // The counters are atomic, so counting is correct whichever thread runs the
                    // task.
                    ++TaskRuns[static_cast<int>(type)];
                    const QString json = aService.GetJSON(type);
                    // UpdateFailed() is read after GetJSON() has returned, so it covers that
                    // fetch. Code 21 stands for a fetched document, 24 for a failure or an empty
                    // text. Tips and notices send no notification of their own, which keeps the
                    // expected event lists short.
                    if (type == TUpdateType::utNews)
                        aService.DoNotify(aService.UpdateFailed() || json.isEmpty() ? 24 : 21, type, true);
                });
    }
    ~TEngineFixture() {
        // The tasks are registered on the class, not on one service, and they capture this
        // fixture. They are emptied here so that no later service calls into a fixture that is
        // gone.
        for (TUpdateType type : {TUpdateType::utNews, TUpdateType::utTips, TUpdateType::utNtM})
            TDM_UpdateService::SetTypeTask(type, {});
        Settings = nullptr;
    }
    // Matches by prefix, so "notify code 2" also accepts "notify code 21", and "begin" accepts
    // both "begin utAll 0" and "begin fetch". Choose the start with that in mind.
    bool HasEvent(const QString& aStart) const {
        return std::any_of(Events.begin(), Events.end(),
                           [&](const QString& e) { return e.startsWith(aStart); });
    }
    // Finds the first exact match, or -1 when there is none. In a chain of EXPECT_LT a missing
    // line fails only as the right-hand side, so the first position of a chain needs a check of
    // its own.
    int IndexOf(const QString& aEvent) const {
        const auto it = std::find(Events.begin(), Events.end(), aEvent);
        return it == Events.end() ? -1 : static_cast<int>(it - Events.begin());
    }
    QString Dump() const {
        QStringList lines(Events.begin(), Events.end());
        return lines.join('\n');
    }

    TSettingsFixture Settings_;
    TUpdateServer Server;
    TCheckInternet Checker;
    std::atomic<std::uint64_t> Tick{1000};
    std::set<int> Suppressed;
    std::array<std::atomic<int>, 14> TaskRuns{}; // by update type
    std::vector<QString> Events;
    int Finished = 0;
    // Declared last, so it is destroyed first, while the server, the checker, the clock and the
    // event list that it and its handlers use still exist.
    TDM_UpdateService Service;
};

} // namespace

// If the run queued any of its work on the global pool, that work would sit behind the blocker and
// the wait below would time out.
TEST(UpdateService, ARunReportsItsEventsInOrderWhileTheGlobalPoolIsBusy) {
    ASSERT_TRUE(Pki().Ok) << "openssl could not make the test certificates";
    TEngineFixture fx;
    // The global pool has one thread, and that one is taken until the run is over.
    const int oldMax = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // Shared, and its end awaited through its own lock: the pool's own wait is invisible to
    // thread checkers.
    struct TBlocker {
        std::mutex Lock;
        std::condition_variable Changed;
        bool Release = false;
        bool Done = false;
    };
    auto blocker = std::make_shared<TBlocker>();
    QThreadPool::globalInstance()->start([blocker] {
        std::unique_lock l(blocker->Lock);
        // The condition is tested under the lock before sleeping, so a Release set before this
        // task gets here is not missed.
        blocker->Changed.wait(l, [&] { return blocker->Release; });
        blocker->Done = true;
        blocker->Changed.notify_all();
    });

    fx.Service.FetchUpdates(TUpdateTypes{TUpdateType::utNews, TUpdateType::utTips});
    fx.Service.FetchUpdates(TUpdateTypes{TUpdateType::utNews}); // a run is in progress: no effect
    // EXPECT rather than ASSERT: even when the run does not finish, the test must go on to free
    // the blocker and restore the thread count, or later tests would find the pool stuck.
    EXPECT_TRUE(WaitFor([&] { return fx.Finished == 1 && fx.HasEvent("notify code 3"); }))
        << fx.Dump().toStdString();
    {
        std::unique_lock l(blocker->Lock);
        blocker->Release = true;
        blocker->Changed.notify_all();
        blocker->Changed.wait(l, [&] { return blocker->Done; });
    }
    // The thread count is restored once the pool is idle, as it is shared by the whole process.
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(oldMax);

    const QString master = fx.Server.Url("/u/");
    const int begin = fx.IndexOf("log utAll: Update begin: " + master);
    const int beginAll = fx.IndexOf("begin utAll 0");
    const int beginFetch = fx.IndexOf("begin fetch");
    const int newsDone = fx.IndexOf("notify code 21 %d utNews! 1");
    const int endLog = fx.IndexOf("log utAll!: Update end");
    const int endAll = fx.IndexOf("end utAll 0");
    const int endFetch = fx.IndexOf("end fetch");
    // Fixing the first line at 0 anchors the chain that follows: a missing later event has index
    // -1 and fails as the right-hand side of its comparison.
    EXPECT_EQ(begin, 0) << fx.Dump().toStdString();
    EXPECT_EQ(fx.IndexOf("notify code 1 %d utAll 0"), 1) << fx.Dump().toStdString();
    EXPECT_LT(begin, beginAll);
    EXPECT_LT(beginAll, beginFetch);
    EXPECT_LT(beginFetch, newsDone);
    EXPECT_LT(newsDone, endLog);
    EXPECT_LT(endLog, fx.IndexOf("notify code 3 %d utAll! 1"));
    EXPECT_LT(fx.IndexOf("notify code 3 %d utAll! 1"), endAll);
    EXPECT_LT(endAll, endFetch);
    // One "begin utAll 0" shows that the second FetchUpdates() call did not start or queue another
    // run.
    EXPECT_EQ(std::count(fx.Events.begin(), fx.Events.end(), QString("begin utAll 0")), 1);
    // The master file lists the notices too, but they were not asked for, so their task must not
    // run.
    EXPECT_EQ(fx.TaskRuns[static_cast<int>(TUpdateType::utNtM)], 0);
    EXPECT_EQ(fx.Service.LastMessage(), "code 3 %d");
    EXPECT_EQ(fx.Service.LastUpdateType(), TUpdateType::utAll);

    // The master file names another base URL: the documents were still fetched below the master URL.
    const auto requests = fx.Server.Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "/u/updates.json"), 1);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "/u/news.json"), 1);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "/u/tips.json"), 1);
    // One master file and two documents. The total also rules out requests that the three counts
    // above do not name.
    EXPECT_EQ(requests.size(), 3u);
}

TEST(UpdateService, AMissingMasterFileAbortsTheRunWithTagMinusOne) {
    ASSERT_TRUE(Pki().Ok);
    TEngineFixture fx;
    // Replaces the good master file that the fixture serves by default.
    fx.Server.Serve("/u/updates.json", {404, "gone"});
    fx.Service.FetchUpdates(TUpdateTypes{TUpdateType::utNews});
    ASSERT_TRUE(WaitFor([&] { return fx.HasEvent("abort utAll") && fx.HasEvent("notify code 2"); }))
        << fx.Dump().toStdString();
    const QString url = fx.Server.Url("/u/updates.json");
    const int failed = fx.IndexOf("log utAll: Update.GetFile: Error accessing " + url + " (404 - Not Found)");
    // Nothing follows "JSON:" because the body of a failed request, here "gone", is not passed on
    // as content.
    const int json = fx.IndexOf("log utAll: JSON failed: URL:" + url + " JSON:");
    const int aborted = fx.IndexOf("log utAll!: Update aborted: check log");
    EXPECT_GE(failed, 0) << fx.Dump().toStdString();
    EXPECT_LT(failed, json);
    EXPECT_LT(json, aborted);
    EXPECT_LT(aborted, fx.IndexOf("notify code 2 %d utAll! 2"));
    EXPECT_LT(fx.IndexOf("notify code 2 %d utAll! 2"), fx.IndexOf("abort utAll -1"));
    // An abort takes the place of the closing fetch event, so code that waits for the end of a run
    // has to listen for both.
    EXPECT_FALSE(fx.HasEvent("end fetch"));
    EXPECT_EQ(fx.TaskRuns[static_cast<int>(TUpdateType::utNews)], 0);
    EXPECT_FALSE(fx.Service.LastStatusOK());
    EXPECT_EQ(fx.Service.LastStatusCode(), 404);
}

TEST(UpdateService, AMasterFileThatCannotBeReadAbortsTheRun) {
    ASSERT_TRUE(Pki().Ok);
    // Each body arrives with status 200, so the abort comes from the content: an empty object, an
    // empty baseURL, an HTML page and no text at all.
    for (const char* body : {"{}", R"({"buildID":"b","baseURL":""})", "<!DOCTYPE html><html></html>", ""}) {
        SCOPED_TRACE(body);
        // A new fixture for each body, so that an abort recorded for one cannot satisfy the wait
        // for the next.
        TEngineFixture fx;
        fx.Server.Serve("/u/updates.json", {200, body});
        fx.Service.FetchUpdates(TUpdateTypes{TUpdateType::utNews});
        ASSERT_TRUE(WaitFor([&] { return fx.HasEvent("abort utAll"); })) << fx.Dump().toStdString();
        EXPECT_TRUE(fx.HasEvent("log utAll: Update.GetFile: Error, the master control file " +
                                fx.Server.Url("/u/updates.json") + " is unreadable"))
            << fx.Dump().toStdString();
        EXPECT_FALSE(fx.HasEvent("end fetch"));
        EXPECT_EQ(fx.TaskRuns[static_cast<int>(TUpdateType::utNews)], 0);
    }
}

TEST(UpdateService, AServerNobodyTrustsIsNamedInTheLog) {
    ASSERT_TRUE(Pki().Ok);
    TEngineFixture fx;
    QString otherCa;
    ASSERT_TRUE(Pki().MakeUntrustedCa(QStringLiteral("Other CA"), otherCa));
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration other = saved;
    // Replaces the whole list of accepted authorities with an unrelated one, so the certificate of
    // the test server no longer verifies.
    other.setCaCertificates(QSslCertificate::fromPath(otherCa));
    QSslConfiguration::setDefaultConfiguration(other);
    // The request runs on a worker while the main thread turns its event loop in WaitFor, because
    // OnLog is expected on the main thread.
    std::thread worker(
        [&] { fx.Service.GetContentAsString(fx.Server.Url("/u/updates.json"), TUpdateType::utNews); });
    // The result is kept and asserted later. Leaving the test here would destroy a joinable
    // std::thread, which ends the process, and would leave the changed TLS configuration in place
    // for other tests.
    const bool logged = WaitFor([&] { return fx.HasEvent("log utNews: Update.GetFile: Error retrieving"); });
    worker.join();
    QSslConfiguration::setDefaultConfiguration(saved);
    ASSERT_TRUE(logged) << fx.Dump().toStdString();
    const QString prefix = "log utNews: Update.GetFile: Error retrieving content from " +
                           fx.Server.Url("/u/updates.json") + ": ";
    const auto line = std::find_if(fx.Events.begin(), fx.Events.end(),
                                   [&](const QString& e) { return e.startsWith(prefix); });
    ASSERT_NE(line, fx.Events.end()) << fx.Dump().toStdString();
    // The wording after the prefix comes from the TLS layer and can differ between libraries, so
    // the test looks for one word in any case.
    EXPECT_TRUE(line->mid(prefix.size()).contains(QStringLiteral("certificate"), Qt::CaseInsensitive))
        << line->toStdString();
    EXPECT_TRUE(fx.Service.UpdateFailed());
}

TEST(UpdateService, NoticesAreFetchedAtMostOncePerMinute) {
    ASSERT_TRUE(Pki().Ok);
    TEngineFixture fx;
    const TUpdateTypes ntm{TUpdateType::utNtM};
    auto run = [&] {
        const int before = fx.Finished;
        fx.Service.FetchUpdates(ntm);
        // Finished alone is not enough: a call to FetchUpdates() while the service still counts as
        // updating has no effect, and the next run would be lost.
        const bool ok = WaitFor([&] { return fx.Finished == before + 1 && !fx.Service.IsUpdating(); });
        EXPECT_TRUE(ok) << fx.Dump().toStdString();
        return ok;
    };
    ASSERT_TRUE(run());
    EXPECT_EQ(fx.TaskRuns[static_cast<int>(TUpdateType::utNtM)], 1);
    // The clock goes from 1000 to 31000. The run still finishes, but the notices task is skipped
    // because 30 seconds have passed since the last fetch.
    fx.Tick += 30000;
    ASSERT_TRUE(run());
    EXPECT_EQ(fx.TaskRuns[static_cast<int>(TUpdateType::utNtM)], 1);
    // Now 61001, which is 60001 after the first fetch but just 30001 after the skipped run. The
    // second fetch shows that a skipped run does not restart the minute.
    fx.Tick += 30001;
    ASSERT_TRUE(run());
    EXPECT_EQ(fx.TaskRuns[static_cast<int>(TUpdateType::utNtM)], 2);
    // Only the webshop type: the master file is fetched and the run finishes without a task.
    ASSERT_TRUE(WaitFor([&] { return !fx.Service.IsUpdating(); }));
    fx.Service.FetchUpdates(TUpdateTypes{TUpdateType::utNautiloft});
    ASSERT_TRUE(WaitFor([&] { return fx.Finished == 4; }));
    EXPECT_EQ(fx.TaskRuns[static_cast<int>(TUpdateType::utNews)] +
                  fx.TaskRuns[static_cast<int>(TUpdateType::utTips)],
              0);
}

TEST(UpdateService, AnEmptyMessageSuppressesTheNotification) {
    ASSERT_TRUE(Pki().Ok);
    TLogCapture log;
    TEngineFixture fx;
    // 21 is the code the news task reports on success, so the run itself goes well and just its
    // message is withheld.
    fx.Suppressed = {21};
    fx.Service.FetchUpdates(TUpdateTypes{TUpdateType::utNews});
    ASSERT_TRUE(WaitFor([&] { return fx.Finished == 1 && fx.HasEvent("notify code 3"); }));
    EXPECT_FALSE(fx.HasEvent("notify code 21"));
    EXPECT_TRUE(log.Text().contains(
        "Update notification suppressed: code=21; updateType=3; no user message available"));
}

TEST(UpdateService, LogLinesAreCutAndKeysMasked) {
    ASSERT_TRUE(Pki().Ok);
    TEngineFixture fx;
    fx.Server.Serve("/u/doc.json", {500, "no"});
    std::thread worker([&] {
        // 600 characters are cut to the first 500 and " ..." is added, so the recorded text is 504
        // characters long after its prefix.
        fx.Service.SyncLog(QString(600, 'x'), TUpdateType::utTips, false);
        fx.Service.GetContentAsString(fx.Server.Url("/u/doc.json?key=SECRET123&language=nl"),
                                      TUpdateType::utNews);
    });
    ASSERT_TRUE(WaitFor([&] { return fx.Events.size() >= 2; }));
    worker.join();
    EXPECT_EQ(fx.Events[0], "log utTips: " + QString(500, 'x') + " ...");
    // The value of key is masked and the language parameter stays readable. The mask applies to
    // the log line, not to the request, as the recorded target shows.
    EXPECT_EQ(fx.Events[1], "log utNews: Update.GetFile: Error accessing " +
                                fx.Server.Url("/u/doc.json?key=***&language=nl") +
                                " (500 - Internal Server Error)");
    EXPECT_FALSE(fx.Dump().contains("SECRET123"));
    EXPECT_EQ(fx.Server.Requests().back(),
              "/u/doc.json?key=SECRET123&language=nl"); // the request is unchanged
    EXPECT_TRUE(fx.Service.UpdateFailed());
    EXPECT_EQ(fx.Service.LastStatusCode(), 500);
}

TEST(UpdateService, OversizedSlowAndEmptyRequestsFail) {
    ASSERT_TRUE(Pki().Ok);
    TEngineFixture fx;
    // Ten bytes over the limit, which is 4194304 as the expected log line states.
    fx.Server.Serve("/u/big.json", {200, std::string(TDM_UpdateService::cMaxDocumentBytes + 10, ' ')});
    // Held for 3000 ms against the timeout of 500 ms set below, so the client gives up first.
    fx.Server.Serve("/u/slow.json", {200, "{}", 3000});
    fx.Server.Serve("/u/ok.json", {200, "  {\"a\":1}  "});
    fx.Service.SetRequestTimeoutMs(500);
    struct TResult {
        QString Big, Slow, Empty, Ok;
        // Starts as true so that the final check can pass only if the worker really stored a
        // false.
        bool FailedAfterOk = true;
    } r;
    std::thread worker([&] {
        r.Big = fx.Service.GetContentAsString(fx.Server.Url("/u/big.json"), TUpdateType::utNews);
        r.Slow = fx.Service.GetContentAsString(fx.Server.Url("/u/slow.json"), TUpdateType::utNews);
        r.Empty = fx.Service.GetContentAsString("/", TUpdateType::utTips);
        // The failures above leave the flag set. It is cleared here so that the value read after
        // the good request belongs to that request.
        fx.Service.SetUpdateFailed(false);
        r.Ok = fx.Service.GetJSON(fx.Server.Url("/u/ok.json"), TUpdateType::utTips);
        r.FailedAfterOk = fx.Service.UpdateFailed();
    });
    ASSERT_TRUE(WaitFor(
        [&] {
            // The slow request gives the "Error retrieving" line and the empty URL the other. The
            // oversized document has its own wording, checked after the join, when the results in
            // r may also be read.
            return fx.HasEvent("log utNews: Update.GetFile: Error retrieving") &&
                   fx.HasEvent("log utTips: Update.GetFile: Error, empty url");
        },
        std::chrono::seconds(20)))
        << fx.Dump().toStdString();
    worker.join();
    EXPECT_TRUE(r.Big.isEmpty());
    EXPECT_TRUE(fx.HasEvent("log utNews: Update.GetFile: Error, the answer of " +
                            fx.Server.Url("/u/big.json") + " is larger than 4194304 bytes"));
    EXPECT_TRUE(r.Slow.isEmpty());
    EXPECT_TRUE(r.Empty.isEmpty());
    // The blanks around the document are trimmed, and the JSON itself is unchanged.
    EXPECT_EQ(r.Ok, "{\"a\":1}");
    EXPECT_FALSE(r.FailedAfterOk);
    EXPECT_TRUE(fx.Service.LastStatusOK());
}

TEST(UpdateService, MasterURLRulesAndAnUnreachableService) {
    ASSERT_TRUE(Pki().Ok);
    TLogCapture log;
    TEngineFixture fx;
    fx.Service.SetMasterURL("https://updates.example.test/q");
    // A missing slash at the end is added, and the control file is then read as a name below that
    // URL: ".../q" and "updates.json" give ".../q/updates.json".
    EXPECT_EQ(fx.Service.MasterURL(), "https://updates.example.test/q/");
    EXPECT_EQ(fx.Service.MasterControlfile(), "https://updates.example.test/q/updates.json");
    fx.Service.SetMasterURL(QString());
    EXPECT_EQ(fx.Events.back(), "log utNone: Error: missing master URL");
    fx.Service.SetMasterControlfile(QString());
    EXPECT_EQ(fx.Events.back(), "log utNone: Error: missing master controlfile");

    // Plain http is refused: nothing signs the documents.
    fx.Service.SetMasterControlfile("updates.json");
    fx.Service.SetMasterURL("http://127.0.0.1:9/u/");
    EXPECT_TRUE(fx.Service.MasterURL().isEmpty());
    EXPECT_TRUE(log.Text().contains("refused")) << log.Text().toStdString();
    fx.Events.clear();
    fx.Service.FetchUpdates(TUpdateTypes{TUpdateType::utNews});
    EXPECT_FALSE(fx.Service.IsUpdating());
    // The prefix covers both "begin utAll 0" and "begin fetch", so neither the run nor its
    // fetching was announced.
    EXPECT_FALSE(fx.HasEvent("begin"));

    // An unreachable service starts nothing.
    fx.Service.SetMasterURL(fx.Server.Url("/u"));
    fx.Checker.SetOfflineByUser(true);
    fx.Events.clear();
    fx.Service.FetchUpdates();
    EXPECT_FALSE(fx.Service.IsUpdating());
    EXPECT_EQ(fx.Service.LastStatusText(), "Update service not available");
    EXPECT_FALSE(fx.Service.IsAvailable());
    fx.Checker.SetOfflineByUser(false);
    // On the main thread the request nests an event loop; nothing is logged for a good answer.
    EXPECT_TRUE(fx.Service.IsAvailable());
    // The availability question is answered by requesting the master file itself.
    EXPECT_EQ(fx.Server.Requests().back(), "/u/updates.json");
    EXPECT_TRUE(fx.Events.empty()) << fx.Dump().toStdString();
}

// Asked from the main thread, the availability question leaves the event loop free while the
// server is slow: the call returns before the server has answered, timers keep firing, and the
// answer and its log lines are those of the blocking question. Questions asked while one is
// under way share its one request; an asker that has gone by the answer hears nothing.
TEST(UpdateService, TheMainThreadsAvailabilityQuestionWaitsForNothing) {
    ASSERT_TRUE(Pki().Ok);
    struct TCase {
        int Status;
        bool Available;
    };
    for (const TCase& c : {TCase{200, true}, TCase{503, false}}) {
        SCOPED_TRACE(c.Status);
        TEngineFixture fx;
        fx.Server.Serve("/u/updates.json", {c.Status, cMaster});
        // The blocking answer, given while the server is fast, provides the log lines that the
        // later question must reproduce.
        const bool blocking = fx.Service.IsAvailable();
        const std::vector<QString> blockingEvents = fx.Events;
        EXPECT_EQ(blocking, c.Available);
        fx.Events.clear();

        // Same status and body, now held for two seconds, so that only the waiting differs from
        // the blocking case.
        fx.Server.Serve("/u/updates.json", {c.Status, cMaster, 2000});
        const std::size_t requestsBefore = fx.Server.Requests().size();
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(50);
        std::vector<bool> answers;
        // This asker is destroyed after its question and before the answer. The asker passed as
        // nullptr has no lifetime to follow and is still answered.
        auto gone = std::make_unique<QObject>();
        QObject stays;
        fx.Service.RequestAvailable(nullptr, [&](bool aAvailable) { answers.push_back(aAvailable); });
        fx.Service.RequestAvailable(gone.get(),
                                    [&](bool) { ADD_FAILURE() << "an asker that went was answered"; });
        fx.Service.RequestAvailable(&stays, [&](bool aAvailable) { answers.push_back(aAvailable); });
        EXPECT_TRUE(answers.empty()); // never inside the call
        gone.reset();
        ASSERT_TRUE(WaitFor([&] { return answers.size() == 2; }, std::chrono::seconds(15)));
        EXPECT_EQ(answers, (std::vector<bool>{c.Available, c.Available}));
        // The loop ran on through the two seconds the server took.
        EXPECT_GE(ticks, 10);
        // Three questions, one request more than before.
        EXPECT_EQ(fx.Server.Requests().size(), requestsBefore + 1);
        EXPECT_EQ(fx.Events, blockingEvents);
        EXPECT_EQ(fx.Service.LastStatusOK(), c.Available);
    }
}

// A service that goes while its question is under way ends the request and answers nobody;
// its destruction does not wait for the slow server.
TEST(UpdateService, AServiceThatGoesMidQuestionAnswersNobody) {
    ASSERT_TRUE(Pki().Ok);
    TEngineFixture fx;
    fx.Server.Serve("/u/updates.json", {200, cMaster, 3000});
    // A service of its own, apart from the fixture's, so that it can be destroyed in the middle of
    // the question while server and checker live on.
    auto service = std::make_unique<TDM_UpdateService>();
    service->SetCheckInternet(&fx.Checker);
    service->SetMasterURL(fx.Server.Url("/u"));
    service->SetMasterControlfile("updates.json");
    bool answered = false;
    service->RequestAvailable(nullptr, [&](bool) { answered = true; });
    // The server records a request before it starts its delay, so from here on the answer is known
    // to be held back.
    ASSERT_TRUE(WaitFor([&] { return fx.Server.Requests().size() == 1; }));
    QElapsedTimer clock;
    clock.start();
    service.reset();
    EXPECT_LT(clock.elapsed(), 3000); // the server's delay
    // The condition is never true, so this simply runs the event loop for 200 ms and gives a stray
    // answer the chance to arrive.
    WaitFor([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(answered);
}

// A service that goes while its run waits for a held document ends the run: its destruction
// neither hangs nor waits for the server, and nothing of the run reaches its handlers after.
TEST(UpdateService, AServiceThatGoesMidRunEndsTheRunAndReportsNothingAfter) {
    ASSERT_TRUE(Pki().Ok);
    // Two moments in a run: while the master file is being fetched, and later while a type task
    // waits for its document.
    for (const char* held : {"/u/updates.json", "/u/news.json"}) {
        SCOPED_TRACE(held);
        TEngineFixture fx;
        // The held document keeps the content it would normally have. The std::string makes this a
        // comparison of text rather than of pointers.
        fx.Server.Serve(held, {200, held == std::string("/u/news.json") ? R"({"items":1})" : cMaster, 3000});
        auto service = std::make_unique<TDM_UpdateService>();
        service->SetCheckInternet(&fx.Checker);
        service->SetMasterURL(fx.Server.Url("/u"));
        service->SetMasterControlfile("updates.json");
        bool gone = false;
        int events = 0;
        const auto count = [&] {
            // The flag is set after the destructor has returned, so events raised during the
            // destruction itself are still allowed.
            EXPECT_FALSE(gone) << "an event after the service went";
            ++events;
        };
        service->OnLog = [&](TObject*, const QString&, TUpdateType, bool) { count(); };
        service->OnNotify = [&](TObject*, const QString&, TUpdateType, bool, TUpdateNotifyState) { count(); };
        service->OnGetMessage = [&](TObject*, std::int32_t, QString& aMessage) {
            count();
            // An empty message would suppress the notification, and OnNotify would then not be
            // exercised.
            aMessage = QStringLiteral("message");
        };
        service->OnBeginUpdate = [&](TObject*, TUpdateType, std::int32_t) { count(); };
        service->OnEndUpdate = [&](TObject*, TUpdateType, std::int32_t) { count(); };
        service->OnAbortUpdate = [&](TObject*, TUpdateType, std::int32_t) { count(); };
        // Type tasks are registered for the class, so the ones set by the fixture also serve this
        // service and receive it as their argument.
        service->FetchUpdates(TUpdateTypes{TUpdateType::utNews});
        ASSERT_TRUE(service->IsUpdating());
        ASSERT_TRUE(WaitFor([&] {
            const std::vector<std::string> requests = fx.Server.Requests();
            return std::any_of(requests.begin(), requests.end(),
                               [&](const std::string& aTarget) { return aTarget == held; });
        }));
        QElapsedTimer clock;
        clock.start();
        service.reset();
        gone = true;
        EXPECT_LT(clock.elapsed(), 3000); // the server's delay
        // Shows that the handlers were really connected, without which the silence afterwards
        // would prove nothing.
        EXPECT_GT(events, 0);
        WaitFor([] { return false; }, std::chrono::milliseconds(200));
    }
}

TEST(UpdateService, ResultCodesHaveTheirUserTexts) {
    struct TCase {
        std::int32_t Code;
        const char* Text;
    } cases[] = {
        {1, "Zoeken naar updates..."},
        {13, "Er zijn %d nieuwe tips."},
        {42, "De datasets zijn up-to-date."},
        {54, "De scheepvaartberichten konden niet worden verwerkt. Probeer het later opnieuw."},
        {64, "Fout tijdens ophalen van tile server informatie. Probeer het later nog eens."},
        {0, ""},
        {15, ""},
        {101, ""},
    };
    // Codes without a text, here 0, 15 and 101, give an empty string, which the engine takes as a
    // reason not to notify. The "%d" is still in the text at this point.
    for (const TCase& c : cases)
        EXPECT_EQ(TUpdateMessages::Text(c.Code), QString::fromUtf8(c.Text)) << c.Code;
}
