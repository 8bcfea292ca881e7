/*
 * Pins down the arithmetic and parsing behind the map tiles: the numeric key of a tile, the
 * longitude and latitude of its corner, and the text form of a tile server. The tests hand fixed
 * input to free or static functions and compare with fixed results, so they share no state and can
 * run in any order.
 */
#include "uAreaCatalog.h"
#include "uTileServerHelpers.h"
#include "uTileServerUtils.h"

#include <gtest/gtest.h>

#include <climits>

TEST(TileKey, ZoomLevelsNeverCollideAndKeysPassThe32BitRange) {
    struct TCase {
        std::int64_t X, Y;
        int Z;
        std::int64_t Key;
        const char* Why;
    };
    // These keys fit Z * 4^Z + X * 2^Z + Y: for 527, 335 at zoom 10 that is 10485760 + 539648 +
    // 335 = 11025743. Zoom Z ends at (Z + 1) * 4^Z - 1, below the start of the next zoom, as long
    // as X and Y stay below 2^Z.
    const TCase cases[] = {
        {0, 0, 0, 0, "the one tile of zoom 0"},
        {0, 0, 1, 4, "zoom 1 starts after zoom 0's keys"},
        {1, 1, 1, 7, "last tile of zoom 1"},
        {3, 3, 2, 47, "last tile of zoom 2"},
        {527, 335, 10, 11025743, "a tile in the Netherlands at zoom 10"},
        {8415, 5384, 14, 3895973128LL, "above the 32-bit range: the key must be 64-bit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(TLocalAreaCatalog::IndexByXYZ(c.X, c.Y, c.Z), c.Key);
    }
    EXPECT_GT(TLocalAreaCatalog::IndexByXYZ(8415, 5384, 14), std::int64_t(INT_MAX));
}

TEST(TileMaths, CornersOfKnownTiles) {
    EXPECT_DOUBLE_EQ(TileXToLng(527, 10), 5.2734375);
    EXPECT_NEAR(TileYToLat(335, 10), 52.696361, 1e-6);
    EXPECT_DOUBLE_EQ(TileXToLng(0, 0), -180.0);
    EXPECT_DOUBLE_EQ(TileXToLng(1, 0), 180.0);
    EXPECT_NEAR(TileYToLat(0, 0), 85.0511287798, 1e-9);
    EXPECT_NEAR(TileYToLat(1, 1), 0.0, 1e-12);
    // The single-precision corner: latitude first, longitude second.
    const QPointF corner = PositionByXYZ(527, 335, 10);
    EXPECT_FLOAT_EQ(float(corner.x()), 52.696361f);
    EXPECT_FLOAT_EQ(float(corner.y()), 5.2734375f);
}

TEST(TileServerHelpers, ParsesNamesIgnoringCaseAndBlanks) {
    TTileServer value = TTileServer::tsAzure;
    EXPECT_TRUE(TTileServerHelpers::TryParse(QStringLiteral("  tsosm "), value));
    EXPECT_EQ(value, TTileServer::tsOSM);
    EXPECT_EQ(ToString(value), QStringLiteral("tsOSM"));
    for (const char* bad : {"", "   ", "osm", "tsOSMX"}) {
        SCOPED_TRACE(bad);
        // A failed parse must leave its output argument as it was, so the variable starts at a
        // real server.
        TTileServer untouched = TTileServer::tsAzure;
        EXPECT_FALSE(TTileServerHelpers::TryParse(QString::fromLatin1(bad), untouched));
        EXPECT_EQ(untouched, TTileServer::tsAzure);
        EXPECT_EQ(TTileServerHelpers::ParseDef(QString::fromLatin1(bad), TTileServer::tsNone),
                  TTileServer::tsNone);
    }
    EXPECT_EQ(TTileServerHelpers::ParseDef(QStringLiteral("TSAZURE"), TTileServer::tsNone),
              TTileServer::tsAzure);
}
