// The URL tester against loopback servers: each test adds the address, code and message of the
// probe to the memo, and the window stays responsive while the probe runs.

#include "TestSupport.h"
#include "uFormURLTester.h"

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTimer>
#include <QToolButton>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

QString RunTest(TFormURLTester& aForm, const QString& aURL) {
    bool tested = false;
    aForm.OnTested = [&] { tested = true; };
    aForm.SetURL(aURL);
    aForm.btnGo->click();
    EXPECT_TRUE(WaitFor([&] { return tested; }, std::chrono::seconds(20))) << aURL.toStdString();
    aForm.OnTested = nullptr;
    return aForm.memo->toPlainText();
}

// A port nobody listens on: bound, then closed again.
int ClosedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const int port = server.serverPort();
    server.close();
    return port;
}

} // namespace

TEST(FormURLTesterTest, EachTestAddsTheAddressCodeAndMessage) {
    THttpTestServer server;
    server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("fine", "text/plain");
    });
    server.Start();
    const QString closed = QStringLiteral("http://127.0.0.1:%1/none").arg(ClosedPort());
    struct TCase {
        QString Url;
        QString Lines;
    };
    const TCase cases[] = {
        {QString(), QStringLiteral("URL: \nCode: 0\nMessage: The URL to test is empty. Test aborted.")},
        {server.Url(QStringLiteral("/ok")),
         QStringLiteral("URL: %1\nCode: 0\nMessage: ").arg(server.Url("/ok"))},
        {closed, QStringLiteral("URL: %1\nCode: 0\nMessage: No response received: %1").arg(closed)},
    };
    TFormURLTester form(nullptr);
    form.show();
    QString all;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Url.toStdString());
        const QString text = RunTest(form, c.Url);
        // The memo is never cleared: each test adds its three lines.
        all += (all.isEmpty() ? QString() : QStringLiteral("\n")) + c.Lines;
        EXPECT_EQ(text.toStdString(), all.toStdString());
    }
    // What the user reads is on the screen: dark text on the memo's light background.
    const QImage image = form.memo->viewport()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height() / 2; ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 50);
    EXPECT_GT(qGray(image.pixel(image.width() - 3, image.height() - 3)), 200);
    server.Stop();
}

TEST(FormURLTesterTest, TheWindowStaysResponsiveWhileTheServerIsSlow) {
    std::atomic<bool> release{false};
    THttpTestServer server;
    server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        for (int i = 0; i < 300 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.status = 200;
    });
    server.Start();
    TFormURLTester form(nullptr);
    form.show();
    form.SetURL(server.Url(QStringLiteral("/slow")));
    form.btnGo->click();
    EXPECT_TRUE(form.Testing());
    EXPECT_FALSE(form.btnGo->isEnabled());
    // The event loop runs on while the probe waits for the server.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    EXPECT_TRUE(WaitFor([&] { return ticks >= 5; }, std::chrono::seconds(2)));
    EXPECT_TRUE(form.memo->toPlainText().isEmpty());
    form.btnGo->click(); // disabled: no second probe
    release = true;
    EXPECT_TRUE(WaitFor([&] { return !form.Testing(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(form.btnGo->isEnabled());
    EXPECT_EQ(form.memo->toPlainText().count(QStringLiteral("URL: ")), 1);
    server.Stop();
}

// A window closed while its probe runs drops the result; nothing reaches the freed window.
TEST(FormURLTesterTest, AWindowFreedDuringTheProbeIsNotReached) {
    std::atomic<bool> release{false};
    THttpTestServer server;
    server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        for (int i = 0; i < 300 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.status = 200;
    });
    server.Start();
    auto form = std::make_unique<TFormURLTester>(nullptr);
    form->SetURL(server.Url(QStringLiteral("/slow")));
    form->btnGo->click();
    form.reset();
    release = true;
    EXPECT_TRUE(WaitFor([&] { return server.Requests().size() >= 1; }, std::chrono::seconds(10)));
    // The result's queued call runs and finds no window (ASan would tell otherwise).
    bool drained = false;
    QTimer::singleShot(300, [&] { drained = true; });
    EXPECT_TRUE(WaitFor([&] { return drained; }, std::chrono::seconds(5)));
    server.Stop();
}
