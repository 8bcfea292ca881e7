/*
 * Checks how style settings of markers, lines, polygons, images and labels are written to a text,
 * read back and copied. Writing leaves out values equal to a neutral value, and reading gives a
 * key that is absent or unusable that same neutral value. These neutral values are not the same as
 * what a constructor sets, and several tests turn on that difference. Copying works directly
 * between objects of the same class and skips fonts and the GUID.
 */
#include "uFormatSettings.h"
#include "uImageSettings.h"
#include "uLabelSettings.h"
#include "uShapeSettings.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(TMarkerSettings, NewObjectWritesVisibleAndColourOnlyAndReadsBack) {
    TMarkerSettings m;
    EXPECT_EQ(m.SettingsType(), TStyleSettingsType::setMarker);
    EXPECT_EQ(m.GetPropertiesString(), "Visible=1;Color=FFCD5C5C;");
    TMarkerSettings back;
    // The target starts with other values, so the ones found afterwards must have come from the
    // text.
    back.Color = 0;
    back.SetVisible(false);
    back.SetPropertiesString(m.GetPropertiesString());
    EXPECT_EQ(back.GetPropertiesString(), m.GetPropertiesString());
    EXPECT_TRUE(back.Visible());
    EXPECT_EQ(back.Color, 0xFFCD5C5Cu);
    // Neither the icon style nor the scale is in the text; both hold their neutral value after
    // reading.
    EXPECT_EQ(back.StyleIcon, TECStyleIcon::siFlatNoBorder);
    EXPECT_DOUBLE_EQ(back.Scale, 0.22);
}

TEST(TShapeSettings, ConstructorValuesEqualTheTables) {
    TShapeSettings s;
    EXPECT_EQ(s.MinZoom(), 9);
    EXPECT_EQ(s.MaxZoom(), 20);
    EXPECT_EQ(s.Opacity(), 100);
    EXPECT_FALSE(s.Visible());
    EXPECT_EQ(s.Color, 0xFFCD5C5Cu);
    EXPECT_EQ(s.BorderColor, 0xFF000000u);
    EXPECT_EQ(s.BorderSize, 3);
    EXPECT_EQ(s.HoverColor, 0xFF44CA55u);
    // The hover colour with 32 taken off each colour channel: 44 becomes 24, CA becomes AA and 55
    // becomes 35, while the alpha FF stays.
    EXPECT_EQ(s.HoverBorderColor, 0xFF24AA35u);
    EXPECT_EQ(TShapeSettings::DarkerBy32(0x80101020u), 0x80000000u) << "not below 0";
    TPoiSettings p;
    EXPECT_EQ(p.POIShape, TPOIShape::poiText);
    TPolygoneSettings g;
    EXPECT_EQ(g.FillOpacity, 50);
    EXPECT_EQ(g.FillColor, 0xFFCD5C5Cu);
    TImageSettings i;
    EXPECT_EQ(i.GetPropertiesString(), "");
    EXPECT_EQ(i.Anchor, TAnchorType::atBottomCenter);
    EXPECT_EQ(i.XAnchor, 156);
    EXPECT_EQ(i.YAnchor, 325);
    EXPECT_FALSE(i.GUID().isNull());
    // Each object gets an identity of its own when it is made, so two objects with equal settings
    // still differ here.
    EXPECT_NE(i.GUID(), TImageSettings().GUID());
}

TEST(TCustomSettings, NeutralColourIsBlack) {
    TCustomSettings c;
    c.Color = 0xFF000000;
    // Black is the neutral colour and is therefore left out. The search text also matches the end
    // of longer keys such as a border colour, so none of those may be written either.
    EXPECT_FALSE(c.GetPropertiesString().contains("Color=")) << c.GetPropertiesString().toStdString();
    TCustomSettings d;
    d.SetPropertiesString("BorderSize=4;");
    EXPECT_EQ(d.Color, 0xFF000000u);
    EXPECT_EQ(d.BorderSize, 4);
}

TEST(TShapeSettings, ReadingFallsBackToNeutralValues) {
    // Each row reads one text into a new object and tests the field it is about. Check is a
    // function because those fields have different types.
    struct TCase {
        const char* Text;
        std::function<bool(const TPoiSettings&)> Check;
        const char* Why;
    };
    // Out of range values are not clipped: 300 does not become 255 for MinZoom but falls back to
    // 9, and 40000, above the 32767 of a signed 16-bit number, gives angle 0.
    const TCase cases[] = {
        {"Scale=0,5;", [](const TPoiSettings& s) { return s.Scale == 0.5; }, "decimal comma accepted"},
        {"Scale=abc;", [](const TPoiSettings& s) { return s.Scale == 0.22; },
         "letters give the neutral scale"},
        {"Color=XYZ;", [](const TPoiSettings& s) { return s.Color == 0xFF000000; }, "not hexadecimal"},
        {"Color=$FF00FF00;", [](const TPoiSettings& s) { return s.Color == 0xFF000000; },
         "the reader adds its own $"},
        {"Color=FF00FF00", [](const TPoiSettings& s) { return s.Color == 0xFF000000; },
         "no ';': nothing is read"},
        {"MinZoom=300;", [](const TPoiSettings& s) { return s.MinZoom() == 9; }, "8-bit value out of range"},
        {"Opacity=-1;", [](const TPoiSettings& s) { return s.Opacity() == 100; }, "negative 8-bit value"},
        {"Angle=40000;", [](const TPoiSettings& s) { return s.Angle == 0; }, "16-bit value out of range"},
        {"PoiShape=99;", [](const TPoiSettings& s) { return s.POIShape == TPOIShape::poiText; },
         "ordinal past the last shape"},
        {"PoiShape=2;", [](const TPoiSettings& s) { return s.POIShape == TPOIShape::poiRect; },
         "ordinal in range"},
        {"Clickable=1;Clusterable=0;", [](const TPoiSettings& s) { return s.Clickable && !s.Clusterable; },
         "booleans"},
    };
    for (const TCase& c : cases) {
        TPoiSettings s;
        s.SetPropertiesString(QString::fromUtf8(c.Text));
        EXPECT_TRUE(c.Check(s)) << c.Why;
    }
}

TEST(TLineSettings, PenStyleHasItsOwnKey) {
    TLineSettings l;
    l.PenStyle = TPenStyle::psDash;
    EXPECT_TRUE(l.GetPropertiesString().contains("LinePenStyle=2;"));
    TLineSettings back;
    // Both keys are in the text with different values, so the result shows which one a line
    // listens to. Below, PenStyle alone leaves the line solid.
    back.SetPropertiesString("PenStyle=3;LinePenStyle=2;");
    EXPECT_EQ(back.PenStyle, TPenStyle::psDash);
    TLineSettings other;
    other.SetPropertiesString("PenStyle=3;");
    EXPECT_EQ(other.PenStyle, TPenStyle::psSolid);
}

TEST(TShapeSettings, EveryKeyedFieldRoundTrips) {
    // The fields get values away from the neutral ones, for example opacity 40 instead of 100,
    // because a neutral value is not written and would prove nothing. A new keyed field should be
    // added here in the same way.
    TPolygoneSettings s;
    s.SetOpacity(40);
    s.SetMinZoom(3);
    s.SetMaxZoom(17);
    s.SetVisible(true);
    s.Color = 0x11223344;
    s.BorderColor = 0x55667788;
    s.BorderSize = 7;
    s.EnabledHover = true;
    s.HoverColor = 0xFF010203;
    s.HoverBorderColor = 0xFF040506;
    s.Angle = -45;
    s.ZIndex = 12;
    s.Scale = 0.125;
    s.Clickable = true;
    s.Clusterable = true;
    s.UseOnShapeGetScale = true;
    s.LineType = TECLineType::ltDotLine;
    s.Weight = 5;
    s.ShowDirection = true;
    s.ShowText = true;
    s.PenStyle = TPenStyle::psUserStyle;
    s.FillColor = 0x80FFFFFF;
    s.FillOpacity = 10;
    s.BrushStyle = TBrushStyle::bsGraphic;
    TPolygoneSettings back;
    back.SetPropertiesString(s.GetPropertiesString());
    // Equal texts cover all written fields at once, but a key missing from both texts would go
    // unnoticed. The direct checks below close that gap for three of them.
    EXPECT_EQ(back.GetPropertiesString(), s.GetPropertiesString());
    EXPECT_EQ(back.BrushStyle, TBrushStyle::bsGraphic);
    EXPECT_EQ(back.Angle, -45);
    // 0.125 is an exact binary fraction, so the round trip loses nothing to rounding.
    EXPECT_DOUBLE_EQ(back.Scale, 0.125);
}

TEST(TShapeSettings, TextFormsNeitherFollowNorChangeTheProgramNumberFormat) {
    // A reference to the settings of the whole program. The old separator is put back before the
    // first check, so that later tests find it unchanged whatever the outcome.
    TFormatSettings& format = DefaultFormatSettings();
    const QChar saved = format.DecimalSeparator;
    format.DecimalSeparator = u',';
    TPoiSettings s;
    s.Scale = 1.5;
    const QString text = s.GetPropertiesString();
    TPoiSettings back;
    back.SetPropertiesString(text);
    TLabelSettings label;
    label.SetToText(label.GetToText());
    // Must be read before the restore on the next line, or it would show the restored value.
    const QChar after = format.DecimalSeparator;
    format.DecimalSeparator = saved;
    EXPECT_TRUE(text.contains("Scale=1.5;")) << text.toStdString();
    EXPECT_DOUBLE_EQ(back.Scale, 1.5);
    EXPECT_EQ(after, u',') << "writing and reading styles leaves the program's separator alone";
}

TEST(TShapeSettings, CopiesCarryTheValuesOfEveryKind) {
    TPolygoneSettings src;
    src.SetGroupType(TGroupType::gtForbiddenPolygons);
    src.SetMinZoom(5);
    src.Weight = 9;
    src.LineType = TECLineType::ltBezier;
    src.FillOpacity = 77;
    src.BrushStyle = TBrushStyle::bsCross;
    src.Scale = 2.0;
    src.FontSize = 33; // fonts are not copied
    TPolygoneSettings dst;
    // The source has fields of the base, line and polygon levels filled in, so a level that
    // forgets to pass the copy on is noticed.
    dst.CopyFromSettings(&src);
    EXPECT_EQ(dst.GroupType(), TGroupType::gtForbiddenPolygons);
    EXPECT_EQ(dst.MinZoom(), 5);
    EXPECT_EQ(dst.Weight, 9);
    EXPECT_EQ(dst.LineType, TECLineType::ltBezier);
    EXPECT_EQ(dst.FillOpacity, 77);
    EXPECT_EQ(dst.BrushStyle, TBrushStyle::bsCross);
    EXPECT_EQ(dst.Scale, 2.0);
    EXPECT_EQ(dst.FontSize, 0);
    // The GUID identifies the object rather than its style; copying it would give two objects one
    // identity.
    EXPECT_NE(dst.GUID(), src.GUID());

    TInfoWindowSettings iw;
    iw.Style = TInfoWindowStyle::iwsRoundRect;
    TInfoWindowSettings iw2;
    iw.CopyToSettings(&iw2);
    EXPECT_EQ(iw2.Style, TInfoWindowStyle::iwsRoundRect);

    TLineSettings other;
    other.CopyFromSettings(&src); // another class: nothing
    // Still the line's own weight of 2 and not the 9 of the polygon, although both classes have
    // the field. The null source after it is accepted.
    EXPECT_EQ(other.Weight, 2);
    other.CopyFromSettings(nullptr);
}

TEST(TImageSettings, Anchors) {
    // Odd sizes show the rounding: half of 31 is 15 and half of 41 is 20. The far edges are the
    // full 31 and 41, one past the last pixel.
    const QImage img(31, 41, QImage::Format_ARGB32);
    struct TCase {
        TAnchorType Anchor;
        int X, Y;
    };
    const TCase cases[] = {
        {TAnchorType::atBottomCenter, 15, 41}, {TAnchorType::atCenter, 15, 20},
        {TAnchorType::atTopLeft, 0, 0},        {TAnchorType::atCenterRight, 31, 20},
        {TAnchorType::atNone, -1, -1},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TImageSettings::GetXAnchor(c.Anchor, &img), c.X) << static_cast<int>(c.Anchor);
        EXPECT_EQ(TImageSettings::GetYAnchor(c.Anchor, &img), c.Y) << static_cast<int>(c.Anchor);
    }
    // Without an image there is no size to work from, and -1 is the same answer that atNone gives.
    EXPECT_EQ(TImageSettings::GetXAnchor(TAnchorType::atCenter, nullptr), -1);
    EXPECT_EQ(TImageSettings().GetYAnchor(&img), 41);
}

TEST(TBaseSettings, OpacityAsSingleIsClamped) {
    TBaseSettings b;
    b.SetOpacity(50);
    EXPECT_FLOAT_EQ(b.OpacityAsSingle(), 0.5f);
    // 200 percent would be 2.0; the result is held at 1.0, while 50 above shows the plain division
    // by 100.
    b.SetOpacity(200);
    EXPECT_FLOAT_EQ(b.OpacityAsSingle(), 1.0f);
    EXPECT_EQ(b.GetToText(), "");
}

} // namespace
