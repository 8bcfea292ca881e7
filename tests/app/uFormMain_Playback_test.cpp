// Recorded NMEA files started and stopped through the main window, on the real boat-data
// engine and the offscreen platform: each running file source has one playback window that
// shows its progress, stopping the source takes the window down, and closing the window stops
// the source.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uAreaTileDbReaderCache.h"
#include "uChartSources.h"
#include "uDM_NMEAEngine.h"
#include "uDlgSetSourceDelivery.h"
#include "uFormFilePlaybackControls.h"
#include "uFormMain.h"
#include "uFrameMap.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uInstrumentStrip.h"
#include "uLogging.h"
#include "uMainWindowHooks.h"
#include "uNMEASource.h"
#include "uRWO_Ship.h"
#include "uReadingThread_File.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// OK in the delivery dialog the window shows; false when none came.
bool ConfirmDeliveryDialog() {
    TDlgSetSourceDelivery* dialog = nullptr;
    if (!WaitFor([&] {
            for (QWidget* w : QApplication::allWidgets())
                if (auto* d = dynamic_cast<TDlgSetSourceDelivery*>(w); d && d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        }))
        return false;
    dialog->btnOK->click();
    return true;
}

QByteArray Sentence(const QByteArray& aBody) {
    unsigned sum = 0;
    for (char c : aBody.mid(1))
        sum ^= static_cast<unsigned char>(c);
    return aBody + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// One fix a second near the chart's default view, as RMC and HDT lines.
QByteArray Recording(int aSeconds) {
    QByteArray text;
    for (int i = 0; i < aSeconds; ++i) {
        const QByteArray time = QByteArray::number(120000 + (i / 60) * 100 + i % 60) + ".00";
        const QByteArray lng = "0051" + QByteArray::number(i % 60).rightJustified(2, '0') + ".0000";
        text += Sentence("$GPRMC," + time + ",A,5208.0000,N," + lng + ",E,5.0,90.0,281226,,,A");
        text += Sentence("$GPHDT,90.0,T");
    }
    return text;
}

bool IsRed(QRgb aPixel) {
    return qRed(aPixel) > 200 && qGreen(aPixel) < 60 && qBlue(aPixel) < 60;
}

// Red pixels along the middle of a playback window's track, as the user sees the window.
int RedAlongTrack(TFormFilePlaybackControls& aWindow) {
    const QImage shot = aWindow.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect track(aWindow.rectTimeline->mapTo(&aWindow, QPoint(0, 0)), aWindow.rectTimeline->size());
    int red = 0;
    for (int x = track.left(); x <= track.right(); ++x)
        red += IsRed(shot.pixel(x, track.center().y())) ? 1 : 0;
    return red;
}

class FormMainPlaybackTest : public ::testing::Test {
protected:
    static constexpr int cVoyageID = 2; // takes own-ship reports of the transponder as fixes
    static constexpr int cLogID = 3;    // does not

    void SetUp() override {
        fProfile.Prepare();
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        const QString voyage = fProfile.Home() + "/reis.nmea";
        const QString log = fProfile.Home() + "/log.nmea";
        WriteFile(voyage, Recording(240));
        WriteFile(log, Recording(240));
        fProfile.WriteSources(QStringLiteral(R"({"sources":[
            {"classtype":"TNMEASource_File","displayname":"Reis","id":2,
             "options":{"fornavigationdata":true,"fornavigationdatavdo":true,"startwithapp":false},
             "filename":"%1"},
            {"classtype":"TNMEASource_File","displayname":"Logboek","id":3,
             "options":{"fornavigationdata":true,"fornavigationdatavdo":false,"startwithapp":false},
             "filename":"%2"}]})")
                                  .arg(voyage, log)
                                  .toUtf8());
        ASSERT_TRUE(BeginMainWindowTest(fProfile.Home() + "/test-log.txt"));
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
    }
    void TearDown() override {
        EndMainWindow(fForm);
        EndMainWindowServices();
    }

    TFormMain& StartForm() {
        StartMainWindow(fForm);
        return *fForm;
    }
    TNMEASource* Source(int aID) const { return fForm->Engine()->Sources()->ByID(aID); }
    TFileReadingThread* Reader(int aID) const {
        return dynamic_cast<TFileReadingThread*>(fForm->Engine()->SourceThreads().ByID(aID));
    }
    // Frees the windows that were taken down (they go from the event loop).
    static void FreeReleased() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    bool NoWindowsLeft() const {
        FreeReleased();
        return fForm->ListFilePlaybackControls().empty() &&
               fForm->findChildren<TFormFilePlaybackControls*>().isEmpty();
    }

    TMainWindowProfile fProfile;
    std::unique_ptr<TFormMain> fForm;
};

} // namespace

// Starting a recording clears what an earlier source left on the instruments, sets whether
// the own transponder's reports count as fixes, and opens one window for it whose red bar
// grows as the file plays; starting it again leaves one window, for the new reader.
TEST_F(FormMainPlaybackTest, StartingARecordingOpensOneWindowThatShowsItsProgress) {
    TFormMain& form = StartForm();
    form.Engine()->SetFilePlaybackSpeed(1);
    form.Strip()->lblSoG->setText("7.5");
    form.Strip()->lblGPSLatitude->setText("52°08.000'");

    form.DoStartSource(nullptr, Source(cVoyageID));
    EXPECT_EQ(form.Strip()->lblSoG->text(), TInstrumentStrip::cNoValue);
    EXPECT_EQ(form.Strip()->lblGPSLatitude->text(), TInstrumentStrip::cNoValue);
    ASSERT_NE(RWOShip, nullptr);
    EXPECT_TRUE(RWOShip->UseVDO());
    ASSERT_EQ(form.ListFilePlaybackControls().size(), 1u);
    TFormFilePlaybackControls* window = form.FilePlaybackControlsByID(cVoyageID);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(form.FilePlaybackControlsByID(cLogID), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Reis");
    EXPECT_EQ(window->ReadingThread(), Reader(cVoyageID));
    EXPECT_EQ(window->cbSpeed->currentIndex(), 1); // "Normaal (x1)"

    // Faster, from the window: the bar grows, seen on screen.
    window->cbSpeed->setCurrentIndex(3);
    emit window->cbSpeed->activated(3);
    EXPECT_EQ(Reader(cVoyageID)->GetSpeedMultiplier(), 5);
    ASSERT_TRUE(WaitFor([&] { return window->Progress() > 0; }, std::chrono::seconds(30)));
    const double first = window->Progress();
    const int firstRed = RedAlongTrack(*window);
    EXPECT_GT(firstRed, 0);
    ASSERT_TRUE(WaitFor([&] { return window->Progress() > first + 0.05; }, std::chrono::seconds(60)));
    EXPECT_GT(RedAlongTrack(*window), firstRed);

    // The second recording gets a window of its own; its options leave the transponder out.
    // It would take the navigation data over, so the delivery dialog asks first: the window
    // comes once the user confirmed.
    form.DoStartSource(nullptr, Source(cLogID));
    EXPECT_EQ(form.FilePlaybackControlsByID(cLogID), nullptr);
    ASSERT_TRUE(ConfirmDeliveryDialog());
    EXPECT_FALSE(RWOShip->UseVDO());
    EXPECT_EQ(form.ListFilePlaybackControls().size(), 2u);
    ASSERT_NE(form.FilePlaybackControlsByID(cLogID), nullptr);

    // Started again while it plays: the old reader's window goes, one window for the new one.
    form.DoStartSource(nullptr, Source(cVoyageID));
    ASSERT_EQ(form.ListFilePlaybackControls().size(), 2u);
    TFormFilePlaybackControls* again = form.FilePlaybackControlsByID(cVoyageID);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, window);
    // Once the replaced reader has gone, the one the engine runs is the window's.
    EXPECT_TRUE(
        WaitFor([&] { return Reader(cVoyageID) == again->ReadingThread(); }, std::chrono::seconds(20)));
    // The stop report of the replaced reader leaves the new window standing.
    WaitFor([] { return false; }, std::chrono::milliseconds(500));
    FreeReleased();
    EXPECT_EQ(form.FilePlaybackControlsByID(cVoyageID), again);
    EXPECT_EQ(form.findChildren<TFormFilePlaybackControls*>().size(), 2);
}

// Stopping a recording takes its window down, from whichever side the stop comes: the
// window's own close box, a stop request, or the end of the file.
TEST_F(FormMainPlaybackTest, StoppingARecordingTakesItsWindowDownAndClosingTheWindowStopsIt) {
    TFormMain& form = StartForm();
    TNMEASource* voyage = Source(cVoyageID);
    ASSERT_NE(voyage, nullptr);

    // The close box of the window: the source stops, the instruments are cleared and no window
    // is left, freed only once its close has returned.
    form.Engine()->SetFilePlaybackSpeed(1);
    form.DoStartSource(nullptr, voyage);
    QPointer<TFormFilePlaybackControls> window = form.FilePlaybackControlsByID(cVoyageID);
    ASSERT_FALSE(window.isNull());
    ASSERT_TRUE(WaitFor([&] { return voyage->GetIsRunning(); }, std::chrono::seconds(30)));
    form.Strip()->lblSoG->setText("7.5");
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(voyage->GetIsRunning());
    EXPECT_EQ(form.Strip()->lblSoG->text(), TInstrumentStrip::cNoValue);
    EXPECT_TRUE(form.ListFilePlaybackControls().empty());
    EXPECT_FALSE(window.isNull()); // still there: it was closing itself
    EXPECT_TRUE(WaitFor([&] { return NoWindowsLeft(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(
        WaitFor([&] { return form.Engine()->SourceThreads().Count() == 0; }, std::chrono::seconds(20)));

    // A stop request from elsewhere: the window goes when the reader reports its stop.
    form.DoStartSource(nullptr, voyage);
    window = form.FilePlaybackControlsByID(cVoyageID);
    ASSERT_FALSE(window.isNull());
    form.DoStopSource(nullptr, voyage);
    EXPECT_FALSE(voyage->GetIsRunning());
    EXPECT_TRUE(WaitFor([&] { return NoWindowsLeft(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(window.isNull());

    // A stop request of the playback window itself (as its close box sends it) takes it down
    // at once.
    form.DoStartSource(nullptr, voyage);
    window = form.FilePlaybackControlsByID(cVoyageID);
    ASSERT_FALSE(window.isNull());
    form.DoStopSource(window.data(), voyage);
    EXPECT_TRUE(form.ListFilePlaybackControls().empty());
    EXPECT_TRUE(WaitFor([&] { return NoWindowsLeft(); }, std::chrono::seconds(20)));

    // Played to its end ("Snelst": no waiting), the recording takes its window with it.
    form.Engine()->SetFilePlaybackSpeed(0);
    form.DoStartSource(nullptr, voyage);
    window = form.FilePlaybackControlsByID(cVoyageID);
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->cbSpeed->currentIndex(), 4);
    EXPECT_TRUE(WaitFor([&] { return NoWindowsLeft(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(voyage->GetIsRunning());
}

// The window's pause and speed act on the reader the main window started.
TEST_F(FormMainPlaybackTest, PauseResumeAndSpeedReachTheReader) {
    TFormMain& form = StartForm();
    form.Engine()->SetFilePlaybackSpeed(2);
    form.DoStartSource(nullptr, Source(cLogID));
    TFormFilePlaybackControls* window = form.FilePlaybackControlsByID(cLogID);
    ASSERT_NE(window, nullptr);
    TFileReadingThread* reader = Reader(cLogID);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(window->cbSpeed->currentIndex(), 2); // "Snel (x2)"
    window->btnPause->click();
    EXPECT_TRUE(reader->GetPause());
    EXPECT_FALSE(window->btnPlay->isHidden());
    EXPECT_TRUE(window->btnPause->isHidden());
    window->btnPlay->click();
    EXPECT_FALSE(reader->GetPause());
    window->cbSpeed->setCurrentIndex(0);
    emit window->cbSpeed->activated(0);
    EXPECT_EQ(reader->GetSpeedMultiplier(), 0.5);
}
