// The main window on a real profile in a temporary home folder, on the offscreen platform:
// what the user sees of the chart, the auto-save and the close in two passes.

#include "MainWindowProfile.h"
#include "QfmxTestPaths.h"
#include "TestSupport.h"
#include "uAreaTileDbReaderCache.h"
#include "uChartSources.h"
#include "uECShapes.h"
#include "uFormMain.h"
#include "uFrameMap.h"
#include "uFrameMapNotes.h"
#include "uFrameNotification.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uLogging.h"
#include "uMainWindowHooks.h"
#include "uMyShip.h"
#include "uNoteCollection.h"
#include "uNoteCollections.h"
#include "uObject.h"
#include "uSettingsObject.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QHostAddress>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

namespace {

class FormMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProfile.Prepare();
        fProfile.Write(gIniFilename, fIniText);
        fLogFile = fProfile.Home() + "/test-log.txt";
        ASSERT_TRUE(BeginMainWindowTest(fLogFile));
        paramDisableAutosave = false;
        paramDisableAutoUpdate = false;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
    }
    void TearDown() override {
        EndMainWindow(fForm);
        paramDisableAutosave = false;
        paramDisableAutoUpdate = false;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
        EndMainWindowServices();
    }

    TFormMain& StartForm() {
        StartMainWindow(fForm);
        return *fForm;
    }
    // The chart as the user sees it: the map's tile threads deliver asynchronously.
    bool WaitForChart(double aShare = 0.5) {
        return WaitFor([&] { return AreaColourShare(fForm->layoutMain->grab().toImage()) > aShare; },
                       std::chrono::seconds(60));
    }
    QString LogText() const { return QString::fromUtf8(ReadFile(fLogFile)); }
    int LogCount(const QString& aText) const { return int(LogText().count(aText)); }
    // The question on the notification bar, shown after the close's own work.
    bool QuestionShown() const { return NotifyDlg && NotifyDlg->isVisible() && NotifyDlg->AsyncMode(); }
    bool Closed() const { return !fForm->isVisible(); }

    TMainWindowProfile fProfile;
    QString fIniText = QStringLiteral("[general]\nautosaveintervalsec=600\n");
    QString fLogFile;
    std::unique_ptr<TFormMain> fForm;
};

} // namespace

TEST_F(FormMainTest, ShowsTheChartFromTheAreaDatabaseAndClosesWithTheFinalSave) {
    TFormMain& form = StartForm();
    // The offscreen display is 800 x 600: a small display, so the window is maximised and
    // has no minimum size.
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form.minimumSize(), QSize(0, 0));
    EXPECT_TRUE(form.timerAutoSave.isActive());
    EXPECT_EQ(form.timerAutoSave.interval(), 600 * 1000);
    ASSERT_TRUE(WaitForChart()) << "share " << AreaColourShare(form.layoutMain->grab().toImage());

    form.close();
    ASSERT_TRUE(WaitFor([&] { return Closed(); }));
    EXPECT_TRUE(form.IsClosing());
    EXPECT_EQ(LogCount("Final autosave"), 1);
    const QString ini = fProfile.IniText();
    // The final save wrote the window bounds and the documents folder of this close.
    EXPECT_TRUE(ini.contains("formw=")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("accountpath=" + gDocumentsPath)) << ini.toStdString();
    // The map frame stored its view on the way.
    EXPECT_TRUE(ini.contains("zoomlevel=8")) << ini.toStdString();
}

TEST_F(FormMainTest, AnAutoSaveThatRaisesStillLeavesTheLockAndReportsBack) {
    TFormMain& form = StartForm();
    // Writing the map frame's routes fails the way a full disk makes it fail.
    TMainWindowHooks::PrepareMapDocumentsSave = [](TFrameMap*) {
        return std::function<void()>([] { throw EQuillError(QStringLiteral("No space left on device")); });
    };
    form.SettingsRoot()->MyShip()->SetShipname(QStringLiteral("Zwaluw"));
    form.timerAutoSaveTimer();
    EXPECT_TRUE(form.AutoSaveRunning());
    EXPECT_FALSE(form.timerAutoSave.isActive()); // the interval counts from the end of the save
    ASSERT_TRUE(WaitFor([&] { return !form.AutoSaveRunning(); }));
    EXPECT_TRUE(form.timerAutoSave.isActive());
    EXPECT_TRUE(LogText().contains("TFormMain.AutoSave: No space left on device")) << LogText().toStdString();
    // The settings were written before the routes failed.
    EXPECT_TRUE(fProfile.IniText().contains("Zwaluw"));
    ASSERT_TRUE(gLock.try_lock());
    gLock.unlock();

    // The next save runs again, and the close does not wait for the failed one.
    form.timerAutoSaveTimer();
    ASSERT_TRUE(WaitFor([&] { return !form.AutoSaveRunning(); }));
    EXPECT_EQ(LogCount("TFormMain.AutoSave: No space left on device"), 2);
    form.close();
    ASSERT_TRUE(WaitFor([&] { return Closed(); }));
    EXPECT_EQ(LogCount("Final autosave"), 1);
    EXPECT_EQ(LogCount("TFormMain.FinalSave: No space left on device"), 1);
}

TEST_F(FormMainTest, ClosingWhileAnAutoSaveRunsWaitsForItAndSavesWhatCameAfter) {
    TFormMain& form = StartForm();
    // The routes' writer holds the save until the main thread lets it go, which it can only
    // do while the close processes queued calls.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto writes = std::make_shared<std::atomic<int>>(0);
    TMainWindowHooks::PrepareMapDocumentsSave = [release, writes](TFrameMap*) {
        return std::function<void()>([release, writes] {
            ++*writes;
            while (!release->load())
                std::this_thread::yield();
        });
    };
    form.timerAutoSaveTimer();
    ASSERT_TRUE(form.AutoSaveRunning());
    QTimer::singleShot(200, [release] { release->store(true); });
    form.SettingsRoot()->MyShip()->SetShipname(QStringLiteral("Na de save"));
    form.close();
    ASSERT_TRUE(WaitFor([&] { return Closed(); }));
    EXPECT_FALSE(form.AutoSaveRunning());
    // The running save and the final one; the name changed after the first took its copy.
    EXPECT_EQ(writes->load(), 2);
    EXPECT_TRUE(fProfile.IniText().contains("Na de save"));
}

TEST_F(FormMainTest, TheCloseAsksTheMapFrameOnceAndASecondRequestMeanwhileIsIgnored) {
    TFormMain& form = StartForm();
    ASSERT_TRUE(WaitForChart());
    // With the anchor watch on the map frame asks the user before it lets the window close.
    form.SettingsRoot()->MyShip()->SetAnchorWatchOn(true);

    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.CloseQueryPending());
    ASSERT_TRUE(WaitFor([&] { return QuestionShown(); }));
    // While the question is open the chart lies under the dark overlay.
    EXPECT_LT(AreaColourShare(form.layoutMain->grab().toImage()), 0.05);

    form.close(); // a second click on close while the question is open
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(QuestionShown());
    EXPECT_EQ(LogCount("TFrameMap.CloseQueryAsync"), 1);

    // No: the window runs on and can be closed again later.
    NotifyDlg->btnNo->click();
    ASSERT_TRUE(WaitFor([&] { return !NotifyDlg->isVisible(); }));
    EXPECT_FALSE(form.CloseQueryPending());
    EXPECT_FALSE(form.CloseConfirmed());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(WaitForChart()); // the overlay is gone again
    EXPECT_EQ(LogCount("Final autosave"), 0);

    // Yes: the window closes itself again, and the confirmed pass runs once.
    form.SettingsRoot()->MyShip()->SetAnchorWatchOn(true);
    form.close();
    ASSERT_TRUE(WaitFor([&] { return QuestionShown(); })) << LogText().toStdString();
    NotifyDlg->btnYes->click();
    ASSERT_TRUE(WaitFor([&] { return Closed(); }));
    EXPECT_TRUE(form.CloseConfirmed());
    EXPECT_EQ(LogCount("TFrameMap.CloseQueryAsync"), 2);
    EXPECT_EQ(LogCount("Final autosave"), 1);
}

TEST_F(FormMainTest, TheStartupTriggerDecidesWhoLoadsTheLayersAndEndsAsNone) {
    // The profile holds no data layers and no reset services are installed.
    struct Case {
        const char* Name;
        TUpdateResetTrigger Trigger;
        bool DisableAutoUpdate;
        int LayerLoads; // calls of the layer loader on the map
        bool UpdateTimerOn;
    };
    const Case cases[] = {
        {"normal start: the start-up loads the layers, the empty profile asks for initial data",
         TUpdateResetTrigger::urtNone, false, 1, true},
        {"normal start without automatic updates: no initial data, no update timer",
         TUpdateResetTrigger::urtNone, true, 1, false},
        {"first-time switch without reset services: the layers group is read, no layer to load",
         TUpdateResetTrigger::urtFirstTimeUseParam, false, 0, true},
        {"reset switch without reset services: the same", TUpdateResetTrigger::urtResetParam, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        gUpdateResetTrigger = c.Trigger;
        paramDisableAutoUpdate = c.DisableAutoUpdate;
        int loads = 0;
        TMainWindowHooks::LoadLayers = [&loads](TFrameMap*) { ++loads; };
        TFormMain& form = StartForm();
        EXPECT_EQ(loads, c.LayerLoads);
        EXPECT_EQ(gUpdateResetTrigger, TUpdateResetTrigger::urtNone);
        EXPECT_EQ(form.timerUpdate.isActive(), c.UpdateTimerOn);
        // Whoever showed it, the chart is on screen.
        EXPECT_TRUE(WaitForChart());
        form.close();
        ASSERT_TRUE(WaitFor([&] { return Closed(); }));
        fForm.reset();
    }
    paramDisableAutoUpdate = false;
}

TEST_F(FormMainTest, WithoutAutoSaveTheTimerNeverRunsAndTheCloseStillSaves) {
    paramDisableAutosave = true;
    TFormMain& form = StartForm();
    EXPECT_FALSE(form.timerAutoSave.isActive());
    form.SettingsRoot()->MyShip()->SetShipname(QStringLiteral("Alleen bij sluiten"));
    EXPECT_FALSE(fProfile.IniText().contains("Alleen bij sluiten"));
    form.close();
    ASSERT_TRUE(WaitFor([&] { return Closed(); }));
    EXPECT_FALSE(form.timerAutoSave.isActive());
    EXPECT_TRUE(fProfile.IniText().contains("Alleen bij sluiten"));
    EXPECT_EQ(LogCount("AutoSaved"), 0);
    paramDisableAutosave = false;
}

// The real program as a process on the profile ------------------------------------------------

namespace {

// A boat's position reports at 52.14 N, 5.23 E, sealed with their checksums.
QByteArray PositionReports() {
    QByteArray bytes;
    for (int s = 0; s < 20; ++s) {
        const QString body = QStringLiteral("GPRMC,1200%1,A,5208.6000,N,00514.1000,E,5.0,90.0,010624,,")
                                 .arg(s, 2, 10, QChar(u'0'));
        std::uint8_t sum = 0;
        for (QChar c : body)
            sum ^= std::uint8_t(c.toLatin1());
        bytes += "$" + body.toLatin1() + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() +
                 "\r\n";
    }
    return bytes;
}

class FormMainProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProfile.Prepare();
        // Stored bounds on a display that is no longer attached.
        fProfile.Write(gAppDataProductPath + "/QuillmereFMX.ini",
                       "[general]\nautosaveintervalsec=1\nformx=6000\nformy=4000\nformw=1100\nformh=800\n");
        // A boat's instrument server on the loopback: every connection gets the reports.
        ASSERT_TRUE(fNmeaServer.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&fNmeaServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = fNmeaServer.nextPendingConnection()) {
                ++fConnections;
                socket->write(PositionReports());
            }
        });
        const QString recording = fProfile.Home() + "/opname.nmea";
        WriteFile(recording, PositionReports());
        fProfile.WriteSources(QStringLiteral(R"({"sources":[
            {"classtype":"TNMEASource_TCP","displayname":"Haven TCP","id":1,
             "options":{"fornavigationdata":true,"startwithapp":true},"host":"127.0.0.1","port":%1},
            {"classtype":"TNMEASource_File","displayname":"Opname","id":2,
             "options":{"fornavigationdata":true,"startwithapp":true},"filename":"%2"}]})")
                                  .arg(fNmeaServer.serverPort())
                                  .arg(recording)
                                  .toUtf8());
        fScreens = fProfile.Home() + "/screens.json";
        WriteFile(fScreens, R"({"screens":[{"name":"Scherm","x":0,"y":0,"width":1600,"height":1000,
                                "logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
        fLogFile = gLogDir + "Log.txt";
    }

    QProcessEnvironment Environment(const QString& aPlatform) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", fProfile.Home());
        env.insert("XDG_CONFIG_HOME", fProfile.Home() + "/.config");
        env.insert("XDG_DATA_HOME", fProfile.Home() + "/.local/share");
        env.insert("XDG_CACHE_HOME", fProfile.Home() + "/.cache");
        env.insert("XDG_RUNTIME_DIR", fProfile.Runtime());
        env.insert("QT_QPA_PLATFORM", aPlatform);
        return env;
    }
    std::unique_ptr<QProcess> Start(const QProcessEnvironment& aEnvironment) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(aEnvironment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(QFMX_APP_EXE), {"-logdetailed"});
        EXPECT_TRUE(process->waitForStarted(20000));
        return process;
    }
    // The texts of the log lines, in order.
    QStringList LogTexts() const {
        QStringList texts;
        static const QRegularExpression line(QStringLiteral(R"(^[^;]*;\d+;\d+;[A-Za-z]+;#\d{6}  (.*);$)"));
        for (const QString& l : QString::fromUtf8(ReadFile(fLogFile)).split(QStringLiteral("\r\n"))) {
            const auto m = line.match(l);
            if (m.hasMatch())
                texts << m.captured(1);
        }
        return texts;
    }
    bool WaitForLog(const QString& aText, int aSeconds = 90) const {
        return WaitFor([&] { return LogTexts().contains(aText); }, std::chrono::seconds(aSeconds));
    }
    void StopGracefully(QProcess& aProcess) {
        ::kill(pid_t(aProcess.processId()), SIGTERM);
        ASSERT_TRUE(aProcess.waitForFinished(90000)) << aProcess.readAll().toStdString();
        EXPECT_EQ(aProcess.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(aProcess.exitCode(), 0);
    }
    static bool InOrder(const QStringList& aTexts, const QStringList& aExpected) {
        qsizetype at = 0;
        for (const QString& e : aExpected) {
            at = aTexts.indexOf(e, at);
            if (at < 0)
                return false;
        }
        return true;
    }
    int IniValue(const QString& aKey) const {
        const QRegularExpression key(QStringLiteral("(?m)^%1=(-?\\d+)\\s*$").arg(aKey));
        const auto m = key.match(fProfile.IniText());
        return m.hasMatch() ? m.captured(1).toInt() : -99999;
    }

    TMainWindowProfile fProfile;
    QTcpServer fNmeaServer;
    int fConnections = 0;
    QString fScreens;
    QString fLogFile;
};

} // namespace

TEST_F(FormMainProgramTest, StartsTheSourcesAutoSavesAndClosesWithTheFinalSave) {
    auto program = Start(Environment("offscreen:configfile=" + fScreens));
    ASSERT_TRUE(WaitForLog("TFormMain.DelayedStartup - loaded tracks in settings"))
        << LogTexts().join('\n').toStdString();
    // The source marked to start with the program started and its server was asked for data;
    // a recorded file never starts by itself.
    ASSERT_TRUE(WaitForLog("Start requested: Haven TCP")) << LogTexts().join('\n').toStdString();
    EXPECT_TRUE(WaitFor([&] { return fConnections >= 1; }, std::chrono::seconds(60)));
    EXPECT_TRUE(WaitForLog("TFormMain.DoReceiveThreadState: source 1 started"));
    EXPECT_FALSE(LogTexts().contains("Start requested: Opname"));
    // The auto-save runs every second here.
    ASSERT_TRUE(WaitForLog("AutoSaved"));

    StopGracefully(*program);
    const QStringList log = LogTexts();
    EXPECT_TRUE(
        InOrder(log, {"Desktop w x h: 1600.0, 1000.0", "  SetNormalDisplayA w x h: 1100, 800",
                      "  EnsureVisible: clamped form to display work area", "TFormMain.FormShow - end",
                      "TFormMain.DelayedStartup - start",
                      "TFormMain.DelayedStartup - autostarting NMEA sources", "TFormMain.FormCloseQuery",
                      "TFrameMap.CloseQueryAsync", "TFormMain.FormCloseQuery", "NMEAEngine Settings",
                      "    Name: Haven TCP (ID 1)", "Final autosave", "Application closed correctly"}))
        << log.join('\n').toStdString();
    EXPECT_EQ(log.count("Final autosave"), 1);
    // The window was moved from the lost display onto the one there is, and its bounds
    // went into the final save.
    const int x = IniValue("formx"), y = IniValue("formy"), w = IniValue("formw"), h = IniValue("formh");
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + w, 1600) << fProfile.IniText().toStdString();
    EXPECT_LE(y + h, 1000);
    EXPECT_EQ(w, 1100);
    EXPECT_EQ(h, 800);
}

// A window closed maximised comes back maximised, through the program's own save and
// restore: the first run on a fresh profile maximises the window on the large display and
// closes; the second starts from what the first saved.
TEST_F(FormMainProgramTest, AWindowClosedMaximisedComesBackMaximised) {
    // A fresh profile: no window bounds yet.
    QString ini = fProfile.IniText();
    ini.remove(QRegularExpression(QStringLiteral("(?m)^form[xywh]=-?\\d+\n")));
    ASSERT_TRUE(WriteFile(gAppDataProductPath + "/QuillmereFMX.ini", ini.toUtf8()));
    const QProcessEnvironment env = Environment("offscreen:configfile=" + fScreens);
    auto first = Start(env);
    ASSERT_TRUE(WaitForLog("TFormMain.FormShow - end")) << LogTexts().join('\n').toStdString();
    StopGracefully(*first);
    const QStringList firstLog = LogTexts();
    EXPECT_TRUE(firstLog.contains("  SetNormalDisplayB w x h: 1600.0, 1000.0"))
        << firstLog.join('\n').toStdString();
    EXPECT_EQ(IniValue("formmaximized"), 1) << fProfile.IniText().toStdString();
    // The normal bounds are kept too, for when the user restores the window.
    const int normalWidth = IniValue("formw"), normalHeight = IniValue("formh");
    EXPECT_GT(normalWidth, 0);
    EXPECT_LT(normalWidth, 1600);

    // Only the second run's lines count from here.
    ASSERT_TRUE(QFile::remove(fLogFile));
    auto second = Start(env);
    ASSERT_TRUE(WaitForLog("TFormMain.FormShow - end")) << LogTexts().join('\n').toStdString();
    StopGracefully(*second);
    const QStringList log = LogTexts();
    EXPECT_TRUE(InOrder(
        log,
        {"  SetNormalDisplayA w x h: " + QString::number(normalWidth) + ", " + QString::number(normalHeight),
         "  SetNormalDisplayA: maximised, as it was closed", "TFormMain.FormShow - end"}))
        << log.join('\n').toStdString();
    // The window itself: maximised, over the whole display, when the user closed it.
    const QRegularExpression atClose(QStringLiteral(R"(^Window at close: maximised, w x h: (\d+), (\d+)$)"));
    QRegularExpressionMatch match;
    for (const QString& line : log)
        if (const auto m = atClose.match(line); m.hasMatch())
            match = m;
    ASSERT_TRUE(match.hasMatch()) << log.join('\n').toStdString();
    // (less what the platform keeps for a frame)
    EXPECT_GE(match.captured(1).toInt(), 1500);
    EXPECT_GE(match.captured(2).toInt(), 900);
    EXPECT_GT(match.captured(2).toInt(), normalHeight);
    EXPECT_EQ(IniValue("formmaximized"), 1);
}

// The chart as a user sees it on a screen: an X server of its own, grabbed from outside.
TEST_F(FormMainProgramTest, UnderAnXServerTheWindowShowsTheChartOfTheArea) {
    if (!QFileInfo::exists("/usr/bin/Xvfb") || QStandardPaths::findExecutable("import").isEmpty())
        GTEST_SKIP() << "needs Xvfb and ImageMagick's import";
    QProcess xserver;
    xserver.setProcessChannelMode(QProcess::SeparateChannels);
    xserver.start("/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    ASSERT_TRUE(xserver.waitForStarted(20000));
    QByteArray number;
    ASSERT_TRUE(WaitFor(
        [&] {
            number += xserver.readAllStandardOutput();
            return number.contains('\n');
        },
        std::chrono::seconds(60)));
    const QString display = ":" + QString::fromLatin1(number.trimmed());

    QProcessEnvironment env = Environment("xcb");
    env.insert("DISPLAY", display);
    auto program = Start(env);
    ASSERT_TRUE(WaitForLog("TFormMain.DelayedStartup - loaded tracks in settings"))
        << LogTexts().join('\n').toStdString();
    double share = 0;
    const bool shown = WaitFor(
        [&] {
            QProcess grab;
            grab.start(QStandardPaths::findExecutable("import"),
                       {"-display", display, "-window", "root", "png:-"});
            if (!grab.waitForFinished(30000))
                return false;
            share = AreaColourShare(QImage::fromData(grab.readAllStandardOutput(), "PNG"));
            // The 1100 x 800 window on a 1280 x 1024 screen, most of it chart.
            return share > 0.3;
        },
        std::chrono::seconds(90));
    EXPECT_TRUE(shown) << "share of the area's colour on screen: " << share;
    StopGracefully(*program);
    xserver.terminate();
    xserver.waitForFinished(20000);
}

// A note collection that is made visible gets its group of markers on the chart the first
// time; after that the group follows the collection. Track notes stay off the chart.
TEST_F(FormMainTest, ANoteCollectionsVisibilityPutsItsGroupOnTheChartAndShowsOrHidesIt) {
    TFormMain& form = StartForm();
    TNoteCollections* collections = Settings->Collections();
    ASSERT_NE(collections, nullptr);
    TUserNotes* notes = collections->GetUserNotes();
    ASSERT_NE(notes, nullptr);
    TNote* note = notes->Add();
    note->SetTitle(QStringLiteral("Steiger"));
    note->SetPosition(52.37, 4.9);
    TFrameMapNotes& onMap = form.FrameMap()->Notes();
    onMap.RemoveNoteCollectionFromMap(notes);
    ASSERT_EQ(onMap.GroupOf(notes), nullptr);

    notes->SetVisible(!notes->Visible());
    notes->SetVisible(true);
    TECShapes* group = onMap.GroupOf(notes);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->getVisible());
    notes->SetVisible(false);
    EXPECT_EQ(onMap.GroupOf(notes), group) << "the group is kept, only hidden";
    EXPECT_FALSE(group->getVisible());
    notes->SetVisible(true);
    EXPECT_TRUE(group->getVisible());

    TTrackNotes track;
    onMap.ApplyVisible(&track);
    EXPECT_EQ(onMap.GroupOf(&track), nullptr);
}
