/*
 * Checks the label settings of a layer in their text block and properties string forms, and
 * copying between objects. Text is read with SetToText and written with GetToText, and the results
 * are compared with fixtures byte for byte. GetToText also serves as the way to compare two whole
 * objects after a copy.
 */
#include "uLabelSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

QString Fixture(const char* aName) {
    return QString::fromUtf8(ReadFixture(QString::fromLatin1(aName)));
}

TEST(TLabelSettings, NewObjectWritesTheFixtureByteForByte) {
    TLabelSettings l;
    EXPECT_EQ(l.GetToText().toUtf8(), ReadFixture("label_new.txt"));
}

TEST(TLabelSettings, FixturesRoundTripByteForByte) {
    for (const char* name : {"label_new.txt", "label_custom.txt"}) {
        TLabelSettings l;
        l.SetToText(Fixture(name));
        EXPECT_EQ(l.GetToText().toUtf8(), ReadFixture(QString::fromLatin1(name))) << name;
    }
    TLabelSettings l;
    // The custom fixture is read once more to check single fields, since an equal text alone does
    // not show which field a value went to.
    l.SetToText(Fixture("label_custom.txt"));
    EXPECT_EQ(l.FontFamily, "DejaVu Sans");
    EXPECT_EQ(l.ShadowTextOffset, 2);
    EXPECT_FALSE(l.Visible());
}

// Reading an empty text does not leave the object as constructed: missing keys get the defaults of
// reading, so the colour turns from 0xFFCD5C5C to black.
TEST(TLabelSettings, ReadingDefaults) {
    TLabelSettings empty;
    empty.SetToText(QString());
    EXPECT_EQ(empty.Color, 0xFF000000u) << "the block's default, not the constructor's";
    EXPECT_EQ(TLabelSettings().Color, 0xFFCD5C5Cu);
    EXPECT_EQ(empty.Rotation, TLabelShapeRotation::lsrNoRotation);

    struct TCase {
        const char* Text;
        std::function<bool(const TLabelSettings&)> Check;
        const char* Why;
    };
    // Numbers out of range are handled unlike those of the cluster settings: 300 for a byte gives
    // the default 0, not 44, and a minimum zoom of 256 gives 9. An ordinal past the list also
    // gives the default. Keys match in any letter case, but a leading blank is part of the key, so
    // MaxShow stays 50.
    const TCase cases[] = {
        {"LabelVisible=0", [](const TLabelSettings& l) { return !l.Visible(); }, "0 is false"},
        {"LabelVisible=yes", [](const TLabelSettings& l) { return l.Visible(); }, "unreadable: default true"},
        {"labelmaxshow=7", [](const TLabelSettings& l) { return l.MaxShow == 7; }, "keys in any case"},
        {" LabelMaxShow=7", [](const TLabelSettings& l) { return l.MaxShow == 50; },
         "a blank in front is another key"},
        {"LabelShadowTextOffset=300", [](const TLabelSettings& l) { return l.ShadowTextOffset == 0; },
         "8-bit value out of range is not cut to 44"},
        {"LabelMinZoom=256", [](const TLabelSettings& l) { return l.MinZoom() == 9; }, "zoom out of range"},
        {"LabelAlign=9", [](const TLabelSettings& l) { return l.Align == TLabelShapeAlign::laTop; },
         "ordinal past the last member"},
        {"LabelMaxShow=1\rLabelMargin=2\nLabelMaxWidth=3",
         [](const TLabelSettings& l) { return l.MaxShow == 1 && l.Margin == 2 && l.MaxWidth == 3; },
         "CR or LF alone"},
    };
    for (const TCase& c : cases) {
        TLabelSettings l;
        l.SetToText(QString::fromUtf8(c.Text));
        EXPECT_TRUE(c.Check(l)) << c.Why;
    }
}

// The family is looked up from the start of the text and not from the LabelSettings line, so a
// FontFamily line of the layer above hides the block's own.
TEST(TLabelSettings, AnEarlierLayerFontFamilyWins) {
    TLabelSettings l;
    l.SetToText("FontFamily=Noto Sans\r\n\r\nLabelSettings\r\nFontFamily=DejaVu Serif\r\n");
    EXPECT_EQ(l.FontFamily, "Noto Sans");
    TLabelSettings none;
    none.SetToText("LabelSettings\r\nFontFamily=\r\n");
    EXPECT_TRUE(none.FontFamily.isEmpty()) << "no family: the labels keep the user's font";
}

TEST(TLabelSettings, PropertiesStringAlwaysHoldsVisibleAndKeepsTexts) {
    TLabelSettings l;
    EXPECT_TRUE(l.GetPropertiesString().contains("Visible=1;"));
    l.SetVisible(false);
    EXPECT_TRUE(l.GetPropertiesString().contains("Visible=0;"));
    // Both texts hold the ';' that separates entries, so they would be cut short if it were
    // written as it is.
    l.LabelProperty = "Naam;Plaats #1";
    l.FontFamily = "A;B";
    TLabelSettings back;
    back.SetPropertiesString(l.GetPropertiesString());
    EXPECT_EQ(back.LabelProperty, "Naam;Plaats #1");
    EXPECT_EQ(back.FontFamily, "A;B");
    EXPECT_FALSE(back.Visible());
    EXPECT_EQ(back.GetPropertiesString(), l.GetPropertiesString());
}

// Both copy directions are compared through GetToText, which covers the fields that have a key in
// the text. The custom fixture is the source because a default one would match even if nothing
// were copied.
TEST(TLabelSettings, CopyCarriesEveryTextKeyedField) {
    TLabelSettings src;
    src.SetToText(Fixture("label_custom.txt"));
    TLabelSettings dst;
    dst.CopyFromSettings(&src);
    EXPECT_EQ(dst.GetToText(), src.GetToText());
    TLabelSettings dst2;
    src.CopyToSettings(&dst2);
    EXPECT_EQ(dst2.GetToText(), src.GetToText());
}

} // namespace
