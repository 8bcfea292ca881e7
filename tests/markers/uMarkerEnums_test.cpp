/*
 * Pins the words that enums are read from and written to, the captions of group types and the
 * membership of some fixed sets. Unknown words give the None value instead of an error, so a
 * caller cannot tell a misspelling from a real none. Strictness differs: group types ignore case
 * and outer spaces, while sort orders and style types need the exact spelling.
 */
#include "uBaseSettings.h"
#include "uMarkerTypes.h"
#include "uSortOrders.h"
#include "uecNativeShapeHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(TGroupTypeHelper, KeywordsAndCaptions) {
    EXPECT_EQ(TGroupTypeHelper::FromString(" lock "), TGroupType::gtLocks);
    EXPECT_EQ(TGroupTypeHelper::FromString("Lock"), TGroupType::gtLocks);
    EXPECT_EQ(TGroupTypeHelper::FromString("fuel_station"), TGroupType::gtFuelStations);
    EXPECT_EQ(TGroupTypeHelper::FromString("locks"), TGroupType::gtNone) << "whole keywords only";
    EXPECT_EQ(TGroupTypeHelper::FromString(""), TGroupType::gtNone);
    EXPECT_EQ(TGroupTypeHelper::FromString("none"), TGroupType::gtNone);
    EXPECT_EQ(TGroupTypeHelper::ToString(TGroupType::gtMeetinstrument), "instrument");
    EXPECT_EQ(TGroupTypeHelper::ToString(TGroupType::gtProcessing), "_processing [NOT TO BE DISTRIBUTED]");
    EXPECT_EQ(TGroupTypeHelper::Caption(TGroupType::gtCanoeClub), "Niet gebruikt");
    EXPECT_EQ(TGroupTypeHelper::Caption(TGroupType::gtCitiesXS), "Steden en dorpen");
}

TEST(TGroupTypeHelper, CaptionInEnglishComesFromTheLayerCaption) {
    const QString caption = QStringLiteral("NL=Sluizen|EN=Locks");
    // English is taken from the layer's caption text; with an empty caption the built-in Dutch one
    // is used, even for English.
    EXPECT_EQ(GroupCaption(caption, TGroupType::gtLocks, TLanguage::lngEnglish), "Locks");
    EXPECT_EQ(GroupCaption(caption, TGroupType::gtLocks, TLanguage::lngDutch), "Sluizen");
    EXPECT_EQ(GroupCaption(QString(), TGroupType::gtLocks, TLanguage::lngEnglish), "Sluizen");
}

TEST(TGroupTypes, ConstantSets) {
    EXPECT_TRUE(StateDependentMarkers.Contains(TGroupType::gtBridgesMovable));
    // A type may be in one set and not in another: harbours depend on fields, not on state.
    EXPECT_FALSE(StateDependentMarkers.Contains(TGroupType::gtHarbours));
    EXPECT_TRUE(FieldDependentMarkers.Contains(TGroupType::gtHarbours));
    EXPECT_TRUE(POIsAlongsideRoute.Contains(TGroupType::gtNotifications));
    EXPECT_FALSE(TestSetGroupTypes.Contains(TGroupType::gtNotifications));
}

TEST(TGeometryTypeHelper, Words) {
    EXPECT_EQ(TGeometryTypeHelper::FromString("polygon"), TGeometryType::gtPolygon);
    // CurvePolygon has no word in either direction: reading gives gtNone and writing gives an
    // empty text.
    EXPECT_EQ(TGeometryTypeHelper::FromString("CurvePolygon"), TGeometryType::gtNone);
    EXPECT_EQ(TGeometryTypeHelper::FromString(""), TGeometryType::gtNone);
    EXPECT_EQ(TGeometryTypeHelper::FromString("POLY"), TGeometryType::gtNone);
    EXPECT_EQ(TGeometryTypeHelper::ToString(TGeometryType::gtGeometryCollection), "GEOMETRYCOLLECTION");
    EXPECT_EQ(TGeometryTypeHelper::ToString(TGeometryType::gtCurvePolygon), "");
}

TEST(TSortOrderHelper, ExactIdentifiers) {
    // Wrong case is enough to lose the order: soaz reads as soNone.
    EXPECT_EQ(TSortOrderHelper::FromString("soaz"), TSortOrder::soNone);
    EXPECT_EQ(TSortOrderHelper::FromString("soZA"), TSortOrder::soZA);
    EXPECT_EQ(TSortOrderHelper::FromString("soNone"), TSortOrder::soNone);
    EXPECT_EQ(TSortOrderHelper::ToString(TSortOrder::soOldestFirst), "soOldestFirst");
}

TEST(TStyleSettingsTypeHelper, Words) {
    EXPECT_EQ(TStyleSettingsTypeHelper::FromString("Marker"), TStyleSettingsType::setMarker);
    EXPECT_EQ(TStyleSettingsTypeHelper::FromString("marker"), TStyleSettingsType::setNone);
    // The written word ends in an e, unlike the geometry word polygon.
    EXPECT_EQ(TStyleSettingsTypeHelper::ToString(TStyleSettingsType::setPolygone), "Polygone");
}

} // namespace
