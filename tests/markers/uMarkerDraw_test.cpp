// Sector lights and text markers drawn into the markers' own pictures, checked at known pixels
// of those pictures and of the map that shows them.

#include "MarkerMapAdapter.h"
#include "uECMapShapes.h"
#include "uGroupSettings.h"
#include "uMarkerDraw.h"
#include "uMarkerServices.h"
#include "uecNativeShapeHelpers.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cmath>

namespace {

// A layer without a map: a group with its settings attached, for tests that look at the marker's
// own picture. The group is given the address of Settings, so a copy of this struct would still
// point at the first one's settings. Settings is declared before Group because members are
// destroyed in reverse order, which keeps it alive as long as the group.
struct TLightLayer {
    explicit TLightLayer(TGroupType aType = TGroupType::gtLight) : Group(QStringLiteral("LIGHTS")) {
        Settings.SetGroupType(aType);
        Group.SetData(&Settings);
    }
    // Position plays no part in these tests, so markers share one place; the look comes from the
    // property text, one Name:value per line.
    TECShapeMarker* Add(const QString& aProperties) {
        TECShapeMarker* m = Group.Markers().Add(52, 5);
        m->setProperties(aProperties);
        return m;
    }
    TGroupSettings Settings;
    TECShapes Group;
};

// The pixel on the arc's centre line at a canvas angle (0 right, growing clockwise).
QColor OnArc(const QImage& aImage, double aCanvasDeg) {
    // The centre line lies 16 pixels inside the picture's edge, whatever its size. A side of 312
    // gives c = 156 and r = 140, so angle 225 reads pixel (57, 57). Angles grow clockwise because
    // y grows downwards.
    const double c = aImage.width() / 2.0, r = c - 16, a = aCanvasDeg * M_PI / 180;
    return aImage.pixelColor(static_cast<int>(std::lround(c + r * std::cos(a))),
                             static_cast<int>(std::lround(c + r * std::sin(a))));
}

// Smoothed edges and blending shift colours a little, so a channel may differ by up to 29. The
// pixel must also be nearly opaque, and the alpha of the expected colour is not compared. For
// 0xFFFF0000, red 226 with green 29 passes and red 225 fails.
bool IsColour(const QColor& aPixel, QRgb aExpected) {
    const QColor e = QColor::fromRgba(aExpected);
    return aPixel.alpha() > 200 && std::abs(aPixel.red() - e.red()) < 30 &&
           std::abs(aPixel.green() - e.green()) < 30 && std::abs(aPixel.blue() - e.blue()) < 30;
}

// Inside a marker's property the comma between two sectors is written as #44#, its character code;
// a bare list, as in ListsReadBackEqual, has the comma itself. The second sector runs across
// north, from 300 to 60.
const char* const cTwoSectors = "Sectors:[{'90';'180';'$FFFF0000'}#44#{'300';'60';'$FF00FF00'}]";

} // namespace

// A sector text needs exactly three parts between semicolons; with another number the sector keeps
// its zeros. A bad angle or colour spoils just its own field. Decimal 255 is 0x000000FF, blue with
// alpha 0, as no alpha is added.
TEST(TSector, TextFormsAndTheirFaults) {
    struct TCase {
        const char* Why;
        const char* Text;
        TSector Expected;
    } cases[] = {
        {"quoted parts in braces", "{'90';'180';'$FFFF0000'}", {90, 180, 0xFFFF0000}},
        {"bare parts, decimal colour", "12.5;20;255", {12.5, 20, 255}},
        {"a comma is a decimal point inside a sector", "12,5;20;$FF0000FF", {12.5, 20, 0xFF0000FF}},
        {"angles that are no number count as -1", "{'x';'';'$FF0000FF'}", {-1, -1, 0xFF0000FF}},
        {"a colour that is no number is transparent", "1;2;red", {1, 2, 0}},
        {"a trailing ';' makes four parts: left zero", "{'10';'20';'$FF0000FF';}", {0, 0, 0}},
        {"two parts: left zero", "10;20", {0, 0, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TSector s;
        s.FromJSONString(QString::fromLatin1(c.Text));
        EXPECT_EQ(s, c.Expected);
    }
}

TEST(TSector, ListsReadBackEqual) {
    TSectors sectors;
    TSectorsHelper::FromJSONString(sectors,
                                   QStringLiteral("[{'90';'180';'$FFFF0000'},{'300';'60';'$FF00FF00'}]"));
    ASSERT_EQ(sectors.size(), 2u);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(sectors[1], (TSector{300, 60, 0xFF00FF00}));

    // Values that are easily lost in text: many decimals, a number small enough for an exponent,
    // the -1 of an unreadable angle, and colours with partial or no alpha.
    const TSectors written = {{0.1, 359.999, 0x80FFFFFF}, {-1, 1e-7, 0}, {123.456789012345, 7, 0xFF000001}};
    TSectors read;
    TSectorsHelper::FromJSONString(read, TSectorsHelper::ToJSONString(written));
    EXPECT_EQ(read, written);

    TSectorsHelper::FromJSONString(read, QString());
    EXPECT_EQ(read, written) << "an empty text leaves the list as it was";
}

// The canvas start is the bearing plus 90, modulo 360: minus 90 because canvas zero points right
// and not north, plus 180 because bearings are taken from the ship towards the light. So 300 gives
// 390, which is 30, and the sweep to 60 is 60 - 300 + 360 = 120. Equal bearings give sweep 0,
// while 0 to 360 must stay a full circle although both ends fall on one angle.
TEST(SectorArc, TurnedToTheLightsSide) {
    struct TCase {
        double Start, End;
        float CanvasStart, Sweep;
    } cases[] = {
        {90, 180, 180, 90}, // seen from seaward east to south: drawn west to north
        {300, 60, 30, 120}, // across north: a = 120, b = 240
        {45, 45, 135, 0},   // no width: nothing drawn
        {0, 360, 90, 360},  // all round: the same canvas angle, but not an empty sector
        {360, 0, 90, 360},
    };
    for (const TCase& c : cases) {
        float start, sweep;
        SectorArc({c.Start, c.End, 0}, start, sweep);
        EXPECT_FLOAT_EQ(start, c.CanvasStart) << c.Start << " " << c.End;
        EXPECT_FLOAT_EQ(sweep, c.Sweep) << c.Start << " " << c.End;
    }
}

TEST(DrawSectorLight, ArcsInTheirColoursAroundTheLightsPicture) {
    TLightLayer layer;
    auto light = std::make_unique<QImage>(20, 20, QImage::Format_ARGB32);
    light->fill(Qt::blue);
    layer.Settings.AddBitmap(std::move(light));
    TECShapeMarker* m = layer.Add(QString::fromLatin1(cTwoSectors));
    DrawSectorLight(&layer.Settings, m);
    const QImage b = m->Graphic();
    ASSERT_EQ(b.size(), QSize(312, 312));
    EXPECT_TRUE(m->OwnsGraphic());
    // The anchor is half of 312, which puts the arcs' centre, and not a corner, on the light's
    // position.
    EXPECT_EQ(m->XAnchor(), 156);
    EXPECT_EQ(m->YAnchor(), 156);
    EXPECT_EQ(m->IconId, -1);
    EXPECT_TRUE(IsColour(b.pixelColor(156, 156), 0xFF0000FF)) << "the light's own picture in the centre";
    // Bearings 90 to 180 are drawn at canvas 180 to 270; 185 and 265 test 5 degrees inside both
    // ends. The second sector covers 30 to 150 in the same way.
    EXPECT_TRUE(IsColour(OnArc(b, 225), 0xFFFF0000)) << "first sector: between west and north";
    EXPECT_TRUE(IsColour(OnArc(b, 185), 0xFFFF0000));
    EXPECT_TRUE(IsColour(OnArc(b, 265), 0xFFFF0000));
    EXPECT_TRUE(IsColour(OnArc(b, 90), 0xFF00FF00)) << "second sector: around south";
    EXPECT_TRUE(IsColour(OnArc(b, 35), 0xFF00FF00));
    EXPECT_TRUE(IsColour(OnArc(b, 145), 0xFF00FF00));
    // The gaps run from 270 through 0 to 30, and from 150 to 180.
    for (double outside : {0.0, 300.0, 330.0, 170.0})
        EXPECT_EQ(OnArc(b, outside).alpha(), 0) << "no sector at canvas angle " << outside;
    EXPECT_EQ(b.pixelColor(156, 2).alpha(), 0) << "outside the ring";

    // The new sector would be drawn at canvas 90 to 180 and leave 225 empty, so red there proves
    // that the first picture was kept.
    m->setProperty(QStringLiteral("Sectors"), QStringLiteral("[{'0';'90';'$FFFFFF00'}]"));
    DrawSectorLight(&layer.Settings, m);
    EXPECT_TRUE(IsColour(OnArc(m->Graphic(), 225), 0xFFFF0000)) << "a drawn light is not drawn again";
}

TEST(DrawSectorLight, SectorsKeepTheirBearingsOnATurnedChart) {
    TECNativeMap map;
    map.resize(400, 400);
    map.SetActive(true);
    map.setCenter(52, 5);
    map.SetZoomF(12);
    map.SetRotationAngle(90); // course east, up: the chart turns a quarter clockwise
    TECMapShapes shapes(&map);
    TGroupSettings settings;
    settings.SetGroupType(TGroupType::gtLight);
    TECShapes* group = shapes.Group(QStringLiteral("LIGHTS"));
    group->SetData(&settings);
    TECShapeMarker* m = group->Markers().Add(52, 5);
    m->setProperties(QString::fromLatin1(cTwoSectors));
    DrawSectorLight(&settings, m);
    const QImage shot = map.ScreenShot();
    // The centre comes from the map's own conversion, so the check also holds if rotation or
    // rounding moves it slightly.
    const QPointF centre = map.MapToControl(map.LatLngToXY(52, 5));
    auto onArc = [&](double aScreenDeg) {
        const double a = aScreenDeg * M_PI / 180;
        return shot.pixelColor(
            QPointF(centre.x() + 140 * std::cos(a), centre.y() + 140 * std::sin(a)).toPoint());
    };
    // The first sector, between west and north on a north-up chart, shows a quarter further on.
    EXPECT_TRUE(IsColour(onArc(315), 0xFFFF0000));
    // After the quarter turn the second sector covers 120 to 240, so 225 now falls in green.
    EXPECT_FALSE(IsColour(onArc(225), 0xFFFF0000)) << "not where it lies north up";
    EXPECT_TRUE(IsColour(onArc(180), 0xFF00FF00)) << "the second sector, around south, shows west";
}

// The side is 312 times the range, with the range held between 0.5 and 2: 1.5 gives 468, 0 gives
// 156 and 30 gives 624. Values beyond those limits and unreadable text must not throw either.
TEST(DrawSectorLight, RangeFactorSizesThePictureAndBadRangesAreClamped) {
    struct TCase {
        const char* Why;
        const char* Range; // empty: no range line
        int Side;
    } cases[] = {
        {"no range", "", 312},
        {"range 1", "1", 312},
        {"range 1.5", "1.5", 468},
        {"range 0 clamps to 0.5", "0", 156},
        {"range 30 clamps to 2", "30", 624},
        {"above 30: drawn at the largest size, no raise", "40", 624},
        {"below 0: drawn at the smallest size", "-3", 156},
        {"a text that is no number reads as 0", "veel", 156},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TLightLayer layer;
        QString props = QString::fromLatin1(cTwoSectors);
        if (*c.Range)
            props += QStringLiteral("\r\nRange:") + QString::fromLatin1(c.Range);
        TECShapeMarker* m = layer.Add(props);
        EXPECT_NO_THROW(DrawSectorLight(&layer.Settings, m));
        EXPECT_EQ(m->Graphic().size(), QSize(c.Side, c.Side));
        // The arc stays 16 pixels from the edge at all sizes: its radius is 62 for side 156 and
        // 296 for side 624.
        EXPECT_TRUE(IsColour(OnArc(m->Graphic(), 225), 0xFFFF0000));
    }
}

TEST(DrawSectorLight, NothingWithoutSectorsOrSettings) {
    TLightLayer layer;
    TECShapeMarker* m = layer.Add(QStringLiteral("Name:licht"));
    DrawSectorLight(&layer.Settings, m);
    EXPECT_TRUE(m->Graphic().isNull());
    TECShapeMarker* s = layer.Add(QString::fromLatin1(cTwoSectors));
    DrawSectorLight(nullptr, s);
    EXPECT_TRUE(s->Graphic().isNull());
    // No check follows: with a null marker the call just has to return.
    DrawSectorLight(&layer.Settings, nullptr);
}

TEST(DrawSectorLight, TheMapShowsTheArcsAroundTheLightsPosition) {
    auto map = PlainTestMap(10, {500, 500});
    TECMapShapes shapes(map.get());
    TMapShapesMarkerMap markerMap(shapes);
    TECShapes* group = markerMap.Group(QStringLiteral("LIGHTS"));
    TGroupSettings settings;
    settings.SetGroupType(TGroupType::gtLight);
    group->SetData(&settings);
    TECShapeMarker* m = group->Markers().Add(52, 5);
    m->setProperties(QString::fromLatin1(cTwoSectors));
    DrawSectorLight(&settings, m);
    const QImage shot = map->grab().toImage();
    // The fixed pixel positions below hold for a picture of exactly this size, with its centre at
    // 250, 250.
    ASSERT_EQ(shot.size(), QSize(500, 500));
    // The light sits on the map's centre; its picture's centre is there.
    const auto at = [&](double aCanvasDeg) {
        const double a = aCanvasDeg * M_PI / 180;
        return shot.pixelColor(static_cast<int>(std::lround(250 + 140 * std::cos(a))),
                               static_cast<int>(std::lround(250 + 140 * std::sin(a))));
    };
    EXPECT_TRUE(IsColour(at(225), 0xFFFF0000));
    EXPECT_TRUE(IsColour(at(90), 0xFF00FF00));
    // Canvas 0 lies in the gap between the sectors, so neither colour may show there.
    EXPECT_FALSE(IsColour(at(0), 0xFFFF0000));
    EXPECT_FALSE(IsColour(at(0), 0xFF00FF00));
}

namespace {

// The bounding box of the pixels of a colour.
QRect BoxOf(const QImage& aImage, QRgb aColour) {
    // A null rectangle united with a pixel becomes that pixel, so the box starts at the first
    // match and stays empty if nothing matches.
    QRect box;
    for (int y = 0; y < aImage.height(); ++y)
        for (int x = 0; x < aImage.width(); ++x)
            if (IsColour(aImage.pixelColor(x, y), aColour))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(DrawGroupText, LayerStyleBackgroundBorderAndText) {
    TLightLayer layer(TGroupType::gtVHFChannel);
    layer.Settings.CreateMarkerSettings();
    layer.Settings.FontSize = 20;
    layer.Settings.BorderSize = 2;
    layer.Settings.BackgroundColor = 0xFFFFFF00;
    layer.Settings.BorderColor = 0xFF0000FF;
    layer.Settings.TextColor = 0xFF000000;
    layer.Settings.TextCaption = TPOIField::fldMarifoonkanaal;
    TECShapeMarker* m = layer.Add(QStringLiteral("Marifoonkanaal:VHF 22"));
    DrawGroupField(&layer.Settings, m);
    const QImage b = m->Graphic();
    ASSERT_FALSE(b.isNull());
    // The expected size is measured with the same 20 pixel font, since text widths depend on the
    // fonts installed.
    const QFontMetricsF fm([] {
        QFont f;
        f.setPixelSize(20);
        return f;
    }());
    EXPECT_EQ(b.width(), static_cast<int>(fm.horizontalAdvance(QStringLiteral("VHF 22"))) + 8 + 10);
    EXPECT_EQ(b.height(), static_cast<int>(fm.height()) + 8);
    EXPECT_TRUE(IsColour(b.pixelColor(0, 0), 0xFF0000FF)) << "border at the edge";
    // The border is 2 pixels wide, so x = 3 is already inside it.
    EXPECT_TRUE(IsColour(b.pixelColor(3, b.height() / 2), 0xFFFFFF00)) << "background inside the border";
    const QRect text = BoxOf(b, 0xFF000000);
    ASSERT_FALSE(text.isEmpty()) << "the text is drawn";
    EXPECT_NEAR(text.center().x(), b.width() / 2, 4) << "centred";

    // The last argument asks for a redraw; without it an existing picture wins over the new text.
    DrawGroupText(&layer.Settings, m, QStringLiteral("a much longer text"), false);
    EXPECT_EQ(m->Graphic().width(), b.width()) << "a marker with a picture keeps it";
    DrawGroupText(&layer.Settings, m, QStringLiteral("a much longer text"), true);
    EXPECT_GT(m->Graphic().width(), b.width()) << "redrawn";

    TECShapeMarker* none = layer.Add(QStringLiteral("Name:x"));
    DrawGroupField(&layer.Settings, none);
    EXPECT_TRUE(none->Graphic().isNull()) << "no caption value, no picture";
}

// The marker's own properties win over the layer's settings, and what it leaves out, here the
// background, comes from the layer. The size must follow the marker's font of 24, not the layer's
// 12.
TEST(DrawMarkerText, TheMarkersOwnStyleWithTheLayersDefaults) {
    TLightLayer layer(TGroupType::gtInfoBox);
    layer.Settings.CreateMarkerSettings();
    layer.Settings.BackgroundColor = 0xFFFFFFFF;
    layer.Settings.TextColor = 0xFF000000;
    layer.Settings.FontSize = 12;
    TECShapeMarker* m = layer.Add(QStringLiteral("FontColor:$FFFF0000\r\nFontSize:24\r\nBorderWidth:3\r\n"
                                                 "BorderColor:$FF00FF00\r\nBoldText:true"));
    DrawMarkerText(m, QStringLiteral("Info"), false);
    const QImage b = m->Graphic();
    ASSERT_FALSE(b.isNull());
    QFont plain;
    plain.setPixelSize(24);
    const QFontMetricsF fm(plain);
    EXPECT_EQ(b.width(), static_cast<int>(fm.horizontalAdvance(QStringLiteral("Info")) + 10 + 12))
        << "\"true\" is not bold: only 1 is";
    EXPECT_EQ(b.height(), static_cast<int>(fm.height() + 20 + 12));
    EXPECT_TRUE(IsColour(b.pixelColor(1, 1), 0xFF00FF00)) << "the marker's border";
    EXPECT_TRUE(IsColour(b.pixelColor(5, b.height() / 2), 0xFFFFFFFF)) << "the layer's background";
    EXPECT_FALSE(BoxOf(b, 0xFFFF0000).isEmpty()) << "the text in the marker's colour";
    EXPECT_TRUE(BoxOf(b, 0xFF000000).isEmpty()) << "not in the layer's";

    DrawMarkerText(m, QStringLiteral("Informatie"), true);
    EXPECT_GT(m->Graphic().width(), b.width()) << "redraw replaces the picture";
}

TEST(ParseMarkerText, TokensDisplayTextAndTidying) {
    TLightLayer layer(TGroupType::gtBridgesFixed);
    layer.Settings.Language = TLanguage::lngDutch;
    layer.Settings.CreateTokenService()->SetToken(QStringLiteral("BRIDGE"),
                                                  QStringLiteral("NL=brug|EN=bridge"));
    TECShapeMarker* m =
        layer.Add(QStringLiteral("Label:[BRIDGE] / %DisplayText%  [x]\r\nDisplayText:Aa-brug"));
    // The token becomes the Dutch word and %DisplayText% the marker's own value. The unknown [x]
    // loses its brackets, and the slash and surplus spaces go.
    EXPECT_EQ(ParseMarkerText(m, TPOIField::fldLabel), QStringLiteral("brug Aa-brug x"));
    EXPECT_EQ(ParseMarkerText(m, TPOIField::fldName), QString()) << "no value";
    TLightLayer bare;
    // Even plain text without tokens gives an empty result when the settings have no token
    // service.
    EXPECT_EQ(ParseMarkerText(bare.Add(QStringLiteral("Label:a")), TPOIField::fldLabel), QString())
        << "no token service";
}
