// The account page against a loopback account service: which tab opens, the logged-in view,
// the validation texts, the create button's rules and the creation chain with its answers.

#include "AccountTestServer.h"
#include "HeldServicePort.h"
#include "SettingsTestSupport.h"

#include "uAccountSettings.h"
#include "uCheckInternet.h"
#include "uFrameSettings_account.h"
#include "uPalette.h"
#include "uSettingsFactory.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Saves what the test sees when QFMX_SCREENSHOT_DIR names a folder (for looking at the pages).
inline void SaveShot(QWidget* aWidget, const QString& aName) {
    // With the variable unset or empty nothing is grabbed or written. A later shot with the same
    // name replaces the earlier one, so in a test that loops over cases the last case's picture
    // remains.
    const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        aWidget->grab().toImage().save(QDir(dir).filePath(aName));
}

// Pixels of aWidget (inside aPage's picture) close to aColour.
int CountColour(QWidget* aPage, QWidget* aWidget, QColor aColour) {
    // The whole page is grabbed instead of the widget alone, so the text is counted as it is
    // composed with the page behind it.
    const QImage shot = aPage->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    // Widget geometry is in logical units, the picture in device pixels. With a ratio of 2 a label
    // at (10, 20) sized 100 x 15 covers the picture from (20, 40) with 200 x 30 pixels.
    const QRect r(aWidget->mapTo(aPage, QPoint(0, 0)) * ratio, aWidget->size() * ratio);
    int count = 0;
    // bottom() and right() of a QRect lie inside it, hence <=. The tests against the picture's
    // size stop the scan where a widget reaches past the page.
    for (int y = r.top(); y <= r.bottom() && y < shot.height(); ++y)
        for (int x = r.left(); x <= r.right() && x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The margin takes in softened glyph edges. For the colour (128, 0, 0) a pixel counts
            // with red from 89 to 167 and green and blue up to 39.
            if (std::abs(c.red() - aColour.red()) < 40 && std::abs(c.green() - aColour.green()) < 40 &&
                std::abs(c.blue() - aColour.blue()) < 40)
                ++count;
        }
    return count;
}

// Each test gets its own loopback server, module, settings and host widget. A test sets the
// server's answers through the atomic fields, opens the page with Open(), works its widgets and
// reads the outcome from the page, the settings and the counters.
class AccountPage : public ::testing::Test {
protected:
    void SetUp() override {
        // CheckInternet is a global pointer and Checker dies with the fixture, so the old pointer
        // is kept for TearDown to put back; otherwise the next user would follow a dangling one.
        fSavedChecker = CheckInternet;
        CheckInternet = &Checker;
        Checker.SetSkipTest(true);
        // One route serves the whole protocol: the request's kind is in the "Type" field of the
        // JSON body. A kind not named below gets the plain 200 reply, and so does AccountLogout,
        // which is only counted.
        Server.On("POST", "v3/default.aspx", [this](const httplib::Request& aReq, httplib::Response& aRes) {
            // Parsing without exceptions turns a broken body into a discarded value. That is no
            // object, so the type stays empty and the plain reply goes out.
            const auto body = nlohmann::json::parse(aReq.body, nullptr, false);
            const std::string type =
                body.is_object() && body.contains("Type") ? body["Type"].get<std::string>() : "";
            std::string reply = R"({"Status":"200"})";
            if (type == "CheckUserName")
                reply = Exists ? R"({"Status":"200","AccountExists":"True"})"
                               : R"({"Status":"200","AccountExists":"False"})";
            else if (type == "AccountCreate") {
                ++Creations;
                // The count goes up before the comparison. With Refusals416 = 1 the first creation
                // (1 <= 1) is refused and the second (2 <= 1 is false) succeeds; with 0 none is
                // refused.
                reply = Creations <= Refusals416 ? R"({"Status":"416","ErrorMessage":"session expired"})"
                                                 : R"({"Status":"200","LoggedIn":"True"})";
            } else if (type == "AccountLogin")
                reply = LoginRefused ? R"({"Status":"403","ErrorMessage":"wrong password"})"
                                     : R"({"Status":"200","LoggedIn":"True"})";
            else if (type == "AccountLogout")
                ++Logouts;
            aRes.set_content(reply, "application/json");
        });
        Server.Start();
        PrepareModule(Module, Server);
        Area.resize(420, 640);
        // The layout installs itself on Area and is owned by it. Open() relies on it through
        // Area.layout().
        new QVBoxLayout(&Area);
        TFrameSettings_Account::Register();
    }
    void TearDown() override {
        // The page goes first, while the server, the module and the checker it was using still
        // exist. Deleting it also takes it out of Area, so Area does not delete it a second time.
        delete Page;
        Server.Stop();
        CheckInternet = fSavedChecker;
    }
    // The order matters: the stored e-mail chooses the tab, so the settings are filled before the
    // page gets them, and the module and log handler are set by then too. A test that calls this
    // again must delete the earlier page itself, as the pointer is overwritten.
    void Open(const QString& aEMail, const QString& aPassword = QString()) {
        Fixture.Root->AccountSettings()->SetEMail(aEMail);
        Fixture.Root->AccountSettings()->SetPassword(aPassword);
        Page = new TFrameSettings_Account(&Area);
        Area.layout()->addWidget(Page);
        Page->SetDataModule(&Module);
        Page->OnLog = [this](const QString& aMsg, TLogLevel) { PageLog << aMsg; };
        Page->SetAccountSettings(Fixture.Root->AccountSettings());
        // isVisible() is true only when the parents are shown as well, so the visibility checks in
        // the tests need Area on show.
        Area.show();
        QApplication::processEvents();
    }
    void FillNew(const QString& aMail, const QString& aPw1, const QString& aPw2) {
        Page->editEmailNew->setText(aMail);
        // Setting text from code moves no focus, so the handler for leaving the field is called by
        // hand.
        Page->editEmailNewExit();
        Page->editPasswordNew1->setText(aPw1);
        Page->editPasswordNew2->setText(aPw2);
        QApplication::processEvents();
        // The create button's state depends on the answer, so callers may check or click it only
        // after this wait.
        EXPECT_TRUE(WaitFor([this] { return !Page->AskingService(); })); // the service's answer
    }

    // Members are destroyed in reverse order: Area goes before the settings, the module, the
    // server and the checker.
    TNoSessionBus NoBus;
    TCheckInternet Checker;
    TAccountServer Server;
    TZevroAPIDataModule Module;
    // The request handler reads and writes these fields while the test's thread uses them, hence
    // the atomics.
    std::atomic<bool> Exists{false};
    std::atomic<bool> LoginRefused{false};
    // Creations counts each AccountCreate request that arrives, the refused ones included.
    std::atomic<int> Creations{0}, Refusals416{0}, Logouts{0};
    TSettingsFixture Fixture;
    QWidget Area;
    // TearDown deletes this pointer, so a test that deletes the page itself must set it to null.
    TFrameSettings_Account* Page = nullptr;
    // Not cleared by Open(): messages of several pages in one test add up here.
    QStringList PageLog;

private:
    TCheckInternet* fSavedChecker = nullptr;
};

} // namespace

TEST_F(AccountPage, TheStoredEMailChoosesTheTab) {
    Open(QString());
    EXPECT_EQ(Page->tcMain->currentWidget(), Page->tiAccountHome);
    SaveShot(&Area, QStringLiteral("account-home.png"));
    Page->btnLogin->click();
    EXPECT_EQ(Page->tcMain->currentWidget(), Page->tiAccountExisting);
    delete Page;
    Page = nullptr;
    Open(QStringLiteral("jan@example.org"), QStringLiteral("geheim"));
    ASSERT_EQ(Page->tcMain->currentWidget(), Page->tiAccountExisting);
    EXPECT_EQ(Page->editEMail->text(), QStringLiteral("jan@example.org"));
    EXPECT_EQ(Page->editPassword->text(), QStringLiteral("geheim"));
    // Stored credentials alone do not make a login. The module has not logged in, so the tab still
    // offers the password field and no logout.
    EXPECT_FALSE(Page->btnLogout->isVisible());
    EXPECT_TRUE(Page->editPassword->isVisible());
    EXPECT_FALSE(Page->editEMail->isReadOnly());
}

TEST_F(AccountPage, NoSettingsGroupShowsTheErrorTab) {
    // Open() is passed over because it always hands over a settings group. The page gets no module
    // here either, and its own log handler must be set before the call that logs.
    Page = new TFrameSettings_Account(&Area);
    QStringList log;
    Page->OnLog = [&log](const QString& aMsg, TLogLevel) { log << aMsg; };
    Page->SetAccountSettings(nullptr);
    EXPECT_EQ(Page->tcMain->currentWidget(), Page->tiError);
    EXPECT_TRUE(log.join(' ').contains(QStringLiteral("no account settings")));
}

TEST_F(AccountPage, LoggedInHidesThePasswordAndOffersTheLogout) {
    // The login comes before Open(), so the page finds a logged-in module when it builds its view.
    ASSERT_TRUE(Module.Login(QStringLiteral("jan@example.org"), QStringLiteral("geheim")));
    ASSERT_TRUE(Module.LoggedIn());
    Open(QStringLiteral("jan@example.org"), QStringLiteral("geheim"));
    EXPECT_TRUE(Page->btnLogout->isVisible());
    EXPECT_FALSE(Page->editPassword->isVisible());
    EXPECT_FALSE(Page->layoutForgotPassword->isVisible());
    EXPECT_TRUE(Page->editEMail->isReadOnly());
    SaveShot(&Area, QStringLiteral("account-logged-in.png"));

    Page->btnLogout->click();
    // The click only starts the logout; the counter, the tab and the log are settled once the call
    // is no longer busy.
    ASSERT_TRUE(WaitFor([&] { return !Page->AccountCallBusy(); })); // the service's answer
    EXPECT_EQ(Logouts.load(), 1);
    EXPECT_EQ(Page->tcMain->currentWidget(), Page->tiAccountHome);
    EXPECT_TRUE(PageLog.contains(QStringLiteral("Account logged out")));
    // The stored credentials stay.
    EXPECT_EQ(Fixture.Root->AccountSettings()->Password(), QStringLiteral("geheim"));
}

// Enter in the password field logs in with what the tab holds: at once the fields go off and
// "Bezig met inloggen ..." shows, then the outcome: the logged-in tab, or the error under the
// field it concerns, drawn in the error colour.
TEST_F(AccountPage, EnterLogsInAndShowsThatItDoesAndHowItEnded) {
    struct TCase {
        const char* Name;
        bool Exists, Refused;
        const char* Error; // empty: logged in
    };
    // The login that succeeds comes last: the client stays logged in.
    const TCase cases[] = {
        {"no such account", false, false, "Geen account gevonden."},
        {"a wrong password", true, true, "Email en wachtwoord combinatie ongeldig"},
        {"the right password", true, false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Exists = c.Exists;
        LoginRefused = c.Refused;
        delete Page;
        Page = nullptr;
        // Open() stores an empty password, so the one used for the login is what is typed into the
        // field below.
        Open(QStringLiteral("jan@example.org"));
        ASSERT_EQ(Page->tcMain->currentWidget(), Page->tiAccountExisting);
        Page->editPassword->setFocus();
        Page->editPassword->setText(QStringLiteral("geheim"));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers at once and leaves the event with the caller, so it may live on the
        // stack. On return the key has been handled, and the checks below see the busy state
        // before the test waits for the outcome.
        QApplication::sendEvent(Page->editPassword, &press);

        EXPECT_TRUE(Page->LoggingIn());
        EXPECT_TRUE(Page->lblLoginBusy->isVisible());
        EXPECT_EQ(Page->lblLoginBusy->text(), QStringLiteral("Bezig met inloggen ..."));
        EXPECT_FALSE(Page->editPassword->isEnabled());
        SaveShot(&Area, QStringLiteral("account-logging-in.png"));
        ASSERT_TRUE(WaitFor([&] { return !Page->LoggingIn() && !Page->AccountCallBusy(); }));
        QApplication::processEvents();
        EXPECT_FALSE(Page->lblLoginBusy->isVisible());

        if (QString::fromLatin1(c.Error).isEmpty()) {
            EXPECT_TRUE(Module.LoggedIn());
            EXPECT_TRUE(Page->btnLogout->isVisible());
            EXPECT_FALSE(Page->editPassword->isVisible());
            EXPECT_EQ(Fixture.Root->AccountSettings()->EMail(), QStringLiteral("jan@example.org"));
            EXPECT_TRUE(PageLog.contains(QStringLiteral("Account logged in")));
            SaveShot(&Area, QStringLiteral("account-logged-in-by-enter.png"));
            continue;
        }
        // Without an account the fault lies with the e-mail, otherwise with the password, so
        // Exists picks the label.
        QLabel* error = c.Exists ? Page->lblPassword_Error : Page->lblEmail_Error;
        EXPECT_TRUE(error->isVisible());
        EXPECT_TRUE(error->text().contains(QString::fromLatin1(c.Error))) << error->text().toStdString();
        // The pixel count shows that the text is really painted in the error colour, which its
        // text and visibility alone would not prove.
        EXPECT_GT(CountColour(Page, error, TPalette::AccountErrorText), 20);
        EXPECT_TRUE(Page->editPassword->isEnabled());
        EXPECT_FALSE(Module.LoggedIn());
    }
}

// The logout asks the account service first. Until it answers the page stays as it is, the
// button off and a second click adding nothing; then it logs out, or only goes home when the
// service is out of reach.
TEST_F(AccountPage, TheLogoutWaitsForTheServicesAnswer) {
    struct TCase {
        const char* Name;
        bool Offline;
        int Logouts;
    };
    for (const TCase& c : {TCase{"reachable", false, 1}, TCase{"out of reach", true, 0}}) {
        SCOPED_TRACE(c.Name);
        // The counter is shared by both rounds, so it starts from zero in each.
        Logouts = 0;
        ASSERT_TRUE(Module.Login(QStringLiteral("jan@example.org"), QStringLiteral("geheim")));
        Open(QStringLiteral("jan@example.org"), QStringLiteral("geheim"));
        // The checker goes offline only after the login and the opening, so both rounds start from
        // the same logged-in page.
        Checker.SetOfflineByUser(c.Offline);
        Page->btnLogout->click();
        EXPECT_FALSE(Page->btnLogout->isEnabled());
        EXPECT_TRUE(Page->AccountCallBusy());
        // click() does nothing on a disabled button, so the handler is called directly. A second
        // request would make the count 2 instead of 1.
        Page->btnLogoutClick();
        EXPECT_EQ(Page->tcMain->currentWidget(), Page->tiAccountExisting);
        ASSERT_TRUE(WaitFor([&] { return !Page->AccountCallBusy(); }));
        // Out of reach is only what the checker reports; the server still runs. The count of 0
        // therefore shows that the page sent no logout request.
        EXPECT_EQ(Logouts.load(), c.Logouts);
        EXPECT_EQ(Page->tcMain->currentWidget(), Page->tiAccountHome);
        EXPECT_TRUE(Page->btnLogout->isEnabled());
        Checker.SetOfflineByUser(false);
        delete Page;
        Page = nullptr;
    }
}

// A service that keeps the probe waiting: the new-account tab stays live (its fields take
// text, the event loop goes on), the create button stays off and no warning shows until the
// answer, which then shows the warning. A page closed while its question is out gets no answer.
TEST_F(AccountPage, ASlowServiceLeavesTheNewAccountTabLive) {
    THeldServicePort held("127.66.14.2");
    REQUIRE_HELD(held);
    // SetUp has the probe skipped; this test needs it to run, and must say so before the tab is
    // opened and asks.
    Checker.SetSkipTest(false);
    Open(QString());
    Page->btnRegister->click();
    ASSERT_TRUE(Page->AskingService());
    Page->editEmailNew->setText(QStringLiteral("nieuw@example.org"));
    Page->editPasswordNew1->setText(QStringLiteral("pw"));
    // The passwords differ on purpose: the mismatch text can then appear while the question is
    // still out.
    Page->editPasswordNew2->setText(QStringLiteral("pq"));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    // Ten ticks of 20 ms need a running event loop for about 200 ms. A page that blocked while
    // waiting would let none through, and the next line makes sure the question was still open
    // during them.
    ASSERT_TRUE(WaitFor([&] { return ticks >= 10; }));
    ASSERT_TRUE(Page->AskingService());
    EXPECT_TRUE(Page->lblPasswordNew_Error->isVisible()); // the rules are applied meanwhile
    EXPECT_FALSE(Page->btnCreateNewAccount->isEnabled());
    EXPECT_FALSE(Page->lblNoInternet2->isVisible());

    ASSERT_TRUE(WaitFor([&] { return !Page->AskingService(); }));
    EXPECT_TRUE(Page->lblNoInternet2->isVisible());
    EXPECT_FALSE(Page->btnCreateNewAccount->isEnabled());

    // Leaving the password field asks the service again, which gives an open question to close the
    // page on.
    Page->editPasswordNewExit();
    ASSERT_TRUE(Page->AskingService());
    delete Page;
    Page = nullptr;
    // The checker answers in turn: once a later question is answered, the page's was dropped.
    QObject context;
    bool answered = false;
    Checker.RequestServiceAvailableAsync(
        TInternetService::isZevroAccountService, &context,
        [&answered](const QString&, std::uint16_t, bool) { answered = true; });
    EXPECT_TRUE(WaitFor([&] { return answered; }, std::chrono::seconds(20)));
}

TEST_F(AccountPage, ValidationTextsAndThePasswordField) {
    Open(QStringLiteral("jan@example.org"));
    // The answer handlers are called directly, so the texts are tested without a login request.
    Page->Response_InvalidPassword();
    EXPECT_TRUE(Page->lblPassword_Error->isVisible());
    // Typing in the e-mail field clears the password error.
    Page->editEMail->setText(QStringLiteral("jan@exampl"));
    EXPECT_FALSE(Page->lblPassword_Error->isVisible());

    Page->editEMail->setText(QStringLiteral("geen adres"));
    // Typing alone does not bring the check; it belongs to leaving the field, called by hand here.
    Page->editEMailExit();
    EXPECT_EQ(Page->lblEmail_Error->text(), QStringLiteral("Ongeldig email adres"));
    QApplication::processEvents();
    EXPECT_GT(CountColour(Page, Page->lblEmail_Error, QColor(0x80, 0, 0)), 10);
    SaveShot(&Area, QStringLiteral("account-invalid-email.png"));
    Page->editEMail->setText(QString());
    Page->editEMailExit();
    // An empty field counts as not filled in yet and shows no error.
    EXPECT_FALSE(Page->lblEmail_Error->isVisible());

    // The password is written at once, trimmed.
    Page->editPassword->setText(QStringLiteral("  nieuw  "));
    EXPECT_EQ(Fixture.Root->AccountSettings()->Password(), QStringLiteral("nieuw"));

    // The no-account answer links to the new-account tab.
    Page->Response_NoAccount();
    EXPECT_TRUE(Page->ShowingError());
    // Emitting the signal stands for a click on the link in the label.
    emit Page->lblEmail_Error->linkActivated(QStringLiteral("dummy"));
    EXPECT_EQ(Page->tcMain->currentWidget(), Page->tiAccountNew);
}

// One page goes through all the cases, so each must undo the state the previous one left. The
// first and the last have the same input and differ only in the service's reach.
TEST_F(AccountPage, CreateButtonRules) {
    Open(QString());
    Page->btnRegister->click();
    ASSERT_EQ(Page->tcMain->currentWidget(), Page->tiAccountNew);
    struct {
        const char* Name;
        QString Mail, Pw1, Pw2;
        bool Offline, Enabled;
    } const cases[] = {
        {"all good", "nieuw@example.org", "pw", "pw", false, true},
        {"passwords differ", "nieuw@example.org", "pw", "pq", false, false},
        {"first password empty", "nieuw@example.org", "", "", false, false},
        {"e-mail empty", "", "pw", "pw", false, false},
        {"e-mail invalid", "nieuw@", "pw", "pw", false, false},
        {"service unreachable", "nieuw@example.org", "pw", "pw", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Set before FillNew(), because leaving the e-mail field there asks the service.
        Checker.SetOfflineByUser(c.Offline);
        FillNew(c.Mail, c.Pw1, c.Pw2);
        EXPECT_EQ(Page->btnCreateNewAccount->isEnabled(), c.Enabled);
        EXPECT_EQ(Page->lblNoInternet2->isVisible(), c.Offline);
        // Two empty passwords are equal: that case shows no mismatch text, yet the button stays
        // off.
        EXPECT_EQ(Page->lblPasswordNew_Error->isVisible(), c.Pw1 != c.Pw2);
        if (c.Offline) {
            EXPECT_GT(CountColour(Page, Page->lblNoInternet2, QColor(0x80, 0, 0)), 10);
            SaveShot(&Area, QStringLiteral("account-offline.png"));
        }
    }
    Checker.SetOfflineByUser(false);
}

TEST_F(AccountPage, AnExistingAccountEndsTheCreationAndStoresNothing) {
    Exists = true;
    Open(QString());
    Page->btnRegister->click();
    FillNew(QStringLiteral("bestaat@example.org"), QStringLiteral("pw"), QStringLiteral("pw"));
    // A click on a disabled button has no effect, so this depends on FillNew() having left the
    // button on.
    Page->btnCreateNewAccount->click();
    ASSERT_TRUE(WaitFor([&] { return !Page->AccountCallBusy(); })); // the service's answer
    // The chain ends at the name check: no AccountCreate request reaches the server.
    EXPECT_EQ(Creations.load(), 0);
    EXPECT_TRUE(Page->layoutAccountCreate_Error->isVisible());
    EXPECT_EQ(Page->lblAccountCreate_Error->text(),
              QStringLiteral("Een account met dit email adres bestaat al."));
    SaveShot(&Area, QStringLiteral("account-exists.png"));
    EXPECT_TRUE(Fixture.Root->AccountSettings()->EMail().isEmpty());
}

TEST_F(AccountPage, CreationStoresTheCredentialsAfterOne416Retry) {
    Refusals416 = 1;
    Open(QString());
    Page->btnRegister->click();
    FillNew(QStringLiteral("nieuw@example.org"), QStringLiteral("Zeil 1"), QStringLiteral("Zeil 1"));
    Page->btnCreateNewAccount->click();
    ASSERT_TRUE(WaitFor([&] { return !Page->AccountCallBusy(); })); // the service's answer
    // The first creation is refused with 416 and the second accepted. The single logout belongs to
    // the retry between them.
    EXPECT_EQ(Creations.load(), 2);
    EXPECT_EQ(Logouts.load(), 1);
    EXPECT_EQ(Fixture.Root->AccountSettings()->EMail(), QStringLiteral("nieuw@example.org"));
    // The space inside the password must survive; trimming concerns the ends only.
    EXPECT_EQ(Fixture.Root->AccountSettings()->Password(), QStringLiteral("Zeil 1"));
    EXPECT_EQ(Page->tcMain->currentWidget(), Page->tiAccountExisting);
    EXPECT_TRUE(PageLog.contains(QStringLiteral("Account creation ended")));
}

TEST_F(AccountPage, AServerThatKeepsAnswering416GetsOneRetryThenTheFailureText) {
    // Far more refusals than the page may use up, so only its own limit ends the chain: two
    // creations and one logout, with no further logout after the second refusal.
    Refusals416 = 1000;
    Open(QString());
    Page->btnRegister->click();
    FillNew(QStringLiteral("nieuw@example.org"), QStringLiteral("pw"), QStringLiteral("pw"));
    Page->btnCreateNewAccount->click();
    ASSERT_TRUE(WaitFor([&] { return !Page->AccountCallBusy(); })); // the service's answer
    EXPECT_EQ(Creations.load(), 2);
    EXPECT_EQ(Logouts.load(), 1);
    EXPECT_TRUE(
        Page->lblAccountCreate_Error->text().startsWith(QStringLiteral("We konden geen nieuwe account")));
    SaveShot(&Area, QStringLiteral("account-create-failed.png"));
    EXPECT_TRUE(Fixture.Root->AccountSettings()->EMail().isEmpty());
    // The page's handler goes with the page.
    delete Page;
    Page = nullptr;
    // An empty handler converts to false. The module outlives the page, so a handler left behind
    // would call into a deleted object.
    EXPECT_FALSE(Module.OnErrorStatusEvent);
}

TEST_F(AccountPage, AnUnreachableServerShowsTheConnectionText) {
    Open(QString());
    Page->btnRegister->click();
    FillNew(QStringLiteral("nieuw@example.org"), QStringLiteral("pw"), QStringLiteral("pw"));
    // Stopped only after FillNew(), when the button is already on. The checker skips its probe and
    // does not notice, so the failure comes from the creation call itself. TearDown stops the
    // server a second time.
    Server.Stop();
    Page->btnCreateNewAccount->click();
    ASSERT_TRUE(WaitFor([&] { return !Page->AccountCallBusy(); })); // the service's answer
    EXPECT_EQ(Page->lblAccountCreate_Error->text(),
              QStringLiteral(
                  "Geen verbinding met de server. Controleer de internetverbinding en probeer het opnieuw."));
}

TEST_F(AccountPage, TheFactoryMakesThePage) {
    // The cast gives null when the factory makes another kind of page, and the assertion then ends
    // the test before the pointer is used. The page is kept in a local variable, so the test
    // deletes it itself.
    auto* page = dynamic_cast<TFrameSettings_Account*>(
        SettingsFactory(&Area, TSettingsType::stAccountSettings, Fixture.Root->AccountSettings()));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->AccountSettings(), Fixture.Root->AccountSettings());
    delete page;
}
