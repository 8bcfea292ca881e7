// A layer's group settings styling the map's objects: the group, a marker and its picture.

#include "uGroupSettings.h"
#include "uecNativeShapeHelpers.h"

#include <gtest/gtest.h>

namespace {

// A layer with three pictures, already assigned to a group that has one marker. The pictures are
// 10, 11 and 12 pixels wide, so a marker's width tells which one it got. Settings is declared
// before Group and so is destroyed after it, which matters because the group's Data points at the
// settings.
struct TStyledGroup {
    TStyledGroup() {
        Settings.SetGroupType(TGroupType::gtLocks);
        Settings.CreateMarkerSettings()->Scale = 0.5;
        for (int i = 0; i < 3; ++i) {
            auto picture = std::make_unique<QImage>(10 + i, 20, QImage::Format_ARGB32);
            picture->fill(qRgb(0, 0, 50 * i));
            Settings.AddBitmap(std::move(picture));
        }
        Settings.AssignGroup(&Group);
        Marker = Group.Markers().Add(52, 5);
    }
    TGroupSettings Settings;
    TECShapes Group{QStringLiteral("LOCK")};
    TECShapeMarker* Marker;
};

} // namespace

// The fixture assigned the group while there were no label settings, which is why its labels start
// hidden. After the settings change, AssignGroup is called again to bring them to the group.
TEST(TGroupSettingsApply, GroupTakesTheLayersStyle) {
    TStyledGroup g;
    EXPECT_EQ(g.Group.Data(), &g.Settings);
    EXPECT_FALSE(g.Group.Markers().Labels().Visible) << "no label settings: labels hidden";
    EXPECT_FALSE(g.Group.Lines().Labels().Visible);
    g.Settings.EnabledHint = true;
    g.Settings.ShowHint = false;
    g.Settings.CreateLabelSettings();
    g.Settings.LabelsVisible = true;
    g.Settings.AssignGroup(&g.Group);
    EXPECT_TRUE(g.Group.ShowHint) << "enabled hint alone shows hints";
    EXPECT_TRUE(g.Group.Markers().Labels().Visible);
}

TEST(TGroupSettingsApply, MarkerPicturesByIndex) {
    TStyledGroup g;
    TECShapeMarker& m = *g.Marker;
    g.Settings.AssignMarker(&m);
    EXPECT_EQ(m.XAnchor(), -1) << "no image settings: anchors -1";
    EXPECT_EQ(m.YAnchor(), -1);
    m.SetClickable(true);
    // Index 2 is the last picture, 10 + 2 = 12 pixels wide. The marker was made clickable just
    // before to show that the layer's value replaces its own.
    g.Settings.AssignImageToMarker(&m, 2);
    EXPECT_EQ(m.Width(), 12);
    EXPECT_EQ(TECShapeHelper::GetImageIndex(m), 2);
    EXPECT_FALSE(m.Clickable()) << "a clickable marker of a layer that is not takes the layer's";
    EXPECT_DOUBLE_EQ(m.Scale(), 0.5);
    // Only indexes 0 to 2 exist. The marker keeps picture 2 and does not fall back to the first
    // one.
    g.Settings.AssignImageToMarker(&m, 5);
    EXPECT_EQ(m.Width(), 12) << "an index past the pictures changes nothing";
    g.Settings.AssignImageToMarker(&m, nullptr, false);
    EXPECT_EQ(m.Width(), 10) << "no picture given: the layer's first";
    EXPECT_EQ(TECShapeHelper::GetImageIndex(m), 0);
    // Anchors are worked out only once image settings exist. For the 11 x 20 picture, half the
    // width in whole pixels is 5 and the bottom is 20; the marker scale of 0.5 does not enter into
    // it.
    g.Settings.CreateImageSettings();
    g.Settings.AssignImageToMarker(&m, 1);
    EXPECT_EQ(m.XAnchor(), 5) << "bottom centre of an 11-pixel picture";
    EXPECT_EQ(m.YAnchor(), 20);
}

TEST(TGroupSettingsApply, DrawHandlersFollowTheMarkersOwnFields) {
    TStyledGroup g;
    int draws = 0;
    g.Settings.AssignEvents(
        nullptr, nullptr, nullptr, nullptr, [&](TECCanvas&, QRectF&, TECShape*) { ++draws; },
        [&](TECCanvas&, QRectF&, TECShape*) { ++draws; }, nullptr);
    TECShapeMarker* plain = g.Group.Markers().Add(52, 5);
    TECShapeMarker* sector = g.Group.Markers().Add(52, 5);
    // The sector field is a property of the marker itself and must be set before AssignMarker,
    // which looks at it to decide whether the marker gets the layer's draw handler.
    sector->setProperty(TPOIFieldHelper::ToMarkerString(TPOIField::fldSectors), QStringLiteral("R:0-90"));
    g.Settings.AssignMarker(plain);
    g.Settings.AssignMarker(sector);
    EXPECT_FALSE(plain->OnShapeBeforeDraw);
    EXPECT_FALSE(plain->OnShapeClick) << "no use flags: no click handler";
    EXPECT_TRUE(sector->OnShapeBeforeDraw) << "a sector light is drawn by its layer";
    // The layer has an after-draw handler too, but a sector alone does not bring it to the marker.
    EXPECT_FALSE(sector->OnShapeAfterDraw);
}
