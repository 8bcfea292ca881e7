/*
 * Runs the session and ship-data workers against a local test server that answers with fixed JSON,
 * and checks what they report. The fixture holds the server and the module; a test registers its
 * replies, calls Begin, and then starts one or more workers on that module. Handlers write each
 * event, log line and token into locals of the test, and the test waits until the terminate
 * handler has run before it reads them. Login state stays in the module between sessions, so a
 * second session can behave differently from the first.
 */
#include "AccountTestServer.h"
#include "uZevroAPI_ShipData.h"
#include "uZevroAPI_Validate.h"

#include <nlohmann/json.hpp>

#include <atomic>

namespace {

// What a session worker told the main thread, in order.
struct TSessionOutcome {
    QStringList Events;
    QStringList Log;
    // Set by the terminate handler; the waits poll it, so the other fields are complete once it is
    // true.
    bool Ended = false;
    QString Token;
};

// The handlers keep a reference to aOutcome, so it has to outlive the worker. Callers therefore
// declare the outcome before the worker.
void Observe(TZevroAPI_InitializeSession& aWorker, TSessionOutcome& aOutcome) {
    aWorker.SetOnNoAccount([&aOutcome](TObject*) { aOutcome.Events << "NoAccount"; });
    aWorker.SetOnInvalidPassword([&aOutcome](TObject*) { aOutcome.Events << "InvalidPassword"; });
    aWorker.SetOnValidated([&aOutcome](TObject*) { aOutcome.Events << "Validated"; });
    aWorker.SetOnUnknownError([&aOutcome](TObject*) { aOutcome.Events << "UnknownError"; });
    aWorker.SetOnTokenReceived([&aOutcome](TObject*, const QString& aToken) {
        // Recorded as an event as well, so that a test can see the token arrive before
        // "Validated".
        aOutcome.Events << "Token";
        aOutcome.Token = aToken;
    });
    aWorker.SetOnLog([&aOutcome](const QString& aMessage, TLogLevel) { aOutcome.Log << aMessage; });
    aWorker.SetOnTerminate([&aOutcome](TObject*) { aOutcome.Ended = true; });
}

// Serves the user-name check and the login with fixed replies.
void ServeSession(TAccountServer& aServer, const std::string& aCheckReply, const std::string& aLoginReply) {
    // The replies are captured by value because the handler runs after this function has returned.
    aServer.On("POST", "v3/default.aspx",
               [aCheckReply, aLoginReply](const httplib::Request& aReq, httplib::Response& aRes) {
                   const auto body = nlohmann::json::parse(aReq.body);
                   // A request without a "Type" falls back to the empty string and so gets the
                   // login reply, like everything else that is not the user-name check.
                   aRes.set_content(body.value("Type", "") == "CheckUserName" ? aCheckReply : aLoginReply,
                                    "application/json");
               });
}

class ZevroSession : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no session starts without
    // certificates.
    void SetUp() override { ASSERT_TRUE(AccountPki().Ok) << "openssl could not make the test certificates"; }
    // Runs one session with the given credentials and waits until its last queued call ran.
    TSessionOutcome Run(const QString& aEMail, const QString& aPassword, bool aStopFirst = false) {
        // Declared before the worker and so destroyed after it, which keeps the references held by
        // the handlers valid.
        TSessionOutcome outcome;
        TZevroAPI_InitializeSession worker(true, &Module);
        Observe(worker, outcome);
        worker.SetEMail(aEMail);
        worker.SetPassword(aPassword);
        // The stop request is made before the thread runs. The worker must still start and end, or
        // the wait below times out.
        if (aStopFirst)
            worker.Terminate();
        worker.Start();
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(WaitFor([&outcome] { return outcome.Ended; }));
        // Copied into the fixture because the worker is destroyed when Run returns.
        Fatal = worker.FatalError();
        HasValidToken = worker.HasValidToken();
        return outcome;
    }
    // Called after the replies are registered. The error counter goes in last, on the prepared
    // module, as the handler that a session has to put back.
    void Begin() {
        Server.Start();
        PrepareModule(Module, Server);
        Module.OnErrorStatusEvent.Set([this](TObject*, std::int32_t, const QString&) { ++OwnErrors; });
    }
    TAccountServer Server;
    TZevroAPIDataModule Module;
    QString Fatal;
    bool HasValidToken = false;
    int OwnErrors = 0;
};

TEST_F(ZevroSession, LogsInWithTheStoredAccount) {
    ServeSession(Server, R"({"Status":"200","AccountExists":"true"})",
                 R"({"Status":"200","LoggedIn":"true"})");
    TStopServerFirst stopFirst{Server};
    Begin();
    const TSessionOutcome outcome = Run("Jan@Example.nl", "pw");
    EXPECT_EQ(outcome.Events, QStringList({"Token", "Validated"}));
    EXPECT_EQ(outcome.Token, Module.Token());
    EXPECT_TRUE(HasValidToken);
    EXPECT_EQ(outcome.Log,
              QStringList({"ZevroAPI thread started", "Step 2: check username for Jan@Example.nl",
                           "Step 3: request login", "Step 3: Logged in"}));
    // One user-name check and one login. The second session must leave this count at 2.
    ASSERT_EQ(Server.Requests().size(), 2u);

    // Logged in already: no request at all.
    const TSessionOutcome again = Run("Jan@Example.nl", "pw");
    // The same events as a real login, now answered from the login state that the module kept.
    EXPECT_EQ(again.Events, QStringList({"Token", "Validated"}));
    EXPECT_TRUE(again.Log.contains("Step 1: Device logged in"));
    EXPECT_EQ(Server.Requests().size(), 2u);
}

TEST_F(ZevroSession, OutcomesOfFailedSessions) {
    // Each row gives the reply to the check, the reply to the login, the exact events and one log
    // line. An empty login reply marks a row where the check already ends the session.
    // AccountExists may be the text "true" or the number 1. Status 403 gives InvalidPassword,
    // while 401, 411, 420 and a refused login raise no event and show only in the log.
    const struct {
        const char* Check;
        const char* Login;
        QStringList Events;
        const char* LogLine;
    } cases[] = {
        {R"({"Status":"200","AccountExists":"false"})",
         "",
         {"NoAccount"},
         "Step 3: No account found for jan@x.nl"},
        {R"({"Status":"200","AccountExists":1})",
         R"({"Status":"403","ErrorMessage":"wrong"})",
         {"InvalidPassword"},
         "Step 3: request login: wrong (403)"},
        {R"({"Status":"200","AccountExists":1})",
         R"({"Status":"401","ErrorMessage":"a"})",
         {},
         "Step 3: request login: a (401)"},
        {R"({"Status":"200","AccountExists":1})",
         R"({"Status":"411","ErrorMessage":"b"})",
         {},
         "Step 3: request login: b (411)"},
        {R"({"Status":"200","AccountExists":1})",
         R"({"Status":"420","ErrorMessage":"c"})",
         {},
         "Step 3: request login: c (420)"},
        {R"({"Status":"500","ErrorMessage":"down"})",
         "",
         {"UnknownError"},
         "Step 2: check username for jan@x.nl: down (500)"},
        {R"({"Status":"200","AccountExists":1})",
         R"({"Status":"200","LoggedIn":"false"})",
         {},
         "Step 3: request login"},
    };
    // The replies of the case under way; the cases are fixed before the server starts.
    std::atomic<size_t> current{0};
    // Runs on a server thread and holds references to the locals, which is why the index is
    // atomic.
    Server.On("POST", "v3/default.aspx", [&](const httplib::Request& aReq, httplib::Response& aRes) {
        const auto body = nlohmann::json::parse(aReq.body);
        const auto& c = cases[current.load()];
        aRes.set_content(body.value("Type", "") == "CheckUserName" ? c.Check : c.Login, "application/json");
    });
    TStopServerFirst stopFirst{Server};
    Begin();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // Set before the session starts; the previous one has ended by then, so no request can see
        // the wrong row.
        current = i;
        // The direct call at the end of the previous round left the counter at 1.
        OwnErrors = 0;
        const TSessionOutcome outcome = Run("jan@x.nl", "pw");
        EXPECT_EQ(outcome.Events, c.Events) << c.Login;
        EXPECT_TRUE(outcome.Log.contains(QString::fromUtf8(c.LogLine)))
            << outcome.Log.join("|").toStdString();
        EXPECT_FALSE(HasValidToken);
        EXPECT_TRUE(Fatal.isEmpty());
        // The module's own error handler is back and was not called during the session.
        EXPECT_EQ(OwnErrors, 0);
        Module.OnErrorStatusEvent(&Module, 1, QString());
        EXPECT_EQ(OwnErrors, 1);
    }
}

TEST_F(ZevroSession, NoCredentialsAndStopRequestSendNothing) {
    ServeSession(Server, R"({"Status":"200","AccountExists":"true"})",
                 R"({"Status":"200","LoggedIn":"true"})");
    TStopServerFirst stopFirst{Server};
    Begin();
    // A missing e-mail address or password counts as no account and is reported without asking the
    // server.
    EXPECT_EQ(Run(QString(), "pw").Events, QStringList{"NoAccount"});
    EXPECT_EQ(Run("jan@x.nl", QString()).Events, QStringList{"NoAccount"});
    const TSessionOutcome stopped = Run("jan@x.nl", "pw", true);
    EXPECT_TRUE(stopped.Events.isEmpty());
    // The stop is noticed in step 2, before its request goes out, as the empty request list
    // confirms.
    EXPECT_TRUE(stopped.Log.contains("Thread terminated in step Step 2: check username for jan@x.nl"));
    EXPECT_TRUE(Server.Requests().empty());
}

TEST_F(ZevroSession, TransportFailureIsTheThreadsFatalError) {
    TStopServerFirst stopFirst{Server};
    Begin();
    // Nothing normally listens on port 1, so the connection itself fails. Unlike a reply with
    // status 500, this raises no event and ends up in the fatal error.
    Module.SetBaseURL(QStringLiteral("https://127.0.0.1:1/app_webservices/quillmeres"));
    const TSessionOutcome outcome = Run("jan@x.nl", "pw");
    EXPECT_TRUE(outcome.Events.isEmpty());
    EXPECT_TRUE(Fatal.startsWith(QLatin1String("REST request failed: "))) << Fatal.toStdString();
    // The module's own handler must be back after a failed session too.
    Module.OnErrorStatusEvent(&Module, 1, QString());
    EXPECT_EQ(OwnErrors, 1);
    // The lock is free again.
    EXPECT_TRUE(Module.Monitor().try_lock());
    Module.Monitor().unlock();
}

TEST(ZevroSessionModule, RefusedWithoutModule) {
    // Without a module argument the constructor depends on this global, so it has to be null for
    // the exception to be expected.
    ASSERT_EQ(ZevroAPIDataModule, nullptr);
    EXPECT_THROW(TZevroAPI_InitializeSession worker(true), EQuillError);
}

TEST_F(ZevroSession, ShipDataWorkersHandOverCopies) {
    Server.Reply("GET", "V4/api/boat", R"({"Status":"200","boatName":"Zwaan","boatLength":"12.5"})");
    Server.Reply("POST", "V4/api/boat", R"({"code":200,"message":"ok"})");
    TStopServerFirst stopFirst{Server};
    Begin();
    TZevroShipData received;
    bool downloaded = false, uploaded = false, ended = false;
    {
        // The block destroys the worker before the data is checked, so the values must live in the
        // copy.
        TZevroAPI_DownloadShipData download(true, &Module);
        download.SetOnShipDataDownloaded([&](TObject*, const TZevroShipData& aData) {
            received = aData;
            downloaded = true;
        });
        download.SetOnTerminate([&](TObject*) { ended = true; });
        download.Start();
        ASSERT_TRUE(WaitFor([&] { return ended; }));
    }
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(received.BoatName, QStringLiteral("Zwaan"));
    EXPECT_FLOAT_EQ(received.BoatLength, 12.5f);

    // Reused by the second wait, which would otherwise succeed at once.
    ended = false;
    received.BoatName = QStringLiteral("Zwaan II");
    {
        TZevroAPI_UploadShipData upload(true, &Module);
        upload.SetShipData(received);
        upload.SetOnShipDataUploaded([&](TObject*) { uploaded = true; });
        upload.SetOnTerminate([&](TObject*) { ended = true; });
        upload.Start();
        ASSERT_TRUE(WaitFor([&] { return ended; }));
    }
    EXPECT_TRUE(uploaded);
    const auto body = nlohmann::json::parse(Server.Requests().back().Body);
    EXPECT_EQ(body["boatName"], "Zwaan II");
    // The length arrived as the text "12.5" and is sent back as text with two decimals.
    EXPECT_EQ(body["boatLength"], "12.50");
}

// The main thread and two workers on one module at once: the calls queue up on the module's
// lock, every outcome arrives, and nothing waits for the main thread while holding the lock.
TEST_F(ZevroSession, MainThreadAndTwoWorkersShareTheModule) {
    ServeSession(Server, R"({"Status":"200","AccountExists":"true"})",
                 R"({"Status":"200","LoggedIn":"true"})");
    Server.Reply("GET", "V4/api/boat", R"({"Status":"200","boatName":"Zwaan","boatLength":"7.25"})");
    Server.Reply("GET", "routes/api/myroutes", R"({"Status":"200","routes":[{"name":"A"}]})");
    TStopServerFirst stopFirst{Server};
    Begin();
    TSessionOutcome session;
    TZevroAPI_InitializeSession worker(true, &Module);
    Observe(worker, session);
    worker.SetEMail("jan@x.nl");
    worker.SetPassword("pw");
    bool shipEnded = false;
    TZevroShipData ship;
    TZevroAPI_DownloadShipData download(true, &Module);
    download.SetOnShipDataDownloaded([&](TObject*, const TZevroShipData& aData) { ship = aData; });
    download.SetOnTerminate([&](TObject*) { shipEnded = true; });
    worker.Start();
    download.Start();
    int lists = 0;
    for (int i = 0; i < 3; ++i) {
        Module.OverrideToken(QStringLiteral("T"));
        // Held over both the request and the count, so no worker can use the module in between. It
        // is released each round, which gives the workers their turn.
        std::lock_guard guard(Module.Monitor());
        if (Module.GetMyRoutesList() && Module.RemoteRoutes().Count() == 1)
            ++lists;
        (void)Module.LoggedIn();
    }
    EXPECT_EQ(lists, 3);
    // Both workers must have ended before the locals that their handlers refer to are read.
    ASSERT_TRUE(WaitFor([&] { return session.Ended && shipEnded; }));
    EXPECT_EQ(session.Events, QStringList({"Token", "Validated"}));
    EXPECT_FLOAT_EQ(ship.BoatLength, 7.25f);
}

} // namespace
