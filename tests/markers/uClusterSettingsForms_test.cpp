/*
 * Checks how cluster settings are stored in three forms: an ini section, the key=value text of a
 * layer file, and a properties string. The ini tests work on real files in a temporary directory
 * and compare bytes with stored fixtures. The text tests feed single keys to SetToText and look at
 * the field that results, or write a filled object and read it back. No state passes from one test
 * to another, since each builds its own settings and files.
 */
#include "uClusterSettingsForms.h"
#include "uIniFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(TClusterSettingsForms, NewObjectWritesTheIniFixture) {
    TTempDir dir;
    // The ini file keeps the line ends of the file it starts from; the notices' files use CR LF.
    TIniFile ini(dir.Write("cluster.ini", "[ClusterSettings]\r\n"));
    // SaveToIni changes the ini object, and the file is read only after UpdateFile has been
    // called. The section starts empty, so the keys in the result come from a default object.
    TClusterSettingsForms::SaveToIni(TClusterSettings(), &ini);
    ini.UpdateFile();
    EXPECT_EQ(dir.Read("cluster.ini"), ReadFixture("cluster_new.ini"));
}

TEST(TClusterSettingsForms, IniFixturesRoundTripByteForByte) {
    for (const char* name : {"cluster_new.ini", "cluster_custom.ini"}) {
        // A fresh directory and a fresh object for each fixture keep values of the first from
        // reaching the second.
        TTempDir dir;
        const QString path = dir.Write("c.ini", ReadFixture(QString::fromLatin1(name)));
        TClusterSettings s;
        {
            // The inner scope closes the reading ini object before a second one opens the same
            // path for writing.
            TIniFile ini(path);
            TClusterSettingsForms::LoadFromIni(s, &ini);
        }
        TIniFile out(path);
        TClusterSettingsForms::SaveToIni(s, &out);
        out.UpdateFile();
        EXPECT_EQ(dir.Read("c.ini"), ReadFixture(QString::fromLatin1(name))) << name;
    }
}

// The values are chosen so that reading them wrongly shows. 300 is 256 + 44, so the byte holds 44
// instead of stopping at 255. "no" is not taken as false for ZoomWhenClicked, which gets its
// default true.
TEST(TClusterSettingsForms, IniReadingDefaultsAndRanges) {
    TTempDir dir;
    const QString path =
        dir.Write("c.ini", "[ClusterSettings]\r\nClusterOpacity=300\r\nClusterClickable=0\r\n"
                           "ClusterStyle=8\r\nClusterZoomWhenClicked=no\r\n");
    TIniFile ini(path);
    TClusterSettings s;
    TClusterSettingsForms::LoadFromIni(s, &ini);
    EXPECT_EQ(s.Opacity, 44) << "an 8-bit value keeps its low eight bits";
    EXPECT_FALSE(s.Clickable);
    EXPECT_TRUE(s.ZoomWhenClicked) << "unreadable gives the default";
    EXPECT_EQ(s.Style, TClusterStyle::csZIndex);
    EXPECT_EQ(s.Color, 0xFF000000u) << "a section without the colour gives the read default";
    // Nothing is expected of the fields here. The test passes if both calls return when given no
    // ini object.
    TClusterSettingsForms::LoadFromIni(s, nullptr);
    TClusterSettingsForms::SaveToIni(s, nullptr);
}

TEST(TClusterSettingsText, ReadingBytesBooleansAndTheStyle) {
    struct TCase {
        const char* Why;
        const char* Text;
        // The field is fetched through a function that returns int, so bytes, Booleans and the
        // style share one table and one comparison.
        std::function<int(const TClusterSettings&)> Field;
        int Expected;
    };
    const auto opacity = [](const TClusterSettings& s) { return int(s.Opacity); };
    const auto distance = [](const TClusterSettings& s) { return int(s.MaxPixelDistance); };
    const auto maxZoom = [](const TClusterSettings& s) { return int(s.MaxZoom()); };
    const auto fill = [](const TClusterSettings& s) { return int(s.FillClusterList); };
    const auto clickable = [](const TClusterSettings& s) { return int(s.Clickable); };
    const auto style = [](const TClusterSettings& s) { return static_cast<int>(s.Style); };
    // Bytes wrap modulo 256: 300 gives 44, -1 gives 255 and 276 gives 20. Text that is no number
    // gives the default instead, so "half" leaves an opacity of 100. Style ordinals are not
    // limited to the named members, so 12 comes back as 12.
    const TCase cases[] = {
        {"a byte keeps its low eight bits", "ClusterOpacity=300", opacity, 44},
        {"a negative byte wraps", "ClusterMaxPixelDistance=-1", distance, 255},
        {"a zoom byte too", "ClusterMaxZoom=276", maxZoom, 20},
        {"a hexadecimal number", "ClusterOpacity=$40", opacity, 64},
        {"no number gives the default", "ClusterOpacity=half", opacity, 100},
        {"the first line of a key counts", "ClusterOpacity=50\r\nClusterOpacity=60", opacity, 50},
        {"a Boolean as 0 is false", "ClusterClickable=0", clickable, 0},
        {"a Boolean as any other number is true", "ClusterFillClusterList=2", fill, 1},
        {"a Boolean as -1 is true", "ClusterFillClusterList=-1", fill, 1},
        {"a Boolean word in any case", "ClusterFillClusterList=tRuE", fill, 1},
        {"another word gives the default", "ClusterClickable=no", clickable, 1},
        {"the last style", "ClusterStyle=8", style, 8},
        {"a style beyond the list is kept", "ClusterStyle=12", style, 12},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TClusterSettings s;
        s.SetToText(QString::fromLatin1(c.Text));
        EXPECT_EQ(c.Field(s), c.Expected);
    }
}

TEST(TClusterSettingsText, WrittenTextReadsBackEveryField) {
    TClusterSettings s;
    s.Color = 0xFF102030;
    s.TextColor = 0xFF405060;
    s.BorderColor = 0xFF708090;
    s.BorderSize = 5;
    s.Opacity = 70;
    s.FontSize = 12;
    s.SmallWidthHeight = 9;
    s.WidthHeight = 33;
    s.SetMaxZoom(18);
    s.SwitchZoom = 14;
    s.SetMinZoom(6);
    s.MaxPixelDistance = 40;
    s.FillClusterList = true;
    s.DrawWhenMoving = false;
    s.Proportional = true;
    s.Style = TClusterStyle::csZIndex;
    s.Clickable = false;
    s.ZoomWhenClicked = false;
    s.UseDrawCluster = true;
    s.UseColorSizeCluster = true;
    TClusterSettings back;
    // Comparing the two texts covers what the text holds. The direct checks after it show that the
    // values also reached the fields of the second object.
    back.SetToText(s.GetToText());
    EXPECT_EQ(back.GetToText(), s.GetToText());
    EXPECT_EQ(back.SmallWidthHeight, 9);
    EXPECT_EQ(back.Style, TClusterStyle::csZIndex);
}

TEST(TClusterSettingsForms, PropertiesString) {
    TClusterSettings s;
    const QString text = TClusterSettingsForms::GetPropertiesString(s);
    EXPECT_FALSE(text.contains("Clickable=")) << text.toStdString();
    TClusterSettings back;
    // Clickable starts out false here, so the true expected below can only come from
    // SetPropertiesString. A key left out of the string therefore resets its field to the default
    // and does not leave it alone.
    back.Clickable = false;
    TClusterSettingsForms::SetPropertiesString(back, text);
    EXPECT_TRUE(back.Clickable);
    back.SmallWidthHeight = 7;
    back.Style = TClusterStyle::csHexagon;
    back.DrawWhenMoving = false;
    TClusterSettings again;
    TClusterSettingsForms::SetPropertiesString(again, TClusterSettingsForms::GetPropertiesString(back));
    EXPECT_EQ(again.SmallWidthHeight, 7);
    EXPECT_EQ(again.Style, TClusterStyle::csHexagon);
    EXPECT_FALSE(again.DrawWhenMoving);
    EXPECT_EQ(TClusterSettingsForms::GetPropertiesString(again),
              TClusterSettingsForms::GetPropertiesString(back));
}

} // namespace
