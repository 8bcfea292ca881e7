// The main window's side of the online services on a real profile, offscreen: the checker's
// servers, switch and pass phrase come from the main ini file, the offline mode reaches the
// checker, and a version past its end of life stops the start-up.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uAdminTasks.h"
#include "uAppSettings.h"
#include "uAppVersionInfo.h"
#include "uCheckInternet.h"
#include "uDeployment.h"
#include "uDirectories.h"
#include "uDlgStartDisabled.h"
#include "uFormMain.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uIniFile.h"
#include "uOnlineConfig.h"
#include "uQMSupportTicket.h"
#include "uRoutingServices_BuiltIn.h"
#include "uZevroAPIDataModule.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(OnlineConfig, HostsAndThePassPhraseComeFromTheOnlineSection) {
    TTempDir dir;
    const QString ini = dir.File("main.ini");
    TInternetServiceHelper::ResetHosts();
    struct TCase {
        const char* Why;
        QString Text;
        QString UpdateHost, CloudHost, PassPhrase;
    } const cases[] = {
        {"nothing set: the program's own servers and pass phrase", "",
         TInternetServiceHelper::DefaultHost(TServiceHostSetting::hsUpdateServer),
         TInternetServiceHelper::DefaultHost(TServiceHostSetting::hsCloudService), "tolvenard"},
        {"a host and a pass phrase of the profile",
         "[online]\nhost_updateserver=127.0.0.9\nadminpassphrase=zeilboot\n", "127.0.0.9",
         TInternetServiceHelper::DefaultHost(TServiceHostSetting::hsCloudService), "zeilboot"},
        {"a host that would change the probe's address is refused, a blank pass phrase is none",
         "[online]\nhost_updateserver=evil.example/path\nhost_cloudservice=user@host\nadminpassphrase=  \n",
         TInternetServiceHelper::DefaultHost(TServiceHostSetting::hsUpdateServer),
         TInternetServiceHelper::DefaultHost(TServiceHostSetting::hsCloudService), "tolvenard"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TInternetServiceHelper::ResetHosts();
        WriteFile(ini, c.Text.toUtf8());
        TIniFile file(ini);
        TOnlineConfig::ApplyHosts(&file);
        EXPECT_EQ(TInternetServiceHelper::HostOf(TServiceHostSetting::hsUpdateServer), c.UpdateHost);
        EXPECT_EQ(TInternetServiceHelper::HostOf(TServiceHostSetting::hsCloudService), c.CloudHost);
        EXPECT_EQ(TOnlineConfig::AdminPassPhrase(&file), c.PassPhrase);
    }
    TInternetServiceHelper::ResetHosts();
    EXPECT_TRUE(TOnlineConfig::KeyOf(TServiceHostSetting::hsUnknown).isEmpty());
}

// The installation's deployment file names every service; the user's settings name none, and a
// key the file leaves out keeps the built-in address.
TEST(OnlineConfig, TheDeploymentFileBesideTheProgramNamesTheServices) {
    TTempDir dir;
    const QString program = dir.File("usr/bin");
    QDir().mkpath(program);
    EXPECT_TRUE(TDeployment::Find(program).isEmpty());
    const TRouteServiceDeployment builtIn;
    struct TCase {
        const char* Why;
        QString File; // relative to dir
    } const cases[] = {{"beside the program", "usr/bin/deployment.ini"},
                       {"in the installed data folder", "usr/share/quillmerefmx/deployment.ini"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        QDir().mkpath(QFileInfo(dir.File(c.File)).absolutePath());
        dir.Write(c.File, "[online]\naccounturl=https://127.0.0.1:8443/account\n"
                          "zevro2url=https://127.0.0.1:8443/v2\nzevro2token=T0KEN\n"
                          "updateurl=https://127.0.0.1:8443/u/\nnautilofturl=https://127.0.0.1:8443/shop\n"
                          "supportticketurl=https://127.0.0.1:8443/desk\nhost_updateserver=127.0.0.1\n");
        TOnlineConfig::ApplyDeployment(program);
        EXPECT_EQ(TDeployment::Filename(), QDir::cleanPath(dir.File(c.File)));
        EXPECT_EQ(TOnlineConfig::AccountURL(), "https://127.0.0.1:8443/account");
        EXPECT_EQ(RouteServiceDeployment().Zevro2Endpoint, "https://127.0.0.1:8443/v2");
        EXPECT_EQ(RouteServiceDeployment().Zevro2AccessToken, "T0KEN");
        EXPECT_EQ(RouteServiceDeployment().OSRMEndpoint, builtIn.OSRMEndpoint);
        const QStringList logged = TOnlineConfig::ServiceAddresses();
        EXPECT_TRUE(logged.contains("update server   : https://127.0.0.1:8443/u/"))
            << logged.join('\n').toStdString();
        EXPECT_TRUE(logged.contains("support desk    : https://127.0.0.1:8443/desk"));
        EXPECT_EQ(SupportTicketBaseURL(), "https://127.0.0.1:8443/desk") << "before any window";
        EXPECT_FALSE(logged.join(' ').contains("T0KEN")) << "keys stay out of the log";
        // A settings file without its own address takes the installation's.
        TIniFile user(dir.File("QuillmereFMX.ini"));
        TAppSettings settings(&user);
        settings.LoadProperties();
        EXPECT_EQ(settings.UpdateURL(), "https://127.0.0.1:8443/u/");
        EXPECT_EQ(settings.NautiloftURL(), "https://127.0.0.1:8443/shop");
        TOnlineConfig::ApplyHosts(TDeployment::Ini());
        EXPECT_EQ(TInternetServiceHelper::HostOf(TServiceHostSetting::hsUpdateServer), "127.0.0.1");
        QFile::remove(dir.File(c.File));
    }
    TOnlineConfig::ApplyDeployment(program);
    EXPECT_TRUE(TDeployment::Filename().isEmpty());
    EXPECT_EQ(TOnlineConfig::AccountURL(), cZevroDefaultBaseURL);
    EXPECT_EQ(RouteServiceDeployment().Zevro2Endpoint, builtIn.Zevro2Endpoint);
    EXPECT_EQ(SupportTicketBaseURL(), cDefaultSupportTicketURL);
    TInternetServiceHelper::ResetHosts();
}

class FormMainOnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProfile.Prepare();
        fLogFile = fProfile.Home() + "/test-log.txt";
        ASSERT_TRUE(BeginMainWindowTest(fLogFile));
        InitializeCheckInternet();
        InitializeAdminTasks();
        AdminTasks->Clear();
        paramDisableInternetCheck = false;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
    }
    void TearDown() override {
        EndMainWindow(fForm);
        FinalizeAdminTasks();
        FinalizeCheckInternet();
        TInternetServiceHelper::ResetHosts();
        TDeployment::Load(QString());
        paramDisableInternetCheck = false;
        EndMainWindowServices();
    }
    // A task list for this very version, enciphered with aPassPhrase, as the update service
    // stores it.
    static void WriteVersionTasks(const QString& aPassPhrase, int aEosDays, int aEolDays) {
        const auto day = [](int aDays) {
            return QDate::currentDate().addDays(aDays).toString(QStringLiteral("yyyy-MM-dd"));
        };
        const QString json =
            QStringLiteral(
                R"({"encrypt":"False","tasks":[{"title":"t","taskid":"version","versionmajor":"%1",)"
                R"("versionminor":"%2","versionoperator":"equal","eos_date":"%3",)"
                R"("eos_html":"<p>Ondersteuning eindigt</p>","eol_date":"%4",)"
                R"("eol_html":"<p>Deze versie werkt niet meer</p>"}]})")
                .arg(BuildMajor())
                .arg(BuildMinor())
                .arg(day(aEosDays), day(aEolDays));
        TAdminTasks writer;
        writer.SetKey(aPassPhrase);
        ASSERT_TRUE(writer.FromJSON(json));
        QDir().mkpath(gAdminTasksDir);
        WriteFile(QDir(gAdminTasksDir).filePath("Tasks.json"), writer.AsJSON(true).toUtf8());
    }
    static TDlgStartDisabled* ShownVerdict() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<TDlgStartDisabled*>(w); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    TMainWindowProfile fProfile;
    QString fLogFile;
    std::unique_ptr<TFormMain> fForm;
};

} // namespace

TEST_F(FormMainOnlineTest, TheSwitchAndTheOfflineModeReachTheChecker) {
    // The installation names the server; what the user's own settings say is not read.
    fProfile.Write(gIniFilename, QStringLiteral("[online]\nhost_updateserver=127.0.0.8\n"));
    WriteFile(fProfile.Home() + "/deployment.ini", "[online]\nhost_updateserver=127.0.0.9\n");
    TDeployment::Load(fProfile.Home() + "/deployment.ini");
    struct TCase {
        const char* Why;
        bool Switch;
    } const cases[] = {{"without the switch the checker probes", false},
                       {"\"disableinternetcheck\" makes it skip its probes", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        paramDisableInternetCheck = c.Switch;
        StartMainWindow(fForm);
        EXPECT_EQ(CheckInternet->SkipTest(), c.Switch);
        EXPECT_EQ(TInternetServiceHelper::HostOf(TServiceHostSetting::hsUpdateServer), "127.0.0.9");
        EndMainWindow(fForm);
    }

    StartMainWindow(fForm);
    fForm->SetOfflineWorking(true, false, QString());
    EXPECT_EQ(CheckInternet->InternetUseMode(), TInternetUseMode::iumOfflineByUser);
    fForm->SetOfflineWorking(false, false, QString());
    EXPECT_EQ(CheckInternet->InternetUseMode(), TInternetUseMode::iumUseInternet);
}

TEST_F(FormMainOnlineTest, TheVersionVerdictDecidesWhetherTheStartupGoesOn) {
    struct TCase {
        const char* Why;
        int EosDays, EolDays;
        bool Continues;
        const char* Title;
    } const cases[] = {
        {"support ends in a month: a warning, then the start-up goes on", -1, 30, true,
         "eindigt de ondersteuning"},
        {"past its end of life: the reason, then the window closes", -30, -1, false,
         "is de ondersteuning beeindigd"},
    };
    // The lists are enciphered with the profile's own pass phrase, not the built-in one.
    fProfile.Write(gIniFilename, QString());
    WriteFile(fProfile.Home() + "/deployment.ini", "[online]\nadminpassphrase=zeilboot\n");
    TDeployment::Load(fProfile.Home() + "/deployment.ini");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        WriteVersionTasks(QStringLiteral("zeilboot"), c.EosDays, c.EolDays);
        fForm = std::make_unique<TFormMain>();
        fForm->show();
        TDlgStartDisabled* dialog = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (dialog = ShownVerdict()) != nullptr; }));
        EXPECT_FALSE(fForm->DelayedStartupDone());
        const QLabel* title = c.Continues ? dialog->lblTitleWarning : dialog->lblTitleMsg;
        EXPECT_TRUE(title->text().contains(c.Title)) << title->text().toStdString();
        EXPECT_TRUE(title->isVisible());
        dialog->btnOK->click();
        ASSERT_TRUE(WaitFor([&] { return fForm->DelayedStartupDone(); }));
        EXPECT_EQ(fForm->StartRefused(), !c.Continues);
        if (c.Continues) {
            EXPECT_TRUE(fForm->isVisible());
        } else {
            EXPECT_TRUE(WaitFor([&] { return !fForm->isVisible(); }, std::chrono::seconds(30)));
        }
        EndMainWindow(fForm);
        AdminTasks->Clear();
    }
}
