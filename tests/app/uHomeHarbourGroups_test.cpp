// The groups the my-ship page's home-harbour search is handed from a real chart: the three
// biggest city kinds and the harbours in that order, only those loaded, none once the chart
// is gone.

#include "uHomeHarbourGroups.h"

#include "uECMapShapes.h"
#include "uECNativeMap.h"
#include "uECShapes.h"
#include "uMarkerTypes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QString Name(TGroupType aKind) {
    return TGroupTypeHelper::ToString(aKind);
}

} // namespace

TEST(HomeHarbourGroups, BigCitiesThenHarboursAsFarAsLoadedAndNoneWithoutTheChart) {
    TECNativeMap map;
    auto shapes = std::make_unique<TECMapShapes>(&map);
    const auto source = HomeHarbourGroupsOf(shapes.get());
    EXPECT_TRUE(source().empty());

    // Loaded in another order, with kinds that are not searched in between.
    TECShapes* harbours = shapes->Group(Name(TGroupType::gtHarbours));
    shapes->Group(Name(TGroupType::gtLocks));
    TECShapes* xl = shapes->Group(Name(TGroupType::gtCitiesXL));
    shapes->Group(Name(TGroupType::gtCitiesXS));
    TECShapes* xxxl = shapes->Group(Name(TGroupType::gtCities3XL));
    EXPECT_EQ(source(), (std::vector<TECShapes*>{xxxl, xl, harbours}));

    TECShapes* xxl = shapes->Group(Name(TGroupType::gtCities2XL));
    EXPECT_EQ(HomeHarbourGroups(shapes.get()), (std::vector<TECShapes*>{xxxl, xxl, xl, harbours}));

    // A layer unloaded between two searches is not handed out again.
    shapes->RemoveGroup(Name(TGroupType::gtCitiesXL));
    EXPECT_EQ(source(), (std::vector<TECShapes*>{xxxl, xxl, harbours}));

    shapes.reset();
    EXPECT_TRUE(source().empty());
    EXPECT_TRUE(HomeHarbourGroups(nullptr).empty());
}
