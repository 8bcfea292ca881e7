// Map-group helpers over the map control's real shape groups, line points and the angle
// normalisations.

#include "MarkerMapAdapter.h"
#include "uTecMapUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Runs the helpers on objects built inside each test, so no state passes from one test to the
// next. The group helpers take a group name and the TMapShapesMarkerMap that wraps the map's
// shapes, and their effect is read back from the shapes themselves. The line and angle helpers
// need no map.
TEST(TecMapUtilities, EmptyPositionIsExactlyZero) {
    EXPECT_TRUE(IsEmptyPosition(0, 0));
    EXPECT_TRUE(IsEmptyPosition(-0.0, 0));
    // No tolerance is applied, so even 1E-9 degrees off zero counts as a position.
    EXPECT_FALSE(IsEmptyPosition(0, 1E-9));
    // NaN compares unequal to zero, so it is not taken for an empty position.
    EXPECT_FALSE(IsEmptyPosition(std::nan(""), 0));
}

TEST(TecMapUtilities, GroupsLoadedShownAndHidden) {
    auto map = PlainTestMap();
    TECMapShapes shapes(map.get());
    TMapShapesMarkerMap markerMap(shapes);
    TECShapes* locks = markerMap.Group(QStringLiteral("LOCK"));
    TECShapeMarker* a = locks->Markers().Add(52, 5);
    TECShapeMarker* b = locks->Markers().Add(52.1, 5.1);
    TECShapes* empty = markerMap.Group(QStringLiteral("NOTICES"));

    EXPECT_TRUE(IsLoaded(QStringLiteral("LOCK"), &markerMap));
    EXPECT_FALSE(IsLoaded(QStringLiteral("lock"), &markerMap)) << "letter case counts";
    EXPECT_FALSE(IsLoaded(QStringLiteral("LOCK"), nullptr));
    EXPECT_FALSE(IsLoaded(QString(), &markerMap));

    // Hiding has to reach the group, its marker list and each marker, so all three levels are
    // checked.
    ASSERT_TRUE(HideGroup(QStringLiteral("LOCK"), &markerMap));
    EXPECT_FALSE(locks->getVisible());
    EXPECT_FALSE(locks->Markers().Visible());
    EXPECT_FALSE(a->Visible());
    EXPECT_FALSE(b->Visible());
    ASSERT_TRUE(ShowGroup(QStringLiteral("LOCK"), &markerMap));
    EXPECT_TRUE(locks->getVisible());
    EXPECT_TRUE(a->Visible());
    EXPECT_TRUE(b->Visible());
    EXPECT_TRUE(HideGroup(QStringLiteral("NOTICES"), &markerMap)) << "an empty group exists all the same";
    EXPECT_FALSE(empty->getVisible());

    EXPECT_FALSE(ShowGroup(QStringLiteral("BRIDGE"), &markerMap));
    EXPECT_FALSE(IsLoaded(QStringLiteral("BRIDGE"), &markerMap)) << "showing made no group";
    EXPECT_FALSE(ShowGroup(QStringLiteral("LOCK"), nullptr));
}

TEST(TecMapUtilities, PointsOfALine) {
    EXPECT_TRUE(PointsFromTECShapeLine(nullptr).empty());
    TECShapes group(QStringLiteral("ROUTE"));
    TECShapeLine* line = group.Lines().AddLine();
    line->Add(52, 5);
    line->Add(52.5, 5.5);
    line->Add(53, 6);
    const TGeoArray points = PointsFromTECShapeLine(line);
    // Stops the test on a wrong count, before points[1] and points[2] are read.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[1].Lat, 52.5);
    EXPECT_DOUBLE_EQ(points[2].Lng, 6);
}

TEST(TecMapUtilities, AngleNormalisation) {
    // The first result lies in (-180, 180], the second in [0, 360). So -180 becomes 180 in the
    // first and 360 becomes 0 in the second; 359.5 gives 359.5 - 360 = -0.5.
    struct TCase {
        double In, Deg180, Deg360;
    } cases[] = {
        {540, 180, 180},  {-190, 170, 170}, {-30, -30, 330}, {720, 0, 0},          {180, 180, 180},
        {-180, 180, 180}, {360, 0, 0},      {0, 0, 0},       {359.5, -0.5, 359.5},
    };
    for (const TCase& c : cases) {
        EXPECT_DOUBLE_EQ(NormalizeDeg180(c.In), c.Deg180) << c.In;
        EXPECT_DOUBLE_EQ(NormalizeDeg360(c.In), c.Deg360) << c.In;
    }
    EXPECT_TRUE(std::isnan(NormalizeDeg180(std::nan(""))));
    EXPECT_TRUE(std::isnan(NormalizeDeg360(std::nan(""))));
    // Infinity minus 360 is still infinity, so repeated subtraction would never bring it into
    // range.
    EXPECT_TRUE(std::isinf(NormalizeDeg360(std::numeric_limits<double>::infinity())))
        << "returns, no endless loop";
}
