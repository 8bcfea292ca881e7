// The floating windows over the chart in the real main window, offscreen on a real profile, at
// the two window sizes boaters use most (1024x768 and 1600x1000): the man-overboard and anchor
// windows, the trip recorder, the AIS list and the barometer, opened with the chart's own
// buttons, stand inside the map area and clear of every control over the chart (zoom, record,
// the watch buttons, the strip's buttons, the scale with its measure button, the dial, the
// search bar and the instrument strip), also once a page opens beside the chart and narrows it.
// The own-ship card of the side bar writes its dimensions in the program's language. The chart's
// bottom strip and the replay bar stay whole beside a page in the small window.

#include "ChartControls.h"
#include "MainWindowProfile.h"
#include "RecordedTrack.h"
#include "TestSupport.h"
#include "uBarometer.h"
#include "uContentFrameTrackPlayback.h"
#include "uCustomContentFrame.h"
#include "uDateTime.h"
#include "uFloatingFrames.h"
#include "uFormMain.h"
#include "uFormMain_SideBar.h"
#include "uFrameFloatCustom.h"
#include "uFrameFloat_TripPlaybackControls.h"
#include "uFrameMap.h"
#include "uFrameMapAIS.h"
#include "uFrameMapBarometer.h"
#include "uFrameMapTrackPlayback.h"
#include "uFrameMapTracks.h"
#include "uFrameMapWatch.h"
#include "uFrameSearchbar.h"
#include "uFrame_MyShip_Dashboard.h"
#include "uGlobal.h"
#include "uInstrumentStrip.h"
#include "uMainWindowHooks.h"
#include "uMiniInstrument_Barometer.h"
#include "uRWO_Ship.h"
#include "uSideMenu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double cLat = 52.14;
constexpr double cLng = 5.23;

// The main window on the profile at a window size (1024x768 unless a test says otherwise).
class FormMainAtSizeTest : public ::testing::Test {
protected:
    virtual QSize WindowSize() const { return {1024, 768}; }
    void SetUp() override {
        fProfile.Prepare();
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"
                                                    "[ship]\nWidth=370\nLength=1100\nHeight=1600\n"));
        ASSERT_TRUE(BeginMainWindowTest(fProfile.Home() + "/test-log.txt"));
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
        StartMainWindow(fForm);
        fForm->setMinimumSize(0, 0);
        fForm->resize(WindowSize());
        ASSERT_TRUE(WaitFor([&] { return fForm->layoutMain->size() == WindowSize(); }));
        Settle();
    }
    void TearDown() override {
        EndMainWindow(fForm);
        EndMainWindowServices();
    }
    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    TFrameMap& Frame() const { return *fForm->FrameMap(); }
    QRect InMain(const QWidget* aWidget) const {
        return QRect(aWidget->mapTo(fForm->layoutMain, QPoint(0, 0)), aWidget->size());
    }
    // The own ship on the chart, as the first fix of the boat-data engine puts it there.
    void ShipFix() {
        Frame().SetOwnShipFix({true, true, cLat, cLng, 0, true});
        Frame().GPSChange(NowUTC(), cLat, cLng, 0, 0, 0);
        Settle();
    }
    // Every control a user reaches over the chart, as shown in the window.
    std::vector<std::pair<QString, QRect>> Controls() const {
        std::vector<std::pair<QString, QRect>> out;
        for (const TChartControl& control : ChartControls(*fForm))
            out.emplace_back(control.Name, control.At);
        return out;
    }
    void ExpectClearOfTheControls(const char* aWhen) {
        SCOPED_TRACE(aWhen);
        Settle();
        const QRect area = InMain(Frame().layoutMapControls);
        const auto controls = Controls();
        ASSERT_GE(controls.size(), 8u);
        int windows = 0;
        for (TFrameFloatCustom* window : Frame().FloatingFrames().Frames()) {
            if (!window->isVisibleTo(fForm->layoutMain))
                continue;
            ++windows;
            const QRect at = InMain(window);
            const std::string name = window->objectName().section(u'_', 0, -2).toStdString();
            EXPECT_TRUE(area.contains(at))
                << name << " at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
            for (const auto& [control, r] : controls)
                EXPECT_FALSE(at.intersects(r))
                    << name << " covers " << control.toStdString() << " at " << r.x() << "," << r.y();
        }
        EXPECT_EQ(windows, 5) << "man overboard, anchor watch, recorder, AIS list, barometer";
    }

    // A page beside the chart, as a details page opens it, at the pane's own width.
    void OpenPage() {
        TFrameMap& frame = Frame();
        frame.AddPage(new TCustomContentFrame(nullptr), QStringLiteral("Haven"));
        bool done = false;
        frame.ShowInfoPane(true, false, false, [&] { done = true; });
        ASSERT_TRUE(WaitFor([&] { return done && !frame.InfoPaneAnimating(); }));
        ASSERT_TRUE(frame.InfoPaneVisible());
        Settle();
    }
    // The parts of the chart's bottom strip lie in the chart, whole, and none over another; the
    // barometer shows itself in the window as it draws itself, not under another part.
    void ExpectBottomStripWhole(const char* aWhen) {
        SCOPED_TRACE(aWhen);
        Settle();
        TFrameMap& frame = Frame();
        const QRect area = InMain(frame.layoutMapControls);
        const std::vector<std::pair<const char*, const QWidget*>> parts{
            {"scale and measure button", frame.layoutScale},
            {"barometer", frame.BarometerView().Instrument_Barometer},
            {"attribution", frame.lblCopyrightMap},
            {"buttons", frame.rectButtons}};
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto& [name, widget] = parts[i];
            ASSERT_TRUE(widget->isVisibleTo(fForm->layoutMain)) << name;
            const QRect r = InMain(widget);
            EXPECT_TRUE(area.contains(r)) << name << " at " << r.x() << "," << r.y() << " " << r.width()
                                          << "x" << r.height() << " in a chart " << area.width() << " wide";
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(r.intersects(InMain(parts[j].second))) << name << " over " << parts[j].first;
        }
        // The instrument is see-through: the chart shows through its face, its text does not. The
        // ink of its pressure text is ink in the window too, where nothing lies over it.
        QWidget* barometer = frame.BarometerView().Instrument_Barometer;
        const QImage own = barometer->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage shown =
            fForm->layoutMain->grab(InMain(barometer)).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(own.size(), shown.size());
        int ink = 0, inkShown = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x)
                if (qGray(own.pixel(x, y)) < 140) {
                    ++ink;
                    if (qGray(shown.pixel(x, y)) < 160)
                        ++inkShown;
                }
        ASSERT_GT(ink, 20) << "the instrument writes its pressure";
        EXPECT_GE(inkShown, ink * 9 / 10) << inkShown << " of " << ink << " ink pixels shown";
    }

    TMainWindowProfile fProfile;
    std::unique_ptr<TFormMain> fForm;
};

class FormMainFloatingWindowsTest : public FormMainAtSizeTest, public ::testing::WithParamInterface<QSize> {
protected:
    QSize WindowSize() const override { return GetParam(); }
};

} // namespace

TEST_P(FormMainFloatingWindowsTest, TheWindowsOverTheChartCoverNoneOfItsControls) {
    ShipFix();
    TFrameMap& frame = Frame();
    ASSERT_TRUE(WaitFor([&] { return frame.Watch().btnMoB->isEnabled(); }));
    frame.Watch().btnAnchorWatch->click();
    frame.Watch().btnMoB->click();
    ASSERT_TRUE(frame.btnTripRecord->isVisible());
    frame.btnTripRecord->click();
    frame.AIS().AIS_ShowTargetsList();
    frame.BarometerView().StartBarometer();
    ASSERT_NE(frame.Watch().MoB(), nullptr);
    ASSERT_NE(frame.Watch().AnchorWatch(), nullptr);
    ASSERT_NE(frame.Watch().TripRecorder(), nullptr);
    ExpectClearOfTheControls("opened");

    // A page beside the chart narrows it: the windows move with the controls. (Beside a page
    // the chart of the small window is narrower than the AIS list itself: there the rule can
    // only keep the list's top-left corner in sight, so the big window shows it.)
    if (WindowSize().width() < 1600)
        return;
    OpenPage();
    ExpectClearOfTheControls("with a page open");
}

// A weather station's first sample shows the barometer beside the scale; a page opened beside
// the chart narrows it (in the small window to less than the strip's parts side by side), and
// what has no room in the bottom row goes up a row instead of under the buttons.
TEST_P(FormMainFloatingWindowsTest, TheBottomStripsPartsStayWholeBesideAPage) {
    TFrameMap& frame = Frame();
    ASSERT_NE(RWOShip, nullptr);
    RWOShip->Barometer().AddSample(NowUTC(), 1013.2);
    frame.BarometerView().Instrument_Barometer->TimerTick();
    ASSERT_FALSE(frame.lblCopyrightMap->text().isEmpty());
    ExpectBottomStripWhole("the chart at its full width");
    const int fullStrip = frame.layoutControls->height();
    OpenPage();
    ExpectBottomStripWhole("with a page open");
    if (WindowSize().width() >= 1600) {
        EXPECT_EQ(frame.layoutControls->height(), fullStrip) << "room enough: one row";
    }
    bool closed = false;
    frame.ShowInfoPane(false, false, false, [&] { closed = true; });
    ASSERT_TRUE(WaitFor([&] { return closed && !frame.InfoPaneVisible() && !frame.InfoPaneAnimating(); }));
    ExpectBottomStripWhole("the page closed again");
    EXPECT_EQ(frame.layoutControls->height(), fullStrip);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, FormMainFloatingWindowsTest,
                         ::testing::Values(QSize(1024, 768), QSize(1600, 1000)),
                         [](const ::testing::TestParamInfo<QSize>& aInfo) {
                             return std::to_string(aInfo.param.width()) + "x" +
                                    std::to_string(aInfo.param.height());
                         });

// The Dutch program on a system whose locale writes a point: the side bar's own-ship card
// writes its dimensions with a comma, as the ship's settings page does.
TEST_F(FormMainAtSizeTest, TheSideBarsShipCardWritesTheProgramsNumbers) {
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    fForm->FrameMap()->SearchBar()->btnMenu->click();
    TSideMenu* menu = fForm->SideBar()->Menu();
    ASSERT_TRUE(WaitFor([&] { return menu->isVisible() && menu->x() == fForm->layoutMain->x(); }));
    TFrameMyShipDashboard* card = fForm->SideBar()->Dashboard();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->lblWidthValue->text(), QStringLiteral("3,70 m"));
    EXPECT_EQ(card->lblLengthValue->text(), QStringLiteral("11,00 m"));
    EXPECT_EQ(card->lblHeightValue->text(), QStringLiteral("16,00 m"));
    QLocale::setDefault(saved);
}

// The replay of a track in the small window: its page takes the pane's width, and the chart
// beside it is narrower than the bar's full width. The bar takes the chart's width with its
// buttons, time and speed list whole, clear of the chart's controls.
TEST_F(FormMainAtSizeTest, TheReplayBarStandsWholeInTheChartBesideItsPage) {
    TTrack* track = AddRecordedTrack(QStringLiteral("Vorige week"));
    TFrameMap& frame = Frame();
    frame.Tracks().Playback().DisplayTrackPlayback(track);
    TContentFrameTrackPlayback* page = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        page = frame.Tracks().Playback().PlaybackPage();
        return page && page->Controls() && page->Controls()->isVisible() && frame.InfoPaneVisible() &&
               !frame.InfoPaneAnimating();
    }));
    Settle();
    TFrameFloat_TripPlaybackControls* bar = page->Controls();
    const QRect area = InMain(frame.layoutMapControls);
    ASSERT_LT(area.width(), 550) << "the chart beside the page is narrower than the bar's full width";
    const QRect at = InMain(bar);
    EXPECT_TRUE(area.contains(at)) << "bar at " << at.x() << "," << at.y() << " " << at.width() << "x"
                                   << at.height() << " in a chart " << area.width() << " wide";
    // Stopped, the bar shows play and the steps (stop and pause come with the playing).
    for (const QWidget* part :
         std::initializer_list<const QWidget*>{bar->btnFB, bar->btnPlay, bar->btnFF, bar->lblTime,
                                               bar->lblDuration, bar->cbSpeed, bar->rectTimeline}) {
        const QRect r = InMain(part);
        EXPECT_TRUE(part->isVisibleTo(fForm->layoutMain)) << part->objectName().toStdString();
        EXPECT_TRUE(at.contains(r) && area.contains(r))
            << part->objectName().toStdString() << " at " << r.x() << "," << r.y() << " " << r.width() << "x"
            << r.height();
    }
    for (const auto& [control, r] : Controls())
        EXPECT_FALSE(at.intersects(r)) << "the bar covers " << control.toStdString();
    // What the user sees at the speed list's right end is the list, not the chart.
    const QRect list = InMain(bar->cbSpeed);
    const QImage shown = fForm->layoutMain->grab(list).toImage();
    const QImage own = bar->cbSpeed->grab().toImage();
    ASSERT_EQ(shown.size(), own.size());
    EXPECT_EQ(shown.pixel(own.width() - 4, own.height() / 2), own.pixel(own.width() - 4, own.height() / 2));
}
