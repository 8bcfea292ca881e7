// The map frame around the own ship, on a real frame over a plain chart from a loopback tile
// server: the trip-record button and when it stands, following a track and recording a trip
// with their events, the ship's message box, the last stored fix and the route editor's shadow
// line with its target — checked on what the user sees.

#include "SeaChartFixture.h"
#include "uCustomContentFrame.h"
#include "uDlgMessage.h"
#include "uECMapShapes.h"
#include "uFrameMap.h"
#include "uHTMLText.h"
#include "uMyShip.h"
#include "uOverlays.h"
#include "uSettingsObject.h"
#include "uTracks.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>

#include <cmath>
#include <functional>

namespace {

const QRgb cSea = qRgb(170, 200, 230);

bool IsRed(QRgb aPixel) {
    return qRed(aPixel) > 180 && qGreen(aPixel) < 70 && qBlue(aPixel) < 70;
}

bool AnyNear(const QImage& aImage, QPointF aAt, int aRadius, const std::function<bool(QRgb)>& aTest) {
    const int cx = static_cast<int>(std::lround(aAt.x())), cy = static_cast<int>(std::lround(aAt.y()));
    for (int y = cy - aRadius; y <= cy + aRadius; ++y)
        for (int x = cx - aRadius; x <= cx + aRadius; ++x)
            if (aImage.valid(x, y) && aTest(aImage.pixel(x, y)))
                return true;
    return false;
}

// A side panel of a given page type.
class TShipTestPanel : public TCustomContentFrame {
public:
    explicit TShipTestPanel(TPageType aType) : TCustomContentFrame(nullptr), Type(aType) {}
    TPageType Type;
};

class FrameMapShipTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSeaChart(fDir, fServer, TSeaChartBounds{60, 20, 40, 0}, false);
        Settings = new TSettings(fDir.File("main.ini"), nullptr);
        Settings->Tracks()->SetRootDir(fDir.File("tracks")); // a recording is saved at its start
        Settings->MyShip()->SetBoatAppearance(TBoatAppearance::baArrow);
        Settings->MyShip()->SetShowVector(false);
        Settings->MyShip()->SetKeepCentered(false);

        fFrame = MakeShownFrame({800, 600}, 52, 5, 10);
        fFrame->InfoPane().OnPageTypeOf = [](TCustomContentFrame* aFrame) {
            auto* panel = dynamic_cast<TShipTestPanel*>(aFrame);
            return panel ? panel->Type : TPageType::ptNone;
        };
        QApplication::processEvents();
    }
    void TearDown() override {
        TDlgMessage::FreeInstance();
        fFrame.reset();
        delete Settings;
        Settings = nullptr;
    }

    // The frame as the user sees it, once every tile is in.
    QImage Shot() {
        EXPECT_TRUE(WaitFor([&] { return fFrame->Map->TilesSettled(); }, std::chrono::seconds(30)));
        return fFrame->grab().toImage();
    }
    QPoint ButtonCentre() const {
        return fFrame->btnTripRecord->mapTo(fFrame.get(), fFrame->btnTripRecord->rect().center());
    }
    QPointF AtControl(double aLat, double aLng) const {
        return fFrame->Map->MapToControl(fFrame->Map->LatLngToXY(aLat, aLng));
    }

    TTempDir fDir;
    THttpTestServer fServer;
    std::unique_ptr<TFrameMap> fFrame;
};

} // namespace

TEST_F(FrameMapShipTest, TheTripRecordButtonStandsOnlyForAShownShipWithoutTripOrTrackPage) {
    TFrameMap& frame = *fFrame;
    QWidget* trackPage = nullptr;
    QWidget* playbackPage = nullptr;
    struct TCase {
        const char* Why;
        std::function<void()> Do;
        bool Shown;
    };
    const TCase cases[] = {
        {"no ship yet", [] {}, false},
        {"the ship is shown", [&] { frame.ShipShow(); }, true},
        {"a marker page does not matter",
         [&] { frame.AddPage(new TShipTestPanel(TPageType::ptAlmanac), QStringLiteral("Haven")); }, true},
        {"a trip is recorded", [&] { frame.RecordingBegin(); }, false},
        {"the recording ended", [&] { frame.RecordingEnd(); }, true},
        {"a track page opens",
         [&] { trackPage = frame.AddPage(new TShipTestPanel(TPageType::ptTrack), QStringLiteral("Track")); },
         false},
        {"the track page closes", [&] { frame.ClosePage(trackPage, false); }, true},
        {"a playback page opens",
         [&] {
             playbackPage =
                 frame.AddPage(new TShipTestPanel(TPageType::ptTrackPlayback), QStringLiteral("Afspelen"));
         },
         false},
        {"the ship goes while the playback page is open", [&] { frame.ShipHide(); }, false},
        {"the playback page closes, the ship is still hidden", [&] { frame.ClosePage(playbackPage, false); },
         false},
        {"the ship is back", [&] { frame.ShipShow(); }, true},
        {"the ship goes", [&] { frame.ShipHide(); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        c.Do();
        QApplication::processEvents();
        EXPECT_EQ(frame.btnTripRecord->isVisible(), c.Shown);
        // The bar takes the height of its one visible button with its margins, or none.
        EXPECT_EQ(frame.rectButtonsRight->height(), c.Shown ? frame.btnTripRecord->height() + 8 : 0);
        const QImage shot = Shot();
        EXPECT_EQ(AnyNear(shot, ButtonCentre(), 2, IsRed), c.Shown) << "the red dot of the button";
        if (c.Shown) {
            EXPECT_EQ(frame.btnTripRecord->toolTip(), QStringLiteral("Maak een opname van je reis"));
            // Under the zoom buttons and lined up with them.
            EXPECT_EQ(frame.btnTripRecord->mapTo(&frame, QPoint(0, 0)).x(),
                      frame.sbZoomOut->mapTo(&frame, QPoint(0, 0)).x());
            EXPECT_GT(frame.rectButtonsRight->y(), frame.sbZoomOut->geometry().bottom());
        } else {
            EXPECT_TRUE(SameColour(shot.pixel(ButtonCentre()), cSea, 6)) << "the chart shows through";
        }
    }
    // The rotation dial opens beside the bar, never over the button.
    frame.ShipShow();
    frame.ShowRotateShipDial();
    QApplication::processEvents();
    EXPECT_FALSE(frame.layoutDial->geometry().intersects(frame.rectButtonsRight->geometry()));
    EXPECT_TRUE(AnyNear(Shot(), ButtonCentre(), 2, IsRed));
    frame.btnTripRecord->click(); // starts the trip recorder: the button goes while it records
    EXPECT_TRUE(frame.IsRecording());
    EXPECT_FALSE(frame.btnTripRecord->isVisible());
}

TEST_F(FrameMapShipTest, TrackingAndRecordingSetTheirFlagFirstAndRaiseTheirEvents) {
    TFrameMap& frame = *fFrame;
    // Unassigned events are not raised: nothing happens but the flags.
    frame.TrackingBegin();
    frame.RecordingBegin();
    EXPECT_TRUE(frame.IsTracking());
    EXPECT_TRUE(frame.IsRecording());
    frame.TrackingEnd();
    frame.RecordingEnd();

    QStringList raised;
    const auto record = [&](const char* aName) {
        return [&raised, &frame, aName](QObject* aSender) {
            EXPECT_EQ(aSender, &frame);
            raised << QStringLiteral("%1 tracking=%2 recording=%3")
                          .arg(aName)
                          .arg(frame.IsTracking())
                          .arg(frame.IsRecording());
        };
    };
    frame.OnBeforeTracking = record("before tracking");
    frame.OnAfterTracking = record("after tracking");
    frame.OnBeforeRecording = record("before recording");
    frame.OnAfterRecording = record("after recording");
    struct TCase {
        const char* Why;
        void (TFrameMap::*Op)();
        const char* Raised;
    } const cases[] = {
        {"a track is followed", &TFrameMap::TrackingBegin, "before tracking tracking=1 recording=0"},
        {"a trip is recorded meanwhile", &TFrameMap::RecordingBegin,
         "before recording tracking=1 recording=1"},
        {"the track ends", &TFrameMap::TrackingEnd, "after tracking tracking=0 recording=1"},
        {"the recording ends", &TFrameMap::RecordingEnd, "after recording tracking=0 recording=0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        raised.clear();
        (frame.*c.Op)();
        EXPECT_EQ(raised, QStringList{QString::fromLatin1(c.Raised)});
    }
}

TEST_F(FrameMapShipTest, ShipInfoShowsTheMarkerInAMessageBoxWithoutWaiting) {
    TFrameMap& frame = *fFrame;
    frame.Ship_Info(); // no marker yet: no box
    EXPECT_EQ(TDlgMessage::Instance(), nullptr);

    frame.ShipShow();
    frame.UpdateBoatPosition(52.123, 5.267, 4, 90.4, 0);
    frame.Ship_Info(); // returns at once; the box stays open
    TDlgMessage* box = TDlgMessage::Instance();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(WaitFor([&] { return box->isVisible(); }));
    EXPECT_EQ(box->lblTitle->text(), QStringLiteral("Ship Marker"));
    QTextDocument shown;
    shown.setHtml(box->editBody->text());
    // As written, with both spaces between the values.
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("Name=Mijn schip  Lat=52.1  Lng=5.3  Angle=90"));
    // The text is drawn in the box's text colour.
    const QImage image = box->editBody->grab().toImage();
    int textPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 140)
                ++textPixels;
    EXPECT_GT(textPixels, 20);

    // A later call while it is open shows the new position in the same box.
    frame.UpdateBoatPosition(-33.87, 151.21, 4, 270, 0);
    frame.Ship_Info();
    EXPECT_EQ(TDlgMessage::Instance(), box);
    shown.setHtml(box->editBody->text());
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("Name=Mijn schip  Lat=-33.9  Lng=151.2  Angle=270"));
    box->btnOK->click();
    EXPECT_FALSE(box->isVisible());
}

TEST_F(FrameMapShipTest, TheLastStoredFixPlacesTheShip) {
    TFrameMap& frame = *fFrame;
    Settings->MyShip()->SetLastFix(46000.5, 52.02, 5.05, 6, 135, 140);
    frame.UpdateLastBoatPosition(); // no marker yet: nothing
    EXPECT_EQ(frame.ShipMarker().Marker(), nullptr);
    frame.ShipShow();
    frame.UpdateLastBoatPosition();
    TECShapeMarker* marker = frame.ShipMarker().Marker();
    ASSERT_NE(marker, nullptr);
    EXPECT_DOUBLE_EQ(marker->Latitude(), 52.02);
    EXPECT_DOUBLE_EQ(marker->Longitude(), 5.05);
    EXPECT_EQ(marker->Angle(), 135);
    const QImage shot = Shot();
    const QPointF at = frame.Map->mapTo(fFrame.get(), AtControl(52.02, 5.05).toPoint());
    EXPECT_TRUE(AnyNear(shot, at, 3, IsRed)) << "the red arrow where the last fix was";
}

TEST_F(FrameMapShipTest, TheShadowLineShowsWithTheTargetAtItsEndAndGoesWithIt) {
    TFrameMap& frame = *fFrame;
    TECShapeLine* shadow = frame.Shapes().ShadowLine();
    ASSERT_NE(shadow, nullptr);

    // Without points the line is switched on, but there is no end to put the target on.
    frame.ShowShadowLineAndTarget();
    EXPECT_TRUE(shadow->Visible());
    EXPECT_FALSE(frame.MapTarget()->Visible());
    frame.HideShadowLineAndTarget();
    EXPECT_FALSE(shadow->Visible());

    shadow->Add(51.98, 4.9);
    shadow->Add(52.03, 5.1);
    frame.ShowShadowLineAndTarget();
    EXPECT_TRUE(shadow->Visible());
    ASSERT_TRUE(frame.MapTarget()->Visible());
    EXPECT_DOUBLE_EQ(frame.MapTarget()->Latitude(), 52.03);
    EXPECT_DOUBLE_EQ(frame.MapTarget()->Longitude(), 5.1);
    const QPointF end = frame.Map->mapTo(fFrame.get(), AtControl(52.03, 5.1).toPoint());
    EXPECT_TRUE(AnyNear(Shot(), end, 12, IsRed)) << "the target's red ring at the line's end";

    frame.Map->setCursor(Qt::CrossCursor); // what the editor shows while the line follows the mouse
    frame.HideShadowLineAndTarget();
    EXPECT_FALSE(shadow->Visible());
    EXPECT_FALSE(frame.MapTarget()->Visible());
    EXPECT_EQ(frame.Map->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(AnyNear(Shot(), end, 12, IsRed));
}
