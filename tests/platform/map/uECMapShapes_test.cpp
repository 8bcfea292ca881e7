// What the user sees of shapes on the map: pictures, lines, fills and clusters drawn at their
// places (rendered offscreen, checked by pixel), and the shape under the mouse.

#include "MapTestSupport.h"
#include "uECCanvas.h"
#include "uECMapShapes.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolTip>

#include <gtest/gtest.h>

#include <random>

namespace {

const QRgb cBackground = qRgb(0xE8, 0xE8, 0xE8);

// A map without tiles (the plain background) at a known view.
std::unique_ptr<TECNativeMap> PlainMap(double aZoom = 10, QSize aSize = {400, 300}) {
    auto map = std::make_unique<TECNativeMap>();
    map->resize(aSize);
    map->SetActive(true);
    map->setCenter(52, 5);
    map->SetZoomF(aZoom);
    return map;
}

QPoint ControlPixel(const TECNativeMap& aMap, double aLatitude, double aLongitude) {
    return aMap.MapToControl(aMap.LatLngToXY(aLatitude, aLongitude)).toPoint();
}

// Left half red, right half blue, so a turn shows.
QImage TwoColourPicture() {
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.fillRect(10, 0, 10, 20, Qt::blue);
    return image;
}

bool Reddish(QRgb aPixel) {
    return qRed(aPixel) > 200 && qBlue(aPixel) < 60 && qGreen(aPixel) < 60;
}
bool Bluish(QRgb aPixel) {
    return qBlue(aPixel) > 200 && qRed(aPixel) < 60 && qGreen(aPixel) < 60;
}

void Mouse(QWidget* aWidget, QEvent::Type aType, const QPoint& aAt,
           Qt::MouseButton aButton = Qt::LeftButton) {
    const Qt::MouseButtons buttons = aType == QEvent::MouseButtonPress || aType == QEvent::MouseButtonDblClick
                                         ? Qt::MouseButtons(aButton)
                                         : Qt::MouseButtons(Qt::NoButton);
    QMouseEvent event(aType, QPointF(aAt), aWidget->mapToGlobal(QPointF(aAt)),
                      aType == QEvent::MouseMove ? Qt::NoButton : aButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(aWidget, &event);
}

void Click(QWidget* aWidget, const QPoint& aAt) {
    Mouse(aWidget, QEvent::MouseButtonPress, aAt);
    Mouse(aWidget, QEvent::MouseButtonRelease, aAt);
}

} // namespace

TEST(TECMapShapesPaint, MarkerPictureSitsOnItsPositionAndTurns) {
    struct TCase {
        const char* Why;
        double MapAngle;
        bool Rotation;
        int Angle;
        QPoint RedOffset, BlueOffset; // from the position, in control pixels
    };
    const TCase cases[] = {
        {"north up: red left, blue right", 0, false, 0, {-5, 0}, {5, 0}},
        {"rotation off: the angle leaves the picture north-up", 0, false, 90, {-5, 0}, {5, 0}},
        {"rotation on, angle 90: red on top", 0, true, 90, {0, -5}, {0, 5}},
        {"map turned 90: the picture stays upright", 90, false, 0, {-5, 0}, {5, 0}},
        {"map turned 90, rotation on, angle 90: the angle turns with the map", 90, true, 90, {5, 0}, {-5, 0}},
    };
    for (const TCase& c : cases) {
        auto map = PlainMap();
        TECMapShapes shapes(map.get());
        TECShapeMarker* marker = shapes.Group("g")->Markers().Add(52.01, 5.02);
        marker->SetGraphic(TwoColourPicture());
        marker->setWidth(20);
        marker->setHeight(20);
        marker->SetRotation(c.Rotation);
        marker->setAngle(c.Angle);
        map->SetRotationAngle(c.MapAngle);
        const QImage shot = map->ScreenShot();
        const QPoint at = ControlPixel(*map, 52.01, 5.02);
        EXPECT_TRUE(Reddish(shot.pixel(at + c.RedOffset))) << c.Why;
        EXPECT_TRUE(Bluish(shot.pixel(at + c.BlueOffset))) << c.Why;
        EXPECT_EQ(shot.pixel(at + QPoint(15, 15)), cBackground) << c.Why << ": nothing beyond the box";
    }
}

// A course-up chart turns the map, not what reads on it: pictures, plain symbols and their
// labels stay level on the screen, are clicked where they show, and only a shape with an angle
// of its own (the ship, an arrow) turns with the chart.
TEST(TECMapShapesPaint, PicturesSymbolsAndLabelsStayUprightOnATurnedChart) {
    const double angles[] = {30, 90, 180, 243.5};
    for (const double angle : angles) {
        const std::string why = "chart turned " + std::to_string(angle);
        auto map = PlainMap();
        TECMapShapes shapes(map.get());
        TECShapes* locks = shapes.Group("locks");
        TECShapeMarker* lock = locks->Markers().Add(52.01, 5.02); // a lock picture: red left, blue right
        lock->SetGraphic(TwoColourPicture());
        lock->setWidth(20);
        lock->setHeight(20);
        TECShapeMarker* pin = locks->Markers().Add(51.99, 4.98); // a pin: its point below the position
        pin->setStyleIcon(TECStyleIcon::siSVGPinGHole);
        pin->setWidth(16);
        pin->setHeight(24);
        pin->setYAnchor(24);
        pin->SetColor(0xFF00A000);
        pin->SetBorderColor(0xFF00A000);
        locks->Markers().Labels().Visible = true;
        locks->Markers().Labels().setLabelType(static_cast<int>(TLabelShapeType::ltDescription));
        locks->Markers().Labels().Color = 0xFF0000A0; // a dark blue box to the right of the picture
        locks->Markers().Labels().BorderSize = 0;
        lock->SetDescription(QStringLiteral("Sluis"));
        map->SetRotationAngle(angle);
        const QImage shot = map->ScreenShot();
        const QPoint at = ControlPixel(*map, 52.01, 5.02);
        EXPECT_TRUE(Reddish(shot.pixel(at + QPoint(-5, 0)))) << why;
        EXPECT_TRUE(Bluish(shot.pixel(at + QPoint(5, 0)))) << why;
        EXPECT_TRUE(Reddish(shot.pixel(at + QPoint(-8, -8)))) << why << ": the corners stay where they were";
        EXPECT_TRUE(Bluish(shot.pixel(at + QPoint(8, 8)))) << why;
        EXPECT_EQ(shot.pixel(at + QPoint(3, 0)), shot.pixel(at + QPoint(3, 7))) << why;
        // The label box right of the picture, level: its rows of pixels beside the picture.
        int labelRight = 0, labelBelow = 0;
        for (int d = 14; d < 30; ++d) {
            for (const int row : {-6, 0})
                labelRight += shot.pixel(at + QPoint(d, row)) == qRgb(0, 0, 0xA0);
            labelBelow += shot.pixel(at + QPoint(0, d)) == qRgb(0, 0, 0xA0);
        }
        EXPECT_GT(labelRight, 4) << why;
        EXPECT_EQ(labelBelow, 0) << why;
        // The pin's disc above its point on the screen.
        const QPoint tip = ControlPixel(*map, 51.99, 4.98);
        EXPECT_EQ(qGreen(shot.pixel(tip + QPoint(-6, -16))) > 120, true)
            << why << ": the disc's left rim is up";
        EXPECT_EQ(shot.pixel(tip + QPoint(0, 6)), cBackground) << why << ": nothing below the point";
        // Clicked where it shows: a wide picture with a flat hit box.
        QImage wide(40, 6, QImage::Format_ARGB32_Premultiplied);
        wide.fill(Qt::darkGreen);
        TECShapeMarker* bridge = shapes.Group("bridges")->Markers().Add(51.96, 5.06); // clear of the others
        bridge->SetGraphic(wide);
        bridge->setWidth(40);
        bridge->setHeight(6);
        const QPoint centre = ControlPixel(*map, 51.96, 5.06);
        EXPECT_EQ(shapes.HitTest(centre + QPoint(17, 0)).Shape, bridge) << why;
        EXPECT_EQ(shapes.HitTest(centre + QPoint(0, 17)).Shape, nullptr) << why;
    }
}

TEST(TECMapShapesPaint, AnchorPutsTheChosenPixelOnThePosition) {
    auto map = PlainMap();
    TECMapShapes shapes(map.get());
    TECShapeMarker* marker = shapes.Group("g")->Markers().Add(52, 5);
    marker->SetGraphic(TwoColourPicture());
    marker->setWidth(20);
    marker->setHeight(20);
    marker->setXAnchor(0); // the picture's left edge on the position
    marker->setYAnchor(0);
    const QImage shot = map->ScreenShot();
    const QPoint at = ControlPixel(*map, 52, 5);
    EXPECT_TRUE(Reddish(shot.pixel(at + QPoint(3, 3))));
    EXPECT_TRUE(Bluish(shot.pixel(at + QPoint(16, 3))));
    EXPECT_EQ(shot.pixel(at + QPoint(-3, -3)), cBackground);
}

TEST(TECMapShapesPaint, DashedLineLeavesGapsAndSolidLineNone) {
    for (const TPenStyle style : {TPenStyle::psDash, TPenStyle::psSolid, TPenStyle::psUserStyle}) {
        auto map = PlainMap();
        TECMapShapes shapes(map.get());
        TECShapeLine* line = shapes.Group("g")->Lines().AddLine();
        const TLatLng west = map->XYToLatLng(50, 150), east = map->XYToLatLng(350, 150);
        line->Add(west.Latitude, west.Longitude);
        line->Add(east.Latitude, east.Longitude);
        line->SetColor(0xFF000000);
        line->SetWeight(4);
        line->SetPenStyle(style);
        line->DashPattern = {5, 5}; // 20 pixels on, 20 off at weight 4
        const QImage shot = map->ScreenShot();
        int dark = 0, light = 0;
        for (int x = 60; x < 340; ++x)
            (qGray(shot.pixel(x, 150)) < 80 ? dark : light)++;
        if (style == TPenStyle::psSolid) {
            EXPECT_EQ(light, 0);
        } else {
            EXPECT_GT(dark, 60) << static_cast<int>(style);
            EXPECT_GT(light, 60) << static_cast<int>(style);
        }
        EXPECT_EQ(shot.pixel(200, 140), cBackground) << "the line is 4 pixels wide";
    }
}

TEST(TECMapShapesPaint, PolygonFillBlendsWithItsOpacity) {
    auto map = PlainMap();
    TECMapShapes shapes(map.get());
    TECShapePolygone* polygon = shapes.Group("g")->AddPolygone();
    for (const QPointF corner :
         {QPointF(100, 100), QPointF(300, 100), QPointF(300, 200), QPointF(100, 200)}) {
        const TLatLng p = map->XYToLatLng(corner.x(), corner.y());
        polygon->Add(p.Latitude, p.Longitude);
    }
    polygon->FillColor = 0xFF0000FF;
    polygon->FillOpacity = 50;
    polygon->SetBorderSize(0);
    const QImage shot = map->ScreenShot();
    const QRgb inside = shot.pixel(200, 150);
    EXPECT_NEAR(qBlue(inside), (255 + 0xE8) / 2, 3);
    EXPECT_NEAR(qRed(inside), 0xE8 / 2, 3);
    EXPECT_EQ(shot.pixel(50, 50), cBackground);
    shapes.Group("g")->setOpacity(50); // the group's opacity multiplies
    const QRgb fainter = map->ScreenShot().pixel(200, 150);
    EXPECT_NEAR(qRed(fainter), 0xE8 * 3 / 4, 4);
}

TEST(TECMapShapesPaint, ClustersMergeWhenZoomedOutAndSplitWhenZoomedIn) {
    auto map = PlainMap(5, {800, 300});
    TECMapShapes shapes(map.get());
    TECShapes* group = shapes.Group("g");
    group->setClusterable(true); // joining distance 60 pixels
    group->ClusterManager().setColor(0xFF00AA00);
    int colourEvents = 0;
    group->ClusterManager().OnColorSizeCluster = [&](TECCluster*, std::uint32_t&, std::uint32_t&,
                                                     std::uint32_t&, int&, int& aFontSize, TClusterStyle&) {
        ++colourEvents;
        aFontSize = 0;
    };
    for (const double lng : {4.90, 4.93, 5.07, 5.10}) {
        TECShapeMarker* marker = group->Markers().Add(52, lng);
        marker->setStyleIcon(TECStyleIcon::siSquare);
        marker->SetColor(0xFFFF0000);
    }
    QImage shot = map->ScreenShot();
    QPoint centre = ControlPixel(*map, 52, 5.0);
    EXPECT_GT(qGreen(shot.pixel(centre)), 120) << "one cluster at zoom 5";
    EXPECT_EQ(shapes.DrawnMarkers(), 0);
    EXPECT_EQ(colourEvents, 1);
    map->SetZoomF(12);
    shot = map->ScreenShot();
    EXPECT_EQ(shapes.DrawnMarkers(), 4) << "all single at zoom 12";
    EXPECT_TRUE(Reddish(shot.pixel(ControlPixel(*map, 52, 4.90))));
    EXPECT_TRUE(Reddish(shot.pixel(ControlPixel(*map, 52, 5.10))));
    map->SetZoomF(10);
    shot = map->ScreenShot();
    EXPECT_EQ(group->ClusterManager().Clusters().size(), 2u) << "two pairs at zoom 10";
    EXPECT_GT(qGreen(shot.pixel(ControlPixel(*map, 52, 4.915))), 120);
    EXPECT_EQ(shot.pixel(ControlPixel(*map, 52, 5.0)), cBackground);
    EXPECT_EQ(shapes.DrawnMarkers(), 0);
}

TEST(TECMapShapesHit, TopShapeTakesTheClickAndTheMapGetsNone) {
    auto map = PlainMap();
    map->show();
    TECMapShapes shapes(map.get());
    TECShapes* low = shapes.Group("low");
    TECShapes* high = shapes.Group("high");
    high->SetZIndex(10);
    TECShapeMarker* under = low->Markers().Add(52, 5);
    TECShapeMarker* over = high->Markers().Add(52, 5);
    TECShapeMarker* lowTop = low->Markers().Add(52, 5.05);
    TECShapeMarker* lowBottom = low->Markers().Add(52, 5.05);
    lowTop->SetZIndex(3);
    TECShapeLine* line = low->Lines().AddLine();
    line->Add(51.9, 4.9);
    line->Add(51.9, 5.1);
    const QPoint at = ControlPixel(*map, 52, 5);
    EXPECT_EQ(shapes.HitTest(at).Shape, over) << "the higher group";
    EXPECT_EQ(shapes.HitTest(ControlPixel(*map, 52, 5.05)).Shape, lowTop) << "the higher shape z";
    EXPECT_EQ(shapes.HitTest(ControlPixel(*map, 51.9, 5.0) + QPoint(0, 2)).Shape, line);
    EXPECT_FALSE(shapes.HitTest(ControlPixel(*map, 52.05, 5.0)));
    over->SetClickable(false);
    EXPECT_EQ(shapes.HitTest(at).Shape, under);
    high->setVisible(false);
    lowBottom->SetVisible(false);
    EXPECT_EQ(shapes.HitTest(ControlPixel(*map, 52, 5.05)).Shape, lowTop);

    std::vector<std::string> events;
    under->OnShapeClick = [&](TECShape*) { events.push_back("shape click"); };
    shapes.OnShapeClick = [&](TECNativeMap*, TECShape* aShape) {
        events.push_back(aShape == under ? "map click on shape" : "wrong shape");
    };
    map->OnMapClick = [&](TECNativeMap*, double, double) { events.push_back("map click"); };
    Click(map.get(), at);
    EXPECT_EQ(events, (std::vector<std::string>{"shape click", "map click on shape"}));
    events.clear();
    Click(map.get(), ControlPixel(*map, 52.05, 5.0));
    EXPECT_EQ(events, (std::vector<std::string>{"map click"}));
}

TEST(TECMapShapesHit, LongPressRaisesOnlyTheLongPressAndHoverFollowsTheMouse) {
    auto map = PlainMap();
    map->show();
    map->SetLongClickTime(50);
    TECMapShapes shapes(map.get());
    TECShapeMarker* marker = shapes.Group("g")->Markers().Add(52, 5);
    int clicks = 0, longPresses = 0, overs = 0, outs = 0;
    marker->OnShapeClick = [&](TECShape*) { ++clicks; };
    marker->OnShapeLongPress = [&](TECShape*) { ++longPresses; };
    marker->OnShapeMouseOver = [&](TECShape*) { ++overs; };
    marker->OnShapeMouseOut = [&](TECShape*) { ++outs; };
    const QPoint at = ControlPixel(*map, 52, 5);
    Mouse(map.get(), QEvent::MouseButtonPress, at);
    EXPECT_TRUE(WaitFor([&] { return longPresses == 1; }, std::chrono::seconds(10)));
    Mouse(map.get(), QEvent::MouseButtonRelease, at);
    EXPECT_EQ(clicks, 0);
    Mouse(map.get(), QEvent::MouseMove, at);
    EXPECT_TRUE(marker->Hover());
    Mouse(map.get(), QEvent::MouseMove, at + QPoint(60, 60));
    EXPECT_FALSE(marker->Hover());
    EXPECT_EQ(overs, 1);
    EXPECT_EQ(outs, 1);
}

TEST(TECMapShapesHooks, BeforeAndAfterDrawRunOnlyForDrawnMarkers) {
    auto map = PlainMap();
    TECMapShapes shapes(map.get());
    TECShapes* group = shapes.Group("g");
    std::vector<int> drawn;
    QRectF seenBox;
    for (int i = 0; i < 4; ++i) {
        TECShapeMarker* marker = group->Markers().Add(52, 5 + i * 0.01);
        marker->SetTag(i);
        marker->OnShapeBeforeDraw = [&](TECCanvas&, QRectF& aRect, TECShape* aShape) {
            drawn.push_back(static_cast<int>(aShape->Tag()));
            seenBox = aRect;
        };
        marker->OnShapeAfterDraw = [&](TECCanvas& aCanvas, QRectF& aRect, TECShape*) {
            aCanvas.Pen(0xFF00FF00, 3);
            aCanvas.Line(aRect.topLeft(), aRect.bottomRight());
        };
    }
    group->Markers().getMarker(1)->SetVisible(false);
    group->Markers().getMarker(2)->SetPosition(10, 60); // far out of view
    const QImage shot = map->ScreenShot();
    EXPECT_EQ(drawn, (std::vector{0, 3}));
    const QPointF pixel = map->LatLngToXY(52, 5.03);
    EXPECT_EQ(seenBox, QRectF(pixel - QPointF(8, 8), QSizeF(16, 16))) << "position − anchor, size";
    EXPECT_GT(qGreen(shot.pixel(pixel.toPoint())), 200) << "what the after-draw hook drew shows";
}

TEST(TECMapShapesHooks, OwnerDrawCanvasIsNotTurnedByTheMarkerAngle) {
    auto map = PlainMap();
    TECMapShapes shapes(map.get());
    TECShapeMarker* marker = shapes.Group("g")->Markers().Add(52, 5);
    marker->setStyleIcon(TECStyleIcon::siOwnerDraw);
    marker->setAngle(90);
    marker->setWidth(20);
    marker->setHeight(20);
    marker->OnOwnerDraw = [](TECCanvas& aCanvas, const QRectF& aRect, TECShape*) {
        aCanvas.NoPen();
        aCanvas.Brush(0xFFFF0000);
        aCanvas.Rectangle(QRectF(aRect.left(), aRect.top(), aRect.width() / 2, aRect.height())); // left half
    };
    const QImage shot = map->ScreenShot();
    const QPoint at = ControlPixel(*map, 52, 5);
    EXPECT_TRUE(Reddish(shot.pixel(at + QPoint(-5, 0))));
    EXPECT_EQ(shot.pixel(at + QPoint(5, 0)), cBackground);
}

TEST(TECMapShapesEdit, HandlesMovePointsDoubleClicksAddAndDelete) {
    auto map = PlainMap();
    map->show();
    TECMapShapes shapes(map.get());
    TECShapeLine* line = shapes.Group("route")->Lines().AddLine();
    for (const QPointF p : {QPointF(100, 150), QPointF(200, 150), QPointF(300, 150)}) {
        const TLatLng at = map->XYToLatLng(p.x(), p.y());
        line->Add(at.Latitude, at.Longitude);
    }
    std::vector<int> asked;
    TECShapePOI* answered = nullptr;
    line->OnCreatePoint = [&](TECShapeLine*, TECShapes* aGroup, TECShapePOI*& aPoint, double aLat,
                              double aLng, int aIndex) {
        asked.push_back(aIndex);
        if (aIndex == 2 && !answered) { // the program's own handle for the last point
            aPoint = aGroup->Pois().AddPoi(aLat, aLng);
            aPoint->SetPOIShape(TPOIShape::poiRect);
            answered = aPoint;
        }
    };
    std::vector<TPathChange> changes;
    line->OnShapePathChange = [&](TECShape*) { changes.push_back(line->LastPathChange); };
    shapes.EditLine(line);
    EXPECT_EQ(asked, (std::vector{0, 1, 2}));
    ASSERT_EQ(line->Shapes().Pois().Count(), 3);
    EXPECT_EQ(line->Handle(2), answered);
    EXPECT_EQ(line->Handle(1)->BoundPoint, 1);

    // Dragging the middle handle moves its point.
    Mouse(map.get(), QEvent::MouseButtonPress, {200, 150});
    Mouse(map.get(), QEvent::MouseMove, {200, 200});
    Mouse(map.get(), QEvent::MouseButtonRelease, {200, 200});
    EXPECT_NEAR(map->LatLngToXY(line->Point(1).Latitude, line->Point(1).Longitude).y(), 200, 0.5);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), TPathChange::pcMove);

    // A double click on a segment inserts a point there, and a handle is asked for it.
    asked.clear();
    Mouse(map.get(), QEvent::MouseButtonDblClick, {250, 175});
    ASSERT_EQ(line->Count(), 4);
    EXPECT_EQ(changes.back(), TPathChange::pcAdd);
    EXPECT_EQ(line->LastPathIndex, 2);
    EXPECT_EQ(asked, (std::vector{2}));
    EXPECT_EQ(line->Handle(3), answered) << "the handles after the new point moved up one";
    EXPECT_EQ(answered->BoundPoint, 3);

    // A double click on a handle deletes its point, unless the program cancels.
    bool cancel = true;
    line->OnEditDblClick = [&](TECShapeLine*, int, double, double, bool& aCancel) { aCancel = cancel; };
    Mouse(map.get(), QEvent::MouseButtonDblClick, {100, 150});
    EXPECT_EQ(line->Count(), 4);
    cancel = false;
    Mouse(map.get(), QEvent::MouseButtonDblClick, {100, 150});
    EXPECT_EQ(line->Count(), 3);
    EXPECT_EQ(changes.back(), TPathChange::pcDelete);
    EXPECT_EQ(line->Handle(0)->BoundPoint, 0);

    // The shadow line runs from the last point to the mouse.
    Mouse(map.get(), QEvent::MouseMove, {350, 250});
    ASSERT_TRUE(shapes.ShadowLine()->Visible());
    ASSERT_EQ(shapes.ShadowLine()->Count(), 2);
    const TECLinePoint end = shapes.ShadowLine()->Point(1);
    EXPECT_NEAR(map->LatLngToXY(end.Latitude, end.Longitude).x(), 350, 0.5);

    shapes.EditLine(nullptr);
    EXPECT_FALSE(line->Editable());
    EXPECT_EQ(line->Shapes().Pois().Count(), 0) << "editing off removes the handles";
}

TEST(TECMapShapesPaint, SvgIconFromFileAndPinsWithoutOne) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath("icon.svg");
    ASSERT_TRUE(WriteFile(file, "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                "<rect width='10' height='10' fill='#00ff00'/></svg>"));
    auto map = PlainMap();
    TECMapShapes shapes(map.get());
    TECShapes* group = shapes.Group("g");
    TECShapeMarker* svg = group->Markers().Add(52, 5);
    svg->setStyleIcon(TECStyleIcon::siSVG);
    svg->FileName = file;
    svg->setWidth(20);
    svg->setHeight(20);
    TECShapeMarker* broken = group->Markers().Add(52, 5.05);
    broken->setStyleIcon(TECStyleIcon::siSVG);
    broken->FileName = folder.filePath("missing.svg");
    TECShapeMarker* pin = group->Markers().Add(52, 5.1);
    pin->setStyleIcon(TECStyleIcon::siSVGPinGHole);
    pin->setWidth(20);
    pin->setHeight(30);
    pin->setXAnchor(10);
    pin->setYAnchor(30); // the point of the pin on the position
    const QImage shot = map->ScreenShot();
    const QRgb green = shot.pixel(ControlPixel(*map, 52, 5) + QPoint(5, 5));
    EXPECT_GT(qGreen(green), 200);
    EXPECT_LT(qRed(green), 60);
    EXPECT_GT(qRed(shot.pixel(ControlPixel(*map, 52, 5.05))), 150)
        << "a file that is no picture: the plain pin";
    const QPoint tip = ControlPixel(*map, 52, 5.1);
    EXPECT_EQ(shot.pixel(tip + QPoint(0, -20)), cBackground) << "the hole of the pin";
    EXPECT_GT(qRed(shot.pixel(tip + QPoint(0, -8))), 150) << "the body of the pin";
}

namespace {

// A move with the left button held (Mouse() sends moves with no button).
void HeldMove(QWidget* aWidget, const QPoint& aAt) {
    QMouseEvent event(QEvent::MouseMove, QPointF(aAt), aWidget->mapToGlobal(QPointF(aAt)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(aWidget, &event);
}

// What dragging told the program, in order.
struct TDragLog {
    std::vector<std::string> Events;
    std::vector<QPointF> MovedTo; // the shape's pixel at each move event
};

QPointF PixelOf(const TECNativeMap& aMap, const TECShape& aShape) {
    if (aShape.Kind() == TECShapeKind::skLine || aShape.Kind() == TECShapeKind::skPolygone) {
        const TECLinePoint p = static_cast<const TECShapeLine&>(aShape).Point(0);
        return aMap.LatLngToXY(p.Latitude, p.Longitude);
    }
    return aMap.LatLngToXY(aShape.Latitude(), aShape.Longitude());
}

} // namespace

// A press on a draggable shape and a move drag the shape, not the map: it stays under the
// grabbing pointer, every step is reported with the shape already moved, the release ends the
// drag and is no click. The program can refuse a drag or a single step.
TEST(TECMapShapesDrag, DraggableShapesFollowTheMouse) {
    enum class TKind { Marker, Poi, Line };
    struct TCase {
        const char* Why;
        TKind Kind;
        bool Draggable;
        bool MapRefuses;  // the map-level OnShapeDrag cancels
        int RefuseBelowY; // OnShapeMove cancels steps that end below this pixel row (0: none)
        QPoint ExpectedShift;
        std::vector<std::string> ExpectedEvents;
    };
    const std::vector<std::string> full{"map drag", "drag", "move", "move", "drag end"};
    const TCase cases[] = {
        {"a marker follows the pointer", TKind::Marker, true, false, 0, {60, 40}, full},
        {"a POI follows the pointer", TKind::Poi, true, false, 0, {60, 40}, full},
        {"a line moves as a whole", TKind::Line, true, false, 0, {60, 40}, full},
        {"not draggable: the shape stays and the map does not pan",
         TKind::Marker,
         false,
         false,
         0,
         {0, 0},
         {}},
        {"the map refuses the drag", TKind::Marker, true, true, 0, {0, 0}, {"map drag"}},
        {"a refused step leaves the shape where the step began",
         TKind::Marker,
         true,
         false,
         170,
         {30, 0},
         full},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        auto map = PlainMap();
        TECMapShapes shapes(map.get());
        TECShapes* group = shapes.Group("g");
        const TLatLng start = map->XYToLatLng(200, 150);
        TECShape* shape = nullptr;
        QPoint grab(202, 152); // off the shape's centre: it must not jump to the pointer
        switch (c.Kind) {
        case TKind::Marker: {
            TECShapeMarker* marker = group->Markers().Add(start.Latitude, start.Longitude);
            marker->setStyleIcon(TECStyleIcon::siFlatNoBorder);
            marker->SetColor(0xFFFF0000);
            shape = marker;
            break;
        }
        case TKind::Poi: {
            TECShapePOI* poi = group->Pois().AddPoi(start.Latitude, start.Longitude);
            poi->SetColor(0xFFFF0000);
            poi->SetBorderSize(0);
            poi->setWidth(16);
            poi->setHeight(16);
            shape = poi;
            break;
        }
        case TKind::Line: {
            TECShapeLine* line = group->Lines().AddLine();
            line->SetColor(0xFFFF0000);
            line->SetWeight(6);
            const TLatLng end = map->XYToLatLng(300, 150);
            line->Add(start.Latitude, start.Longitude);
            line->Add(end.Latitude, end.Longitude);
            shape = line;
            grab = QPoint(250, 151);
            break;
        }
        }
        shape->SetDraggable(c.Draggable);
        TDragLog log;
        int clicks = 0, mapMoves = 0;
        shapes.OnShapeDrag = [&](TECNativeMap* aSender, TECShape* aShape, bool& aCancel) {
            EXPECT_EQ(aSender, map.get());
            EXPECT_EQ(aShape, shape);
            log.Events.push_back("map drag");
            aCancel = c.MapRefuses;
        };
        shape->OnShapeDrag = [&](QObject*, TECShape*, bool&) { log.Events.push_back("drag"); };
        shape->OnShapeMove = [&](QObject* aSender, TECShape* aItem, bool& aCancel) {
            EXPECT_EQ(aSender, map.get());
            EXPECT_EQ(aItem, shape);
            log.Events.push_back("move");
            log.MovedTo.push_back(PixelOf(*map, *aItem));
            aCancel = c.RefuseBelowY > 0 && PixelOf(*map, *aItem).y() > c.RefuseBelowY;
        };
        shape->OnShapeDragEnd = [&](TECShape* aSender) {
            EXPECT_EQ(aSender, shape);
            log.Events.push_back("drag end");
        };
        shape->OnShapeClick = [&](TECShape*) { ++clicks; };
        map->OnMapMove = [&](TECNativeMap*) { ++mapMoves; };
        QCoreApplication::processEvents(); // the view events of setting the map up
        mapMoves = 0;
        const double centreLat = map->Latitude(), centreLng = map->Longitude();

        Mouse(map.get(), QEvent::MouseButtonPress, grab);
        HeldMove(map.get(), grab + QPoint(30, 0));
        HeldMove(map.get(), grab + QPoint(60, 40));
        Mouse(map.get(), QEvent::MouseButtonRelease, grab + QPoint(60, 40));
        QCoreApplication::processEvents();

        EXPECT_EQ(log.Events, c.ExpectedEvents);
        const QPointF moved = PixelOf(*map, *shape) - QPointF(200, 150);
        EXPECT_NEAR(moved.x(), c.ExpectedShift.x(), 0.5);
        EXPECT_NEAR(moved.y(), c.ExpectedShift.y(), 0.5);
        if (!log.MovedTo.empty()) {
            EXPECT_NEAR(log.MovedTo.front().x(), 230, 0.5) << "reported after the step was made";
            EXPECT_NEAR(log.MovedTo.front().y(), 150, 0.5);
        }
        EXPECT_EQ(clicks, 0) << "a drag is no click";
        EXPECT_EQ(mapMoves, 0);
        EXPECT_DOUBLE_EQ(map->Latitude(), centreLat);
        EXPECT_DOUBLE_EQ(map->Longitude(), centreLng);
        EXPECT_EQ(shapes.DraggedShape(), nullptr);

        // What the user sees: the shape where it was dropped, nothing left where it was.
        const QImage shot = map->ScreenShot();
        const QPoint along = c.Kind == TKind::Line ? QPoint(50, 0) : QPoint(0, 0); // inside a line
        EXPECT_TRUE(Reddish(shot.pixel(QPoint(200, 150) + c.ExpectedShift + along)));
        if (c.ExpectedShift != QPoint()) {
            EXPECT_EQ(shot.pixel(QPoint(200, 150) + along), cBackground);
        }
    }
}

// A shape that is not draggable follows a held button when the program makes it the map's
// drag shape, as a long press on a note does; the drag end lets it go again.
TEST(TECMapShapesDrag, LongPressCanHandTheShapeToTheDrag) {
    auto map = PlainMap();
    TECMapShapes shapes(map.get());
    map->SetLongClickTime(50);
    const TLatLng start = map->XYToLatLng(200, 150);
    TECShapeMarker* note = shapes.Group("notes")->Markers().Add(start.Latitude, start.Longitude);
    bool longPressed = false;
    note->OnShapeLongPress = [&](TECShape* aShape) {
        longPressed = true;
        shapes.SetDragShape(aShape);
    };
    int ends = 0;
    note->OnShapeDragEnd = [&](TECShape*) {
        ++ends;
        shapes.SetDragShape(nullptr);
    };
    Mouse(map.get(), QEvent::MouseButtonPress, {200, 150});
    ASSERT_TRUE(WaitFor([&] { return longPressed; }));
    EXPECT_EQ(shapes.DragShape(), note);
    HeldMove(map.get(), {240, 180});
    EXPECT_EQ(shapes.DraggedShape(), note);
    Mouse(map.get(), QEvent::MouseButtonRelease, {240, 180});
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(shapes.DragShape(), nullptr);
    const QPointF now = map->LatLngToXY(note->Latitude(), note->Longitude());
    EXPECT_NEAR(now.x(), 240, 0.5);
    EXPECT_NEAR(now.y(), 180, 0.5);

    // Without a drag shape the same press and move leave it where it is.
    Mouse(map.get(), QEvent::MouseButtonPress, {240, 180});
    HeldMove(map.get(), {280, 200});
    Mouse(map.get(), QEvent::MouseButtonRelease, {280, 200});
    EXPECT_NEAR(map->LatLngToXY(note->Latitude(), note->Longitude()).x(), 240, 0.5);
}

// The tooltip Qt asks for after the mouse rested shows the hint of the shape under it, only
// while the shape's and the group's switches allow and no hint label shows it already.
TEST(TECMapShapesHint, HintOfTheShapeUnderTheMouseIsTheTooltip) {
    auto map = PlainMap();
    map->show();
    TECMapShapes shapes(map.get());
    TECShapes* group = shapes.Group("g");
    const TLatLng at = map->XYToLatLng(200, 150);
    TECShapeMarker* marker = group->Markers().Add(at.Latitude, at.Longitude);
    marker->SetHint(QStringLiteral("Sluis Oranjewoud"));
    auto askTooltip = [&](const QPoint& aAt) {
        QToolTip::hideText(); // Qt lets a tooltip go after a short while
        EXPECT_TRUE(WaitFor([] { return !QToolTip::isVisible(); }));
        QHelpEvent help(QEvent::ToolTip, aAt, map->mapToGlobal(aAt));
        QCoreApplication::sendEvent(map.get(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    struct TCase {
        const char* Why;
        std::function<void()> Set;
        QPoint At;
        QString Expected;
    };
    const TCase cases[] = {
        {"over the marker", [] {}, {201, 151}, QStringLiteral("Sluis Oranjewoud")},
        {"beside it: no tooltip", [] {}, {260, 150}, QString()},
        {"a shape that takes no clicks still has its hint",
         [&] { marker->SetClickable(false); },
         {200, 150},
         QStringLiteral("Sluis Oranjewoud")},
        {"nor does its group",
         [&] { group->SetClickable(false); },
         {200, 150},
         QStringLiteral("Sluis Oranjewoud")},
        {"a hidden shape shows none", [&] { marker->SetVisible(false); }, {200, 150}, QString()},
        {"the shape's hint switched off", [&] { marker->SetShowHint(false); }, {200, 150}, QString()},
        {"the group's show-hint off", [&] { group->ShowHint = false; }, {200, 150}, QString()},
        {"a hint label already shows it",
         [&] {
             group->Markers().Labels().Visible = true;
             group->Markers().Labels().setLabelType(static_cast<int>(TLabelShapeType::ltHint));
         },
         {200, 150},
         QString()},
        {"no hint text", [&] { marker->SetHint(QString()); }, {200, 150}, QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        marker->SetHint(QStringLiteral("Sluis Oranjewoud"));
        marker->SetShowHint(true);
        group->ShowHint = true;
        group->Markers().Labels().Visible = false;
        marker->SetClickable(true);
        group->SetClickable(true);
        marker->SetVisible(true);
        c.Set();
        EXPECT_EQ(askTooltip(c.At), c.Expected);
    }
}

// A fading POI pulses: drawn small and strong at first, larger and fainter later, stepped by
// the map's timer while it is shown; hidden, the timer stops and the pulse stands still.
TEST(TECMapShapesFade, PoiPulseGrowsFadesAndStopsWhenHidden) {
    auto map = PlainMap();
    map->show();
    TECMapShapes shapes(map.get());
    const TLatLng at = map->XYToLatLng(200, 150);
    TECShapePOI* pulse = shapes.Group("mob")->Pois().AddPoi(at.Latitude, at.Longitude);
    pulse->SetColor(0xFFFF0000);
    pulse->SetBorderSize(0);
    pulse->StartFade(4, 100, 90);

    // At the start: a dot of 4 pixels at 90 % opacity.
    QImage shot = map->ScreenShot();
    EXPECT_TRUE(Reddish(shot.pixel(200, 150)));
    EXPECT_EQ(shot.pixel(200 + 20, 150), cBackground) << "20 pixels out: not reached yet";
    ASSERT_TRUE(WaitFor([&] { return shapes.FadeRunning(); })) << "the paint starts the pulse";

    // Later in the pulse: about 50 to 80 pixels across and fainter.
    ASSERT_TRUE(WaitFor([&] { return pulse->FadePhase() >= 0.5 && pulse->FadePhase() <= 0.8; }));
    const double phase = pulse->FadePhase();
    shot = map->ScreenShot();
    const QRgb ring = shot.pixel(200 + 20, 150);
    EXPECT_NE(ring, cBackground) << "phase " << phase;
    EXPECT_GT(qRed(ring), qGreen(ring)) << "tinted red";
    const QRgb centre = shot.pixel(200, 150);
    EXPECT_GT(qGreen(centre), 60) << "faded: the background shows through";
    EXPECT_EQ(shot.pixel(200 + 55, 150), cBackground) << "not beyond its size at this phase";

    // Hidden, it is no longer stepped.
    pulse->SetVisible(false);
    ASSERT_TRUE(WaitFor([&] { return !shapes.FadeRunning(); }));
    const double still = pulse->FadePhase();
    WaitFor([] { return false; }, std::chrono::milliseconds(200)); // a few ticks' time
    EXPECT_EQ(pulse->FadePhase(), still);
    // Shown again, the next paint starts it again.
    pulse->SetVisible(true);
    map->ScreenShot();
    EXPECT_TRUE(shapes.FadeRunning());
}

// The map's shapes saved and read into another map: the groups come back by name and their
// shapes are drawn where they were.
TEST(TECMapShapesFile, SavedShapesShowOnAnotherMap) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath("map shapes.txt");
    {
        auto map = PlainMap();
        TECMapShapes shapes(map.get());
        TECShapeMarker* marker = shapes.Group("havens")->Markers().Add(52, 5);
        marker->setStyleIcon(TECStyleIcon::siFlatNoBorder);
        marker->SetColor(0xFFFF0000);
        TECShapePOI* buoy = shapes.Group("boeien")->Pois().AddPoi(52, 5.1);
        buoy->SetColor(0xFF0000FF);
        buoy->SetBorderSize(0);
        shapes.Group("scratch")->Serialize = false;
        QString error;
        ASSERT_TRUE(shapes.SaveToFile(file, &error)) << error.toStdString();
    }
    auto map = PlainMap();
    TECMapShapes shapes(map.get());
    QString error;
    ASSERT_TRUE(shapes.LoadFromFile(file, &error)) << error.toStdString();
    EXPECT_NE(shapes.FindGroup("havens"), nullptr);
    EXPECT_NE(shapes.FindGroup("boeien"), nullptr);
    EXPECT_EQ(shapes.FindGroup("scratch"), nullptr);
    const QImage shot = map->ScreenShot();
    EXPECT_TRUE(Reddish(shot.pixel(ControlPixel(*map, 52, 5))));
    EXPECT_TRUE(Bluish(shot.pixel(ControlPixel(*map, 52, 5.1))));

    EXPECT_FALSE(shapes.LoadFromFile(folder.filePath("none.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {
// A layer of pictured markers over the Netherlands, loaded as the layer loader does: in
// batches, each styled after it went in, a frame drawn between them; or all in one batch.
struct TLayerScene {
    double Zoom;
    bool Clustered, Labels, Turned;
};

QImage LayerFrame(const TLayerScene& aScene, int aBatch) {
    auto map = PlainMap(aScene.Zoom, {900, 700});
    map->setCenter(52.1, 5.0);
    if (aScene.Turned)
        map->SetRotationAngle(30);
    TECMapShapes shapes(map.get());
    TECShapes* group = shapes.Group("layer");
    group->setClusterable(aScene.Clustered);
    group->Markers().Labels().Visible = aScene.Labels;
    group->Markers().Labels().LabelType = TLabelShapeType::ltIndexOf;
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(200, 40, 40));
        painter.drawEllipse(1, 1, 14, 14);
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<double> lat(51.3, 52.9), lng(3.6, 6.4);
    constexpr int cMarkers = 6000;
    QImage frame(900, 700, QImage::Format_ARGB32_Premultiplied);
    for (int done = 0; done < cMarkers; done += aBatch) {
        const int end = std::min(cMarkers, done + aBatch);
        group->BeginUpdate();
        for (int i = done; i < end; ++i)
            group->Markers().Add(lat(random), lng(random));
        group->EndUpdate();
        group->BeginUpdate();
        for (int i = done; i < end; ++i) {
            TECShapeMarker* marker = group->Markers().getMarker(i);
            marker->SetGraphic(picture, false);
            marker->SetZIndex(0);
            marker->SetVisible(i % 17 != 0);
            marker->SetOpacity(i % 5 == 0 ? 60 : 100);
        }
        group->EndUpdate();
        frame.fill(Qt::black);
        QPainter painter(&frame);
        map->Render(painter);
    }
    return frame;
}
} // namespace

// The frames of a layer loaded batch by batch, with frames between, are those of the same
// layer loaded at once, pixel for pixel: clustered at two zooms, single markers with and
// without labels, on a turned chart. With QFMX_FRAME_DUMP set they are written there as well.
TEST(TECMapShapesPaint, LayerLoadedInBatchesDrawsAsLoadedAtOnce) {
    const TLayerScene scenes[] = {
        {8, true, false, false},  {10, true, false, false}, {12, false, false, false},
        {12, false, true, false}, {10, true, false, true},
    };
    const QString dump = qEnvironmentVariable("QFMX_FRAME_DUMP");
    int n = 0;
    for (const TLayerScene& scene : scenes) {
        const QImage whole = LayerFrame(scene, 1 << 20), batched = LayerFrame(scene, 350);
        EXPECT_TRUE(whole == batched) << "scene " << n;
        EXPECT_NE(whole.pixel(450, 350), 0u);
        if (!dump.isEmpty())
            whole.save(QStringLiteral("%1/layer%2.png").arg(dump).arg(n));
        ++n;
    }
}

// A data layer reloaded lets go of a group of tens of thousands of markers: the map stops
// drawing and finding it at once and counts it gone for whoever waits on it, but frees its
// markers over the next turns of the event loop, not all in the one that let go.
TEST(TECMapShapesFree, ALargeGroupLetGoOfIsFreedOverSeveralTurns) {
    auto map = PlainMap();
    TECMapShapes shapes(map.get());
    TECShapes* group = shapes.Group(QStringLiteral("big"));
    group->BeginUpdate();
    for (int i = 0; i < 30000; ++i) {
        TECShapeMarker* marker = group->Markers().Add(52 + (i % 100) * 1e-4, 5 + (i / 100) * 1e-4);
        marker->setStyleIcon(TECStyleIcon::siFlatNoBorder);
        marker->SetColor(0xFFFF0000);
    }
    group->EndUpdate();
    const QPoint first = ControlPixel(*map, 52, 5);
    ASSERT_TRUE(Reddish(map->ScreenShot().pixel(first)));
    const std::weak_ptr<TECShape> firstMarker = group->Markers().ItemRef(0),
                                  lastMarker = group->Markers().ItemRef(29999);
    const std::weak_ptr<int> alive = group->AliveToken();

    shapes.RemoveGroup(QStringLiteral("big"));
    EXPECT_EQ(shapes.FindGroup(QStringLiteral("big")), nullptr);
    EXPECT_TRUE(shapes.Groups().empty());
    EXPECT_TRUE(alive.expired()) << "gone for whoever holds its alive token";
    EXPECT_EQ(map->ScreenShot().pixel(first), cBackground) << "no longer drawn";
    EXPECT_TRUE(lastMarker.expired()) << "the last markers go first";
    EXPECT_FALSE(firstMarker.expired()) << "not all freed in the turn that let go";
    EXPECT_TRUE(WaitFor([&] { return firstMarker.expired(); }, std::chrono::seconds(20)))
        << "freed in the turns after";
}

namespace {

void TurnTwice() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}
} // namespace

// A load filling a group in steps holds the groups' paints: the steps ask for none, the
// user's own move of the map is painted at once (with the markers made so far), and the last
// release paints what was held.
TEST(TECMapShapesPaint, HeldGroupPaintsWaitForTheLastReleaseButAMoveOfTheMapDoesNot) {
    auto map = PlainMap();
    map->show();
    TECMapShapes shapes(map.get());
    TECShapes* group = shapes.Group(QStringLiteral("load"));
    TPaintCounter paints(map.get());
    ASSERT_TRUE(WaitFor([&] { return paints.Count > 0; })) << "the shown map paints";
    TurnTwice();
    const auto addMarker = [&](double aLatitude) {
        group->BeginUpdate();
        TECShapeMarker* marker = group->Markers().Add(aLatitude, 5);
        marker->setStyleIcon(TECStyleIcon::siFlatNoBorder);
        marker->SetColor(0xFFFF0000);
        group->EndUpdate();
    };

    shapes.HoldGroupPaints();
    shapes.HoldGroupPaints(); // a second loader's hold
    paints.Count = 0;
    addMarker(52);
    TurnTwice();
    EXPECT_EQ(paints.Count, 0) << "a held step asks for no paint";

    map->setCenter(52.001, 5);
    EXPECT_TRUE(WaitFor([&] { return paints.Count > 0; })) << "the user's move is painted while held";
    const QPoint made = ControlPixel(*map, 52, 5);
    EXPECT_TRUE(Reddish(map->ScreenShot().pixel(made))) << "with the markers made so far";

    addMarker(52.01);
    TurnTwice();
    paints.Count = 0;
    shapes.ReleaseGroupPaints();
    TurnTwice();
    EXPECT_EQ(paints.Count, 0) << "still held by the other";
    shapes.ReleaseGroupPaints();
    EXPECT_TRUE(WaitFor([&] { return paints.Count > 0; })) << "the last release paints what was held";
    EXPECT_TRUE(Reddish(map->ScreenShot().pixel(ControlPixel(*map, 52.01, 5))));

    TurnTwice();
    paints.Count = 0;
    shapes.HoldGroupPaints();
    shapes.ReleaseGroupPaints();
    TurnTwice();
    EXPECT_EQ(paints.Count, 0) << "nothing held, nothing to paint";
    shapes.ReleaseGroupPaints(); // one release too many changes nothing
    EXPECT_FALSE(shapes.GroupPaintsHeld());
    addMarker(52.02);
    EXPECT_TRUE(WaitFor([&] { return paints.Count > 0; })) << "not held: a change paints again";
}
