// The main window on a real profile in a temporary home folder, on the offscreen platform:
// what the user sees of the chart, the auto-save and the close in two passes.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uAreaTileDbReaderCache.h"
#include "uChartSources.h"
#include "uFormMain.h"
#include "uFrameMap.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uLogging.h"
#include "uMainWindowHooks.h"
#include "uMyShip.h"
#include "uObject.h"
#include "uSettingsObject.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

class FormMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProfile.Prepare();
        fProfile.Write(gIniFilename, fIniText);
        fLogFile = fProfile.Home() + "/test-log.txt";
        ASSERT_TRUE(TryLogStart(fLogFile));
        InitializeAreaTileDbReaderCache();
        TMainWindowHooks::Clear();
        paramDisableAutosave = false;
    }
    void TearDown() override {
        fForm.reset();
        TMainWindowHooks::Clear();
        TChartSources::AreaTileCacheFactory = nullptr;
        FinalizeAreaTileDbReaderCache();
        LogStop();
    }

    TFormMain& StartForm() {
        fForm = std::make_unique<TFormMain>();
        fForm->show();
        EXPECT_TRUE(WaitFor([&] { return fForm->DelayedStartupDone(); }, std::chrono::seconds(60)));
        return *fForm;
    }
    // The chart as the user sees it: the map's tile threads deliver asynchronously.
    bool WaitForChart(double aShare = 0.5) {
        return WaitFor([&] { return AreaColourShare(fForm->layoutMain->grab().toImage()) > aShare; },
                       std::chrono::seconds(60));
    }
    QString LogText() const { return QString::fromUtf8(ReadFile(fLogFile)); }
    int LogCount(const QString& aText) const { return int(LogText().count(aText)); }
    QList<QMessageBox*> Questions() const { return fForm->findChildren<QMessageBox*>("NotifyAsk"); }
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
    ASSERT_EQ(Questions().size(), 1);
    // While the question is open the chart lies under the dark overlay.
    EXPECT_LT(AreaColourShare(form.layoutMain->grab().toImage()), 0.05);

    form.close(); // a second click on close while the question is open
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Questions().size(), 1);
    EXPECT_EQ(LogCount("TFrameMap.CloseQueryAsync"), 1);

    // No: the window runs on and can be closed again later.
    Questions().front()->button(QMessageBox::No)->click();
    ASSERT_TRUE(WaitFor([&] { return Questions().isEmpty(); }));
    EXPECT_FALSE(form.CloseQueryPending());
    EXPECT_FALSE(form.CloseConfirmed());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(WaitForChart()); // the overlay is gone again
    EXPECT_EQ(LogCount("Final autosave"), 0);

    // Yes: the window closes itself again, and the confirmed pass runs once.
    form.SettingsRoot()->MyShip()->SetAnchorWatchOn(true);
    form.close();
    ASSERT_EQ(Questions().size(), 1);
    Questions().front()->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(WaitFor([&] { return Closed(); }));
    EXPECT_TRUE(form.CloseConfirmed());
    EXPECT_EQ(LogCount("TFrameMap.CloseQueryAsync"), 2);
    EXPECT_EQ(LogCount("Final autosave"), 1);
}
