// The watch functions on a real frame over a plain-sea chart from a loopback server, with real
// settings and a real track folder: the anchor circle on the chart (its size and alarm colour
// in pixels), the questions before a function ends, the fixes reaching the windows, the tracks
// saved on disk and a failed save that keeps the window.

#include "SeaChartFixture.h"
#include "uECGeofence.h"
#include "uFrameMap.h"
#include "uFrameMapWatch.h"
#include "uMyShip.h"
#include "uSettingsObject.h"
#include "uTrack.h"
#include "uTracks.h"

#include <QCoreApplication>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

constexpr double cLat = 20;
constexpr double cLng = 10;
constexpr double cMetreLat = 1.0 / 111120.0;

class FrameMapWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSeaChart(fDir, fServer, TSeaChartBounds{30, 20, 10, 0}, false);
        QDir().mkpath(fDir.File("tracks"));
        Settings = new TSettings(fDir.File("main.ini"), nullptr);
        Settings->Tracks()->SetRootDir(fDir.File("tracks"));
        Settings->MyShip()->SetAnchorWatchRadius(50);
        Settings->MyShip()->SetAnchorWatchUseSoundAlert(false);
        fFrame = std::make_unique<TFrameMap>();
        fFrame->resize(900, 700);
        fFrame->Map->SetZoomAnimation(false);
        fFrame->Initialize();
        fFrame->InitializeOverlays();
        fFrame->ShowMap(false);
        fFrame->show();
        fFrame->Map->setCenter(cLat, cLng);
        fFrame->Map->SetZoom(17);
        fFrame->OnNotifyAsk = [this](QObject*, TMsgDlgType, const QString& aText,
                                     std::function<void(int)> aOnResult, TAudioType, const QString&) {
            fQuestions << aText;
            aOnResult(fAnswer);
        };
        fFrame->OnNotify = [this](QObject*, TMsgDlgType, const QString& aText, TAudioType, const QString&,
                                  bool, int&) { fNotices << aText; };
        fFrame->SetOwnShipFix({true, true, cLat, cLng, 0, true});
        fFrame->GPSChange(NowUTC(), cLat, cLng, 0, 0, 0);
    }
    void TearDown() override {
        fFrame.reset();
        delete Settings;
        Settings = nullptr;
    }
    void Fix(double aMetresNorth, double aSpeed = 0) {
        fFrame->GPSChange(NowUTC(), cLat + aMetresNorth * cMetreLat, cLng, aSpeed, 0, 0);
    }
    QImage Shot() {
        EXPECT_TRUE(WaitFor([&] { return fFrame->Map->TilesSettled(); }, std::chrono::seconds(30)));
        return fFrame->Map->ScreenShot();
    }
    QPointF AtControl(double aLat, double aLng) {
        return fFrame->Map->MapToControl(fFrame->Map->LatLngToXY(aLat, aLng));
    }
    // The circle's tint 40 m west of the anchor (clear of the ship marker).
    QRgb CirclePixel() {
        const QPointF at = AtControl(cLat, cLng - 40 / (111120 * std::cos(cLat * M_PI / 180)));
        return Shot().pixel(at.toPoint());
    }
    TFrameMapWatch& Watch() { return fFrame->Watch(); }

    TTempDir fDir;
    THttpTestServer fServer;
    std::unique_ptr<TFrameMap> fFrame;
    QStringList fQuestions;
    QStringList fNotices;
    int fAnswer = TFrameMap::cModalYes;
};

} // namespace

TEST_F(FrameMapWatchTest, TheAnchorCircleTurnsRedWithTheAlarmAndGoesWithTheWatch) {
    ASSERT_TRUE(Watch().btnAnchorWatch->isEnabled());
    const QRgb sea = CirclePixel();
    Watch().btnAnchorWatch->click();
    TFrameFloat_AnchorWatch* watch = Watch().AnchorWatch();
    ASSERT_NE(watch, nullptr);
    EXPECT_TRUE(watch->objectName().startsWith(QStringLiteral("FrameAnchorWatch_")));
    EXPECT_FALSE(Watch().btnAnchorWatch->isEnabled());
    TECGeofenceCircle* fence = Watch().AnchorGeofence();
    ASSERT_NE(fence, nullptr);
    EXPECT_EQ(fence->Name, QStringLiteral("AnchorFence"));
    EXPECT_DOUBLE_EQ(fence->Radius(), 50);
    EXPECT_EQ(fence->Color, TFrameMapWatch::cAnchorGreen);
    const QRgb green = CirclePixel();
    EXPECT_GT(qGreen(green), qRed(green)) << "green over the sea";
    EXPECT_NE(green, sea);

    // A second press while it runs starts nothing.
    Watch().StartAnchorwatch();
    EXPECT_EQ(Watch().AnchorWatch(), watch);

    // The ship leaves the circle: the alarm shows and the circle is red.
    Fix(30);
    EXPECT_TRUE(watch->Alerts().empty());
    Fix(80);
    ASSERT_EQ(watch->Alerts().size(), 1u);
    EXPECT_EQ(fence->Color, TFrameMapWatch::cAnchorRed);
    const QRgb red = CirclePixel();
    EXPECT_GT(qRed(red), qGreen(red)) << "red over the sea";
    EXPECT_GT(qRed(red), qRed(sea));
    watch->StopAlert();
    EXPECT_EQ(fence->Color, TFrameMapWatch::cAnchorGreen);

    // Dragging the radius resizes the circle at once; it stays where the watch started.
    watch->RadiusTracking(120);
    EXPECT_DOUBLE_EQ(fence->Radius(), 120);
    EXPECT_NEAR(fence->Latitude(), cLat, 1e-9);

    // Declining the question keeps the watch; yes stops it and the window goes.
    fAnswer = 7;
    watch->Close();
    EXPECT_EQ(fQuestions.last(), QStringLiteral("De ankerwacht wordt uitgevoerd. Weet je het zeker?"));
    EXPECT_NE(Watch().AnchorGeofence(), nullptr);
    fAnswer = TFrameMap::cModalYes;
    watch->Close();
    EXPECT_EQ(Watch().AnchorGeofence(), nullptr);
    EXPECT_EQ(Watch().AnchorGeofenceID(), -1);
    Watch().StartAnchorwatch(); // between stop and free: still nothing
    EXPECT_EQ(fFrame->Map->Geofences().Count(), 0);
    ASSERT_TRUE(WaitFor([&] { return Watch().AnchorWatch() == nullptr; }));
    EXPECT_FALSE(Settings->MyShip()->AnchorWatchOn());
    EXPECT_TRUE(WaitFor([&] { return Watch().btnAnchorWatch->isEnabled(); }));
}

TEST_F(FrameMapWatchTest, ManOverboardFollowsTheFixesAndLeavesItsTrackOnDisk) {
    Watch().btnMoB->click();
    TFrameFloat_MoB* mob = Watch().MoB();
    ASSERT_NE(mob, nullptr);
    EXPECT_FALSE(Watch().btnMoB->isEnabled());
    for (int i = 1; i <= 4; ++i)
        Fix(i * 40, 4);
    EXPECT_EQ(mob->Track()->TrackPoints()->Count(), 4);
    EXPECT_EQ(mob->Track()->RoutePoints()->Count(), 2);
    EXPECT_NE(mob->lblDistanceToMoBValue->text(), QStringLiteral("-"));
    const QString file = mob->Track()->FullFilename();

    mob->Close();
    EXPECT_EQ(fQuestions.last(),
              QStringLiteral("ER IS EEN MAN-OVER-BOORD SITUATIE GAANDE. WEET JE HET ZEKER ?"));
    ASSERT_TRUE(WaitFor([&] { return Watch().MoB() == nullptr; }));
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(fFrame->Shapes().FindGroup(QStringLiteral("_MoB")), nullptr) << "its lines left the chart";
    EXPECT_TRUE(WaitFor([&] { return Watch().btnMoB->isEnabled(); }));
}

// Red as the MoB line draws it, not the sea nor the pulse's see-through red.
bool IsLineRed(QRgb aPixel) {
    return qRed(aPixel) > 220 && qGreen(aPixel) < 40 && qBlue(aPixel) < 40;
}

TEST_F(FrameMapWatchTest, TheMoBLineEndsInATrianglePointingAtTheMoBAndAPulse) {
    Watch().StartMOB();
    ASSERT_NE(Watch().MoB(), nullptr);
    // The ship sails east: the line runs west to the MoB (a direction a turned triangle would
    // not match, unlike due south).
    const double metreLng = cMetreLat / std::cos(cLat * M_PI / 180);
    for (int i = 1; i <= 3; ++i)
        fFrame->GPSChange(NowUTC(), cLat, cLng + i * 40 * metreLng, 4, 90, 0);
    TECShapes* group = fFrame->Shapes().FindGroup(QStringLiteral("_MoB"));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Pois().Count(), 2) << "one triangle and one pulse, whatever the number of fixes";
    TECShapePOI* triangle = group->Pois().getPoi(0);
    TECShapePOI* pulse = group->Pois().getPoi(1);
    EXPECT_EQ(triangle->POIShape(), TPOIShape::poiTriangle);
    EXPECT_EQ(triangle->Width(), 14);
    EXPECT_EQ(triangle->Height(), 14);
    EXPECT_EQ(triangle->Color(), 0xFFFF0000u);
    EXPECT_NEAR(triangle->Latitude(), cLat, 1e-9);
    EXPECT_NEAR(triangle->Longitude(), cLng, 1e-9);
    EXPECT_EQ(pulse->POIShape(), TPOIShape::poiEllipse);
    EXPECT_TRUE(pulse->Fading());
    EXPECT_EQ(pulse->FadeStartSize(), 4);
    EXPECT_EQ(pulse->FadeMaxSize(), 100);
    EXPECT_EQ(pulse->FadeStartOpacity(), 90);
    EXPECT_NEAR(pulse->Latitude(), cLat, 1e-9);

    // The triangle points along the line, west: its wide side lies east of the MoB position.
    // Counted above and below the line, clear of its own pixels.
    pulse->SetVisible(false);
    const QImage shot = Shot();
    const QPoint mob = AtControl(cLat, cLng).toPoint();
    const QRgb sea = shot.pixel(mob + QPoint(-30, 30));
    int east = 0, west = 0;
    for (int dx = 1; dx <= 7; ++dx)
        for (int dy = -7; dy <= 7; ++dy) {
            if (std::abs(dy) < 2)
                continue;
            east += IsLineRed(shot.pixel(mob + QPoint(dx, dy))) ? 1 : 0;
            west += IsLineRed(shot.pixel(mob + QPoint(-dx, dy))) ? 1 : 0;
        }
    EXPECT_GE(east, 8) << "the triangle's base";
    EXPECT_GT(east, 2 * west) << "narrowing to its point; west " << west;

    // The pulse: a red glow at the MoB position, see-through.
    triangle->SetVisible(false);
    pulse->SetVisible(true);
    pulse->StartFade(4, 100, 90);
    pulse->AdvanceFade(0.2); // some 23 pixels across, 72 % opaque
    const QRgb glow = fFrame->Map->ScreenShot().pixel(mob + QPoint(-6, 4));
    EXPECT_GT(qRed(glow), qRed(sea) + 20) << "over sea " << std::hex << sea;
    EXPECT_LT(qGreen(glow), qGreen(sea));

    // Another fix moves both again and shows them; stopping takes them off the chart.
    Fix(100, 4);
    EXPECT_EQ(group->Pois().Count(), 2);
    EXPECT_TRUE(triangle->Visible());
    EXPECT_TRUE(pulse->Visible());
    EXPECT_TRUE(Watch().StopMoB());
    EXPECT_EQ(fFrame->Shapes().FindGroup(QStringLiteral("_MoB")), nullptr);
}

// Every button of the chart's control bars that a user sees, in the frame's coordinates.
std::vector<QRect> ControlButtons(TFrameMap& aFrame) {
    std::vector<QRect> out;
    for (QWidget* bar : {aFrame.layoutRight, aFrame.Watch().rectWatchButtons, aFrame.rectButtons})
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            if (button->isVisibleTo(&aFrame))
                out.emplace_back(aFrame.mapFromGlobal(button->mapToGlobal(QPoint(0, 0))), button->size());
    return out;
}

TEST_F(FrameMapWatchTest, TheWatchWindowsOpenClearOfTheControlBarsButtons) {
    fFrame->resize(1200, 900); // room for the man-overboard window's full height
    QCoreApplication::processEvents();
    const std::vector<QRect> buttons = ControlButtons(*fFrame);
    ASSERT_GE(buttons.size(), 4u) << "zoom in and out, anchor watch and MoB at least";
    const QPoint zoomIn =
        fFrame->mapFromGlobal(fFrame->sbZoomIn->mapToGlobal(fFrame->sbZoomIn->rect().center()));
    const QRgb zoomPixel = fFrame->grab().toImage().pixel(zoomIn);

    Watch().StartAnchorwatch();
    Watch().StartMOB();
    Watch().StartTripRecording();
    const std::vector<TFrameFloatCustom*> windows{Watch().AnchorWatch(), Watch().MoB(),
                                                  Watch().TripRecorder()};
    for (TFrameFloatCustom* window : windows) {
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        const QRect at(fFrame->mapFromGlobal(window->mapToGlobal(QPoint(0, 0))), window->size());
        EXPECT_TRUE(fFrame->rect().contains(at)) << window->objectName().toStdString();
        for (const QRect& button : buttons)
            EXPECT_FALSE(at.intersects(button)) << window->objectName().toStdString()
                                                << " covers a button at " << button.x() << "," << button.y();
    }
    // What the user sees: the zoom button as before.
    EXPECT_EQ(fFrame->grab().toImage().pixel(zoomIn), zoomPixel);
}

// The window narrows to its minimum and the main window's instrument strip takes two rows over
// the chart: the watch windows move with it, inside the chart and below the strip, so neither the
// strip's buttons nor the chart's own cover their title bars.
TEST_F(FrameMapWatchTest, TheWatchWindowsStayClearWhenTheChartNarrowsAndThePanelsGrow) {
    fFrame->resize(1200, 900);
    QCoreApplication::processEvents();
    Watch().StartAnchorwatch();
    Watch().StartMOB();
    const std::vector<TFrameFloatCustom*> windows{Watch().AnchorWatch(), Watch().MoB()};
    fFrame->resize(1024, 768); // the main window's minimum size
    QCoreApplication::processEvents();
    constexpr int cStripBottom = 100; // two rows of instruments and buttons
    fFrame->SetCoveredTop(cStripBottom);
    const std::vector<QRect> buttons = ControlButtons(*fFrame);
    for (TFrameFloatCustom* window : windows) {
        ASSERT_NE(window, nullptr);
        const QRect at(fFrame->mapFromGlobal(window->mapToGlobal(QPoint(0, 0))), window->size());
        EXPECT_TRUE(fFrame->rect().contains(at)) << window->objectName().toStdString() << " at " << at.x()
                                                 << "," << at.y() << " " << at.width() << "x" << at.height();
        EXPECT_GT(at.top(), cStripBottom) << window->objectName().toStdString();
        for (const QRect& button : buttons)
            EXPECT_FALSE(at.intersects(button)) << window->objectName().toStdString()
                                                << " covers a button at " << button.x() << "," << button.y();
    }
}

TEST_F(FrameMapWatchTest, TheRecorderAsksAtStopAndANoKeepsItRecording) {
    Watch().StartTripRecording();
    TFrameFloat_TripRecorder* recorder = Watch().TripRecorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(fFrame->IsRecording());
    Fix(10, 3);
    Fix(20, 3);
    EXPECT_EQ(recorder->Track()->TrackPoints()->Count(), 2);

    fAnswer = 7;
    recorder->btnStop->click();
    EXPECT_EQ(fQuestions.last(), QStringLiteral("De reis wordt opgenomen. Weet je het zeker?"));
    EXPECT_TRUE(recorder->btnPlay->isChecked()) << "the button pressed before Stop is pressed again";
    EXPECT_TRUE(fFrame->IsRecording());

    fAnswer = TFrameMap::cModalYes;
    TTrack* track = recorder->Track();
    recorder->btnStop->click();
    EXPECT_EQ(Watch().TripRecorder(), nullptr);
    EXPECT_FALSE(fFrame->IsRecording());
    EXPECT_EQ(track->Waypoints()->Count(), 2);
    EXPECT_TRUE(QFileInfo(track->FullFilename()).isFile());
}

TEST_F(FrameMapWatchTest, AFailedSaveIsToldAndKeepsTheWindowWithItsPoints) {
    Watch().StartTripRecording();
    TFrameFloat_TripRecorder* recorder = Watch().TripRecorder();
    ASSERT_NE(recorder, nullptr);
    Fix(10, 3);
    ASSERT_TRUE(QDir(fDir.File("tracks")).removeRecursively()); // the track folder is gone
    recorder->btnStop->click();
    EXPECT_EQ(Watch().TripRecorder(), recorder) << "not freed with unsaved points";
    ASSERT_EQ(fNotices.size(), 1);
    EXPECT_TRUE(fNotices[0].contains(QStringLiteral("niet worden opgeslagen")));
    EXPECT_EQ(recorder->Track()->TrackPoints()->Count(), 1);
    EXPECT_TRUE(fFrame->IsRecording());

    // The folder is back: the next try saves and frees.
    ASSERT_TRUE(QDir().mkpath(fDir.File("tracks")));
    recorder->btnStop->click();
    EXPECT_EQ(Watch().TripRecorder(), nullptr);
}

TEST_F(FrameMapWatchTest, ClosingTheChartViewStopsAndSavesEverythingRunning) {
    Watch().StartAnchorwatch();
    Watch().StartMOB();
    Watch().StartTripRecording();
    Fix(10, 3);
    Fix(20, 3);
    const QString mobFile = Watch().MoB()->Track()->FullFilename();
    TTrack* recording = Watch().TripRecorder()->Track();
    bool closed = false;
    fFrame->CloseQueryAsync([&](bool aClosed) { closed = aClosed; });
    EXPECT_TRUE(closed);
    EXPECT_EQ(Watch().TripRecorder(), nullptr);
    EXPECT_EQ(Watch().AnchorGeofence(), nullptr);
    EXPECT_TRUE(QFileInfo(mobFile).isFile());
    EXPECT_TRUE(QFileInfo(recording->FullFilename()).isFile());
    EXPECT_EQ(recording->Waypoints()->Count(), 2);
}
