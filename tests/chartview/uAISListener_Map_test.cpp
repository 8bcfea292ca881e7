// AIS targets on the chart as the user sees them: markers that follow the registry, their
// sizes and circle colours, and the vessel symbol drawn on an offscreen map (hull along the
// heading, course vector, turn flag, selection, label); the status-bar AIS button.

#include "TestSupport.h"
#include "uAISListener_Map.h"
#include "uAISRectangle.h"
#include "uECCanvas.h"
#include "uECMapShapes.h"
#include "uFMXLEDIndicator.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Feeds position reports into a real registry, which passes them to the map listener, which in
// turn keeps one marker per target on an offscreen map. The results are read back in two ways:
// from the markers' properties, and from single pixels of a screenshot around the spot where the
// target stands. The pixel checks rely on the bare map painting one flat colour, this one,
// wherever nothing is drawn. Label texts are checked straight on the listener, and the status-bar
// button is tested without the fixture, first by direct calls and then through a registry of its
// own.
const QRgb cBackground = qRgb(0xE8, 0xE8, 0xE8);
// Reports stand here by default and the fixture centres the map on the same point, so a symbol has
// free room on all sides for the pixel checks.
constexpr double cLat = 52.5, cLng = 5.3;

// Only the position is marked as received. A test that needs speed, heading, course or turn rate
// sets both the value and its avail flag. Passing the same MMSI to the registry again updates the
// existing target instead of making a second one.
TTarget Report(int aMmsi, TNavStatus aStatus = TNavStatus::nsUsingEngine) {
    TTarget record;
    record.mmsi = aMmsi;
    record.MessageType = 1;
    record.NavStatus = aStatus;
    record.lat = cLat;
    record.long_ = cLng;
    record.latavail = record.longavail = true;
    return record;
}

bool Dark(QRgb aPixel) {
    return qRed(aPixel) < 110 && qGreen(aPixel) < 110 && qBlue(aPixel) < 110;
}
// The background (232, 232, 232) passes the red and green limits too; only the blue limit keeps it
// from counting as yellow.
bool Yellowish(QRgb aPixel) {
    return qRed(aPixel) > 200 && qGreen(aPixel) > 200 && qBlue(aPixel) < 150;
}
bool Reddish(QRgb aPixel) {
    return qRed(aPixel) > 180 && qGreen(aPixel) < 100 && qBlue(aPixel) < 100;
}

// The members are declared in order of dependence: the shapes are built on the map, and the
// listener is given a raw pointer to the shapes. Destruction runs the other way, registry first
// and map last, so keep this order when adding members.
class AISListenerMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        fMap = std::make_unique<TECNativeMap>();
        fMap->resize(400, 400);
        fMap->SetActive(true);
        fMap->setCenter(cLat, cLng);
        fMap->SetZoomF(15); // beyond the clusters' zoom range: every target stands alone
        fShapes = std::make_unique<TECMapShapes>(fMap.get());
        fListener = std::make_shared<TAISListener_Map>();
        fListener->SetMap(fShapes.get());
        fRegistry.Subscribe(std::static_pointer_cast<IAISListener>(fListener));
    }
    // Unsubscribing comes first, so that clearing the registry no longer calls into the listener.
    // This also holds for the test that has already dropped its listener.
    void TearDown() override {
        fRegistry.UnSubscribeAll();
        fRegistry.Clear();
    }

    TAISTarget* Add(const TTarget& aRecord) { return fRegistry.Add(aRecord); }
    TECShapeMarker* MarkerOf(const TAISTarget* aTarget) { return fListener->MarkerOf(aTarget); }
    // Worked out afresh at each call, because the place in the widget depends on the map's present
    // view. Take it after changing the rotation, not before.
    QPoint Pivot() const { return fMap->MapToControl(fMap->LatLngToXY(cLat, cLng)).toPoint(); }
    // Whether any pixel of the segment is dark, or differs clearly from the background.
    bool AnyDark(const QImage& aShot, QPoint aFrom, QPoint aTo) { return Any(aShot, aFrom, aTo, Dark); }
    // The background's grey is 232, so anything darker than 192 counts as ink. This catches thin,
    // smoothed lines that are too light for Dark.
    bool AnyInk(const QImage& aShot, QPoint aFrom, QPoint aTo) {
        return Any(aShot, aFrom, aTo, [](QRgb aPixel) { return qGray(aPixel) < qGray(cBackground) - 40; });
    }
    // Walks the segment in as many steps as its longer side has pixels, both ends included: from
    // (0, 20) to (0, 54) takes 34 steps and tests 35 pixels. When both ends are the same point,
    // steps is 0; the max(1, ...) then avoids a division by zero and that one pixel is tested.
    // There is no bounds check, so the segment has to lie within the screenshot.
    bool Any(const QImage& aShot, QPoint aFrom, QPoint aTo, const std::function<bool(QRgb)>& aTest) {
        const int steps = std::max(std::abs(aTo.x() - aFrom.x()), std::abs(aTo.y() - aFrom.y()));
        for (int i = 0; i <= steps; ++i) {
            const QPoint p = aFrom + (aTo - aFrom) * i / std::max(1, steps);
            if (aTest(aShot.pixel(p)))
                return true;
        }
        return false;
    }

    std::unique_ptr<TECNativeMap> fMap;
    std::unique_ptr<TECMapShapes> fShapes;
    std::shared_ptr<TAISListener_Map> fListener;
    TAISManager fRegistry;
};

} // namespace

// Follows one marker through its life: made with the first report, moved by the second, removed
// with its target. Removal is tried both ways, by lifespan and by clearing the whole registry.
TEST_F(AISListenerMapTest, MarkersFollowTheRegistry) {
    TAISTarget* target = Add(Report(244123456));
    ASSERT_NE(target, nullptr);
    TECShapes* group = fShapes->FindGroup(QStringLiteral("target"));
    ASSERT_EQ(group, fListener->AISGroup());
    EXPECT_EQ(group->MinZoom(), 9);
    EXPECT_EQ(group->MaxZoom(), 20);
    EXPECT_TRUE(group->Clusterable());
    ASSERT_EQ(group->Markers().Count(), 1);
    TECShapeMarker* marker = MarkerOf(target);
    ASSERT_EQ(marker, group->Markers().getMarker(0));
    EXPECT_EQ(marker->Name(), QStringLiteral("_aismarker"));
    EXPECT_EQ(marker->getItem(), target);
    EXPECT_EQ(marker->getProperty(QStringLiteral("GroupType")), QStringLiteral("target"));
    EXPECT_EQ(marker->StyleIcon(), TECStyleIcon::siOwnerDraw);
    EXPECT_DOUBLE_EQ(marker->Scale(), 2);

    // The same MMSI again: the marker fetched above has to move, so the checks below use the old
    // pointer and don't look it up anew.
    TTarget moved = Report(244123456);
    moved.lat = 52.6;
    moved.long_ = 5.4;
    Add(moved);
    EXPECT_DOUBLE_EQ(marker->Latitude(), 52.6);
    EXPECT_DOUBLE_EQ(marker->Longitude(), 5.4);

    // The lifespan runs out: the marker goes before its target.
    fRegistry.SetMaxLifeSpan(1);
    // The cap of 100 rounds makes a lifespan that never runs out fail at the assertion below
    // instead of hanging the test. After the loop only counts are checked; target and marker are
    // not used again.
    for (int i = 0; i < 100 && fRegistry.Targets().Count() > 0; ++i)
        fRegistry.DoAdjustLifespan();
    ASSERT_EQ(fRegistry.Targets().Count(), 0);
    EXPECT_EQ(group->Markers().Count(), 0);

    Add(Report(244000001));
    Add(Report(244000002));
    EXPECT_EQ(group->Markers().Count(), 2);
    fRegistry.Clear();
    EXPECT_EQ(group->Markers().Count(), 0);
}

// Sizes and anchors are in symbol units, before the marker's scale: 10 x 14 at scale 2 is painted
// 20 x 28. The anchor lies at half the width. The two nsReserved12 rows differ only in speed,
// which shows that speed decides for such a status, while nsMoored stays small even at speed 3.
TEST_F(AISListenerMapTest, SizesAndAnchorsByStatus) {
    struct TCase {
        TNavStatus Status;
        double SoG;
        int W, H, X, Y;
        const char* Why;
    } cases[] = {
        {TNavStatus::nsAISSART, 0, 16, 16, 8, 8, "SART before everything"},
        {TNavStatus::nsSailing, 0, 10, 14, 5, 9, "active"},
        {TNavStatus::nsMoored, 3, 8, 12, 4, 8, "sleeping, even when moving"},
        {TNavStatus::nsAground, 0, 12, 18, 6, 12, "dangerous"},
        {TNavStatus::nsReserved12, 4, 10, 14, 5, 9, "other status under way"},
        {TNavStatus::nsReserved12, 0, 8, 12, 4, 8, "other status not moving"},
    };
    int mmsi = 244000100;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // A new MMSI for each row gives a new target and marker, so no row inherits the size
        // chosen for the one before.
        TTarget record = Report(++mmsi, c.Status);
        record.speed = c.SoG;
        record.speedavail = true;
        TECShapeMarker* marker = MarkerOf(Add(record));
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->Width(), c.W);
        EXPECT_EQ(marker->Height(), c.H);
        EXPECT_EQ(marker->XAnchor(), c.X);
        EXPECT_EQ(marker->YAnchor(), c.Y);
    }
}

TEST_F(AISListenerMapTest, CircleStyleColoursByStatusAndKeepsThem) {
    // Set before any target is added, so the markers are made in this style from the start.
    fListener->SetTargetStyle(TAISTargetStyle::visCircle);
    struct TCase {
        TNavStatus Status;
        TECStyleIcon Style;
        std::uint32_t Colour;
    } cases[] = {
        {TNavStatus::nsUsingEngine, TECStyleIcon::siDirection, 0xFFFF0000},
        {TNavStatus::nSWIG, TECStyleIcon::siDirection, 0xFFFF0000},
        {TNavStatus::nsMoored, TECStyleIcon::siFlat, 0xFF008000},
        {TNavStatus::nsRestricted, TECStyleIcon::siDirection, 0xFFFFA500},
        {TNavStatus::nsAground, TECStyleIcon::siFlat, 0xFFFF0000},
        {TNavStatus::nsAISSART, TECStyleIcon::siFlat, 0xFFFF0000},
        {TNavStatus::nsNotDefined, TECStyleIcon::siFlat, 0xFFFFFF00},
    };
    // The row order matters: numbering starts at 244000201, so the third row, nsMoored, becomes
    // 244000203, which is looked up by number after the loop. Insert new rows below it or change
    // that number.
    int mmsi = 244000200;
    for (const auto& c : cases) {
        TECShapeMarker* marker = MarkerOf(Add(Report(++mmsi, c.Status)));
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->StyleIcon(), c.Style) << static_cast<int>(c.Status);
        EXPECT_EQ(marker->Color(), c.Colour) << static_cast<int>(c.Status);
        if (c.Status == TNavStatus::nsAISSART) {
            EXPECT_DOUBLE_EQ(marker->Scale(), 1.5);
        }
    }
    // A moored target that gets under way keeps its green circle.
    TAISTarget* moored = fRegistry.Targets().ByMMSI(244000203);
    ASSERT_NE(moored, nullptr);
    Add(Report(244000203, TNavStatus::nsUsingEngine));
    // A new target with this status would be red, as the first row shows. An existing marker keeps
    // the colour it already had.
    EXPECT_EQ(MarkerOf(moored)->Color(), 0xFF008000u);
    // Switching the style back draws them all as symbols again.
    fListener->SetTargetStyle(TAISTargetStyle::visSymbol);
    EXPECT_EQ(MarkerOf(moored)->StyleIcon(), TECStyleIcon::siOwnerDraw);
}

TEST_F(AISListenerMapTest, NonMovingAndPositionlessTargetsStartHidden) {
    // The setter works on markers made afterwards, while HideNonMovingTargets further down goes
    // over those that already exist. The test needs both, to show that a plain update does not
    // bring a hidden marker back.
    fListener->SetHideNonMovingTargets(true);
    TTarget still = Report(244000300);
    // The speed keeps its default and is only marked as received, so this target counts as known
    // to be standing still.
    still.speedavail = true;
    TAISTarget* target = Add(still);
    TECShapeMarker* marker = MarkerOf(target);
    EXPECT_FALSE(marker->Visible());
    TTarget moving = still;
    moving.speed = 4;
    Add(moving);
    EXPECT_FALSE(marker->Visible()); // until the option is applied again
    fListener->HideNonMovingTargets(true);
    EXPECT_TRUE(marker->Visible());

    // Switched off so that the next target can be hidden for one reason only, its missing
    // position.
    fListener->SetHideNonMovingTargets(false);
    TTarget nowhere = Report(244000301);
    nowhere.latavail = nowhere.longavail = false;
    TAISTarget* lost = Add(nowhere);
    TECShapeMarker* hidden = MarkerOf(lost);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->Visible()); // nothing to draw at 0, 0
    fListener->HideNonMovingTargets(false);
    EXPECT_FALSE(hidden->Visible());
    // The first report with a position shows the marker by itself, with no call to apply the
    // option again.
    Add(Report(244000301));
    EXPECT_TRUE(hidden->Visible());
    EXPECT_DOUBLE_EQ(hidden->Latitude(), cLat);
}

// The direction on screen is the heading plus the map's angle: 0 + 90 points right, and 270 + 90 =
// 360 points up. Inside lies 8 pixels from the pivot towards the bow; Outside lies 8 or 9 pixels
// to the side, where the narrow hull does not reach. Together they tell a turned hull from one
// that merely covers the pivot.
TEST_F(AISListenerMapTest, TheHullPointsAlongTheHeading) {
    fListener->SetShowLabel(false);
    fListener->SetSelectStyle(TAISSelectStyle::ssFill);
    struct TCase {
        int Heading;
        double MapAngle;
        QPoint Inside, Outside; // from the pivot
        const char* Why;
    } cases[] = {
        {0, 0, {0, -8}, {8, 0}, "north: the bow above the pivot"},
        {90, 0, {8, 0}, {0, -9}, "east: the bow right of the pivot"},
        {0, 90, {8, 0}, {0, -9}, "north on a chart turned by 90: the bow turns with the chart"},
        {270, 90, {0, -8}, {8, 0}, "west on that chart points up"},
    };
    int mmsi = 244000400;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // The targets all stand on the same spot, so the hull of the previous row would cover the
        // pixel that has to be background.
        fRegistry.Clear();
        TTarget record = Report(++mmsi);
        record.heading = c.Heading;
        record.headingavail = true;
        TAISTarget* target = Add(record);
        target->SetSelected(true); // a yellow fill shows the hull's inside
        fMap->SetRotationAngle(c.MapAngle);
        const QImage shot = fMap->ScreenShot();
        EXPECT_TRUE(Yellowish(shot.pixel(Pivot() + c.Inside)))
            << QColor(shot.pixel(Pivot() + c.Inside)).name().toStdString();
        EXPECT_EQ(shot.pixel(Pivot() + c.Outside), cBackground);
    }
}

TEST_F(AISListenerMapTest, CourseVectorAndTurnFlag) {
    // The label would be drawn below the symbol, in the strip searched for the course vector, and
    // its dark letters would pass for the line.
    fListener->SetShowLabel(false);
    fListener->SetShowTrail(false);
    // The hull points north (heading 0, or course 0 when nothing is known); the course, where
    // known, is 180: its vector runs south of the pivot, the turn flag stands on the bow.
    struct TCase {
        // When false, heading and course still hold values but are flagged as not received. The
        // missing vector therefore shows that the flags are obeyed, since the speed is 5 in every
        // row.
        bool Known; // heading and course received
        double RoT;
        bool Vector, FlagRight, FlagLeft;
        const char* Why;
    } cases[] = {
        {true, 0, true, false, false, "a course at speed: vector, no turn"},
        {false, 0, false, false, false, "neither course nor heading: no vector, even at speed"},
        {true, 3, true, false, false, "3 degrees a minute is no turn"},
        {true, -3, true, false, false, "nor is -3"},
        {true, 3.1, true, true, false, "turning to starboard"},
        {true, -3.1, true, false, true, "turning to port"},
    };
    int mmsi = 244000500;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        fRegistry.Clear();
        TTarget record = Report(++mmsi);
        record.speed = 5;
        record.speedavail = true;
        record.heading = 0;
        record.headingavail = c.Known;
        record.course = 180;
        record.courseavail = c.Known;
        record.RoT = c.RoT;
        record.rotavail = true;
        Add(record);
        const QImage shot = fMap->ScreenShot();
        const QPoint p = Pivot();
        // At scale 2 the symbol is 20 x 28 with its bow 18 above the pivot and its stern 10
        // below; the vector is twice the height, 56 pixels.
        EXPECT_EQ(AnyDark(shot, p + QPoint(0, 20), p + QPoint(0, 54)), c.Vector);
        // The vector is 56 pixels long, so the stretch from 60 to 70 below the pivot has to be
        // empty; this catches a line drawn too long.
        EXPECT_FALSE(AnyDark(shot, p + QPoint(0, 60), p + QPoint(0, 70))) << "the vector ends";
        // The bow is 18 above the pivot and the flag is looked for 28 above the bow, at -46. The
        // searches start 3 pixels off the axis, so ink on the axis itself counts for neither side.
        const int flagY = -18 - 28;
        // The flag is drawn one pixel thin: its pixels are lighter than the hull's.
        EXPECT_EQ(AnyInk(shot, p + QPoint(3, flagY), p + QPoint(8, flagY)), c.FlagRight);
        EXPECT_EQ(AnyInk(shot, p + QPoint(-3, flagY), p + QPoint(-8, flagY)), c.FlagLeft);
    }
}

// Three pictures in turn, with the registry cleared in between because the targets share one
// place: a selected moored vessel, a SART, and a named vessel with its label.
TEST_F(AISListenerMapTest, SelectionCornersSartAndLabel) {
    fListener->SetShowLabel(false);
    TAISTarget* selected = Add(Report(244000600, TNavStatus::nsMoored));
    selected->SetSelected(true);
    TECShapeMarker* marker = MarkerOf(selected);
    QImage shot = fMap->ScreenShot();
    // Scale 2 of 8 × 12 anchored at 4, 8: the box runs from 8 left and 16 above the pivot.
    const QPoint corner = Pivot() + QPoint(-8 - 3, -16 - 3);
    // The box ends 8 below the pivot (24 high, 16 of it above), so this point is inside the
    // symbol, where the fill style would show yellow.
    EXPECT_FALSE(Yellowish(shot.pixel(Pivot() + QPoint(0, 2)))) << "corners style: no fill";
    EXPECT_NE(shot.pixel(corner), cBackground) << "a corner mark";
    EXPECT_NE(shot.pixel(corner + QPoint(2, 0)), cBackground);
    ASSERT_NE(marker, nullptr);

    fRegistry.Clear();
    Add(Report(244000601, TNavStatus::nsAISSART));
    shot = fMap->ScreenShot();
    EXPECT_TRUE(Reddish(shot.pixel(Pivot()))) << "the cross of a SART in the middle of its red circle";
    EXPECT_TRUE(Reddish(shot.pixel(Pivot() + QPoint(10, 10))));

    fRegistry.Clear();
    fListener->SetShowLabel(true);
    TTarget named = Report(244000602);
    named.SetVesselName(QStringLiteral("WILLEM"));
    Add(named);
    shot = fMap->ScreenShot();
    bool text = false;
    // A band of rows is searched, as the exact place of the letters depends on the font. It starts
    // at 12 because the symbol's stern ends 10 below the pivot and must not be taken for text. The
    // search stops at the first row with a dark pixel.
    for (int y = 12; y < 26 && !text; ++y)
        text = AnyDark(shot, Pivot() + QPoint(-20, y), Pivot() + QPoint(20, y));
    EXPECT_TRUE(text) << "the name below the symbol";
}

TEST_F(AISListenerMapTest, LabelTexts) {
    // Fixed formats keep the expected texts independent of any settings. With these, the speed is
    // written with a comma and the course with a point.
    fListener->LabelFormats = [] {
        return TAISLabelFormats{TMask::CCc, TUnitSpeed::suKnots, TMask::DDDd, TLanguage::lngEnglish};
    };
    struct TCase {
        const char* Name;
        double SoG, CoG;
        bool ShowSpeed, ShowCourse;
        const char* Expected;
        const char* Why;
    } cases[] = {
        {"", 0, 0, true, true, "244000700", "no name: the MMSI, nothing in brackets"},
        {"ANNA", 0, 0, true, true, "ANNA", "not moving: the name alone"},
        {"ANNA", 5, 0, true, true, "ANNA (5,0 kn)", "speed only"},
        {"ANNA", 0, 90, true, true, "ANNA (90.0 \u00b0)", "course only"},
        {"ANNA", 5, 90, true, true, "ANNA (5,0 kn,90.0 \u00b0)", "both, joined by a comma without a blank"},
        {"ANNA", 5, 90, false, false, "ANNA", "both parts switched off"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // This target never enters the registry: the text comes from the target's own values, the
        // two switches and the formats, so no marker or map drawing is involved.
        TAISTarget target;
        target.SetMMSI(244000700);
        target.SetVesselName(QString::fromLatin1(c.Name));
        target.SetSoG(c.SoG);
        target.SetCoG(c.CoG);
        fListener->SetShowSpeed(c.ShowSpeed);
        fListener->SetShowCourse(c.ShowCourse);
        // Decoded as UTF-8 because the degree sign takes two bytes there; read as Latin-1 it would
        // become two characters.
        EXPECT_EQ(fListener->LabelText(target), QString::fromUtf8(c.Expected));
    }
}

TEST_F(AISListenerMapTest, AClickReachesTheHandlerAndForeignShapesReportAnError) {
    TAISTarget* target = Add(Report(244000800));
    TECShape* clicked = nullptr;
    fListener->OnAISMarkerClick = [&](TAISListener_Map*, TECShape* aItem) { clicked = aItem; };
    fMap->ScreenShot();
    const QPoint at = Pivot();
    // Qt's button state holds the buttons still down after the event: left for the press, none for
    // the release. sendEvent delivers at once, so the handler has run by the time clicked is
    // compared.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), fMap->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), fMap->mapToGlobal(QPointF(at)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(fMap.get(), &press);
    QCoreApplication::sendEvent(fMap.get(), &release);
    EXPECT_EQ(clicked, MarkerOf(target));

    QString error;
    fListener->OnError = [&](TAISListener_Map*, TECShape*, const QString& aMsg) { error = aMsg; };
    // This marker is added straight to another group, so no registry target stands behind it.
    // Drawing it has to end in the OnError handler.
    TECShapeMarker* foreign = fShapes->Group(QStringLiteral("other"))->Markers().Add(cLat, cLng);
    foreign->setStyleIcon(TECStyleIcon::siOwnerDraw);
    // The painter must be gone before its image is. Declared in this order, they are destroyed the
    // right way round.
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    TECCanvas canvas(painter, fMap->View());
    fListener->DoDrawMarker(canvas, QRectF(0, 0, 10, 10), foreign);
    EXPECT_EQ(error, QStringLiteral("Unable to draw AIS marker"));
}

// Counts drawn pixels around the old and the new place. The first count proves that the symbol can
// be seen at all; without it, the zeros at the end would also pass on a chart that never drew
// anything.
TEST_F(AISListenerMapTest, AListenerThatWentLeavesTargetsHarmless) {
    // How many pixels of the 41 x 41 square around aAt are not the chart's background.
    const auto drawn = [](const QImage& aShot, QPoint aAt) {
        int count = 0;
        for (int y = -20; y <= 20; ++y)
            for (int x = -20; x <= 20; ++x)
                if (aShot.rect().contains(aAt + QPoint(x, y)) &&
                    aShot.pixel(aAt + QPoint(x, y)) != cBackground)
                    ++count;
        return count;
    };
    TAISTarget* target = Add(Report(244000900));
    const QPoint before = Pivot();
    ASSERT_GT(drawn(fMap->ScreenShot(), before), 20) << "the vessel symbol stands on the chart";
    fRegistry.UnSubscribeAll();
    fListener.reset();
    target->SetPosition(cLat + 0.002, cLng + 0.002); // its change handler finds the listener gone
    const QPoint after = fMap->MapToControl(fMap->LatLngToXY(cLat + 0.002, cLng + 0.002)).toPoint();
    // If the two places were close, both squares would cover much the same pixels and the second
    // count would prove nothing new.
    ASSERT_GT((after - before).manhattanLength(), 60) << "the two places lie apart on the chart";
    // The chart still paints, and the target is no longer drawn: neither where it was nor where
    // it went, for nothing is left to draw its symbol or to follow it.
    const QImage shot = fMap->ScreenShot();
    EXPECT_EQ(drawn(shot, before), 0);
    EXPECT_EQ(drawn(shot, after), 0);
}

// The button's fill and its lamp use the two colours in opposite roles: whichever one the fill
// shows, the lamp takes the other. A colour setter only stores its value, and the next real change
// of state applies it, which is why the red set while the group is visible first appears on the
// lamp after the switch to hidden.
TEST(AISRectangleTest, ShowsTheMarkerGroupStateAndFlashesWithTraffic) {
    TAISRectangle rect;
    rect.resize(40, 22);
    rect.SetGroupVisible_Color(QColor::fromRgba(0xBF30B495));
    rect.SetGroupInVisible_Color(QColor::fromRgba(0xBFFFFFFF));
    const QColor start = rect.FillColor();
    rect.SetGroupVisible(false); // false is already stored: the form's fill stays
    EXPECT_EQ(rect.FillColor(), start);
    rect.SetGroupVisible(true);
    EXPECT_EQ(rect.FillColor(), QColor::fromRgba(0xBF30B495));
    EXPECT_EQ(rect.circleAIS->FillColor(), QColor::fromRgba(0xBFFFFFFF));
    rect.SetGroupVisible_Color(Qt::red);
    rect.SetGroupVisible(true); // no change: nothing is repainted in the new colour
    EXPECT_EQ(rect.FillColor(), QColor::fromRgba(0xBF30B495));
    rect.SetGroupVisible(false);
    EXPECT_EQ(rect.FillColor(), QColor::fromRgba(0xBFFFFFFF));
    EXPECT_EQ(rect.circleAIS->FillColor(), Qt::red);

    const QImage shot = rect.grab().toImage();
    // The white has alpha 0xBF, 191 of 255, so some of the ground shows through: over a grey of
    // 240 the result is about 251. The limit of 235 leaves room for that.
    const QColor fill = shot.pixelColor(30, 4); // away from the lamp and the text
    EXPECT_TRUE(fill.red() > 235 && fill.green() > 235 && fill.blue() > 235) << fill.name().toStdString();

    // The button itself is never shown, so isVisible would be false for the lamp whatever its
    // state. isVisibleTo asks whether it would show if its parent did.
    EXPECT_FALSE(rect.circleAIS->isVisibleTo(&rect));
    TAISTarget target;
    rect.DoTargetUpdated(nullptr, &target);
    EXPECT_TRUE(rect.circleAIS->isVisibleTo(&rect));
    // Nothing here switches the lamp off; it has to go out by itself within the wait.
    ASSERT_TRUE(WaitFor([&] { return !rect.circleAIS->isVisibleTo(&rect); }));
    // Ageing and clearing are not traffic: only an update lights the lamp.
    rect.DoTargetLifespan(nullptr, &target);
    rect.DoDeleteAllTargets();
    EXPECT_FALSE(rect.circleAIS->isVisibleTo(&rect)); // no traffic, no light

    TAISManager registry;
    registry.Subscribe(&rect);
    registry.Add(Report(244001000));
    EXPECT_TRUE(rect.circleAIS->isVisibleTo(&rect));
    // The registry was given the plain address of a local object, so the button is taken off the
    // list while both still exist.
    registry.UnSubscribe(&rect);
}
