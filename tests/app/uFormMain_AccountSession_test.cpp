// The account's session at start, in the real main window on a real profile: the account an
// earlier run stored (its password where the settings keep it: the secret store, or enciphered
// where none runs), the account service on a loopback address of its own at the https port,
// where the connectivity checker's probe of the service knocks too (the installation's deployment
// file points the program there), and what the account and my-ship pages show of the outcome.

#include "AccountTestServer.h"
#include "MainWindowProfile.h"
#include "SilentServiceHost.h"
#include "TestSupport.h"
#include "uAccountSessionStart.h"
#include "uAccountSettings.h"
#include "uCheckInternet.h"
#include "uDeployment.h"
#include "uFormMain.h"
#include "uFormMain_SideBar.h"
#include "uFrameSettings_account.h"
#include "uFrameSettings_myship.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uLogging.h"
#include "uOnlineConfig.h"
#include "uSettingsObject.h"
#include "uSettingsType_Helper.h"
#include "uZevroAPIDataModule.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

const QString cEMail = QStringLiteral("schipper@example.nl");
const QString cPassword = QStringLiteral("Zeewind-8472");

// Answers the user-name check with aCheck and the login with aLogin (HTTP status aLoginStatus).
void ServeAccount(TAccountServer& aServer, std::string aCheck, std::string aLogin, int aLoginStatus = 200) {
    aServer.On("POST", "v3/default.aspx", [=](const httplib::Request& aReq, httplib::Response& aRes) {
        const bool check = nlohmann::json::parse(aReq.body).value("Type", "") == "CheckUserName";
        aRes.status = check ? 200 : aLoginStatus;
        aRes.set_content(check ? aCheck : aLogin, "application/json");
    });
}

class AccountSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AccountPki().Ok) << "openssl could not make the test certificates";
        paramDisableAutosave = true;
        paramDisableAutoUpdate = true;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
    }
    void TearDown() override {
        End();
        paramDisableAutosave = false;
        paramDisableAutoUpdate = false;
    }

    // A profile of its own whose account an earlier run stored, its services at aHost.
    void Begin(const char* aHost) {
        fProfile = std::make_unique<TMainWindowProfile>();
        fProfile->Prepare();
        fProfile->Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        fLogFile = fProfile->Home() + "/test-log.txt";
        {
            TSettings earlier(gIniFilename, [](TObject*, TPropID) {});
            earlier.LoadProperties(TSettingsGroups{TSettingsGroup::sgAccount});
            earlier.AccountSettings()->SetEMail(cEMail);
            earlier.AccountSettings()->SetPassword(cPassword);
            earlier.AccountSettings()->SaveProperties();
        }
        const QString deployment = fProfile->Home() + QStringLiteral("/deployment.ini");
        WriteFile(deployment, QStringLiteral("[online]\naccounturl=https://%1/app_webservices/quillmeres\n"
                                             "host_cloudservice=%1\n")
                                  .arg(QLatin1String(aHost))
                                  .toUtf8());
        TDeployment::Load(deployment);
        ASSERT_TRUE(BeginMainWindowTest(fLogFile));
        InitializeCheckInternet(); // as the application services do
        // The account client as the program makes it once the main window is there.
        fModule = std::make_unique<TZevroAPIDataModule>();
        fModule->SetBaseURL(TOnlineConfig::AccountURL());
        ZevroAPIDataModule = fModule.get();
        StartMainWindow(fForm);
        fBegun = true;
    }
    void End() {
        if (!fBegun)
            return;
        fBegun = false;
        EndMainWindow(fForm);
        ZevroAPIDataModule = nullptr;
        fModule.reset();
        FinalizeCheckInternet();
        TDeployment::Load(QString());
        TInternetServiceHelper::ResetHosts();
        TNetworkState::Set(true, true);
        EndMainWindowServices();
    }

    TAccountSessionState State() const {
        const TAccountSessionStart* session = fForm->AccountSession();
        return session ? session->State() : TAccountSessionState::assNotStarted;
    }
    bool SessionEnded() const {
        return State() != TAccountSessionState::assNotStarted && State() != TAccountSessionState::assRunning;
    }
    template <class TPage> TPage* Open(TSettingsType aType) {
        TFormMainSideBar* bar = fForm->SideBar();
        auto* page = dynamic_cast<TPage*>(bar->ShowSettingsDetails(aType, bar->SettingsObjectOf(aType)));
        EXPECT_TRUE(page && WaitFor([page] { return page->isVisible(); }));
        return page;
    }
    QString LogText() const { return QString::fromUtf8(ReadFile(fLogFile)); }

    std::unique_ptr<TMainWindowProfile> fProfile;
    QString fLogFile;
    std::unique_ptr<TZevroAPIDataModule> fModule;
    std::unique_ptr<TFormMain> fForm;
    bool fBegun = false;
};

// After a restart the stored account is logged in: the account page, open while the session
// starts, turns to the logged-in tab, and the my-ship page offers its cloud buttons.
TEST_F(AccountSessionTest, TheStoredAccountIsLoggedInAfterARestart) {
    TAccountServer server;
    ServeAccount(server, R"({"Status":"200","AccountExists":"true"})",
                 R"({"Status":"200","LoggedIn":"true","Token":"T0KEN-1"})");
    TStopServerFirst stopFirst{server};
    const char* const host = cAccountServiceHosts[0];
    if (!server.StartAt(host, 443))
        GTEST_SKIP() << "cannot listen on a loopback address with a privileged port here";
    Begin(host);

    auto* account = Open<TFrameSettings_Account>(TSettingsType::stAccountSettings);
    ASSERT_NE(account, nullptr);
    ASSERT_TRUE(WaitFor([&] { return account->btnLogout->isVisible(); }, std::chrono::seconds(60)))
        << "the logged-in tab";
    EXPECT_EQ(State(), TAccountSessionState::assLoggedIn);
    EXPECT_EQ(account->tcMain->currentWidget(), account->tiAccountExisting);
    EXPECT_FALSE(account->layoutPassword->isVisible()) << "no password asked";
    EXPECT_TRUE(account->editEMail->isReadOnly());
    EXPECT_EQ(account->editEMail->text(), cEMail);
    EXPECT_TRUE(fModule->LoggedIn()) << "the route sync finds the session";

    auto* ship = Open<TFrameSettings_MyShip>(TSettingsType::stMyShipSettings);
    ASSERT_NE(ship, nullptr);
    EXPECT_TRUE(WaitFor([&] {
        return ship->btnCloudDownload->isEnabled() && ship->btnCloudUpload->isEnabled();
    })) << "the cloud buttons are on";
    EXPECT_FALSE(ship->layoutNoAccount->isVisible());

    // One check and one login: no retries.
    std::vector<TAccountRequest> posts;
    for (const TAccountRequest& r : server.Requests())
        if (r.Method == "POST")
            posts.push_back(r);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_NE(posts[1].Body.find(cPassword.toStdString()), std::string::npos)
        << "the stored password was sent";
    EXPECT_FALSE(LogText().contains(cPassword));
}

// A session that cannot log in ends in a clear state, never in a question at start: a refused
// password, or a service in trouble, shows its error on the account page; an account service
// that never answers, or no network at all, leaves the page logged out with the login form. The
// my-ship page keeps its cloud buttons off, nothing is asked twice, and the password is in no
// log line.
TEST_F(AccountSessionTest, ASessionThatCannotLogInLeavesAClearState) {
    const char* const host = cAccountServiceHosts[1];
    const char* const silentHost = "127.66.103.3";
    const std::string exists = R"({"Status":"200","AccountExists":"true"})";
    const struct {
        const char* Why;
        std::string Check, Login;
        int LoginStatus;
        const char* Host;
        bool Network;
        TAccountSessionState State;
        QString PasswordError;
        size_t Posts;
    } cases[] = {
        {"the service refuses the password (403)", exists,
         R"({"Status":"403","ErrorMessage":"Invalid password"})", 403, host, true,
         TAccountSessionState::assInvalidPassword, QStringLiteral("Email en wachtwoord combinatie ongeldig"),
         2},
        {"the service answers with trouble of its own", R"({"Status":"500","ErrorMessage":"down"})", "", 200,
         host, true, TAccountSessionState::assServiceError,
         QStringLiteral(
             "Geen verbinding met de server. Controleer de internetverbinding en probeer het opnieuw."),
         1},
        {"the service never answers", exists, "", 200, silentHost, true, TAccountSessionState::assUnreachable,
         QString(), 0},
        {"no network", exists, "", 200, host, false, TAccountSessionState::assUnreachable, QString(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TAccountServer server;
        ServeAccount(server, c.Check, c.Login, c.LoginStatus);
        TStopServerFirst stopFirst{server};
        TSilentServiceHost silent(silentHost);
        if (!server.StartAt(host, 443) || !silent.Bound())
            GTEST_SKIP() << "cannot listen on a loopback address with a privileged port here";
        TNetworkState::Set(c.Network, c.Network);
        Begin(c.Host);
        ASSERT_TRUE(WaitFor([&] { return SessionEnded(); }, std::chrono::seconds(60)));
        EXPECT_EQ(State(), c.State);
        EXPECT_FALSE(fModule->LoggedIn());

        // Opened afterwards, the page shows what became of the session.
        auto* account = Open<TFrameSettings_Account>(TSettingsType::stAccountSettings);
        ASSERT_NE(account, nullptr);
        EXPECT_EQ(account->tcMain->currentWidget(), account->tiAccountExisting);
        EXPECT_FALSE(account->btnLogout->isVisible());
        EXPECT_TRUE(account->layoutPassword->isVisible()) << "the login form";
        EXPECT_EQ(account->editEMail->text(), cEMail);
        EXPECT_EQ(account->lblPassword_Error->isVisible(), !c.PasswordError.isEmpty());
        if (!c.PasswordError.isEmpty()) {
            EXPECT_EQ(account->lblPassword_Error->text(), c.PasswordError);
        }
        auto* ship = Open<TFrameSettings_MyShip>(TSettingsType::stMyShipSettings);
        ASSERT_NE(ship, nullptr);
        EXPECT_TRUE(WaitFor([&] { return !ship->CheckingAccount(); }));
        EXPECT_FALSE(ship->btnCloudDownload->isEnabled());
        EXPECT_TRUE(ship->layoutNoAccount->isVisible());

        size_t posts = 0;
        for (const TAccountRequest& r : server.Requests())
            posts += r.Method == "POST" ? 1 : 0;
        EXPECT_EQ(posts, c.Posts) << "no retries";
        EXPECT_FALSE(LogText().contains(cPassword));
        End();
    }
}

} // namespace
