// The asynchronous HTTP core on the main thread's own event loop against a loopback server:
// starting returns at once and the answer comes through the callback, an abort ends a call in
// progress (the callback still comes, once), and the size cap holds for announced and
// unannounced bodies.
#include "uHttpRequest.h"

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QPointer>

#include <httplib.h>

#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct TAnswer {
    // Empty until the callback has run, which is what the tests wait for.
    std::optional<THttpOutcome> Outcome;
    int Calls = 0;
    QByteArray Body;
};

// The callback keeps a reference to aAnswer, so the answer has to outlive the request. Returning
// true asks for more data.
THttpCall CallTo(const THttpTestServer& aServer, const char* aPath, TAnswer& aAnswer) {
    THttpCall call;
    call.Url = QUrl(aServer.Url(QString::fromLatin1(aPath)));
    call.OnData = [&aAnswer](const QByteArray& aData) {
        aAnswer.Body += aData;
        return true;
    };
    return call;
}

THttpRequest::TOnDone Into(TAnswer& aAnswer) {
    return [&aAnswer](const THttpOutcome& aOutcome) {
        aAnswer.Outcome = aOutcome;
        // Counted separately because a second callback would merely overwrite Outcome and go
        // unnoticed.
        ++aAnswer.Calls;
    };
}

} // namespace

TEST(HttpRequest, TheAnswerComesThroughTheCallbackAndAnAbortEndsTheCall) {
    THttpTestServer server;
    server.Get("/slow", [](const httplib::Request&, httplib::Response& aRes) {
        // Twice the 300 ms allowed for Start below, so a Start that waited for the answer could
        // not pass.
        std::this_thread::sleep_for(600ms);
        aRes.set_content("late", "text/plain");
    });
    server.Get("/held", [](const httplib::Request&, httplib::Response& aRes) {
        SetDribblingContent(aRes, std::string(40, 'x'), 100ms, "text/plain");
    });
    server.Start();

    TAnswer slow;
    QElapsedTimer clock;
    clock.start();
    // A QPointer becomes null when its object is deleted, so the test can see the request go
    // without owning it.
    QPointer<THttpRequest> request = THttpRequest::Start(CallTo(server, "/slow", slow), Into(slow));
    EXPECT_LT(clock.elapsed(), 300) << "starting never waits for the server";
    EXPECT_FALSE(slow.Outcome);
    ASSERT_TRUE(WaitFor([&] { return slow.Outcome.has_value(); }));
    EXPECT_TRUE(slow.Outcome->Completed);
    EXPECT_EQ(slow.Outcome->Head.Status, 200);
    EXPECT_EQ(slow.Body, "late");
    ASSERT_TRUE(WaitFor([&] { return request.isNull(); })) << "the request goes once it has answered";

    TAnswer held;
    request = THttpRequest::Start(CallTo(server, "/held", held), Into(held));
    // Aborting only after some of the body has arrived makes sure that a running transfer is
    // stopped.
    ASSERT_TRUE(WaitFor([&] { return !held.Body.isEmpty(); }));
    ASSERT_FALSE(request.isNull());
    request->Abort();
    ASSERT_TRUE(WaitFor([&] { return held.Outcome.has_value(); }, 2s));
    EXPECT_TRUE(held.Outcome->StoppedByCaller);
    EXPECT_FALSE(held.Outcome->Completed);
    ASSERT_TRUE(WaitFor([&] { return request.isNull(); })) << "gone after its answer: nothing more arrives";
    // Checked after the request is gone, when no late second callback can follow.
    EXPECT_EQ(held.Calls, 1);
}

TEST(HttpRequest, TheSizeCapHoldsForAnnouncedAndUnannouncedBodies) {
    THttpTestServer server;
    server.Get("/announced", [](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_content(std::string(5000, 'a'), "text/plain");
    });
    server.Get("/chunked", [](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_chunked_content_provider("text/plain", [](size_t aOffset, httplib::DataSink& aSink) {
            // Ten blocks of 500 bytes, at offsets 0 to 4500, make 5000 bytes without an announced
            // length. With a cap of 1000 the first two blocks just fit, and the third would bring
            // the total to 1500.
            if (aOffset >= 5000) {
                aSink.done();
                return true;
            }
            return aSink.write(std::string(500, 'c').data(), 500);
        });
    });
    server.Get("/small", [](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_content(std::string(1000, 's'), "text/plain");
    });
    server.Start();
    struct {
        const char* Path;
        bool TooLarge;
        const char* Why;
    } const cases[] = {
        {"/announced", true, "refused by its Content-Length, before the body"},
        {"/chunked", true, "refused once what arrived passes the cap"},
        {"/small", false, "a body at the cap or below is whole"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TAnswer answer;
        THttpCall call = CallTo(server, c.Path, answer);
        // Equal to the size of /small, so that row shows that the limit itself is still allowed.
        call.MaxBytes = 1000;
        THttpRequest::Start(call, Into(answer));
        ASSERT_TRUE(WaitFor([&] { return answer.Outcome.has_value(); }));
        EXPECT_EQ(answer.Outcome->TooLarge, c.TooLarge) << answer.Outcome->ErrorText.toStdString();
        EXPECT_EQ(answer.Outcome->Completed, !c.TooLarge);
        // Holds for refused bodies too: data beyond the cap must not reach OnData, even when it
        // arrives before the call is ended.
        EXPECT_LE(answer.Body.size(), 1000);
        if (c.TooLarge) {
            EXPECT_TRUE(answer.Outcome->ErrorText.contains(QStringLiteral("larger than 1000 bytes")));
        }
    }
}
