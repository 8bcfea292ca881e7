#include "uClusterSettingsForms.h"
#include "uIniFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(TClusterSettingsForms, NewObjectWritesTheIniFixture) {
    TTempDir dir;
    // The ini file keeps the line ends of the file it starts from; the notices' files use CR LF.
    TIniFile ini(dir.Write("cluster.ini", "[ClusterSettings]\r\n"));
    TClusterSettingsForms::SaveToIni(TClusterSettings(), &ini);
    ini.UpdateFile();
    EXPECT_EQ(dir.Read("cluster.ini"), ReadFixture("cluster_new.ini"));
}

TEST(TClusterSettingsForms, IniFixturesRoundTripByteForByte) {
    for (const char* name : {"cluster_new.ini", "cluster_custom.ini"}) {
        TTempDir dir;
        const QString path = dir.Write("c.ini", ReadFixture(QString::fromLatin1(name)));
        TClusterSettings s;
        {
            TIniFile ini(path);
            TClusterSettingsForms::LoadFromIni(s, &ini);
        }
        TIniFile out(path);
        TClusterSettingsForms::SaveToIni(s, &out);
        out.UpdateFile();
        EXPECT_EQ(dir.Read("c.ini"), ReadFixture(QString::fromLatin1(name))) << name;
    }
}

TEST(TClusterSettingsForms, IniReadingDefaultsAndRanges) {
    TTempDir dir;
    const QString path =
        dir.Write("c.ini", "[ClusterSettings]\r\nClusterOpacity=300\r\nClusterClickable=0\r\n"
                           "ClusterStyle=8\r\nClusterZoomWhenClicked=no\r\n");
    TIniFile ini(path);
    TClusterSettings s;
    TClusterSettingsForms::LoadFromIni(s, &ini);
    EXPECT_EQ(s.Opacity, 100) << "an 8-bit value out of range takes the default instead of 44";
    EXPECT_FALSE(s.Clickable);
    EXPECT_TRUE(s.ZoomWhenClicked) << "unreadable gives the default";
    EXPECT_EQ(s.Style, TClusterStyle::csZIndex);
    EXPECT_EQ(s.Color, 0xFF000000u) << "a section without the colour gives the read default";
    TClusterSettingsForms::LoadFromIni(s, nullptr);
    TClusterSettingsForms::SaveToIni(s, nullptr);
}

TEST(TClusterSettingsForms, PropertiesString) {
    TClusterSettings s;
    const QString text = TClusterSettingsForms::GetPropertiesString(s);
    EXPECT_FALSE(text.contains("Clickable=")) << text.toStdString();
    TClusterSettings back;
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
