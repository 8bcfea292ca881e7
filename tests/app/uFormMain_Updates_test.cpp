// The update orchestration, the resets and the reset pages of the main window, on a real profile
// against a loopback HTTPS update server (a throw-away authority) that fails on request; and the
// bounds of what a reset deletes, on real folders with links.

#include "../online/OnlineTestPki.h"
#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uAccountSettings.h"
#include "uAppSettings.h"
#include "uCheckInternet.h"
#include "uCommandEngine.h"
#include "uDM_UpdateService.h"
#include "uDeployment.h"
#include "uDirectories.h"
#include "uDlgFirstTime.h"
#include "uECNativeMap.h"
#include "uFormMain.h"
#include "uFormMain_Reset.h"
#include "uFormMain_Updates.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameMapRoutes.h"
#include "uFrameNotification.h"
#include "uFrameReset.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uIniFile.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMapLayerLoading.h"
#include "uOnlineConfig.h"
#include "uResetFolders.h"
#include "uRoutes.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>

namespace {

// What a reset may delete ----------------------------------------------------------------------

TEST(TResetFolders, DeletesOnlyInsideTheProgramsOwnFoldersAndNeverThroughLinks) {
    TTempDir tmp;
    const QString data = tmp.File("data"), cache = tmp.File("cache"), outside = tmp.File("outside"),
                  docs = tmp.File("docs");
    for (const QString& f : {data + "/Layers/sub", cache, outside + "/dir", docs})
        QDir().mkpath(f);
    tmp.Write("outside/keep.txt", "keep");
    tmp.Write("outside/dir/keep.txt", "keep");
    tmp.Write("data/Layers/sub/a.txt", "a");
    QFile::link(outside + "/keep.txt", data + "/Layers/file-link");
    QFile::link(outside + "/dir", data + "/Layers/dir-link");
    QFile::link(outside, data + "/Outside");
    QFile::link(outside, tmp.File("linkroot"));
    QDir().mkpath(outside + "/sub");
    const QStringList roots{data, cache, tmp.File("linkroot")};
    const QStringList protectedFolders{docs, tmp.File("home-is-elsewhere")};

    struct TCase {
        const char* Why;
        QString Folder;
        bool Deleted;
    } const cases[] = {
        {"outside every root: refused", outside, false},
        {"a link inside a root to a folder outside: refused", data + "/Outside", false},
        {"inside a root that is itself a link: that root owns nothing", tmp.File("linkroot/sub"), false},
        {"the file system's root: refused", QStringLiteral("/"), false},
        {"a folder inside a root goes, with the links in it (as links)", data + "/Layers", true},
        {"a root itself goes", cache, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(TResetFolders::RemoveFolder(c.Folder, roots, protectedFolders), c.Deleted);
        EXPECT_EQ(QFileInfo::exists(c.Folder), !c.Deleted);
        // What the links pointed to is still there.
        EXPECT_EQ(tmp.Read("outside/keep.txt"), "keep");
        EXPECT_EQ(tmp.Read("outside/dir/keep.txt"), "keep");
    }

    // A root holding the documents folder (the override file put it there) stays whole.
    QDir().mkpath(data + "/Documents");
    tmp.Write("data/Documents/route.rte", "mijn route");
    EXPECT_FALSE(TResetFolders::RemoveFolder(data, roots, {data + "/Documents"}));
    EXPECT_EQ(tmp.Read("data/Documents/route.rte"), "mijn route");
    EXPECT_TRUE(TResetFolders::RefusalReason(data, roots, {data + "/Documents"}).contains("protected"));
    EXPECT_TRUE(TResetFolders::RemoveFolder(tmp.File("never-made"), roots, protectedFolders));
}

TEST(TResetFolders, CopiesAFolderWholeAndKnowsWhatLiesInside) {
    TTempDir tmp;
    tmp.Write("from/Routes/a.rte", QByteArray("\x01\x02route", 7));
    tmp.Write("from/Tracks/t.trk", "track");
    QFile::link(tmp.File("elsewhere"), tmp.File("from/link"));
    QString error;
    ASSERT_TRUE(TResetFolders::CopyFolder(tmp.File("from"), tmp.File("to"), error)) << error.toStdString();
    EXPECT_TRUE(BytesEqual(tmp.Read("from/Routes/a.rte"), tmp.Read("to/Routes/a.rte")));
    EXPECT_EQ(tmp.Read("to/Tracks/t.trk"), "track");
    EXPECT_FALSE(QFileInfo::exists(tmp.File("to/link")));
    EXPECT_TRUE(TResetFolders::IsSameOrInside(tmp.File("from/Routes"), tmp.File("from")));
    EXPECT_FALSE(TResetFolders::IsSameOrInside(tmp.File("to"), tmp.File("from")));
}

// The main window against the update server ---------------------------------------------------

// The update server: the master control file, answered or refused as the test says.
class TUpdateServer {
public:
    enum class TMode { smServe, smFailRun, smUnreachable };

    TUpdateServer()
        : fServer(std::make_unique<httplib::SSLServer>(Pki().Cert.toStdString().c_str(),
                                                       Pki().Key.toStdString().c_str())) {
        fServer->Get(".*", [this](const httplib::Request& aReq, httplib::Response& aRes) {
            {
                std::lock_guard lock(fLock);
                if (const auto file = fFiles.find(aReq.path); file != fFiles.end()) {
                    aRes.set_content(file->second, "application/octet-stream");
                    return;
                }
            }
            if (aReq.path != "/u/updates.json") {
                aRes.status = 404;
                return;
            }
            const int n = ++fRequests;
            if (fDelayMs > 0 && n % 2 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(fDelayMs.load()));
            if (fEveryDelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(fEveryDelayMs.load()));
            ++fAnswered;
            // The availability question comes first, the run's own request second.
            const bool refuse = fMode == TMode::smUnreachable || (fMode == TMode::smFailRun && n % 2 == 0);
            aRes.status = refuse ? 500 : 200;
            std::lock_guard lock(fLock);
            aRes.set_content(refuse ? std::string("kapot") : fMaster, "application/json");
        });
        fPort = fServer->bind_to_any_port("127.0.0.1");
        fThread = std::thread([this] { fServer->listen_after_bind(); });
        while (!fServer->is_running())
            std::this_thread::yield();
    }
    ~TUpdateServer() {
        fServer->stop();
        fThread.join();
    }
    QString Url() const { return QStringLiteral("https://127.0.0.1:%1/u/").arg(fPort); }
    void SetMode(TMode aMode) {
        fMode = aMode;
        fRequests = 0;
    }
    // From now on the master file lists the data layers: aFiles (name, content), each in its
    // first version.
    void ServeDatasets(const std::vector<std::pair<std::string, QByteArray>>& aFiles) {
        std::string items;
        std::lock_guard lock(fLock);
        for (const auto& [name, content] : aFiles) {
            items += items.empty() ? "" : ",";
            items += R"({"filename":")" + name + R"(","title":")" + name +
                     R"(","versionMajor":1,"versionMinor":0})";
            fFiles["/u/data/" + name] = content.toStdString();
        }
        fFiles["/u/data/catalog.json"] = R"({"allowLocalFiles":true,"items":[)" + items + "]}";
        fMaster = R"({"buildID":"b1","baseURL":"","ownsObjects":true,"listHelper":[)"
                  R"({"updateType":"utDataset","uRL":"data/catalog.json"}]})";
    }
    // From now on the master file lists the tips: one, new to every profile.
    void ServeTips() {
        std::lock_guard lock(fLock);
        fFiles["/u/tips.json"] = R"([{"gUID":"{00000000-0000-0000-0000-000000000001}","title":"Tip",)"
                                 R"("body":"b","date":"2024-03-04T12:00:00.000Z"}])";
        fMaster = R"({"buildID":"b1","baseURL":"","ownsObjects":true,"listHelper":[)"
                  R"({"updateType":"utTips","uRL":"tips.json"}]})";
    }
    std::atomic<int> fDelayMs{0};
    // A delay before every answer of the master file, and the answers begun after their delay.
    std::atomic<int> fEveryDelayMs{0};
    std::atomic<int> fAnswered{0};
    // Requests of the master file.
    std::atomic<int> fRequests{0};

private:
    std::mutex fLock;
    std::string fMaster =
        R"({"buildID":"b1","baseURL":"https://elsewhere.invalid/","ownsObjects":true,"listHelper":[]})";
    std::map<std::string, std::string> fFiles;
    std::unique_ptr<httplib::SSLServer> fServer;
    std::thread fThread;
    int fPort = 0;
    std::atomic<TMode> fMode{TMode::smServe};
};

class FormMainUpdatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Pki().Ok);
        fProfile.Prepare();
        fLogFile = gLogDirName;
        QDir().mkpath(QFileInfo(fLogFile).absolutePath());
        ASSERT_TRUE(BeginMainWindowTest(fLogFile));
        InitializeCheckInternet();
        InitializeCommandEngine();
        // The checker's probes of the maker's servers are off; the update server itself answers.
        paramDisableInternetCheck = true;
        paramDisableAutoUpdate = false;
        paramMasterURL = fServer.Url();
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
        fProfile.Write(gIniFilename, QStringLiteral("[application]\nupdatestartinterval=1\n"
                                                    "nautilofturl=https://127.0.0.1:9/\n"));
    }
    void TearDown() override {
        EndMainWindow(fForm);
        FinalizeCommandEngine();
        FinalizeCheckInternet();
        paramDisableInternetCheck = false;
        paramMasterURL.clear();
        TDeployment::Load(QString());
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
        EndMainWindowServices();
    }
    TFormMain& StartForm() {
        TFormMain& form = StartMainWindow(fForm);
        // The webshop's own catalogue server takes no part in these runs (its failure would tell
        // the user over the update's own result).
        form.Updates()->OnPerformUpdateNautiloft = nullptr;
        // The empty profile asked for its initial data: that run ends first.
        EXPECT_TRUE(WaitFor([&] { return !form.Updates()->Busy(); }, std::chrono::seconds(60)));
        return form;
    }
    QString LogText() const { return QString::fromUtf8(ReadFile(fLogFile)); }
    int LogCount(const QString& aText) const { return int(LogText().count(aText)); }
    bool WaitIdle(TFormMain& aForm) {
        return WaitFor([&] { return !aForm.Updates()->Busy(); }, std::chrono::seconds(60));
    }

    TUpdateServer fServer;
    TMainWindowProfile fProfile;
    QString fLogFile;
    std::unique_ptr<TFormMain> fForm;
};

// An installation's deployment file names the update server; the user's settings name none.
TEST_F(FormMainUpdatesTest, TheDeploymentFileNamesTheUpdateServer) {
    paramMasterURL.clear();
    const QString deployment = fProfile.Home() + "/deployment.ini";
    WriteFile(deployment, ("[online]\nupdateurl=" + fServer.Url() + "\n").toUtf8());
    TDeployment::Load(deployment);
    TFormMain& form = StartForm();
    EXPECT_GE(fServer.fRequests.load(), 1) << "the run asked the loopback server";
    EXPECT_EQ(form.Updates()->Service()->MasterURL(), fServer.Url());
}

// The update server stays the installation's: the first save of the application group leaves it
// out of the user's settings, so a deployment file changed afterwards names the next start's.
TEST_F(FormMainUpdatesTest, ADeploymentFileChangedAfterTheFirstSaveNamesTheNextStartsServer) {
    paramMasterURL.clear();
    fServer.ServeTips();
    const QString deployment = fProfile.Home() + "/deployment.ini";
    WriteFile(deployment, ("[online]\nupdateurl=" + fServer.Url() + "\n").toUtf8());
    TDeployment::Load(deployment);
    // The start's own run fetches the tip and saves it with the rest of the group.
    TFormMain& form = StartForm();
    ASSERT_TRUE(WaitFor([&] { return fProfile.IniText().contains("\ntips={"); }))
        << fProfile.IniText().toStdString();
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_FALSE(fProfile.IniText().contains("updateurl=")) << fProfile.IniText().toStdString();

    const QString moved = QStringLiteral("https://127.0.0.1:9/moved/");
    WriteFile(deployment, ("[online]\nupdateurl=" + moved + "\n").toUtf8());
    TDeployment::Load(deployment);
    TIniFile user(fProfile.IniFilename());
    TAppSettings next(&user);
    next.LoadProperties();
    EXPECT_EQ(next.UpdateURL(), moved);
    EXPECT_TRUE(TOnlineConfig::ServiceAddresses().contains("update server   : " + moved));
}

TEST_F(FormMainUpdatesTest, TheTimerRetriesTwiceThenPausesAndASuccessWaitsADay) {
    TFormMain& form = StartForm();
    TFormMainUpdates& updates = *form.Updates();

    // A reachable service whose runs fail: retries after (1 + 5) and (1 + 10) seconds, then
    // automatic updates pause for the session, logged once.
    fServer.SetMode(TUpdateServer::TMode::smFailRun);
    struct TStep {
        const char* Why;
        int IntervalMs; // 0: the timer is off
        const char* Line;
    } const steps[] = {
        {"first failure", 6000, "Update try 1 failed. Retry in 6 seconds"},
        {"second failure", 11000, "Update try 2 failed. Retry in 11 seconds"},
        {"third failure pauses", 0,
         "Update failed after 3 attempts. Automatic updates paused until restart."},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Why);
        updates.timerUpdateTimer();
        ASSERT_TRUE(WaitFor([&] { return LogCount(s.Line) == 1; }, std::chrono::seconds(60)))
            << LogText().toStdString();
        ASSERT_TRUE(WaitIdle(form));
        EXPECT_EQ(form.timerUpdate.isActive(), s.IntervalMs != 0);
        if (s.IntervalMs != 0) {
            EXPECT_EQ(form.timerUpdate.interval(), s.IntervalMs);
        }
        EXPECT_EQ(gUpdateResetTrigger, TUpdateResetTrigger::urtNone);
    }
    EXPECT_TRUE(updates.AutoUpdatesPausedForSession());
    EXPECT_EQ(LogCount("Automatic updates paused until restart."), 1);

    // Paused, a run asked by the user still runs, and its success leaves the timer off.
    fServer.SetMode(TUpdateServer::TMode::smServe);
    updates.RequestUpdate(TUpdateResetTrigger::urtUpdateCmd, TUpdateTypes{TUpdateType::utMaster});
    ASSERT_TRUE(WaitFor([&] { return LogCount("TFormMain.PerformUpdate: triggered by") >= 4; }));
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_FALSE(form.timerUpdate.isActive());
}

TEST_F(FormMainUpdatesTest, ASuccessArmsTheDailyCheckAndAnUnreachableServiceWaitsAQuarter) {
    TFormMain& form = StartForm();
    TFormMainUpdates& updates = *form.Updates();
    struct TCase {
        const char* Why;
        TUpdateServer::TMode Mode;
        TUpdateResetTrigger Trigger;
        int IntervalMs;
        const char* Line;
    } const cases[] = {
        {"a success: the next check a day later", TUpdateServer::TMode::smServe,
         TUpdateResetTrigger::urtUpdateTimer, TFormMainUpdates::cDayMs, "Next check for updates: "},
        {"unreachable from the timer: the retry policy, 15 minutes", TUpdateServer::TMode::smUnreachable,
         TUpdateResetTrigger::urtUpdateTimer, TFormMainUpdates::cUnavailableMs, "Retry in 900 seconds"},
        {"unreachable from the user: 15 minutes, and the user is told", TUpdateServer::TMode::smUnreachable,
         TUpdateResetTrigger::urtUpdateCmd, TFormMainUpdates::cUnavailableMs,
         "Update service not available. Next check for updates: "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        fServer.SetMode(c.Mode);
        const int before = LogCount(c.Line);
        EXPECT_TRUE(updates.RequestUpdate(c.Trigger, TUpdateTypes{TUpdateType::utMaster}));
        ASSERT_TRUE(WaitFor([&] { return LogCount(c.Line) > before; }, std::chrono::seconds(60)))
            << LogText().toStdString();
        ASSERT_TRUE(WaitIdle(form));
        EXPECT_TRUE(form.timerUpdate.isActive());
        EXPECT_EQ(form.timerUpdate.interval(), c.IntervalMs);
        EXPECT_EQ(gUpdateResetTrigger, TUpdateResetTrigger::urtNone);
        // The bar's update instrument comes and goes with the fetch.
        EXPECT_TRUE(WaitFor([&] { return !form.Instruments().Contains(TInstrument::instrUpdate); }));
    }
    ASSERT_NE(NotifyDlg, nullptr);
    EXPECT_TRUE(NotifyDlg->Text().contains("De update service is niet gevonden"));
}

TEST_F(FormMainUpdatesTest, AResetAskedDuringARunIsRefusedAndTheRunKeepsItsTrigger) {
    TFormMain& form = StartForm();
    TFormMainUpdates& updates = *form.Updates();
    QDir().mkpath(gLayerDir);
    WriteFile(gLayerDir + "marker.txt", "still here");
    fServer.SetMode(TUpdateServer::TMode::smServe);
    fServer.fDelayMs = 1500;
    ASSERT_TRUE(
        updates.RequestUpdate(TUpdateResetTrigger::urtUpdateTimer, TUpdateTypes{TUpdateType::utMaster}));
    ASSERT_TRUE(
        WaitFor([&] { return updates.Busy() && form.Instruments().Contains(TInstrument::instrUpdate); }));

    // "/RESET SILENT" typed meanwhile.
    DoCommands(QStringLiteral("/RESET SILENT"));
    EXPECT_EQ(gUpdateResetTrigger, TUpdateResetTrigger::urtUpdateTimer);
    EXPECT_EQ(LogCount("/RESET SILENT refused, an update or reset is running"), 1) << LogText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(gLayerDir + "marker.txt"));
    // Another update request is turned away without touching it either.
    EXPECT_FALSE(updates.RequestUpdate(TUpdateResetTrigger::urtUpdateCmd, TUpdateTypes{TUpdateType::utNews}));
    EXPECT_EQ(gUpdateResetTrigger, TUpdateResetTrigger::urtUpdateTimer);
    // Nor can the window close under it.
    form.close();
    EXPECT_FALSE(form.CloseQueryPending());
    EXPECT_FALSE(form.CloseConfirmed());

    ASSERT_TRUE(WaitIdle(form));
    fServer.fDelayMs = 0;
    EXPECT_EQ(gUpdateResetTrigger, TUpdateResetTrigger::urtNone);
    EXPECT_EQ(LogCount("De fabrieksinstellingen zijn toegepast"), 0);
    EXPECT_FALSE(NotifyDlg->Text().contains("fabrieksinstellingen"));
    EXPECT_EQ(ReadFile(gLayerDir + "marker.txt"), "still here");
}

TEST_F(FormMainUpdatesTest, TheSilentResetRebuildsTheDataFolderAndKeepsTheDocuments) {
    TFormMain& form = StartForm();
    QDir().mkpath(gLayerDir);
    WriteFile(gLayerDir + "old-layer.txt", "old");
    // A document of the user's library (the program reads no library file itself).
    QDir().mkpath(gLibraryDir);
    const QByteArray book("%PDF-1.4 almanak\x00\x01", 18);
    WriteFile(gLibraryDir + "Almanak.pdf", book);
    Log(QStringLiteral("A line from before the reset"));
    bool asked = false;
    form.Reset()->AskCredentials = [&](bool, std::function<void(const QString&, const QString&)> aOnDone) {
        asked = true;
        aOnDone(QStringLiteral("schipper@example.nl"), QStringLiteral("Geheim!Wachtwoord"));
    };
    fServer.SetMode(TUpdateServer::TMode::smServe);

    DoCommands(QStringLiteral("/RESET SILENT"));
    ASSERT_TRUE(WaitFor([&] { return LogCount("TFormMain.PerformUpdate: triggered by /RESET SILENT") == 1; },
                        std::chrono::seconds(60)))
        << LogText().toStdString();
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_TRUE(asked);
    EXPECT_EQ(gUpdateResetTrigger, TUpdateResetTrigger::urtNone) << LogText().toStdString();
    // The data folder went and came back; the documents are as they were.
    EXPECT_FALSE(QFileInfo::exists(gLayerDir + "old-layer.txt"));
    EXPECT_TRUE(QFileInfo(gLayerDir).isDir());
    EXPECT_TRUE(BytesEqual(book, ReadFile(gLibraryDir + "Almanak.pdf")));
    // The log carries its own past between the two marker lines, and never the password.
    const QString log = LogText();
    const int start = log.indexOf("=== LOG BACKUP START ===");
    const int end = log.indexOf("=== LOG BACKUP END ====");
    ASSERT_GE(start, 0);
    ASSERT_GT(end, start);
    EXPECT_GT(log.indexOf("A line from before the reset", start), start);
    EXPECT_FALSE(log.contains("Geheim!Wachtwoord"));
    EXPECT_EQ(form.SettingsRoot()->AccountSettings()->EMail(), "schipper@example.nl");
    // The chart is back on screen.
    EXPECT_TRUE(form.FrameMap()->MapShown());
}

TEST_F(FormMainUpdatesTest, TheResetPagesWalkThroughTheirFourPages) {
    TFormMain& form = StartForm();
    form.resize(1100, 800);
    form.Reset()->ServicesAvailable = [](TInternetServices, TInternetServices& aUnavailable) {
        aUnavailable = TInternetServices{TInternetService::isKestravaNtMService};
        return false;
    };
    fServer.SetMode(TUpdateServer::TMode::smServe);
    DoCommands(QStringLiteral("/RESET"));
    ASSERT_NE(FrameReset, nullptr);
    TFrameReset& pages = *FrameReset;
    pages.fStepWaitMs = 0;
    EXPECT_EQ(pages.tcReset->currentWidget(), pages.tiPage1);
    // The warning about the services shows once the check has answered, in its own colour.
    ASSERT_TRUE(WaitFor([&] { return pages.rectNoUpdateService->isVisible(); }));
    const QImage page1 = pages.grab().toImage();
    const QPoint warn = pages.rectNoUpdateService->mapTo(&pages, QPoint(4, 4));
    EXPECT_EQ(page1.pixelColor(warn).name(), QStringLiteral("#f8d7a0"));
    const QPoint pageCentre = pages.tcReset->geometry().topLeft() + QPoint(10, 10);
    EXPECT_EQ(page1.pixelColor(pageCentre).name(), QStringLiteral("#ffffff"));

    pages.btnResetYes->click();
    EXPECT_EQ(pages.tcReset->currentWidget(), pages.tiPage2);
    EXPECT_EQ(pages.editUserDir->text(), gAppDocumentsPath);
    pages.btnGotoPage3->click();
    EXPECT_EQ(pages.tcReset->currentWidget(), pages.tiPage3);
    EXPECT_TRUE(pages.itemStep4->isHidden()) << "no other folder chosen";
    pages.btnReset->click();
    EXPECT_EQ(pages.itemStep3->checkState(), Qt::Checked);
    ASSERT_TRUE(WaitFor([&] { return FrameReset && pages.tcReset->currentWidget() == pages.tiPage4; },
                        std::chrono::seconds(60)));
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_EQ(pages.itemStep5->checkState(), Qt::Checked);
    EXPECT_TRUE(NotifyDlg->Text().contains("De fabrieksinstellingen zijn toegepast"));
    pages.btnReady->click();
    ASSERT_TRUE(WaitFor([&] { return FrameReset == nullptr; }));
}

// "/AREAS UPDATE" typed in the terminal asks whether the update server answers without holding
// the window: the command returns before a slow server has answered, the window's timers go on,
// and the catalogue run starts with the answer.
TEST_F(FormMainUpdatesTest, TheAreasUpdateCommandLeavesTheWindowLiveWhileTheServerIsSlow) {
    TFormMain& form = StartForm();
    fServer.SetMode(TUpdateServer::TMode::smServe);
    fServer.fEveryDelayMs = 2000;
    const int answered = fServer.fAnswered.load();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    DoCommands(QStringLiteral("/AREAS UPDATE"));
    EXPECT_EQ(fServer.fAnswered.load(), answered);
    // The question's request, then the run's own.
    ASSERT_TRUE(WaitFor([&] { return fServer.fRequests.load() >= 2; }, std::chrono::seconds(30)));
    EXPECT_GE(ticks, 10);
    EXPECT_TRUE(WaitFor([&] { return !form.Updates()->Service()->IsUpdating(); }, std::chrono::seconds(30)));
    fServer.fEveryDelayMs = 0;
}

// A window that goes while its availability question waits for a slow server does not wait for
// the answer: the question's request is cancelled with the service, and no answer reaches the
// parts that went.
TEST_F(FormMainUpdatesTest, TheWindowGoesWithoutWaitingForAnAvailabilityQuestion) {
    TFormMain& form = StartForm();
    fServer.SetMode(TUpdateServer::TMode::smServe);
    fServer.fEveryDelayMs = 4000;
    const int answered = fServer.fAnswered.load();
    const int runs = LogCount("TFormMain.PerformUpdate: triggered by");
    ASSERT_TRUE(form.Updates()->RequestUpdate(TUpdateResetTrigger::urtUpdateTimer,
                                              TUpdateTypes{TUpdateType::utMaster}));
    ASSERT_TRUE(WaitFor([&] { return fServer.fRequests.load() >= 1; }, std::chrono::seconds(30)));
    EXPECT_TRUE(form.Updates()->Busy());
    QElapsedTimer clock;
    clock.start();
    EndMainWindow(fForm);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(fServer.fAnswered.load(), answered) << "the window waited for the server";
    // The server's late answer finds nobody.
    WaitFor([&] { return fServer.fAnswered.load() > answered; }, std::chrono::seconds(10));
    WaitFor([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(LogCount("TFormMain.PerformUpdate: triggered by"), runs) << LogText().toStdString();
    fServer.fEveryDelayMs = 0;
}

TEST_F(FormMainUpdatesTest, OwnFilesGoToTheChosenFolderOnlyAfterACompleteCopy) {
    TFormMain& form = StartForm();
    QDir().mkpath(gRoutesDir);
    WriteFile(gRoutesDir + "a.rte", "route a");
    const QString old = gAppDocumentsPath;
    TTempDir target;
    QString error;
    // Inside the present folder it would copy into itself: refused, nothing changes.
    EXPECT_FALSE(form.Reset()->MoveUserFiles(old + "/Nieuw", error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(gAppDocumentsPath, old);
    // Elsewhere: a copy, and the program's documents are there from now on.
    ASSERT_TRUE(form.Reset()->MoveUserFiles(target.File("Mijn vaardata"), error)) << error.toStdString();
    EXPECT_EQ(gAppDocumentsPath, target.File("Mijn vaardata"));
    EXPECT_EQ(ReadFile(target.File("Mijn vaardata/Routes/a.rte")), "route a");
    EXPECT_EQ(ReadFile(old + "/Routes/a.rte"), "route a") << "the old folder stays";
    EXPECT_TRUE(QString::fromUtf8(ReadFile(DirIniFilename()))
                    .contains("appdocumentspath=" + target.File("Mijn vaardata")));
    EXPECT_EQ(LogCount("Userfiles copied from"), 1);
}

TEST_F(FormMainUpdatesTest, ProgressTextsFromTheServerReachTheBarAsPlainText) {
    TFormMain& form = StartForm();
    gUpdateResetTrigger = TUpdateResetTrigger::urtUpdateCmd;
    // The typed update's first message is on the bar; the progress replaces its text.
    form.Notify(TMsgDlgType::mtInformation, QStringLiteral("Een minuutje geduld graag..."));
    form.Updates()->DoNotifyUpdate(nullptr, QStringLiteral("<a href=\"/RESET SILENT\">Klik</a>"),
                                   TUpdateType::utDataset, false, TUpdateNotifyState::unsInProgress);
    ASSERT_NE(NotifyDlg, nullptr);
    EXPECT_TRUE(NotifyDlg->Text().contains("&lt;a href")) << NotifyDlg->Text().toStdString();
    EXPECT_FALSE(NotifyDlg->Text().contains("<a href"));
    gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
    QString text;
    form.Updates()->DoGetMessageUpdate(nullptr, 63, text);
    EXPECT_EQ(text, "Er zijn %d nieuwe tile servers beschikbaar.");
    form.Updates()->DoGetMessageUpdate(nullptr, 99, text);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(FormMainUpdatesTest, AFirstTimeRunHidesTheChartAsksForTheAccountAndFetchesTheNoticesLater) {
    gUpdateResetTrigger = TUpdateResetTrigger::urtFirstTimeUseParam;
    fServer.SetMode(TUpdateServer::TMode::smServe);
    fServer.fDelayMs = 1500;
    fForm = std::make_unique<TFormMain>();
    fForm->show();
    TFormMain& form = *fForm;
    // The wizard of a first start comes first, without a loop of its own.
    ASSERT_TRUE(WaitFor([&] { return TDlgFirstTime::DlgFirstTime != nullptr; }, std::chrono::seconds(60)));
    EXPECT_TRUE(form.DelayedStartupDone());
    TDlgFirstTime::DlgFirstTime->reject();
    // While the data come in the chart is hidden behind the start-up overlay.
    ASSERT_TRUE(WaitFor([&] { return form.Instruments().Contains(TInstrument::instrUpdate); },
                        std::chrono::seconds(60)));
    EXPECT_FALSE(form.FrameMap()->MapShown());
    EXPECT_EQ(gUpdateResetTrigger, TUpdateResetTrigger::urtFirstTimeUseParam);
    ASSERT_TRUE(WaitIdle(form));
    fServer.fDelayMs = 0;
    EXPECT_TRUE(form.FrameMap()->MapShown());
    EXPECT_EQ(gUpdateResetTrigger, TUpdateResetTrigger::urtNone);
    EXPECT_EQ(LogCount("TFormMain.PerformUpdate: triggered by firsttime"), 1);
    EXPECT_EQ(LogCount("=== LOG BACKUP START ==="), 1);
    // The notices follow half a minute later, on their own.
    EXPECT_TRUE(form.timerDeferredNtMUpdate.isActive());
    EXPECT_EQ(form.timerDeferredNtMUpdate.interval(), 30000);
}

// The data layers an update brings, on the chart the user sees: the server offers a bridge
// layer.
class FormMainUpdateLayersTest : public FormMainUpdatesTest {
protected:
    static constexpr double cLockLat = 52.10, cLockLng = 5.10, cBridgeLat = 52.20, cBridgeLng = 5.40;

    void SetUp() override {
        FormMainUpdatesTest::SetUp();
        fServer.ServeDatasets(
            {{"bruggen.txt", LayerText("bridgefixed", "Bruggen", cBridgeColour, cBridgeLat, cBridgeLng)}});
        fServer.SetMode(TUpdateServer::TMode::smServe);
        InstallMapLayerLoading();
    }
    void TearDown() override {
        gDataLayersReloadPending = false;
        FormMainUpdatesTest::TearDown();
    }
    // Opens a route page on the chart.
    void OpenRoutePage() {
        TRoute* route = fForm->SettingsRoot()->Routes()->Add();
        route->SetTitle(QStringLiteral("Onderweg"));
        // Away from both layers' markers.
        route->AddWaypoint(52.05, 5.25);
        route->AddWaypoint(52.15, 5.30);
        route->UpdateRoutepointsFromWaypoints();
        ASSERT_TRUE(route->SaveToFile());
        bool opened = false;
        fForm->FrameMap()->Routes().DisplayRouteAsync(
            route, [&](TContentFrameRoute* aPage) { opened = aPage != nullptr; });
        ASSERT_TRUE(WaitFor([&] { return opened; }));
    }
    // The page fits the chart to its route: back to the view of both layers.
    void ViewBothLayers() {
        fForm->FrameMap()->MapCenter(52.14, 5.23);
        fForm->FrameMap()->ZoomTo(8);
    }
    // The chart once every layer load has ended (and, with aTiles, its tiles are in: a reset
    // leaves no chart source behind, whose tiles could come).
    QImage SettledChart(bool aTiles = true) {
        TFrameMapLayers& layers = fForm->FrameMap()->DataLayers();
        EXPECT_TRUE(
            WaitFor([&] { return gLayerLoadStatus == TLayerLoadStatus::llsNone && !layers.LayersLoading(); },
                    std::chrono::seconds(60)));
        TECNativeMap* map = fForm->FrameMap()->Map;
        if (aTiles) {
            EXPECT_TRUE(WaitFor([&] { return map->TilesSettled(); }, std::chrono::seconds(60)));
        }
        QApplication::processEvents();
        return map->ScreenShot();
    }
    void RunReset(bool aPageOpen);
    QPoint Pixel(double aLat, double aLng) const {
        TECNativeMap* map = fForm->FrameMap()->Map;
        return map->MapToControl(map->LatLngToXY(aLat, aLng)).toPoint();
    }
};

TEST_F(FormMainUpdateLayersTest, AFirstTimeRunDrawsTheDownloadedLayerWhenTheChartComesBack) {
    fServer.fDelayMs = 1500;
    gUpdateResetTrigger = TUpdateResetTrigger::urtFirstTimeUseParam;
    fForm = std::make_unique<TFormMain>();
    fForm->show();
    ASSERT_TRUE(WaitFor([&] { return TDlgFirstTime::DlgFirstTime != nullptr; }, std::chrono::seconds(60)));
    fForm->Updates()->OnPerformUpdateNautiloft = nullptr;
    TDlgFirstTime::DlgFirstTime->reject();
    ASSERT_TRUE(WaitFor([&] { return fForm->Instruments().Contains(TInstrument::instrUpdate); },
                        std::chrono::seconds(60)));
    EXPECT_FALSE(fForm->FrameMap()->MapShown());
    ASSERT_TRUE(WaitIdle(*fForm));
    fServer.fDelayMs = 0;
    EXPECT_TRUE(QFileInfo::exists(gLayerDir + "bruggen.txt")) << LogText().toStdString();
    EXPECT_TRUE(fForm->FrameMap()->MapShown());
    ASSERT_TRUE(
        WaitFor([&] { return LogCount("Datasets: updates processed") == 1; }, std::chrono::seconds(60)))
        << LogText().toStdString();
    EXPECT_FALSE(gDataLayersReloadPending);
    const QImage chart = SettledChart();
    EXPECT_TRUE(AnyNear(chart, Pixel(cBridgeLat, cBridgeLng), 6, cBridgeColour));
}

// "/RESET SILENT" on a running window whose chart shows the lock layer; aPageOpen opens a
// route page first. Each case runs on a profile of its own: the reset takes the chart source.
void FormMainUpdateLayersTest::RunReset(bool aPageOpen) {
    QDir().mkpath(gLayerDir);
    WriteFile(gLayerDir + "sluizen.txt", LayerText("LOCK", "Sluizen", cLockColour, cLockLat, cLockLng));
    TFormMain& form = StartForm();
    ASSERT_TRUE(
        WaitFor([&] { return form.FrameMap()->DataLayers().HasDataLayers(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(AnyNear(SettledChart(), Pixel(cLockLat, cLockLng), 6, cLockColour));
    if (aPageOpen)
        OpenRoutePage();
    form.Reset()->AskCredentials = [](bool, std::function<void(const QString&, const QString&)> aOnDone) {
        aOnDone(QStringLiteral("schipper@example.nl"), QStringLiteral("Geheim!Wachtwoord"));
    };
    DoCommands(QStringLiteral("/RESET SILENT"));
    ASSERT_TRUE(WaitFor([&] { return LogCount("TFormMain.PerformUpdate: triggered by /RESET SILENT") == 1; },
                        std::chrono::seconds(60)))
        << LogText().toStdString();
    ASSERT_TRUE(WaitIdle(form));
    EXPECT_TRUE(QFileInfo::exists(gLayerDir + "bruggen.txt")) << LogText().toStdString();
}

TEST_F(FormMainUpdateLayersTest, AResetWithoutPagesShowsTheNewLayersAtOnce) {
    RunReset(false);
    EXPECT_FALSE(gDataLayersReloadPending);
    ASSERT_TRUE(
        WaitFor([&] { return LogCount("Datasets: updates processed") == 1; }, std::chrono::seconds(60)))
        << LogText().toStdString();
    const QImage chart = SettledChart(false);
    // The reset took the lock layer's file, and the reload its markers.
    EXPECT_FALSE(AnyNear(chart, Pixel(cLockLat, cLockLng), 6, cLockColour));
    EXPECT_TRUE(AnyNear(chart, Pixel(cBridgeLat, cBridgeLng), 6, cBridgeColour));
}

TEST_F(FormMainUpdateLayersTest, AResetWithARoutePageOpenLeavesTheReloadPending) {
    RunReset(true);
    EXPECT_TRUE(gDataLayersReloadPending);
    ViewBothLayers();
    const QImage chart = SettledChart(false);
    EXPECT_EQ(LogCount("Datasets: updates processed"), 0);
    // The chart keeps the layers it has until the reload.
    EXPECT_TRUE(AnyNear(chart, Pixel(cLockLat, cLockLng), 6, cLockColour));
    EXPECT_FALSE(AnyNear(chart, Pixel(cBridgeLat, cBridgeLng), 6, cBridgeColour));
}

} // namespace
