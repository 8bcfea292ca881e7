// Plain marker symbols copied from kept pictures look as the symbols drawn in place, at any
// sub-pixel position; and a paint of a large group draws every marker in view, once, also
// across the 180° meridian and after a marker moved.

#include "uECCanvas.h"
#include "uECMapShapes.h"
#include "uECMarkerSprites.h"
#include "uECShapesPainter.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

const QRgb cBackground = qRgb(0xE8, 0xE8, 0xE8);

std::unique_ptr<TECNativeMap> PlainMap(double aLatitude, double aLongitude, double aZoom) {
    auto map = std::make_unique<TECNativeMap>();
    map->resize(400, 300);
    map->SetActive(true);
    map->setCenter(aLatitude, aLongitude);
    map->SetZoomF(aZoom);
    return map;
}

QImage Canvas() {
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(cBackground);
    return image;
}

// The largest difference of any channel of any pixel, and the pixels that differ by more than
// the rounding of a shade (gradients land a shade off here and there).
struct TDifference {
    int Largest = 0;
    int Pixels = 0;
};
TDifference Compare(const QImage& aA, const QImage& aB) {
    TDifference d;
    for (int y = 0; y < aA.height(); ++y)
        for (int x = 0; x < aA.width(); ++x) {
            const QRgb a = aA.pixel(x, y), b = aB.pixel(x, y);
            const int most = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                       std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            d.Largest = std::max(d.Largest, most);
            d.Pixels += most > 2;
        }
    return d;
}

int Coloured(const QImage& aImage) {
    int n = 0;
    for (int y = 0; y < aImage.height(); ++y)
        for (int x = 0; x < aImage.width(); ++x)
            n += aImage.pixel(x, y) != cBackground;
    return n;
}

} // namespace

TEST(TECMarkerSprites, KeptPictureGivesThePixelsOfTheSymbolDrawnInPlace) {
    // Placing the picture to a 32nd of a pixel moves an edge pixel's cover by at most about
    // 1/32 × √2 of the contrast between symbol and background (here up to about 230), plus a
    // few shades of rounding.
    constexpr int cEdgeTolerance = 16;
    const TECStyleIcon styles[] = {TECStyleIcon::siFlat,        TECStyleIcon::siFlatNoBorder,
                                   TECStyleIcon::siSquare,      TECStyleIcon::si3D,
                                   TECStyleIcon::siSVGPinGHole, TECStyleIcon::siRoundSVGPinGHole};
    struct TPlace {
        const char* Why;
        QPointF TopLeft;
        QPointF Shift; // the painter's own translation
        QSizeF Size;
        int BorderSize;
    };
    const TPlace places[] = {
        {"on whole pixels", {20, 20}, {0, 0}, {16, 16}, 1},
        {"a third and two thirds of a pixel in", {20.33, 21.67}, {0, 0}, {16, 16}, 1},
        {"half a pixel in, a thick border", {20.5, 20.5}, {0, 0}, {16, 16}, 3},
        {"just short of the next pixel (rounds up)", {20.97, 20.99}, {0, 0}, {16, 16}, 1},
        {"a painter shifted by a fraction", {18.25, 19.6}, {1.4, 0.7}, {16, 16}, 1},
        {"a size of no whole pixels", {20.1, 20.8}, {0, 0}, {13.6, 9.3}, 2},
    };
    for (const TECStyleIcon style : styles)
        for (const TPlace& place : places) {
            const std::string why =
                std::string(place.Why) + ", style " + std::to_string(static_cast<int>(style));
            const TECMarkerLook look{style, QColor(0xFF1F4E9A), QColor(0xFFCA5858), place.BorderSize};
            const QRectF box(place.TopLeft, place.Size);
            QImage inPlace = Canvas(), copied = Canvas();
            {
                QPainter painter(&inPlace);
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.translate(place.Shift);
                ASSERT_TRUE(DrawPlainMarker(painter, look, box)) << why;
            }
            TECMarkerSprites sprites;
            for (int twice = 0; twice < 2; ++twice) { // made, then taken from the store
                copied = Canvas();
                QPainter painter(&copied);
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.translate(place.Shift);
                ASSERT_TRUE(sprites.Draw(painter, look, box)) << why;
            }
            const TDifference d = Compare(inPlace, copied);
            EXPECT_LE(d.Largest, cEdgeTolerance) << why;
            EXPECT_LE(d.Pixels, 4 * (place.Size.width() + place.Size.height()) + 16)
                << why << ": only edges differ";
            EXPECT_GT(Coloured(copied), place.Size.width() * place.Size.height() / 3) << why;
        }
}

TEST(TECMarkerSprites, TurnedOrScaledPaintersAndOtherSymbolsAreLeftToTheCaller) {
    struct TCase {
        const char* Why;
        TECStyleIcon Style;
        QTransform Transform;
        bool Antialiased;
    };
    const TCase cases[] = {
        {"a turned map turns the symbol with it", TECStyleIcon::siFlat, QTransform().rotate(30), true},
        {"a scaled painter (high density screens) would blur the picture", TECStyleIcon::siFlat,
         QTransform::fromScale(2, 2), true},
        {"without smoothing the symbol has no soft edges to keep", TECStyleIcon::siFlat, QTransform(), false},
        {"an arrow turns with its angle", TECStyleIcon::siDirection, QTransform(), true},
        {"text differs per marker", TECStyleIcon::siText, QTransform(), true},
    };
    for (const TCase& c : cases) {
        QImage image = Canvas();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, c.Antialiased);
        painter.setTransform(c.Transform);
        TECMarkerSprites sprites;
        EXPECT_FALSE(sprites.Draw(painter, {c.Style, Qt::blue, Qt::black, 1}, QRectF(10, 10, 16, 16)))
            << c.Why;
        painter.end();
        EXPECT_EQ(Coloured(image), 0) << c.Why << ": nothing drawn";
    }
}

TEST(TECMapShapesPaint, PlainMarkersOnTheMapLookAsDrawnWithTheirLook) {
    // Markers of two colours at fractional places, one half transparent: each looks as its
    // disc drawn straight onto the background.
    auto map = PlainMap(52, 5, 12.37);
    TECMapShapes shapes(map.get());
    struct TMarker {
        double Latitude, Longitude;
        std::uint32_t Colour;
        TECStyleIcon Style;
        int Opacity;
    };
    const TMarker markers[] = {
        {52.0011, 4.9937, 0xFF1F4E9A, TECStyleIcon::siFlat, 100},
        {52.0023, 5.0071, 0xFF2E8B57, TECStyleIcon::siFlat, 100},
        {51.9968, 5.0013, 0xFF2E8B57, TECStyleIcon::siFlatNoBorder, 50},
        {51.9979, 4.9951, 0xFF1F4E9A, TECStyleIcon::siFlat, 50}, // border over fill: drawn in place
    };
    QImage expected(map->size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(cBackground);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const TMarker& m : markers) {
        TECShapeMarker* marker = shapes.Group("g")->Markers().Add(m.Latitude, m.Longitude);
        marker->setStyleIcon(m.Style);
        marker->SetColor(m.Colour);
        marker->SetBorderColor(0xFF000000);
        marker->SetOpacity(m.Opacity);
        const QRectF box = TECShapesPainter::MarkerBox(*marker, map->LatLngToXY(m.Latitude, m.Longitude), 1);
        ASSERT_NE(box.left(), std::floor(box.left())) << "the test wants places between pixels";
        painter.setOpacity(m.Opacity / 100.0);
        painter.setPen(m.Style == TECStyleIcon::siFlat ? QPen(QColor(Qt::black), 1) : QPen(Qt::NoPen));
        painter.setBrush(QColor::fromRgba(m.Colour));
        painter.drawEllipse(box);
    }
    painter.end();
    const QImage shot = map->ScreenShot();
    const TDifference d = Compare(shot, expected);
    EXPECT_LE(d.Largest, 16) << "no more than the rounding to a 32nd of a pixel at the edges";
    EXPECT_LT(d.Pixels, 4 * 70) << "only edge pixels differ";
    EXPECT_EQ(shapes.DrawnMarkers(), 4);
}

TEST(TECMapShapesPaint, LargeGroupDrawsEveryMarkerInViewOnce) {
    struct TCase {
        const char* Why;
        double Latitude, Longitude; // the centre of the view and of the markers
    };
    const TCase cases[] = {
        {"markers around the view", 52, 5},
        {"markers on both sides of the 180° meridian", -17, 179.98},
    };
    for (const TCase& c : cases) {
        auto map = PlainMap(c.Latitude, c.Longitude, 12);
        TECMapShapes shapes(map.get());
        TECShapes* group = shapes.Group("g");
        std::mt19937 random(11);
        std::uniform_real_distribution<double> lat(-0.15, 0.15), lng(-0.25, 0.25);
        std::vector<TECShapeMarker*> markers;
        group->BeginUpdate();
        for (int i = 0; i < 3000; ++i) {
            double longitude = c.Longitude + lng(random);
            if (longitude > 180)
                longitude -= 360;
            TECShapeMarker* marker = group->Markers().Add(c.Latitude + lat(random), longitude);
            marker->setStyleIcon(TECStyleIcon::siFlatNoBorder);
            marker->setWidth(8);
            marker->setHeight(8);
            marker->SetColor(0xFF1F4E9A);
            marker->SetVisible(i % 10 != 0); // every tenth hidden
            markers.push_back(marker);
        }
        group->EndUpdate();
        const QImage shot = map->ScreenShot();
        // What the painter is to draw: visible markers within 64 pixels of the view.
        const QRectF reach = QRectF(QPointF(0, 0), map->size()).adjusted(-64, -64, 64, 64);
        int expected = 0;
        for (TECShapeMarker* marker : markers) {
            const QPointF pixel = map->LatLngToXY(marker->Latitude(), marker->Longitude());
            if (!marker->Visible() || !reach.contains(pixel))
                continue;
            ++expected;
            if (QRectF(2, 2, 396, 296).contains(pixel)) {
                EXPECT_EQ(shot.pixel(pixel.toPoint()), qRgb(0x1F, 0x4E, 0x9A)) << c.Why;
            }
        }
        EXPECT_GT(expected, 100) << c.Why;
        EXPECT_LT(expected, 2000) << c.Why << ": the view shows part of the group";
        EXPECT_EQ(shapes.DrawnMarkers(), expected) << c.Why;
    }
}

TEST(TECMapShapesPaint, MovedOrShownMarkerOfALargeGroupIsDrawnAtItsNewPlace) {
    auto map = PlainMap(52, 5, 12);
    TECMapShapes shapes(map.get());
    TECShapes* group = shapes.Group("g");
    group->BeginUpdate();
    for (int i = 0; i < 1000; ++i) // far off the view: only there to make the group large
        group->Markers().Add(53 + i * 0.001, 6);
    TECShapeMarker* moving = group->Markers().Add(52.005, 4.995);
    TECShapeMarker* hidden = group->Markers().Add(51.995, 5.005);
    for (TECShapeMarker* marker : {moving, hidden}) {
        marker->setStyleIcon(TECStyleIcon::siFlatNoBorder);
        marker->SetColor(0xFFCA5858);
    }
    hidden->SetVisible(false);
    group->EndUpdate();
    const QPoint before = map->LatLngToXY(52.005, 4.995).toPoint();
    EXPECT_EQ(map->ScreenShot().pixel(before), qRgb(0xCA, 0x58, 0x58));

    moving->SetPosition(51.998, 4.998);
    hidden->SetVisible(true);
    const QImage shot = map->ScreenShot();
    EXPECT_EQ(shot.pixel(before), cBackground) << "nothing left at the old place";
    EXPECT_EQ(shot.pixel(map->LatLngToXY(51.998, 4.998).toPoint()), qRgb(0xCA, 0x58, 0x58));
    EXPECT_EQ(shot.pixel(map->LatLngToXY(51.995, 5.005).toPoint()), qRgb(0xCA, 0x58, 0x58)) << "shown";
}

TEST(TECMapShapesPaint, LayerOfSharedPicturesGivesThePixelsOfEachPictureDrawnInItsTurn) {
    // A layer large enough to be copied band by band, its markers overlapping, a few fainter:
    // every pixel is what drawing the pictures one after the other in list order gives, on a
    // chart north up and turned (where the pictures stay level).
    QImage picture(12, 10, QImage::Format_ARGB32); // not premultiplied, soft edges
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(20, 20, 120, 200));
        painter.setBrush(QColor(200, 60, 30, 170));
        painter.drawRoundedRect(QRectF(0.5, 0.5, 11, 9), 3, 3);
    }
    struct TCase {
        double Angle;
        int Width; // 397: rows that start on no common boundary
    };
    for (const TCase c : {TCase{0, 400}, TCase{37, 400}, TCase{0, 397}}) {
        const double angle = c.Angle;
        auto map = PlainMap(52, 5, 12);
        map->resize(c.Width, 300);
        map->SetRotationAngle(angle);
        TECMapShapes shapes(map.get());
        TECShapes* group = shapes.Group("layer");
        std::mt19937 random(5);
        std::uniform_real_distribution<double> lat(-0.04, 0.04), lng(-0.06, 0.06);
        struct TPlaced {
            TECShapeMarker* Marker;
            double Opacity;
        };
        std::vector<TPlaced> placed;
        group->BeginUpdate();
        for (int i = 0; i < 2500; ++i) {
            TECShapeMarker* marker = group->Markers().Add(52 + lat(random), 5 + lng(random));
            marker->SetGraphic(picture, false);
            marker->setWidth(12);
            marker->setHeight(10);
            marker->SetOpacity(i % 7 == 0 ? 40 : 100);
            placed.push_back({marker, marker->Opacity() / 100.0});
        }
        group->EndUpdate();
        const QImage shot = map->ScreenShot();
        QImage expected(map->size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(cBackground);
        QPainter painter(&expected);
        int inView = 0;
        for (const TPlaced& p : placed) {
            const QPointF at =
                map->MapToControl(map->LatLngToXY(p.Marker->Latitude(), p.Marker->Longitude()));
            inView += QRectF(QPointF(0, 0), map->size()).contains(at);
            painter.setOpacity(p.Opacity);
            painter.drawImage(QPoint(qRound(at.x() - 6), qRound(at.y() - 5)), picture);
        }
        painter.end();
        ASSERT_GT(inView, 1000) << angle << " " << c.Width;
        const TDifference d = Compare(shot, expected);
        EXPECT_EQ(d.Largest, 0) << "chart turned " << angle << ", width " << c.Width << ", " << d.Pixels
                                << " pixels differ";
    }
}

TEST(TECMapShapesPaint, DrawHookThatAddsABatchToItsOwnGroupLeavesThePaintWhole) {
    // A hook that fills its group while the group is drawn: that paint goes on with what it
    // had, the next one shows the batch.
    auto map = PlainMap(52, 5, 12);
    TECMapShapes shapes(map.get());
    TECShapes* group = shapes.Group("g");
    auto plain = [](TECShapeMarker* aMarker) {
        aMarker->setStyleIcon(TECStyleIcon::siFlatNoBorder);
        aMarker->SetColor(0xFFCA5858);
    };
    group->BeginUpdate();
    for (int i = 0; i < 600; ++i)
        plain(group->Markers().Add(52 + (i % 30 - 15) * 0.002, 5 + (i / 30 - 10) * 0.003));
    group->EndUpdate();
    bool added = false;
    group->Markers().getMarker(0)->OnShapeBeforeDraw = [&](TECCanvas&, QRectF&, TECShape*) {
        if (added)
            return;
        added = true;
        group->BeginUpdate();
        for (int i = 0; i < 2000; ++i)
            plain(group->Markers().Add(51.97 + i * 0.00001, 5.03));
        group->EndUpdate();
    };
    map->ScreenShot();
    ASSERT_TRUE(added);
    const QImage shot = map->ScreenShot();
    EXPECT_EQ(shot.pixel(map->LatLngToXY(51.975, 5.03).toPoint()), qRgb(0xCA, 0x58, 0x58));
}

TEST(TECMapShapesPaint, ChangedMarkerOfALayerOfSharedPicturesShowsItsChangeAtTheNextPaint) {
    // A layer drawn from its markers' records: whatever changes a marker after the layer was
    // drawn once shows at the next paint, hooks assigned later (plain fields) as well.
    const auto filled = [](QColor aColour) {
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(aColour);
        return image;
    };
    const QImage red = filled(QColor(0xCA, 0x20, 0x20)), blue = filled(QColor(0x20, 0x40, 0xCA));
    QImage faint(1, 1, QImage::Format_ARGB32_Premultiplied); // red at 40 % over the background
    faint.fill(cBackground);
    {
        QPainter painter(&faint);
        painter.setOpacity(0.4);
        painter.drawImage(QPoint(0, 0), red, QRect(0, 0, 1, 1));
    }
    const QRgb cRed = red.pixel(0, 0), cBlue = blue.pixel(0, 0), cHook = qRgb(0x10, 0xA0, 0x10);
    struct TCase {
        const char* Why;
        std::function<void(TECShapeMarker&)> Change;
        QRgb AtPlace; // at the marker's place (52, 5) after the change
        QRgb AtNew;   // at (51.998, 5.004)
        QRgb AtRight; // 20 pixels right of the place
    };
    const auto hook = [cHook](TECCanvas& aCanvas, QRectF& aRect, TECShape*) {
        aCanvas.Painter().fillRect(aRect.translated(20, 0), QColor(cHook));
    };
    const TCase cases[] = {
        {"nothing changed", [](TECShapeMarker&) {}, cRed, cBackground, cBackground},
        {"moved", [](TECShapeMarker& aMarker) { aMarker.SetPosition(51.998, 5.004); }, cBackground, cRed,
         cBackground},
        {"hidden", [](TECShapeMarker& aMarker) { aMarker.SetVisible(false); }, cBackground, cBackground,
         cBackground},
        {"another picture", [&](TECShapeMarker& aMarker) { aMarker.SetGraphic(blue, false); }, cBlue,
         cBackground, cBackground},
        {"fainter", [](TECShapeMarker& aMarker) { aMarker.SetOpacity(40); }, faint.pixel(0, 0), cBackground,
         cBackground},
        {"anchored at its left edge", [](TECShapeMarker& aMarker) { aMarker.setXAnchor(-20); }, cBackground,
         cBackground, cRed},
        {"a hook before drawing set later",
         [&](TECShapeMarker& aMarker) { aMarker.OnShapeBeforeDraw = hook; }, cRed, cBackground, cHook},
        {"a hook after drawing set later", [&](TECShapeMarker& aMarker) { aMarker.OnShapeAfterDraw = hook; },
         cRed, cBackground, cHook},
    };
    for (const TCase& c : cases) {
        auto map = PlainMap(52, 5, 14);
        TECMapShapes shapes(map.get());
        TECShapes* group = shapes.Group("layer");
        group->BeginUpdate();
        for (int i = 0; i < 1000; ++i) // off the view: only there to make the layer large
            group->Markers().Add(53 + i * 0.001, 6)->SetGraphic(red, false);
        TECShapeMarker* marker = group->Markers().Add(52, 5);
        marker->SetGraphic(red, false);
        marker->setWidth(10);
        marker->setHeight(10);
        group->EndUpdate();
        const QPoint place = map->LatLngToXY(52, 5).toPoint();
        ASSERT_EQ(map->ScreenShot().pixel(place), cRed) << c.Why;
        c.Change(*marker);
        const QImage shot = map->ScreenShot();
        // Within a shade: a fainter copy rounds apart by one in a channel by its row's length.
        const auto shade = [](QRgb aA, QRgb aB) {
            return std::max({std::abs(qRed(aA) - qRed(aB)), std::abs(qGreen(aA) - qGreen(aB)),
                             std::abs(qBlue(aA) - qBlue(aB))}) <= 1;
        };
        EXPECT_PRED2(shade, shot.pixel(place), c.AtPlace) << c.Why;
        EXPECT_PRED2(shade, shot.pixel(map->LatLngToXY(51.998, 5.004).toPoint()), c.AtNew) << c.Why;
        EXPECT_PRED2(shade, shot.pixel(place + QPoint(20, 0)), c.AtRight) << c.Why;
    }
}

TEST(TECMapShapesPaint, DiscPoisLookAsTheirEllipseDrawnInPlace) {
    // Edit handles and other disc POIs at places between pixels: opaque with a border, without a
    // border half transparent, hovered, and the looks a kept picture cannot give (a dashed or a
    // faint border), which are drawn in place. Each looks as its ellipse drawn onto the background.
    auto map = PlainMap(52, 5, 12.37);
    TECMapShapes shapes(map.get());
    struct TPoi {
        double Latitude, Longitude;
        int Size, BorderSize, Opacity;
        TPenStyle Pen;
        bool Hover;
    };
    const TPoi pois[] = {
        {52.0011, 4.9937, 10, 2, 100, TPenStyle::psSolid, false},
        {52.0023, 5.0071, 7, 0, 50, TPenStyle::psSolid, false},
        {51.9968, 5.0013, 12, 1, 100, TPenStyle::psSolid, true},
        {51.9979, 4.9951, 12, 1, 50, TPenStyle::psSolid, false}, // faint border over fill
        {52.0030, 4.9990, 14, 2, 100, TPenStyle::psDash, false},
    };
    QImage expected(map->size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(cBackground);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const std::uint32_t fill = 0xFFFFFFFF, border = 0xFF1F4E9A, hoverFill = 0xFFE04020;
    for (const TPoi& p : pois) {
        TECShapePOI* poi = shapes.Group("g")->Pois().AddPoi(p.Latitude, p.Longitude);
        poi->SetPOIShape(TPOIShape::poiEllipse);
        poi->setWidth(p.Size);
        poi->setHeight(p.Size);
        poi->SetColor(fill);
        poi->SetHoverColor(hoverFill);
        poi->SetBorderColor(border);
        poi->SetHoverBorderColor(border);
        poi->SetBorderSize(p.BorderSize);
        poi->SetPenStyle(p.Pen);
        poi->SetOpacity(p.Opacity);
        poi->SetHover(p.Hover);
        const QPointF at = map->LatLngToXY(p.Latitude, p.Longitude);
        const QRectF box(at.x() - p.Size / 2.0, at.y() - p.Size / 2.0, p.Size, p.Size);
        ASSERT_NE(box.left(), std::floor(box.left())) << "the test wants places between pixels";
        painter.setOpacity(p.Opacity / 100.0);
        painter.setPen(p.BorderSize > 0 ? QPen(QColor::fromRgba(border), p.BorderSize,
                                               p.Pen == TPenStyle::psDash ? Qt::DashLine : Qt::SolidLine)
                                        : QPen(Qt::NoPen));
        painter.setBrush(QColor::fromRgba(p.Hover && poi->EnabledHover() ? hoverFill : fill));
        painter.drawEllipse(box);
    }
    painter.end();
    const QImage shot = map->ScreenShot();
    const TDifference d = Compare(shot, expected);
    EXPECT_LE(d.Largest, 16) << "no more than the rounding to a 32nd of a pixel at the edges";
    EXPECT_LT(d.Pixels, 5 * 70) << "only edge pixels differ";
}
