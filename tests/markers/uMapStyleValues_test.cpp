/*
 * Checks how marker, label and cluster settings turn into the values handed to map shapes, with
 * defaults where a test sets nothing.
 */
#include "uMapStyleValues.h"
#include "uShapeSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(TMapStyleValues, ClustersThatCannotBeClickedGetNoWidth) {
    TClusterSettings s;
    EXPECT_EQ(ClusterManagerValues(s).WidthHeight, 28);
    s.Clickable = false;
    // The width depends on Clickable: 28 by default, 0 once it is false.
    EXPECT_EQ(ClusterManagerValues(s).WidthHeight, 0);
    EXPECT_FALSE(ClusterManagerValues(s).Clickable);
}

TEST(TMapStyleValues, GroupAndLabelValuesComeFromTheirOwnStyles) {
    TMarkerSettings m;
    m.SetMinZoom(4);
    const TGroupStyleValues g = GroupStyleValues(m);
    EXPECT_EQ(g.MinZoom, 4);
    // MaxZoom was never set here, so 20 is the default.
    EXPECT_EQ(g.MaxZoom, 20);
    EXPECT_TRUE(g.Visible);

    TLabelSettings l;
    l.SetMinZoom(12);
    l.FontFamily = "DejaVu Sans";
    const TLabelShapeValues v = LabelShapeValues(l);
    EXPECT_EQ(v.MinZoom, 12);
    EXPECT_EQ(v.FontFamily, "DejaVu Sans");
    EXPECT_EQ(v.Rotation, TLabelShapeRotation::lsrNoRotation);
    EXPECT_TRUE(LabelShapeValues(TLabelSettings()).FontFamily.isEmpty());
}

} // namespace
