// The first-run wizard: where it starts, the welcome titles (driven by firing their timer),
// the offline path, the register offer against the loopback account service, and what Escape
// hands back.

#include "AccountTestServer.h"
#include "SettingsTestSupport.h"
#include "SilentServiceHost.h"

#include "uCheckInternet.h"
#include "uDlgFirstTime.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Saves what the test sees when QFMX_SCREENSHOT_DIR names a folder (for looking at the pages).
inline void SaveShot(QWidget* aWidget, const QString& aName) {
    // With the variable unset or empty nothing is written, and the tests do not depend on the
    // picture being saved.
    const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        aWidget->grab().toImage().save(QDir(dir).filePath(aName));
}

// Fixture that swaps the global CheckInternet for its own Checker and answers account requests
// from a local server that Module is prepared for. Tests steer the replies through the atomics,
// which have to be set before the click whose request they should affect.
class FirstTimeWizard : public ::testing::Test {
protected:
    void SetUp() override {
        // CheckInternet is a global pointer. It is kept here and put back in TearDown, because
        // Checker dies with the fixture and the pointer would otherwise dangle in the next test.
        fSaved = CheckInternet;
        CheckInternet = &Checker;
        // By default the services are not asked for real; UseServicesHost turns that on for the
        // tests that need it.
        Checker.SetSkipTest(true);
        Server.On("POST", "v3/default.aspx", [this](const httplib::Request& aReq, httplib::Response& aRes) {
            // With exceptions switched off, a malformed body gives a discarded value. is_object is
            // then false, the type stays empty and the plain status reply goes out.
            const auto body = nlohmann::json::parse(aReq.body, nullptr, false);
            const std::string type =
                body.is_object() && body.contains("Type") ? body["Type"].get<std::string>() : "";
            std::string reply = R"({"Status":"200"})";
            if (type == "CheckUserName")
                reply = Exists ? R"({"Status":"200","AccountExists":"True"})"
                               : R"({"Status":"200","AccountExists":"False"})";
            else if (type == "AccountLogin") {
                // Counted before the delay, so a test that sees Logins reach 1 knows the request
                // has arrived while its answer is still being held.
                ++Logins;
                // The service's own slowness, not a wait of the test.
                if (const int delay = LoginDelayMs; delay > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                reply = GoodPassword ? R"({"Status":"200","LoggedIn":"True"})"
                                     : R"({"Status":"200","LoggedIn":"False"})";
            } else if (type == "AccountCreate")
                reply = R"({"Status":"200","LoggedIn":"True"})";
            aRes.set_content(reply, "application/json");
        });
        // The handler is registered before the server starts, and PrepareModule receives the
        // server already running.
        Server.Start();
        PrepareModule(Module, Server);
    }
    void TearDown() override {
        // The handler reads the atomics through this. Members are destroyed in reverse order, so
        // the atomics go before Server does; stopping here ends the handling while they still
        // exist.
        Server.Stop();
        CheckInternet = fSaved;
        // The hosts are set through static calls and would carry over to the next test after
        // UseServicesHost.
        TInternetServiceHelper::ResetHosts();
    }
    // The services the wizard needs, asked for real on aHost.
    void UseServicesHost(const char* aHost) {
        // All three settings get the same host, so the services behind them share one behaviour.
        // The skip is lifted last, when no setting points elsewhere any more.
        for (TServiceHostSetting setting :
             {TServiceHostSetting::hsUpdateServer, TServiceHostSetting::hsWebshop,
              TServiceHostSetting::hsCloudService})
            TInternetServiceHelper::SetHost(setting, QString::fromLatin1(aHost));
        Checker.SetSkipTest(false);
    }
    // Answers come in order: once a later question's is in, the earlier ones have come.
    void WaitForTheCheckersAnswers() {
        QObject later;
        bool answered = false;
        Checker.RequestServicesAvailableAsync(TInternetServices{TInternetService::isKestravaUpdateService},
                                              &later, [&](bool, TInternetServices) { answered = true; });
        // A failed ASSERT leaves just this helper and not the calling test, which goes on with its
        // next line. The same holds for ClickOK and NextTitle.
        ASSERT_TRUE(WaitFor([&] { return answered; }, std::chrono::seconds(30)));
    }
    // The OK button, and the wizard's answer once the account service has replied.
    static void ClickOK(TDlgFirstTime& aDlg) {
        // Calls the slot directly, then waits for Busy to drop. If the step needed no answer from
        // a service, the wait succeeds at once.
        aDlg.btnOKClick();
        ASSERT_TRUE(WaitFor([&] { return !aDlg.Busy(); }, std::chrono::seconds(20)));
    }
    // Lets the welcome timer fire at once and both fades run out.
    void NextTitle(TDlgFirstTime& aDlg) {
        ASSERT_TRUE(aDlg.timerWelcome->isActive());
        const QString before = aDlg.lblTitle->text();
        // Changing the interval of a running QTimer restarts it, so with 0 it fires on the next
        // turn of the event loop instead of after the normal pause.
        aDlg.timerWelcome->setInterval(0);
        ASSERT_TRUE(WaitFor([&] { return aDlg.lblTitle->text() != before; }, std::chrono::seconds(3)));
        // Put back as soon as the text has changed; an interval of 0 would run through the titles
        // without a pause.
        aDlg.timerWelcome->setInterval(2500);
        // Both conditions are needed to leave the wizard at rest: the next call starts by
        // asserting that the timer is active, and a fade still running would mix two title
        // changes.
        ASSERT_TRUE(WaitFor(
            [&] {
                return aDlg.timerWelcome->isActive() &&
                       aDlg.aniTitleFadeIn->state() == QAbstractAnimation::Stopped;
            },
            std::chrono::seconds(3)));
    }

    TCheckInternet Checker;
    TAccountServer Server;
    TZevroAPIDataModule Module;
    // Atomic because the test thread sets these while the server handles requests on another
    // thread; the slow login tests rely on the two running side by side.
    std::atomic<bool> Exists{false}, GoodPassword{true};
    std::atomic<int> LoginDelayMs{0};
    std::atomic<int> Logins{0}; // login requests the service received

private:
    TCheckInternet* fSaved = nullptr;
};

} // namespace

TEST_F(FirstTimeWizard, SkippingTheLanguageStartsAtTheEMailAndBackStartsTheTitles) {
    TDlgFirstTime dlg(nullptr, &Module);
    dlg.SetSkipChooseLanguage(true);
    // The dialog must be shown before the checks on btnBack, since isVisible is false for a child
    // of a hidden window.
    dlg.show();
    EXPECT_EQ(dlg.tcMain->currentWidget(), dlg.tiAccount);
    EXPECT_EQ(dlg.tcAccount->currentWidget(), dlg.tiEMail);
    EXPECT_TRUE(dlg.btnBack->isVisible());
    EXPECT_FALSE(dlg.timerWelcome->isActive());
    dlg.btnBack->click();
    EXPECT_EQ(dlg.tcMain->currentWidget(), dlg.tiLanguage);
    EXPECT_TRUE(dlg.timerWelcome->isActive());
    EXPECT_FALSE(dlg.btnBack->isVisible());
}

TEST_F(FirstTimeWizard, TheTitlesCycleOnTheLanguageTabAndStopElsewhere) {
    TDlgFirstTime dlg(nullptr, &Module);
    dlg.SetSkipChooseLanguage(false);
    dlg.show();
    // The last entry repeats the first: four steps from index 0 go through 1, 2 and 3 and wrap
    // back to 0. Neighbours differ, which NextTitle needs to notice a change.
    const char* expected[] = {"Welkom bij de Quillmeres App!", "Welcome to the Quillmeres App!",
                              "Willkommen bei der Quillmeres-App!",
                              "Bienvenue dans l'application Quillmeres!", "Welkom bij de Quillmeres App!"};
    EXPECT_EQ(dlg.lblTitle->text(), QString::fromUtf8(expected[0]));
    SaveShot(&dlg, QStringLiteral("wizard-language.png"));
    for (int i = 1; i < 5; ++i) {
        NextTitle(dlg);
        EXPECT_EQ(dlg.lblTitle->text(), QString::fromUtf8(expected[i])) << i;
    }
    dlg.btnGotoAccount->click();
    EXPECT_FALSE(dlg.timerWelcome->isActive());
    // The last step had already wrapped to the first title, so leaving the language tab has to
    // keep that text.
    EXPECT_EQ(dlg.lblTitle->text(), QString::fromUtf8(expected[0]));
    SaveShot(&dlg, QStringLiteral("wizard-email.png"));

    struct {
        const char* Code;
        // Case and region do not matter: "EN" and "en-GB" both give 1. An unknown code such as
        // "xx" and an empty one fall back to index 0.
        int Index;
    } const codes[] = {{"EN", 1}, {"en-GB", 1}, {"de", 2}, {"fr", 3}, {"xx", 0}, {"", 0}};
    for (const auto& c : codes) {
        dlg.ShowWelcomeTitle(QString::fromLatin1(c.Code));
        EXPECT_EQ(dlg.WelcomeIndex(), c.Index) << c.Code;
    }
}

TEST_F(FirstTimeWizard, OfflineItCollectsBothValuesWithoutAsking) {
    // Offline, each OK finishes within the call, so the checks follow btnOKClick directly without
    // waiting for Busy.
    Checker.SetOfflineByUser(true);
    TDlgFirstTime dlg(nullptr, &Module);
    dlg.SetSkipChooseLanguage(true);
    dlg.show();
    // The address format is checked offline too: the error appears and the wizard stays on the
    // e-mail page.
    dlg.editEMail->setText(QStringLiteral("geen adres"));
    dlg.btnOKClick();
    EXPECT_EQ(dlg.lblEmail_Error->text(), QStringLiteral("Ongeldig email adres"));
    EXPECT_EQ(dlg.tcAccount->currentWidget(), dlg.tiEMail);
    dlg.editEMail->setText(QStringLiteral("  jan@example.org "));
    dlg.btnOKClick();
    EXPECT_EQ(dlg.tcAccount->currentWidget(), dlg.tiPassword);
    dlg.editPassword->setText(QStringLiteral(" geheim "));
    dlg.btnOKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.EMail(), QStringLiteral("jan@example.org"));
    EXPECT_EQ(dlg.Password(), QStringLiteral("geheim"));
    EXPECT_TRUE(Server.Requests().empty());
}

TEST_F(FirstTimeWizard, AnUnknownAddressGetsTheRegisterOfferAndTypingHidesIt) {
    TDlgFirstTime dlg(nullptr, &Module);
    dlg.SetSkipChooseLanguage(true);
    dlg.show();
    // Exists is still false, so the service reports that there is no such account.
    dlg.editEMail->setText(QStringLiteral("nieuw@example.org"));
    ClickOK(dlg);
    EXPECT_TRUE(dlg.layoutRegister->isVisible());
    EXPECT_TRUE(dlg.txtBody->text().startsWith(QStringLiteral("We vonden geen account")));
    EXPECT_TRUE(dlg.btnOK->isEnabled());
    SaveShot(&dlg, QStringLiteral("wizard-register-offer.png"));
    // Dropping one letter is enough: the offer belonged to the address that was asked about, not
    // to the one now in the field.
    dlg.editEMail->setText(QStringLiteral("nieuw@example.or"));
    EXPECT_FALSE(dlg.layoutRegister->isVisible());

    dlg.editEMail->setText(QStringLiteral("nieuw@example.org"));
    ClickOK(dlg);
    dlg.btnRegister->click();
    EXPECT_TRUE(dlg.NeedsNewAccount());
    EXPECT_EQ(dlg.tcAccount->currentWidget(), dlg.tiPassword);
    // Someone registering has no earlier password to recover, so that part of the password page is
    // hidden.
    EXPECT_FALSE(dlg.layoutForgotPassword->isVisible());
    // The space inside the password has to survive, as trimming concerns the ends alone.
    dlg.editPassword->setText(QStringLiteral("Zeil 1"));
    ClickOK(dlg);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Password(), QStringLiteral("Zeil 1"));
}

TEST_F(FirstTimeWizard, AWrongPasswordShowsTheLoginFailureInRed) {
    // Exists brings the wizard to the password page; GoodPassword then makes the service refuse
    // the login there.
    Exists = true;
    GoodPassword = false;
    TDlgFirstTime dlg(nullptr, &Module);
    dlg.SetSkipChooseLanguage(true);
    dlg.show();
    dlg.editEMail->setText(QStringLiteral("jan@example.org"));
    ClickOK(dlg);
    ASSERT_EQ(dlg.tcAccount->currentWidget(), dlg.tiPassword);
    dlg.editPassword->setText(QStringLiteral("fout"));
    ClickOK(dlg);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.txtBody->text().startsWith(QStringLiteral("We konden je niet inloggen")));
    QApplication::processEvents();
    const QImage shot = dlg.grab().toImage();
    // The label's rectangle in the dialog's coordinates, the same ones the grabbed picture uses.
    // QRect's bottom() and right() still belong to the rectangle, hence <= in the loops.
    const QRect r(dlg.txtBody->mapTo(&dlg, QPoint(0, 0)), dlg.txtBody->size());
    int red = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            // The picture is in device pixels: at a ratio of 2 the logical point 10, 20 is read at
            // 20, 40.
            const QColor c = shot.pixelColor(x * shot.devicePixelRatio(), y * shot.devicePixelRatio());
            // The condition adds 1 for a strongly red pixel and 0 for any other.
            red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    EXPECT_GT(red, 10);
    SaveShot(&dlg, QStringLiteral("wizard-login-failed.png"));
    // The field held "fout", but a refused password is not handed out by Password().
    EXPECT_TRUE(dlg.Password().isEmpty());
}

TEST_F(FirstTimeWizard, TheWindowStaysLiveWhileASlowServiceHoldsTheLogin) {
    Exists = true;
    // Must stay well above the limits below: the click has to return within 1000 ms and the typing
    // has to be done before 2500 ms, while the reply is still 500 ms or more away.
    LoginDelayMs = 3000;
    TDlgFirstTime dlg(nullptr, &Module);
    dlg.SetSkipChooseLanguage(true);
    dlg.show();
    dlg.editEMail->setText(QStringLiteral("jan@example.org"));
    ClickOK(dlg);
    ASSERT_EQ(dlg.tcAccount->currentWidget(), dlg.tiPassword);
    dlg.editPassword->setText(QStringLiteral("Zeil 1"));
    QElapsedTimer clock;
    clock.start();
    dlg.btnOKClick();
    EXPECT_LT(clock.elapsed(), 1000) << "the click returns while the service thinks";
    EXPECT_TRUE(dlg.Busy());
    EXPECT_FALSE(dlg.btnOK->isEnabled());
    // WaitFor also gives the wizard time to get its request out; without this the checks could run
    // before the login reached the service.
    ASSERT_TRUE(WaitFor([&] { return Logins.load() == 1; })); // the login is under way

    // While the login is held: typing reaches the field and shows on the screen.
    const QImage before = dlg.grab().toImage();
    // setText left the cursor at the end, so the ten zeros follow the 1: "Zeil 1" becomes "Zeil
    // 10000000000".
    QTest::keyClicks(dlg.editPassword, QStringLiteral("0000000000"));
    ASSERT_TRUE(WaitFor([&] { return dlg.editPassword->text() == QStringLiteral("Zeil 10000000000"); },
                        std::chrono::seconds(1)));
    QApplication::processEvents();
    const QImage during = dlg.grab().toImage();
    const QRect field(dlg.editPassword->mapTo(&dlg, QPoint(0, 0)), dlg.editPassword->size());
    const qreal ratio = during.devicePixelRatio();
    // QImage::copy counts in device pixels, so position and size are both scaled. Comparing this
    // part alone keeps changes elsewhere in the window out of the result.
    const QRect pixels(field.topLeft() * ratio, field.size() * ratio);
    EXPECT_NE(before.copy(pixels), during.copy(pixels)) << "the field repainted with the new dots";
    EXPECT_TRUE(dlg.Busy()) << "and the login is still being held";
    // Less than the service's delay, which shows that the typing and repainting happened during
    // the login and not after it.
    EXPECT_LT(clock.elapsed(), 2500);

    ASSERT_TRUE(WaitFor([&] { return !dlg.Busy(); }, std::chrono::seconds(20)));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The expected password includes the digits typed after OK was clicked.
    EXPECT_EQ(dlg.Password(), QStringLiteral("Zeil 10000000000"));
}

TEST_F(FirstTimeWizard, ClosingDuringASlowLoginDoesNotWaitForIt) {
    Exists = true;
    // Far above the 2000 ms allowed for the destruction, so a destructor that waited for the reply
    // would fail the check.
    LoginDelayMs = 5000;
    // Held by pointer so that reset() can destroy the wizard at a chosen moment and be timed.
    auto dlg = std::make_unique<TDlgFirstTime>(nullptr, &Module);
    dlg->SetSkipChooseLanguage(true);
    dlg->show();
    dlg->editEMail->setText(QStringLiteral("jan@example.org"));
    ClickOK(*dlg);
    dlg->editPassword->setText(QStringLiteral("Zeil 1"));
    dlg->btnOKClick();
    ASSERT_TRUE(WaitFor([&] { return Logins.load() == 1; })); // the login is under way
    ASSERT_TRUE(dlg->Busy());
    QElapsedTimer clock;
    clock.start();
    dlg.reset();
    EXPECT_LT(clock.elapsed(), 2000) << "the request in progress was cancelled";
    QApplication::processEvents(); // the queued answer finds no wizard
}

TEST_F(FirstTimeWizard, EscapeEndsWithCancelAndMsgReturnsWhatWasStored) {
    Checker.SetOfflineByUser(true);
    // The second run shows that the first left nothing behind that stops the wizard from being
    // opened again with the same module.
    for (int run = 0; run < 2; ++run) {
        TDlgFirstTime* seen = nullptr;
        // Msg does not return until the wizard ends, so the user's actions are queued beforehand
        // and run inside its event loop.
        QTimer::singleShot(0, [&] {
            // The wizard is created inside Msg, and this static pointer is the way to reach it.
            // After Msg returns it must be null again.
            seen = TDlgFirstTime::DlgFirstTime;
            ASSERT_NE(seen, nullptr);
            seen->editEMail->setText(QStringLiteral("jan@example.org"));
            // Offline, this stores the address at once and moves to the password page, so Escape
            // comes with one value collected and the other still missing.
            seen->btnOKClick();
            QTest::keyClick(seen, Qt::Key_Escape);
        });
        // Filled with other text to show that Msg writes both: the address replaces "x", and "y"
        // is emptied because no password was stored.
        QString mail = QStringLiteral("x"), password = QStringLiteral("y");
        const int result = TDlgFirstTime::Msg(mail, password, true, nullptr, &Module);
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(mail, QStringLiteral("jan@example.org"));
        EXPECT_TRUE(password.isEmpty());
        EXPECT_EQ(TDlgFirstTime::DlgFirstTime, nullptr);
    }
    // The module outlives the wizard, so no handler may remain on it once the wizard is gone.
    EXPECT_FALSE(Module.OnErrorStatusEvent);
}

// While the services do not answer the wizard stays live and a second OK does nothing. Their
// answer (no) then collects the address without asking the account service, unless the user
// has gone to another step meanwhile: then the answer is dropped.
TEST_F(FirstTimeWizard, WhileTheServicesAreSlowTheWizardStaysLiveAndTheAnswerDecidesTheStep) {
    TSilentServiceHost silent("127.65.42.1");
    REQUIRE_SILENT_HOST(silent);
    UseServicesHost("127.65.42.1");
    for (const bool goBack : {false, true}) {
        SCOPED_TRACE(goBack ? "the user goes back meanwhile" : "the user waits");
        TDlgFirstTime dlg(nullptr, &Module);
        dlg.SetSkipChooseLanguage(true);
        dlg.show();
        int ticks = 0;
        // Ticks arrive only while the event loop runs. At 50 ms each, the 20 asked for below stand
        // for at least a second of live window.
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(50);
        dlg.editEMail->setText(QStringLiteral("jan@example.org"));
        QElapsedTimer clock;
        clock.start();
        dlg.btnOKClick();
        EXPECT_LT(clock.elapsed(), 1000) << "the click returns while the services are asked";
        EXPECT_TRUE(dlg.Busy());
        EXPECT_FALSE(dlg.btnOK->isEnabled());
        QTest::keyClick(dlg.editEMail, Qt::Key_Return); // OK again: nothing happens
        EXPECT_EQ(dlg.tcAccount->currentWidget(), dlg.tiEMail);
        if (goBack) {
            dlg.btnBack->click();
            EXPECT_EQ(dlg.tcMain->currentWidget(), dlg.tiLanguage);
            // Going back ends the busy state although the earlier question is still open.
            EXPECT_FALSE(dlg.Busy()) << "the step the user went to takes its own OK at once";
            // The first step's answer, once its probes have given up, changes nothing.
            QTest::qWait(8000);
            EXPECT_FALSE(dlg.Busy());
            EXPECT_EQ(dlg.tcMain->currentWidget(), dlg.tiLanguage);
            // The text was typed, but EMail() is filled when the step completes, and a dropped
            // answer does not complete it.
            EXPECT_TRUE(dlg.EMail().isEmpty());
            continue;
        }
        ASSERT_TRUE(WaitFor([&] { return !dlg.Busy(); }, std::chrono::seconds(30)));
        EXPECT_GE(ticks, 20) << "the event loop ran on through both stages of the question";
        EXPECT_TRUE(dlg.btnOK->isEnabled());
        // With the services unavailable the wizard takes the address as it does offline and goes
        // on to the password.
        EXPECT_EQ(dlg.tcAccount->currentWidget(), dlg.tiPassword);
        EXPECT_EQ(dlg.EMail(), QStringLiteral("jan@example.org"));
    }
    // The account server runs apart from the silent host, so it would have recorded any request
    // the wizard sent.
    EXPECT_TRUE(Server.Requests().empty());
}

// A wizard closed while the services are asked goes at once; their answer finds nothing of it.
TEST_F(FirstTimeWizard, AWizardClosedWhileTheServicesAreAskedGoesAtOnce) {
    TSilentServiceHost silent("127.65.42.2");
    REQUIRE_SILENT_HOST(silent);
    UseServicesHost("127.65.42.2");
    // Held by pointer so that the destruction itself can be timed while the question is still
    // open.
    auto dlg = std::make_unique<TDlgFirstTime>(nullptr, &Module);
    dlg->SetSkipChooseLanguage(true);
    dlg->show();
    dlg->editEMail->setText(QStringLiteral("jan@example.org"));
    dlg->btnOKClick();
    ASSERT_TRUE(dlg->Busy());
    QElapsedTimer clock;
    clock.start();
    dlg.reset();
    EXPECT_LT(clock.elapsed(), 1000);
    UseServicesHost("127.65.42.3"); // nothing listens there: the later question is refused at once
    // Runs the event loop until the abandoned question's answer has passed, so a callback that
    // still used the destroyed wizard would run here.
    WaitForTheCheckersAnswers();
    EXPECT_TRUE(Server.Requests().empty());
}
