// What the map frame draws on the chart: pointer, target and ship in their groups, locating,
// the chart-bounds outline, the scale bar and the measuring tool, checked on the pixels the
// user sees over a plain chart from a loopback tile server.

#include "SeaChartFixture.h"
#include "uAISManager.h"
#include "uECProjection.h"
#include "uFrameMap.h"
#include "uGeneralSettings.h"
#include "uMyShip.h"
#include "uOverlays.h"
#include "uSettingsObject.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

#include <cmath>

namespace {

const QRgb cSea = qRgb(170, 200, 230);

bool IsRed(QRgb aPixel) {
    return qRed(aPixel) > 200 && qGreen(aPixel) < 60 && qBlue(aPixel) < 60;
}
bool IsDark(QRgb aPixel) { // black, or a thin black line's edge over the sea
    return qGray(aPixel) < 110;
}
bool IsMagenta(QRgb aPixel) {
    return qRed(aPixel) > 180 && qBlue(aPixel) > 180 && qGreen(aPixel) < qRed(aPixel) - 60;
}

// Any pixel within aRadius of aAt for which aTest holds.
bool AnyNear(const QImage& aImage, QPointF aAt, int aRadius, const std::function<bool(QRgb)>& aTest) {
    const int cx = static_cast<int>(std::lround(aAt.x())), cy = static_cast<int>(std::lround(aAt.y()));
    for (int y = cy - aRadius; y <= cy + aRadius; ++y)
        for (int x = cx - aRadius; x <= cx + aRadius; ++x)
            if (aImage.valid(x, y) && aTest(aImage.pixel(x, y)))
                return true;
    return false;
}

void Drag(QWidget* aTarget, QPointF aFrom, QPointF aTo) {
    Mouse(aTarget, QEvent::MouseButtonPress, aFrom, Qt::LeftButton);
    for (int i = 1; i <= 8; ++i)
        Mouse(aTarget, QEvent::MouseMove, aFrom + (aTo - aFrom) * (i / 8.0), Qt::LeftButton);
    Mouse(aTarget, QEvent::MouseButtonRelease, aTo, Qt::NoButton);
}

// A frame on real settings whose one chart is plain sea from a loopback server.
class FrameShapesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The chart covers 10–30° N, 0–20° E.
        WriteSeaChart(fDir, fServer, TSeaChartBounds{30, 20, 10, 0}, false);
        Settings = new TSettings(fDir.File("main.ini"), nullptr);
    }

    void TearDown() override {
        fFrame.reset();
        delete Settings;
        Settings = nullptr;
    }

    TFrameMap& MakeFrame(QSize aSize = {640, 480}, int aZoom = 6) {
        fFrame = MakeShownFrame(aSize, 20, 10, aZoom);
        return *fFrame;
    }

    // The map as the user sees it, once every tile is in.
    QImage Shot() {
        EXPECT_TRUE(WaitFor([&] { return fFrame->Map->TilesSettled(); }, std::chrono::seconds(30)));
        return fFrame->Map->ScreenShot();
    }

    QPointF AtControl(double aLat, double aLng) {
        return fFrame->Map->MapToControl(fFrame->Map->LatLngToXY(aLat, aLng));
    }

    TTempDir fDir;
    THttpTestServer fServer;
    std::unique_ptr<TFrameMap> fFrame;
};

TEST_F(FrameShapesTest, PointerAndTargetWaitHiddenInTheirGroupAboveTheLayers) {
    TFrameMap& frame = MakeFrame();
    TECShapes* group = frame.Shapes().FindGroup(QStringLiteral("_MapPointers"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->ZIndex(), 0x7FFFFFFE);
    ASSERT_NE(frame.MapPointer(), nullptr);
    ASSERT_NE(frame.MapTarget(), nullptr);
    EXPECT_EQ(frame.MapPointer()->getGroup(), group);
    EXPECT_EQ(frame.MapTarget()->getGroup(), group);
    EXPECT_EQ(frame.MapPointer()->Name(), QStringLiteral("MapPointer"));
    EXPECT_EQ(frame.MapTarget()->Name(), QStringLiteral("MapTarget"));
    EXPECT_FALSE(frame.MapPointer()->Visible());
    EXPECT_FALSE(frame.MapTarget()->Visible());
    EXPECT_TRUE(SameColour(Shot().pixel(320, 240), cSea));

    // A layer's marker on the same spot, even one at the top of its own group, lies under
    // the pointer: groups stack by their z-order, not by the shapes'.
    TECShapeMarker* layer = frame.ShapesGroup(QStringLiteral("layer"))->Markers().Add(20, 10);
    layer->setStyleIcon(TECStyleIcon::siSquare);
    layer->setWidth(30);
    layer->setHeight(30);
    layer->SetColor(0xFF00C000);
    layer->SetZIndex(0x7FFFFFFF);
    frame.ShowMapPointer(20, 10);
    QImage shot = Shot();
    const QPointF at = AtControl(20, 10);
    EXPECT_TRUE(IsRed(shot.pixel(at.toPoint()))) << std::hex << shot.pixel(at.toPoint());
    EXPECT_EQ(qGreen(shot.pixel((at + QPointF(12, 12)).toPoint())), 0xC0); // the layer around it

    frame.HideMapPointer();
    EXPECT_FALSE(frame.MapPointer()->Visible());
    EXPECT_EQ(frame.MapPointer()->Latitude(), 0);

    frame.ShowMapTarget(20, 12);
    shot = Shot();
    EXPECT_TRUE(AnyNear(shot, AtControl(20, 12), 12, IsRed)); // the red ring of the target
    frame.HideMapTarget();
    EXPECT_FALSE(frame.MapTarget()->Visible());

    // A clear of every group takes the pointers too; they come back when next asked for.
    frame.Shapes().Clear();
    ASSERT_NE(frame.MapPointer(), nullptr);
    frame.ShowMapPointer(20, 10);
    EXPECT_TRUE(frame.MapPointer()->Visible());
}

TEST_F(FrameShapesTest, ShipMarkerAndCourseVectorFollowTheFixAndTheSettings) {
    TFrameMap& frame = MakeFrame({640, 480}, 12);
    TMyShip* ship = Settings->MyShip();
    ship->SetBoatAppearance(TBoatAppearance::baArrow);
    ship->SetShowVector(true);
    ship->SetVectorLengthMeter(3000);
    ship->SetShipname(QStringLiteral("Zeezwaluw"));
    ship->SetKeepCentered(false);
    int visibilityChanges = 0;
    frame.OnShipVisibilityChanged = [&](QObject*) { ++visibilityChanges; };
    EXPECT_EQ(frame.ShipMarker().Marker(), nullptr); // not before the ship is first shown
    frame.UpdateBoatPosition(20, 10, 5, 90, 0);      // no marker: nothing happens
    EXPECT_EQ(frame.ShipMarker().Marker(), nullptr);

    frame.SetOwnShipFix({true, true, 20, 10, 0, true});
    EXPECT_EQ(visibilityChanges, 1);
    TECShapeMarker* marker = frame.ShipMarker().Marker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getGroup()->Name(), QStringLiteral("_ship"));
    EXPECT_EQ(marker->ZIndex(), 0x7FFFFFFF);
    EXPECT_EQ(marker->Hint(), QStringLiteral("Zeezwaluw"));
    EXPECT_EQ(marker->TagObject(), ship);
    TECShapeLine* vector = frame.ShipMarker().Vector();
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->ZIndex(), 0x7FFFFFFE);
    EXPECT_FALSE(vector->Clickable());

    frame.UpdateBoatPosition(20.001, 10.001, 5, 90, 0);
    EXPECT_EQ(marker->Angle(), 90);
    QImage shot = Shot();
    const QPointF at = AtControl(20.001, 10.001);
    EXPECT_TRUE(AnyNear(shot, at, 2, IsRed)) << "the red arrow on the ship's position";
    // 3 km east at zoom 12 is about 75 px: the dashed vector runs east of the ship, and
    // nothing is drawn west of it.
    const double px = at.x() + 0.5 * (AtControl(20.001, 10.001 + 3.0 / 104.5).x() - at.x());
    EXPECT_TRUE(AnyNear(shot, {px, at.y()}, 5, IsDark));
    EXPECT_FALSE(AnyNear(shot, {at.x() - 40, at.y()}, 5, IsDark));

    // Zoomed out the vector is under 20 px: hidden; zoomed in again it shows.
    frame.Zoom(8);
    EXPECT_TRUE(WaitFor([&] { return !vector->Visible(); }));
    frame.Zoom(12);
    EXPECT_TRUE(WaitFor([&] { return vector->Visible(); }));

    // A picture look makes a new marker in the same place, course and visibility.
    TECShapeMarker* replaced = nullptr;
    frame.ShipMarker().OnMarkerReplaced = [&](TECShapeMarker* aNew) { replaced = aNew; };
    ship->SetBoatAppearance(TBoatAppearance::baBoatBlue);
    frame.ShipMarker().UpdateBoatAppearance();
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(frame.ShipMarker().Marker(), replaced);
    EXPECT_EQ(replaced->Latitude(), 20.001);
    EXPECT_EQ(replaced->Angle(), 90);
    EXPECT_TRUE(replaced->Visible());
    EXPECT_FALSE(replaced->Clickable());
    shot = Shot();
    EXPECT_TRUE(AnyNear(shot, at, 6, [](QRgb p) { return qBlue(p) > 180 && qRed(p) < 60; }));

    // Hidden: no ship drawn, the vector gone with it, also after a later fix or zoom.
    frame.SetOwnShipFix({true, false, 20.001, 10.001, 90, true});
    EXPECT_EQ(visibilityChanges, 2);
    EXPECT_FALSE(frame.ShipVisible());
    EXPECT_FALSE(frame.ShipMarker().Vector()->Visible());
    frame.UpdateBoatPosition(20.001, 10.001, 5, 90, 0);
    frame.Zoom(13);
    frame.Zoom(12);
    shot = Shot();
    EXPECT_FALSE(frame.ShipMarker().Vector()->Visible());
    EXPECT_TRUE(SameColour(shot.pixel(at.toPoint()), cSea));
}

TEST_F(FrameShapesTest, ShipPositionIsKnownOnlyForAVisibleMarkerOffTheZeroLines) {
    TFrameMap& frame = MakeFrame();
    double lat = 1, lng = 1;
    EXPECT_FALSE(frame.TryGetShipPosition(lat, lng)); // no marker yet
    EXPECT_EQ(lat, 0);
    const struct {
        const char* Why;
        TOwnShipFix Fix;
        bool Known;
    } cases[] = {
        {"visible, off the zero lines", {true, true, 52, 5, 0, true}, true},
        {"on the equator", {true, true, 0, 5, 0, true}, false},
        {"on the prime meridian", {true, true, 52, 0, 0, true}, false},
        {"hidden", {true, false, 52, 5, 0, true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        frame.SetOwnShipFix(c.Fix);
        EXPECT_EQ(frame.TryGetShipPosition(lat, lng), c.Known);
        EXPECT_EQ(lat, c.Known ? c.Fix.Latitude : 0);
        EXPECT_EQ(TFrameMap::HasPosition(frame.ShipMarker().Marker()),
                  c.Fix.Latitude != 0 && c.Fix.Longitude != 0);
    }
    EXPECT_FALSE(TFrameMap::HasPosition(nullptr));
}

TEST_F(FrameShapesTest, ZoomKeepsAVisibleShipWhereItIsOnTheScreen) {
    TFrameMap& frame = MakeFrame({640, 480}, 8);
    frame.SetOwnShipFix({true, true, 20.3, 10.4, 0, true});
    const QPointF before = AtControl(20.3, 10.4);
    ASSERT_GT(std::abs(before.x() - 320), 50); // well off the centre
    frame.ZoomIn();
    EXPECT_EQ(frame.Map->Zoom(), 9);
    const QPointF after = AtControl(20.3, 10.4);
    EXPECT_NEAR(after.x(), before.x(), 1.5);
    EXPECT_NEAR(after.y(), before.y(), 1.5);
    // With the ship hidden the zoom is around the centre, so the spot moves outwards.
    frame.SetOwnShipFix({true, false, 20.3, 10.4, 0, true});
    frame.ZoomIn();
    EXPECT_GT(std::abs(AtControl(20.3, 10.4).x() - 320), std::abs(after.x() - 320) + 50);
}

TEST_F(FrameShapesTest, CourseUpFixTurnsTheChartAndKeepsTheShipCentred) {
    TFrameMap& frame = MakeFrame({640, 480}, 10);
    Settings->MyShip()->SetKeepCentered(true);
    Settings->MyShip()->SetLookAhead(0);
    Settings->MyShip()->SetLastCoG(45);
    frame.SetOwnShipFix({true, true, 20, 10, 45, true});
    frame.SetMapUpMode(TMapUpMode::mumCourseUp);
    ASSERT_EQ(frame.MapUpMode(), TMapUpMode::mumCourseUp);
    frame.UpdateBoatPosition(20.2, 10.2, 6, 120, 0);
    EXPECT_EQ(frame.Map->RotationAngle(), -120);
    const QPointF ship = AtControl(20.2, 10.2);
    EXPECT_NEAR(ship.x(), 320, 1.5);
    EXPECT_NEAR(ship.y(), 240, 1.5);
}

TEST_F(FrameShapesTest, LocatingCentresEndsKeepCentredAndShowsWhatWasSought) {
    TFrameMap& frame = MakeFrame({640, 480}, 5);
    Settings->MyShip()->SetKeepCentered(true);
    frame.LocateOnMap(15, 5);
    EXPECT_FALSE(Settings->MyShip()->KeepCentered());
    EXPECT_NEAR(frame.Map->Latitude(), 15, 1e-6);
    EXPECT_TRUE(IsRed(Shot().pixel(320, 240))); // the pointer on the position

    // A marker of a hidden layer shown from zoom 11 on: the layer shows and the chart zooms in.
    TECShapes* layer = frame.ShapesGroup(QStringLiteral("harbours"));
    layer->setMinZoom(11);
    layer->setVisible(false);
    TECShapeMarker* marker = layer->Markers().Add(25, 15);
    marker->SetVisible(false);
    marker->setStyleIcon(TECStyleIcon::siSquare);
    marker->SetColor(0xFF00C000);
    Settings->MyShip()->SetKeepCentered(true);
    frame.LocateMarker(marker);
    EXPECT_FALSE(Settings->MyShip()->KeepCentered());
    EXPECT_TRUE(layer->getVisible());
    EXPECT_TRUE(marker->Visible());
    EXPECT_EQ(frame.Map->Zoom(), 11);
    EXPECT_NEAR(frame.Map->Latitude(), 25, 1e-3);
    EXPECT_NEAR(frame.Map->Longitude(), 15, 1e-3);
    EXPECT_EQ(qGreen(Shot().pixel(320, 240)), 0xC0);
    // Closer in than the minimum already: the zoom stays.
    frame.Map->SetZoom(13);
    frame.LocateMarker(marker);
    EXPECT_EQ(frame.Map->Zoom(), 13);
    frame.LocateMarker(nullptr); // nothing
}

TEST_F(FrameShapesTest, ChartBoundsOutlineIsDrawnAndRemoved) {
    TFrameMap& frame = MakeFrame({640, 480}, 4);
    EXPECT_TRUE(SameColour(Shot().pixel(AtControl(10, 10).toPoint()), cSea));
    frame.ShowMapBounds(true);
    TECShapeLine* outline = frame.MapBoundingShape();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->getGroup()->Name(), QStringLiteral("_boundingrectangles"));
    EXPECT_EQ(outline->Count(), 5);
    EXPECT_FALSE(outline->Clickable());
    const QImage shot = Shot();
    for (const auto& [lat, lng] : {std::pair{10.0, 10.0}, {30.0, 10.0}, {20.0, 0.0}, {20.0, 20.0}})
        EXPECT_TRUE(AnyNear(shot, AtControl(lat, lng), 3, IsDark)) << lat << "," << lng;
    EXPECT_TRUE(SameColour(shot.pixel(AtControl(20, 10).toPoint()), cSea)); // inside stays clear
    frame.ShowMapBounds(true);                                              // again: still one outline
    EXPECT_EQ(frame.ShapesGroup(QStringLiteral("_boundingrectangles"))->Lines().Count(), 1);
    frame.ShowMapBounds(false);
    EXPECT_EQ(frame.MapBoundingShape(), nullptr);
    EXPECT_FALSE(AnyNear(Shot(), AtControl(10, 10), 3, IsDark));
}

TEST_F(FrameShapesTest, ScaleBarShowsBothLegendsAtTheirLengths) {
    TFrameMap& frame = MakeFrame({800, 600}, 10);
    ASSERT_TRUE(WaitFor([&] { return !frame.lblScaleNM->text().isEmpty(); }, std::chrono::seconds(30)));
    const TScaleLegend nautical = frame.ScaleMap().Legend(TMeasureSystem::msNautical);
    const TScaleLegend metric = frame.ScaleMap().Legend(TMeasureSystem::msMetric);
    EXPECT_EQ(frame.lblScaleNM->text(), nautical.Text);
    EXPECT_EQ(frame.lblScaleKM->text(), metric.Text);
    EXPECT_EQ(frame.rectScale->width(), std::max(nautical.Width, metric.Width) + frame.lineLeft->width() + 7);
    EXPECT_TRUE(frame.layoutScale->isVisible());

    // The user sees each bar end at its own length from the left edge of the bar.
    const QImage shown = frame.grab().toImage();
    const QPoint origin = frame.rectScale->mapTo(&frame, QPoint(0, 0));
    const auto darkAt = [&](int aX, int aY) { return IsDark(shown.pixel(origin + QPoint(aX, aY))); };
    EXPECT_TRUE(darkAt(nautical.Width, frame.lineRightNM->y() + 2));
    EXPECT_TRUE(darkAt(metric.Width, frame.lineRightKM->y() + 2));
    EXPECT_TRUE(darkAt(0, frame.rectScale->height() / 2));

    // Another zoom gives another scale.
    frame.Map->SetZoom(5);
    ASSERT_TRUE(WaitFor([&] { return frame.lblScaleKM->text() != metric.Text; }, std::chrono::seconds(30)));
    EXPECT_EQ(frame.lblScaleKM->text(), frame.ScaleMap().Legend(TMeasureSystem::msMetric).Text);
}

TEST_F(FrameShapesTest, MeasuringToolStartsAtTheCentreAndFollowsTheDraggedPoint) {
    Settings->GeneralSettings()->SetUnitDistance(TUnitDistance::duMile);
    TFrameMap& frame = MakeFrame({640, 480}, 10);
    EXPECT_TRUE(frame.Map->DoubleClickZoom());
    frame.actMeasureDistance->trigger();
    ASSERT_TRUE(frame.Measuring());
    EXPECT_FALSE(frame.Map->DoubleClickZoom());
    TMapMeasure& tool = frame.MapMeasure();
    ASSERT_NE(tool.PtA(), nullptr);
    ASSERT_NE(tool.PtB(), nullptr);
    TECShapes* group = frame.Shapes().FindGroup(QStringLiteral("measure"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->ZIndex(), 0x7FFFFFFF);
    EXPECT_TRUE(group->Protected());
    const QPointF a = AtControl(tool.PtA()->Latitude(), tool.PtA()->Longitude());
    const QPointF b = AtControl(tool.PtB()->Latitude(), tool.PtB()->Longitude());
    EXPECT_NEAR(a.x(), 320, 1);
    EXPECT_NEAR(b.x() - a.x(), 200, 1);
    EXPECT_NEAR(b.y(), a.y(), 1);
    const double nm = DistanceKm(tool.PtA()->Latitude(), tool.PtA()->Longitude(), tool.PtB()->Latitude(),
                                 tool.PtB()->Longitude()) *
                      0.539956803;
    // In the program's language (Dutch), whatever the system's locale.
    EXPECT_EQ(tool.Line()->Description(),
              QString::number(nm, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) +
                  QStringLiteral(" nm (90°)"));
    EXPECT_TRUE(frame.Shapes().FindGroup(QStringLiteral("measure"))->Protected());

    // The user sees the two magenta rings and the magenta line between them.
    QImage shot = Shot();
    EXPECT_TRUE(AnyNear(shot, a + QPointF(9, 0), 2, IsMagenta));
    EXPECT_TRUE(AnyNear(shot, b + QPointF(9, 0), 2, IsMagenta));
    EXPECT_TRUE(AnyNear(shot, (a + b) / 2 + QPointF(-60, 0), 1, IsMagenta));

    // A click on the chart adds no point; dragging B across A reverses the course.
    frame.Map->OnMapClick(frame.Map, 20.1, 10.1);
    EXPECT_EQ(tool.Line()->Count(), 2);
    const double latBefore = frame.Map->Latitude();
    Drag(frame.Map, b, a - QPointF(100, 0));
    EXPECT_NEAR(frame.Map->Latitude(), latBefore, 1e-9); // the chart did not pan
    EXPECT_EQ(tool.CourseLabel(), QStringLiteral("270°"));
    EXPECT_TRUE(tool.Line()->Visible());
    shot = Shot();
    EXPECT_TRUE(AnyNear(shot, a - QPointF(100, 0) + QPointF(9, 0), 2, IsMagenta));
    EXPECT_FALSE(AnyNear(shot, b + QPointF(9, 0), 2, IsMagenta));

    // Off: the group goes; on again: a new pair at the then current centre.
    frame.actMeasureDistance->trigger();
    EXPECT_FALSE(frame.Measuring());
    EXPECT_TRUE(frame.Map->DoubleClickZoom());
    EXPECT_EQ(frame.Shapes().FindGroup(QStringLiteral("measure")), nullptr);
    frame.Map->setCenter(22, 12);
    frame.actMeasureDistance->trigger();
    EXPECT_NEAR(frame.MapMeasure().PtA()->Latitude(), 22, 1e-6);
    EXPECT_NEAR(frame.MapMeasure().PtA()->Longitude(), 12, 1e-6);
}

// The numbers in the program's language (Dutch: decimal commas), as every other text on the chart.
TEST_F(FrameShapesTest, MeasuredLengthReadsInTheUnitsOfTheMeasureSystem) {
    TFrameMap& frame = MakeFrame();
    TMapMeasure tool(false);
    tool.SetMap(&frame.Shapes());
    const struct {
        const char* Why;
        TMeasureSystem System;
        double Metres;
        QString Label;
    } cases[] = {
        {"under a kilometre in whole metres", TMeasureSystem::msMetric, 999.2, QStringLiteral("999 m")},
        {"from a kilometre on in km", TMeasureSystem::msMetric, 1000.2, QStringLiteral("1,00 km")},
        {"kilometres with two decimals", TMeasureSystem::msMetric, 12345, QStringLiteral("12,35 km")},
        {"nautical miles", TMeasureSystem::msNautical, 1852, QStringLiteral("1,00 nm")},
        {"up to a mile in feet", TMeasureSystem::msImperial, 300, QStringLiteral("984 ft")},
        {"beyond a mile in miles", TMeasureSystem::msImperial, 3218.7, QStringLiteral("2,00 mi")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        tool.Clear();
        tool.setMesureSystem(c.System);
        tool.SetPoint(52, 5);
        const TLatLng to = PointAtDistanceBearing(52, 5, c.Metres, 180);
        tool.SetPoint(to.Latitude, to.Longitude);
        EXPECT_EQ(tool.DistanceLabel(), c.Label);
        EXPECT_EQ(tool.CourseLabel(), QStringLiteral("180°"));
        EXPECT_EQ(tool.SetPoint(50, 5), nullptr); // both points exist
    }
    tool.SetMap(nullptr);
    EXPECT_EQ(tool.SetPoint(50, 5), nullptr); // off
}

TEST_F(FrameShapesTest, RouteResultsAndAISListenerReachTheirHooks) {
    TAISManager manager;
    TAISManager* previous = AISManager;
    AISManager = &manager;
    {
        TFrameMap& frame = MakeFrame();
        int results = 0;
        frame.OnRouteRequestResult = [&](TECThreadDataRoute*) { ++results; };
        frame.Map->Observers().NotifyAddRoute(nullptr);
        frame.Map->Observers().NotifyChangeRoute(nullptr);
        frame.Map->Observers().NotifyErrorRoute(nullptr);
        EXPECT_EQ(results, 3);

        // The frame's own AIS markers follow the registry into the group "target".
        ASSERT_NE(frame.AISMarkers(), nullptr);
        EXPECT_EQ(manager.ListenerCount(), 1);
        TTarget report;
        report.mmsi = 244123456;
        report.MessageType = 1;
        report.lat = 52.1;
        report.long_ = 4.3;
        report.latavail = report.longavail = true;
        manager.Add(report);
        TECShapes* targets = frame.Shapes().FindGroup(QStringLiteral("target"));
        ASSERT_NE(targets, nullptr);
        EXPECT_EQ(targets->Markers().Count(), 1);

        struct TCounting : IAISListener {
            void DoBeforeTargetDelete(TObject*, TAISTarget*) override {}
            void DoTargetAdded(TObject*, TAISTarget*) override {}
            void DoTargetUpdated(TObject*, TAISTarget*) override {}
            void DoTargetLifespan(TObject*, TAISTarget*) override {}
            void DoDeleteAllTargets() override { ++Cleared; }
            int Cleared = 0;
        };
        auto listener = std::make_shared<TCounting>();
        frame.SetAISListener_Map(listener);
        EXPECT_EQ(manager.ListenerCount(), 1); // in place of the frame's own
        EXPECT_EQ(frame.AISMarkers(), nullptr);
        manager.Clear();
        EXPECT_EQ(listener->Cleared, 1);
        fFrame.reset(); // a gone frame leaves no listener behind
        EXPECT_EQ(manager.ListenerCount(), 0);
    }
    AISManager = previous;
}

} // namespace
