// The blocking request helper against a loopback HTTP server: the deadline of a whole request
// ends a server that dribbles its answer, counts over redirects, and leaves a prompt answer be.
#include "uBlockingHttp.h"

#include "TestSupport.h"

#include <QElapsedTimer>

#include <httplib.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

THttpOutcome RunOnWorker(const THttpCall& aCall, qint64& aElapsedMs) {
    THttpOutcome outcome;
    QElapsedTimer clock;
    clock.start();
    std::thread worker([&] { outcome = RunHttpCall(aCall); });
    worker.join();
    aElapsedMs = clock.elapsed();
    return outcome;
}

} // namespace

TEST(BlockingHttp, TheDeadlineEndsTheWholeRequest) {
    THttpTestServer server;
    // Sixty bytes at one per 100 ms: never idle for long, six seconds in all.
    server.Get("/dribble", [](const httplib::Request&, httplib::Response& aRes) {
        SetDribblingContent(aRes, std::string(60, 'x'), 100ms);
    });
    // Each hop well within the deadline, both together beyond it.
    server.Get("/hop", [](const httplib::Request&, httplib::Response& aRes) {
        std::this_thread::sleep_for(500ms);
        aRes.set_redirect("/late", 302);
    });
    server.Get("/late", [](const httplib::Request&, httplib::Response& aRes) {
        SetDribblingContent(aRes, std::string(6, 'x'), 100ms);
    });
    server.Get("/prompt", [](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_content("{\"ok\":true}", "application/json");
    });
    server.Start();

    struct TCase {
        const char* Path;
        bool TimedOut;
        const char* Why;
    } cases[] = {
        {"/dribble", true, "a byte now and then never trips the idle time-out, the deadline ends it"},
        {"/hop", true, "the deadline holds for the redirect and its target together"},
        {"/prompt", false, "an answer within the deadline is complete"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        THttpCall call;
        call.Url = QUrl(server.Url(QString::fromLatin1(c.Path)));
        call.ConnectionTimeoutMs = 5000;
        call.ResponseTimeoutMs = 5000;
        call.DeadlineMs = 800;
        QByteArray body;
        call.OnData = [&body](const QByteArray& aData) {
            body += aData;
            return true;
        };
        qint64 elapsed = 0;
        const THttpOutcome outcome = RunOnWorker(call, elapsed);
        EXPECT_EQ(outcome.TimedOut, c.TimedOut) << outcome.ErrorText.toStdString();
        EXPECT_EQ(outcome.Completed, !c.TimedOut);
        if (c.TimedOut) {
            EXPECT_LT(elapsed, 3000) << "ended at the deadline, not when the server was done";
            EXPECT_TRUE(outcome.ErrorText.contains(QStringLiteral("127.0.0.1")) &&
                        outcome.ErrorText.contains(QStringLiteral("did not end within 0.8 s")))
                << outcome.ErrorText.toStdString();
        } else {
            EXPECT_EQ(body, "{\"ok\":true}");
            EXPECT_TRUE(outcome.ErrorText.isEmpty());
        }
    }
}
