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
#include "uKestravaAPIDataModule.h"
#include "uLogging.h"
#include "uOnlineConfig.h"
#include "uQMSupportTicket.h"
#include "uRoutingServices_BuiltIn.h"
#include "uZevroAPIDataModule.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Drives a table of ini texts through TOnlineConfig. ApplyHosts stores the two hosts process-wide
// in TInternetServiceHelper, where HostOf reads them back, while AdminPassPhrase answers straight
// from the ini file it is handed.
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
        // In the third case the slash in "evil.example/path" and the at sign in "user@host" get
        // each host refused on its own, so both lookups give the default. A pass phrase of spaces
        // only counts as not set.
        EXPECT_EQ(TInternetServiceHelper::HostOf(TServiceHostSetting::hsUpdateServer), c.UpdateHost);
        EXPECT_EQ(TInternetServiceHelper::HostOf(TServiceHostSetting::hsCloudService), c.CloudHost);
        EXPECT_EQ(TOnlineConfig::AdminPassPhrase(&file), c.PassPhrase);
    }
    TInternetServiceHelper::ResetHosts();
    // The unknown setting has no key in the [online] section, which shows as an empty string.
    EXPECT_TRUE(TOnlineConfig::KeyOf(TServiceHostSetting::hsUnknown).isEmpty());
}

// The installation's deployment file names every service; the user's settings name none, and a
// key the file leaves out keeps the built-in address.
TEST(OnlineConfig, TheDeploymentFileBesideTheProgramNamesTheServices) {
    TTempDir dir;
    // The program folder sits two levels deep because the second place searched,
    // usr/share/quillmerefmx, is reached by going up from usr/bin. Both places thus stay inside
    // the temporary folder.
    const QString program = dir.File("usr/bin");
    QDir().mkpath(program);
    EXPECT_TRUE(TDeployment::Find(program).isEmpty());
    // A default-constructed value holds the built-in addresses and serves as the yardstick for
    // whatever the deployment file does not set.
    const TRouteServiceDeployment builtIn;
    struct TCase {
        const char* Why;
        QString File; // relative to dir
    } const cases[] = {{"beside the program", "usr/bin/deployment.ini"},
                       {"in the installed data folder", "usr/share/quillmerefmx/deployment.ini"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        QDir().mkpath(QFileInfo(dir.File(c.File)).absolutePath());
        // osrmurl is left out on purpose: the OSRMEndpoint check below then shows that the
        // fallback works per key and not for the file as a whole.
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
        // ApplyDeployment alone must have set the support desk address, as no main window has been
        // made at this point.
        EXPECT_EQ(SupportTicketBaseURL(), "https://127.0.0.1:8443/desk") << "before any window";
        EXPECT_FALSE(logged.join(' ').contains("T0KEN")) << "keys stay out of the log";
        // A settings file without its own address takes the installation's.
        TIniFile user(dir.File("QuillmereFMX.ini"));
        TAppSettings settings(&user);
        settings.LoadProperties();
        EXPECT_EQ(settings.UpdateURL(), "https://127.0.0.1:8443/u/");
        EXPECT_EQ(settings.NautiloftURL(), "https://127.0.0.1:8443/shop");
        // The hosts are a separate step from ApplyDeployment: they are taken from the loaded
        // deployment ini only when it is passed to ApplyHosts.
        TOnlineConfig::ApplyHosts(TDeployment::Ini());
        EXPECT_EQ(TInternetServiceHelper::HostOf(TServiceHostSetting::hsUpdateServer), "127.0.0.1");
        // Each case must find only its own file. After the last turn neither place holds one,
        // which the call below the loop relies on.
        QFile::remove(dir.File(c.File));
    }
    // Applying again with no file to be found must undo the earlier result: the file name becomes
    // empty and the addresses return to the built-in ones. The hosts are not part of that and are
    // reset separately at the end.
    TOnlineConfig::ApplyDeployment(program);
    EXPECT_TRUE(TDeployment::Filename().isEmpty());
    EXPECT_EQ(TOnlineConfig::AccountURL(), cZevroDefaultBaseURL);
    EXPECT_EQ(RouteServiceDeployment().Zevro2Endpoint, builtIn.Zevro2Endpoint);
    EXPECT_EQ(SupportTicketBaseURL(), cDefaultSupportTicketURL);
    TInternetServiceHelper::ResetHosts();
}

// The log lines of aRun, from a log of its own.
QStringList LoggedBy(const std::function<void()>& aRun) {
    TTempDir dir;
    const QString file = dir.File("log.txt");
    // A log that is already running is ended first, so that the new one gets only the lines of
    // aRun. It is not started again afterwards: no log runs when this function returns.
    LogStop();
    EXPECT_TRUE(TryLogStart(file));
    aRun();
    LogStop();
    QStringList texts;
    // Captures only the message of a log line: "x;1;2;Info;#000001  hello;" gives "hello". Lines
    // of another form, such as the empty rest after the last line break, do not match and are
    // dropped.
    static const QRegularExpression line(
        QStringLiteral(R"(^[^;]*;\d+;\d+;(?:Info|Warning|Error);#\d{6}  (.*);$)"));
    for (const QString& l : QString::fromUtf8(ReadFile(file)).split(QStringLiteral("\r\n")))
        if (const auto m = line.match(l); m.hasMatch())
            texts << m.captured(1);
    return texts;
}

// What the deployment file gets wrong is said once, with the key or the reason, and the
// built-in value takes its place for every service. Only a route planner whose requests carry
// no secret may be plain http.
TEST(OnlineConfig, WhatTheDeploymentFileGetsWrongIsSaidOnceAndTheBuiltInValuesStay) {
    TTempDir dir;
    const QString program = dir.File("bin");
    const QString file = dir.File("bin/deployment.ini");
    QDir().mkpath(program);
    const TRouteServiceDeployment builtIn;
    // The line for a file that is rejected as a whole, while "refused" below builds the one for a
    // single key. Both must match the logged text to the letter, since the test compares whole
    // lines. The arguments are filled in together, so a percent sign in the path is not taken for
    // a placeholder.
    const auto unusable = [&](const QString& aWhy) {
        return QStringLiteral("TDeployment.Load: %1 cannot be used (%2); the built-in addresses stay")
            .arg(file, aWhy);
    };
    const auto refused = [&](const char* aKey, const QString& aWhy) {
        return QStringLiteral("TDeployment.Load: %1 of %2 is refused (%3); the built-in value stays")
            .arg(QString::fromLatin1(aKey), file, aWhy);
    };
    QByteArray junk;
    // 37 is odd, so i * 37 + 11 modulo 256 runs through all 256 byte values, 16 times over 4096
    // bytes, starting 11, 48, 85. The opening bracket is replaced by a zero byte, so no section
    // header can turn up by chance and the content is the same on every run.
    for (int i = 0; i < 4096; ++i)
        junk += char((i * 37 + 11) % 256 == '[' ? 0 : (i * 37 + 11) % 256);
    struct TCase {
        const char* Why;
        QByteArray Content; // empty: a folder of the file's name
        QStringList Said;   // each exactly once
        QString Header;     // of the service addresses
        QString OSRM;       // the route planner's address taken
    } const cases[] = {
        {"a file of junk",
         junk,
         {unusable(QStringLiteral("it holds no [online] section"))},
         "SERVICE ADDRESSES (built in, " + file + " not used)",
         builtIn.OSRMEndpoint},
        {"a folder of its name",
         QByteArray(),
         {unusable(QStringLiteral("Cannot read ini file %1: is a folder").arg(file))},
         "SERVICE ADDRESSES (built in, " + file + " not used)",
         builtIn.OSRMEndpoint},
        {"an online section without a key",
         "[online]\n; nothing yet\n",
         {unusable(QStringLiteral("its [online] section holds no key"))},
         "SERVICE ADDRESSES (built in, " + file + " not used)",
         builtIn.OSRMEndpoint},
        // The planners whose requests carry the token or the key are services like the others;
        // one that carries no secret may be plain http, which is said once.
        {"plain http for every service, and for the route planners",
         "[online]\naccounturl=http://127.0.0.1:1/a\nupdateurl=http://127.0.0.1:1/u/\n"
         "nautilofturl=HTTP://127.0.0.1:1/shop\nsupportticketurl=http://127.0.0.1:1/desk\n"
         "statisticsurl=http://127.0.0.1:1/stats\nosrmurl=http://127.0.0.1:1/osrm\n"
         "zevrourl=http://127.0.0.1:1/v1\nzevro2url=http://127.0.0.1:1/v2\n"
         "vavuvezuzourl=http://127.0.0.1:1/vz\nzevro2token=" +
             QByteArray(5000, 'T') + "\n",
         {refused("accounturl", "http://127.0.0.1:1/a is no https address"),
          refused("updateurl", "http://127.0.0.1:1/u/ is no https address"),
          refused("nautilofturl", "http://127.0.0.1:1/shop is no https address"),
          refused("supportticketurl", "http://127.0.0.1:1/desk is no https address"),
          refused("statisticsurl", "http://127.0.0.1:1/stats is no https address"),
          refused("zevro2url", "http://127.0.0.1:1/v2 is no https address"),
          refused("vavuvezuzourl", "http://127.0.0.1:1/vz is no https address"),
          refused("zevro2token", "5000 characters, more than the 4096 a value may hold"),
          "TDeployment.Load: osrmurl=http://127.0.0.1:1/osrm is plain http; the requests sent there carry "
          "no secret",
          "TDeployment.Load: zevrourl=http://127.0.0.1:1/v1 is plain http; the requests sent there carry "
          "no secret"},
         "SERVICE ADDRESSES (from " + file + ")",
         "http://127.0.0.1:1/osrm"},
        {"a route planner on another scheme",
         "[online]\nosrmurl=ftp://127.0.0.1:1/osrm\n",
         {refused("osrmurl", "ftp://127.0.0.1:1/osrm is no http or https address")},
         "SERVICE ADDRESSES (from " + file + ")",
         builtIn.OSRMEndpoint},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // Empty content stands for a folder at the path where the file is expected, so that
        // opening it fails although the path exists.
        if (c.Content.isEmpty())
            ASSERT_TRUE(QDir().mkpath(file));
        else
            dir.Write("bin/deployment.ini", c.Content);
        // These two are filled inside the logged run, so that anything said while they are looked
        // up counts towards the "exactly once" check below.
        QString supportDesk, statistics;
        const QStringList texts = LoggedBy([&] {
            TOnlineConfig::ApplyDeployment(program);
            // The support desk address is handled here again after ApplyDeployment, and the
            // settings and the statistics address draw on the same file. A refused key must still
            // be reported a single time over all these calls.
            TOnlineConfig::ApplySupportDesk(TDeployment::Ini());
            // This settings file is never written in the test, so the addresses that TAppSettings
            // reports can come only from the deployment file or from the built-in values.
            TIniFile user(dir.File("QuillmereFMX.ini"));
            TAppSettings app(&user);
            app.LoadProperties();
            EXPECT_EQ(app.UpdateURL(), TAppSettings::cDefaultUpdateURL);
            EXPECT_EQ(app.NautiloftURL(), TAppSettings::cDefaultNautiloftURL);
            supportDesk = SupportTicketBaseURL();
            statistics = TOnlineConfig::StatisticsURL(TDeployment::Ini());
        });
        // An exact count catches a missing message as well as a repeated one.
        for (const QString& line : c.Said)
            EXPECT_EQ(texts.count(line), 1) << line.toStdString() << "\n" << texts.join('\n').toStdString();
        EXPECT_TRUE(texts.contains(c.Header)) << texts.join('\n').toStdString();
        EXPECT_EQ(TOnlineConfig::AccountURL(), cZevroDefaultBaseURL);
        EXPECT_EQ(supportDesk, cDefaultSupportTicketURL);
        EXPECT_EQ(statistics, TKestravaAPIDataModule::cDefaultBaseURL);
        EXPECT_EQ(RouteServiceDeployment().Zevro2AccessToken, builtIn.Zevro2AccessToken);
        EXPECT_EQ(RouteServiceDeployment().Zevro2Endpoint, builtIn.Zevro2Endpoint);
        EXPECT_EQ(RouteServiceDeployment().VavuveZuzoEndpoint, builtIn.VavuveZuzoEndpoint);
        EXPECT_EQ(RouteServiceDeployment().OSRMEndpoint, c.OSRM);
        const QStringList logged = TOnlineConfig::ServiceAddresses();
        for (const QString& line : {"update server   : " + TAppSettings::cDefaultUpdateURL,
                                    "webshop         : " + TAppSettings::cDefaultNautiloftURL})
            EXPECT_TRUE(logged.contains(line)) << logged.join('\n').toStdString();
        // Only one of these two has work to do: the first removes a file, the second the folder
        // that the empty-content case made. The path must be free again, because the next case may
        // need the other kind there.
        QFile::remove(file);
        QDir(file).removeRecursively();
    }
    // Loading an empty name puts the deployment file out of use. The route planner values and the
    // support desk address are process-wide state of their own and are put back one by one, so
    // that later tests start from the built-in ones.
    TDeployment::Load(QString());
    RouteServiceDeployment() = builtIn;
    SetSupportTicketBaseURL(QString());
}

// An address in the user's own settings file: a copy of the built-in or the installation's one
// (as earlier versions wrote at their first save) gives way to the deployment file and goes at
// the next save; one of the user's own is used, said in the log and kept; plain http is not.
TEST(OnlineConfig, TheUsersOwnUpdateServerIsUsedOnlyWhenItIsTheirsAndHttps) {
    // The deployment file is written and loaded once for all cases, and only the user's settings
    // file changes per turn. Each case loads that file, notes the address in use, saves, and then
    // looks at what is left in the file.
    TTempDir dir;
    const QString deployment =
        dir.Write("deployment.ini", "[online]\nupdateurl=https://127.0.0.1:8443/now/\n");
    const QString installed = QStringLiteral("https://127.0.0.1:8443/now/");
    struct TCase {
        const char* Why;
        QString Own; // the user's [application] updateurl
        QString Used;
        bool KeptInFile;
        QString Said; // a log line, or empty
    } const cases[] = {
        {"a copy of the built-in address", TAppSettings::cDefaultUpdateURL, installed, false, {}},
        {"a copy of the installation's address", installed, installed, false, {}},
        {"the user's own", "https://127.0.0.1:8443/mine/", "https://127.0.0.1:8443/mine/", true,
         "TAppSettings: [application] updateurl of the user's settings is used: "
         "https://127.0.0.1:8443/mine/"},
        {"the user's own in the clear", "http://127.0.0.1:8443/mine/", installed, true,
         "TAppSettings: [application] updateurl is no https address; the installation's " + installed +
             " is used"},
    };
    TDeployment::Load(deployment);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        const QString ini =
            dir.Write("QuillmereFMX.ini", ("[application]\nupdateurl=" + c.Own + "\n").toUtf8());
        QString used;
        const QStringList texts = LoggedBy([&] {
            TIniFile user(ini);
            TAppSettings app(&user);
            app.LoadProperties();
            used = app.UpdateURL();
            // No property is altered here, so the change is marked by hand to give SaveProperties
            // a reason to write the file.
            app.SetHasChanged(true);
            app.SaveProperties();
        });
        EXPECT_EQ(used, c.Used);
        // Read only after the TIniFile of the run has gone out of scope. The line break in the
        // search text keeps a longer address with the same beginning from matching. A plain http
        // address is expected to stay in the file although it is not used.
        EXPECT_EQ(QString::fromUtf8(ReadFile(ini)).contains("updateurl=" + c.Own + "\n"), c.KeptInFile)
            << ReadFile(ini).toStdString();
        // An empty text means that the log is not checked for this case, not that it must be
        // silent.
        if (!c.Said.isEmpty()) {
            EXPECT_EQ(texts.count(c.Said), 1) << texts.join('\n').toStdString();
        }
    }
    TDeployment::Load(QString());
}

// Gives each test a prepared profile and the process-wide services a main window works with: the
// log, CheckInternet and AdminTasks. The window itself is made by the test, because its settings
// and files have to be in place before it starts.
class FormMainOnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProfile.Prepare();
        fLogFile = fProfile.Home() + "/test-log.txt";
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(BeginMainWindowTest(fLogFile));
        InitializeCheckInternet();
        InitializeAdminTasks();
        AdminTasks->Clear();
        paramDisableInternetCheck = false;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
    }
    void TearDown() override {
        // The window goes first, as it works with the checker and the task list that are finalized
        // next. The hosts, the deployment file and the switch are globals that a test may have
        // changed, so they return to their defaults for the next one.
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
        // Dates are counted from today, so the verdict does not change as time passes: -1 gives
        // yesterday, 30 a day thirty days ahead.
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
        // A separate object writes the list, not the global AdminTasks. The start-up under test
        // therefore has to read the file and decipher it with the pass phrase it found itself. The
        // key must be set before AsJSON(true) enciphers the text.
        TAdminTasks writer;
        writer.SetKey(aPassPhrase);
        ASSERT_TRUE(writer.FromJSON(json));
        QDir().mkpath(gAdminTasksDir);
        WriteFile(QDir(gAdminTasksDir).filePath("Tasks.json"), writer.AsJSON(true).toUtf8());
    }
    // Searches the application's top-level windows, since the test has no other handle on the
    // dialog. It returns null while none is visible, which lets a WaitFor condition poll it.
    static TDlgStartDisabled* ShownVerdict() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<TDlgStartDisabled*>(w); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the profile declared here outlives the window in
    // fForm.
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
        // Must be set before the window is started, because the start-up is what hands the switch
        // to the checker.
        paramDisableInternetCheck = c.Switch;
        StartMainWindow(fForm);
        EXPECT_EQ(CheckInternet->SkipTest(), c.Switch);
        EXPECT_EQ(TInternetServiceHelper::HostOf(TServiceHostSetting::hsUpdateServer), "127.0.0.9");
        EndMainWindow(fForm);
    }

    // The switch is still on from the last case. The offline mode is kept apart from it:
    // InternetUseMode follows SetOfflineWorking in both directions all the same.
    StartMainWindow(fForm);
    fForm->SetOfflineWorking(true, false, QString());
    EXPECT_EQ(CheckInternet->InternetUseMode(), TInternetUseMode::iumOfflineByUser);
    fForm->SetOfflineWorking(false, false, QString());
    EXPECT_EQ(CheckInternet->InternetUseMode(), TInternetUseMode::iumUseInternet);
}

// The two numbers are the end of support and the end of life in days from today. With -1 and 30
// support ended yesterday but the end of life is still ahead, which gives a warning. With -30 and
// -1 both have passed, which refuses the start.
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
        // Written before the window exists, so that its start-up finds this case's list.
        WriteVersionTasks(QStringLiteral("zeilboot"), c.EosDays, c.EolDays);
        fForm = std::make_unique<TFormMain>();
        fForm->show();
        TDlgStartDisabled* dialog = nullptr;
        // The condition also stores the dialog it finds. While that dialog is open the start-up
        // has to be held, which the next check confirms.
        ASSERT_TRUE(WaitFor([&] { return (dialog = ShownVerdict()) != nullptr; }));
        EXPECT_FALSE(fForm->DelayedStartupDone());
        // The dialog has separate title labels for a warning and for a refusal. Text and
        // visibility are both checked before OK is clicked, while the dialog is still up.
        const QLabel* title = c.Continues ? dialog->lblTitleWarning : dialog->lblTitleMsg;
        EXPECT_TRUE(title->text().contains(c.Title)) << title->text().toStdString();
        EXPECT_TRUE(title->isVisible());
        dialog->btnOK->click();
        // This turns true for either outcome, as a refused start-up also comes to its end.
        // StartRefused tells the two apart.
        ASSERT_TRUE(WaitFor([&] { return fForm->DelayedStartupDone(); }));
        EXPECT_EQ(fForm->StartRefused(), !c.Continues);
        if (c.Continues) {
            EXPECT_TRUE(fForm->isVisible());
        } else {
            // The window may close some time after the start-up is reported as done, so this waits
            // for it instead of checking at once.
            EXPECT_TRUE(WaitFor([&] { return !fForm->isVisible(); }, std::chrono::seconds(30)));
        }
        EndMainWindow(fForm);
        // The global list still holds this case's task. Clearing it makes the next verdict depend
        // on the file written in the next turn.
        AdminTasks->Clear();
    }
}
