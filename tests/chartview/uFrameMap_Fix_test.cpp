// The map frame's fix dispatch on a real frame with the real settings: what a fix inside and
// outside the chart reaches, the fix plot, the engine's states, the ship's rotation dial and
// the save of the active tracks from the main thread and from another one.

#include "TestSupport.h"
#include "uDM_NMEAEngine.h"
#include "uECMapShapes.h"
#include "uFrameMap.h"
#include "uMyShip.h"
#include "uOverlays.h"
#include "uRWO_Ship.h"
#include "uSettingsObject.h"
#include "uTrack.h"
#include "uTrackingTypes.h"
#include "uTracks.h"

#include <QDial>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>

#include <thread>

#include <gtest/gtest.h>

namespace {

class FrameMapFixTest : public ::testing::Test {
protected:
    void SetUp() override {
        fDir.Write("main.ini", "[general]\n");
        QDir().mkpath(fDir.File("tracks"));
        Settings = new TSettings(fDir.File("main.ini"), nullptr);
        Settings->Tracks()->SetRootDir(fDir.File("tracks"));
        RWOShip = TRWOShip::Create(nullptr);
        fFrame = std::make_unique<TFrameMap>();
        fFrame->resize(640, 480);
        fFrame->Map->SetZoomAnimation(false);
        fFrame->Initialize();
        fFrame->ShowMap(false);
        fFrame->show();
        fFrame->Map->setCenter(52.1, 5.2);
        fFrame->Map->SetZoom(9);
        fFrame->OnFixDispatched = [this](TDateTime, double, double, double, double, double) { ++fFollowed; };
    }
    void TearDown() override {
        fFrame.reset();
        RWOShip.reset();
        delete Settings;
        Settings = nullptr;
    }
    TTrack* RecordingTrack() {
        TTrack* track = Settings->Tracks()->Add();
        track->SetTitle(QStringLiteral("Proefvaart"));
        track->SetRecordingEnabled(true);
        track->SetRecordingInterval(0);
        track->Start();
        Settings->Tracks()->MarkTrackActive(track);
        return track;
    }

    TTempDir fDir;
    std::unique_ptr<TFrameMap> fFrame;
    int fFollowed = 0;
};

} // namespace

TEST_F(FrameMapFixTest, AFixOutsideTheChartOnlyHidesTheShip) {
    TFrameMap& frame = *fFrame;
    TTrack* track = RecordingTrack();
    frame.SetPlotFixes(true);
    frame.Map->SetBoundingBox(53.6, 7.3, 50.7, 3.3); // a chart of the Netherlands
    struct TCase {
        const char* Why;
        double Lat, Lng;
        bool Inside;
    };
    const TCase cases[] = {
        {"at the centre of the chart", 52.1, 5.2, true},
        {"far south of the chart", 40.0, 5.2, false},
        {"east of the chart", 52.1, 12.0, false},
        {"back inside after the main window showed the ship again", 52.11, 5.21, true},
    };
    int points = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        frame.ShipShow(); // what the main window does before a fix while the ship is hidden
        const int followed = fFollowed, plotted = frame.PlottedFixes();
        frame.GPSChange(46000.5, c.Lat, c.Lng, 5, 90, 90);
        EXPECT_EQ(frame.ShipVisible(), c.Inside);
        if (c.Inside)
            ++points;
        EXPECT_EQ(track->TrackPoints()->Count(), points);
        EXPECT_EQ(fFollowed, followed + (c.Inside ? 1 : 0));
        EXPECT_EQ(frame.PlottedFixes(), plotted + (c.Inside ? 1 : 0));
        if (c.Inside) {
            EXPECT_NEAR(frame.ShipMarker().Marker()->Latitude(), c.Lat, 1e-9);
            EXPECT_EQ(frame.ShipMarker().Marker()->Angle(), 90);
        }
    }
    Settings->Tracks()->MarkTrackInactive(track);
}

TEST_F(FrameMapFixTest, TheFixPlotIsOneGroupThatGoesWhole) {
    TFrameMap& frame = *fFrame;
    frame.SetPlotFixes(true);
    frame.SetPlotFixes(true); // unchanged: still one line
    frame.PlotFix(52.1, 5.2);
    frame.PlotFix(52.11, 5.21);
    TECShapes* group = frame.Shapes().FindGroup(QStringLiteral("_LocationFixes"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Lines().Count(), 1);
    EXPECT_EQ(group->Pois().Count(), 2);
    EXPECT_EQ(static_cast<TECShapeLine*>(group->Lines().Item(0))->Count(), 2);
    frame.SetPlotFixes(false);
    EXPECT_EQ(frame.Shapes().FindGroup(QStringLiteral("_LocationFixes")), nullptr);
    frame.PlotFix(52.1, 5.2); // plotting off: nothing
    EXPECT_EQ(frame.PlottedFixes(), 0);
}

TEST_F(FrameMapFixTest, TheEngineStatesTurnTheChartNorthUpAndHideTheShip) {
    TFrameMap& frame = *fFrame;
    frame.ShipShow();
    RWOShip->UpdateCoG(45, 46000.5);
    frame.SetOwnShipFix({true, true, 52.1, 5.2, 45, true});
    frame.SetMapUpMode(TMapUpMode::mumCourseUp);
    ASSERT_EQ(frame.MapUpMode(), TMapUpMode::mumCourseUp);

    // A navigation source starts: the ship's old values go and the chart is north-up.
    frame.NMEAEngineStateChange(TEngineStates{TEngineState::esStartingNAVSource});
    EXPECT_EQ(frame.MapUpMode(), TMapUpMode::mumNorthUp);
    EXPECT_EQ(RWOShip->CoG(), 0);
    EXPECT_TRUE(frame.ShipVisible());
    // Still starting: not reset again.
    RWOShip->UpdateCoG(30, 46000.6);
    frame.NMEAEngineStateChange(TEngineStates{TEngineState::esStartingNAVSource});
    EXPECT_EQ(RWOShip->CoG(), 30);
    // No navigation source any more: the ship goes.
    frame.NMEAEngineStateChange(TEngineStates{TEngineState::esNoNavigationSourceActive});
    EXPECT_FALSE(frame.ShipVisible());
}

TEST_F(FrameMapFixTest, AnEngineStateChangeRefreshesTheMapButtons) {
    TFrameMap& frame = *fFrame;
    int told = 0;
    frame.OnMapUpDisplayChanged = [&](QObject*, TMapUpMode, float, bool) { ++told; };
    frame.ShipShow();
    frame.btnTripRecord->hide(); // stale, as after a page closed behind the engine's back
    frame.imgMapTypes->show();
    told = 0; // showing the ship refreshed the buttons already
    ASSERT_EQ(frame.ChartSources().Overlays() ? frame.ChartSources().Overlays()->Count() : 0, 0);
    frame.NMEAEngineStateChange(TEngineStates{TEngineState::esStartingNAVSource});
    EXPECT_EQ(told, 1) << "the map-up display hears the present rotation";
    EXPECT_TRUE(frame.btnTripRecord->isVisible()) << "the ship stands: so does the trip-record button";
    EXPECT_FALSE(frame.imgMapTypes->isVisible()) << "no chart to choose: no map-type button";
}

TEST_F(FrameMapFixTest, TheRotationDialSetsTheShipsCourse) {
    TFrameMap& frame = *fFrame;
    RWOShip->UpdateCoG(90, 46000.5);
    frame.ShowRotateShipDial();
    EXPECT_EQ(frame.lblDialSource->text(), "Ship");
    EXPECT_EQ(frame.arcDial->value(), -90);
    struct TCase {
        const char* Why;
        int Dial;
        double Course;
        const char* Label;
    } const cases[] = {
        {"a quarter turn to port", -270 + 360 - 360, 270, "270"},
        {"to starboard", -45, 45, "45"},
        {"north", 0, 0, "0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        frame.arcDial->setValue(c.Dial);
        EXPECT_NEAR(RWOShip->CoG(), c.Course, 1e-9);
        EXPECT_EQ(frame.lblDialValue->text(), c.Label);
    }
    frame.arcDial->setValue(-45);
    frame.DoDialDblClick_Ship();
    EXPECT_EQ(RWOShip->CoG(), 0);
    EXPECT_EQ(frame.lblDialValue->text(), "0");
}

TEST_F(FrameMapFixTest, SavingFromAnotherThreadWritesTheTracksOnTheMainThread) {
    TFrameMap& frame = *fFrame;
    TTrack* track = RecordingTrack();
    frame.ShipShow();
    frame.GPSChange(46000.5, 52.1, 5.2, 5, 90, 90);
    ASSERT_TRUE(track->GetHasChanged());
    const QDir tracks(fDir.File("tracks"));
    for (const QString& f : tracks.entryList(QDir::Files))
        QFile::remove(tracks.filePath(f));

    // The auto-save's pool thread: it does not wait for the main thread, which goes on adding.
    std::thread saver([&] { frame.Save(); });
    saver.join();
    EXPECT_TRUE(tracks.entryList(QDir::Files).isEmpty());
    frame.GPSChange(46000.6, 52.11, 5.21, 5, 90, 90);
    ASSERT_TRUE(WaitFor([&] { return !track->GetHasChanged(); }))
        << tracks.entryList(QDir::Files).join(' ').toStdString();
    const QString file = track->FullFilename();
    EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    // The file holds both points: the save ran after the second fix, on the main thread.
    TTrack reloaded;
    reloaded.SetFilename(file);
    reloaded.LoadFromFile(true);
    EXPECT_EQ(reloaded.TrackPoints()->Count(), 2);

    // From the main thread it is written at once.
    frame.GPSChange(46000.7, 52.12, 5.22, 5, 90, 90);
    frame.Save();
    EXPECT_FALSE(track->GetHasChanged());
    Settings->Tracks()->MarkTrackInactive(track);
}
