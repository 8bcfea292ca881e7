// Land and water from shore dumps in gmt's multi-segment form, written here by hand so that the
// joining of pieces and the closing along the region's edge can be checked without gmt; and
// what the makers refuse: a voyage over land, a work far from any shore, a profile that cannot
// be written.

#include "TestSupport.h"
#include "uDemoChartArea.h"
#include "uDemoCoastline.h"
#include "uDemoMarkers.h"
#include "uDemoProfile.h"
#include "uDemoVoyage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

namespace {

const TGeoRegion cSquare{0, 0, 10, 10};

// A shore across the square from west to east at latitude 5, cut at longitude 5 as gmt cuts
// at its bins, land on its left (north); an island in the south water; a lake in the north
// land with a pond-island inside it. Every ring runs anticlockwise: inside on the left.
const char* const cLandNorth = "> Shore Bin # 1, Level 1\n"
                               "0 5\n2.5 5.2\n5 5\n"
                               "> Shore Bin # 2, Level 1\n"
                               "5 5\n7.5 4.8\n10 5\n"
                               "> Shore Bin # 1, Level 1\n"
                               "2 1\n3 1\n3 2\n2 2\n2 1\n"
                               "> Shore Bin # 2, Level 2\n"
                               "6 6\n9 6\n9 9\n6 9\n6 6\n"
                               "> Shore Bin # 2, Level 3\n"
                               "7 7\n8 7\n8 8\n7 8\n7 7\n";

// The same shore running east to west with every ring clockwise: inside on the right, which
// for a westward shore is north again; the island lies in the southern water.
const char* const cInsideRight = "> Shore Bin # 1, Level 1\n"
                                 "10 5\n5 5\n"
                                 "> Shore Bin # 2, Level 1\n"
                                 "5 5\n0 5\n"
                                 "> Shore Bin # 1, Level 1\n"
                                 "2 1\n2 2\n3 2\n3 1\n2 1\n";

} // namespace

TEST(DemoCoastline, PiecesJoinAndCloseAlongTheEdge) {
    struct TCase {
        const char* Why;
        const char* Dump;
        double Lat, Lng;
        bool Land;
    };
    const TCase cases[] = {
        {"north of an eastward shore with land on the left", cLandNorth, 8, 2, true},
        {"south of it, in the water", cLandNorth, 3, 5, false},
        {"on the island in the water", cLandNorth, 1.5, 2.5, true},
        {"in the lake of the land", cLandNorth, 6.5, 8.5, false},
        {"on the island in the lake", cLandNorth, 7.5, 7.5, true},
        {"the north-east corner, reached by the walk along the edge", cLandNorth, 9.9, 9.9, true},
        {"north of a westward shore with its inside on the right", cInsideRight, 6, 5, true},
        {"south of it", cInsideRight, 2, 5, false},
        {"on the clockwise island in the southern water", cInsideRight, 1.5, 2.5, true},
        {"the south-west corner, water by the clockwise walk", cInsideRight, 0.1, 0.1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        const TDemoCoastline coast = TDemoCoastline::FromDump(cSquare, QByteArray(c.Dump));
        EXPECT_EQ(coast.IsLand(c.Lat, c.Lng), c.Land);
    }
    const TDemoCoastline coast = TDemoCoastline::FromDump(cSquare, QByteArray(cLandNorth));
    // The two pieces became one shore; the edge walk is no shore.
    EXPECT_EQ(coast.Shores().size(), 4u);
    EXPECT_EQ(coast.Rings(1).size(), 2u);
    EXPECT_NEAR(coast.DistanceToShore(4, 5), 111000.0 * 1.0, 2000.0) << "a degree south of the shore";
}

TEST(DemoCoastline, DikesAreLandAndShore) {
    TDemoCoastline coast = TDemoCoastline::FromDump(cSquare, QByteArray(cLandNorth));
    EXPECT_FALSE(coast.IsLand(3, 5));
    coast.AddDike(QStringLiteral("dam"), {{5, 0}, {5, 5}}, 200.0);
    EXPECT_TRUE(coast.IsLand(3, 5));
    EXPECT_TRUE(coast.IsLand(3, 5.0008)) << "within half the width";
    EXPECT_FALSE(coast.IsLand(3, 5.01));
    EXPECT_LT(coast.DistanceToShore(3, 5.005), 500.0);
}

// A canal from the southern water into the northern land, through a dike in the water: water
// wherever it runs, its banks are shore (a work at its side is on the shore), and the tiles
// draw it as water.
TEST(DemoCoastline, WaterwaysCutThroughLandAndDikes) {
    TDemoCoastline coast = TDemoCoastline::FromDump(cSquare, QByteArray(cLandNorth));
    // (longitude, latitude): the dike along latitude 3, the canal along longitude 2.
    coast.AddDike(QStringLiteral("dam"), {{1, 3}, {3, 3}}, 200.0);
    coast.AddWaterway(QStringLiteral("canal"), {{2, 2}, {2, 8}}, 200.0);
    struct TCase {
        const char* Why;
        double Lat, Lng;
        bool Land;
    };
    const TCase cases[] = {
        {"in the canal in the land", 7, 2, false},
        {"in the canal where it crosses the dike", 3, 2, false},
        {"beside the canal, more than half its width away", 7, 2.01, true},
        {"the dike beside the canal", 3, 2.01, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(coast.IsLand(c.Lat, c.Lng), c.Land);
    }
    EXPECT_LT(coast.DistanceToShore(7, 2), 150.0) << "the middle of the canal, 100 m from each bank";
    EXPECT_LT(coast.DistanceToShore(7, 2.003), 300.0) << "on the land by the bank";

    const TDemoTileRenderer renderer(coast);
    const int zoom = 12; // the canal is five pixels wide
    const int x = int(LngToTileX(2, zoom)), y = int(LatToTileY(7, zoom));
    const QImage tile = renderer.RenderTile(x, y, zoom);
    const auto pixel = [&](double aLat, double aLng) {
        return tile.pixelColor(int((LngToTileX(aLng, zoom) - x) * 256),
                               int((LatToTileY(aLat, zoom) - y) * 256));
    };
    EXPECT_EQ(pixel(7, 2), cDemoWaterColour);
    EXPECT_EQ(pixel(7, 2.01), cDemoLandColour);
}

TEST(DemoCoastline, UnusableDumpsAreRefused) {
    struct TCase {
        const char* Why;
        const char* Dump;
    };
    const TCase cases[] = {
        {"nothing at all (gmt found no shore in the region)", ""},
        {"headers without points", "> Shore Bin # 1, Level 1\n> Shore Bin # 2, Level 1\n"},
        {"a point that is no number", "> Shore Bin # 1, Level 1\n0 5\nfive 5\n"},
        {"only a level gmt does not have", "> Shore Bin # 1, Level 7\n0 5\n10 5\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_THROW(TDemoCoastline::FromDump(cSquare, QByteArray(c.Dump)), EDemoDataError);
    }
}

TEST(DemoCoastline, VoyageOverLandIsRefused) {
    // The whole demo region as one island: every fix of the voyage would be on land.
    const TGeoRegion region{4, 52, 7, 54};
    const TDemoCoastline coast = TDemoCoastline::FromDump(
        region, QByteArray("> Shore Bin # 1, Level 1\n4.5 52.5\n6.5 52.5\n6.5 53.5\n4.5 53.5\n4.5 52.5\n"));
    ASSERT_TRUE(coast.IsLand(52.8, 5.3));
    EXPECT_THROW(MakeDemoVoyage(coast, QDateTime(QDate(2025, 12, 30), QTime(10, 0), Qt::UTC)),
                 EDemoDataError);
}

TEST(DemoCoastline, WorksFarFromAShoreAreLeftOut) {
    const TGeoRegion region{5, 52, 6, 53};
    // A shore along latitude 52.5 across the region, land to the north.
    const TDemoCoastline coast =
        TDemoCoastline::FromDump(region, QByteArray("> Shore Bin # 1, Level 1\n5 52.5\n6 52.5\n"));
    const std::vector<TDemoWork> works = {
        {QStringLiteral("Op de dijk"), QStringLiteral("A"), QStringLiteral("W"), 52.501, 5.5},
        {QStringLiteral("Ver op zee"), QStringLiteral("B"), QStringLiteral("W"), 52.2, 5.5},
        {QStringLiteral("Buiten de kaart"), QStringLiteral("C"), QStringLiteral("W"), 52.5, 7.5},
    };
    TTempDir dir;
    const QString file = dir.File(QStringLiteral("layer.txt"));
    const TDemoLayerResult result =
        WriteDemoLayer(file, QStringLiteral("LOCK"), QStringLiteral("NL=x"), works, coast);
    EXPECT_EQ(result.Written, 1);
    ASSERT_EQ(result.Dropped.size(), 2);
    EXPECT_TRUE(result.Dropped[0].startsWith(QStringLiteral("Ver op zee: ")))
        << result.Dropped[0].toStdString();
    EXPECT_TRUE(result.Dropped[1].contains(QStringLiteral("outside the chart")));
    const QString text = QString::fromUtf8(ReadFile(file));
    EXPECT_TRUE(text.contains(QStringLiteral("name=Op de dijk;")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ver op zee")));
}

TEST(DemoProfile, UnwritableProfileFailsWithoutAStamp) {
    TTempDir dir;
    // The profile's folder is a file: nothing can be made below it.
    const QString root = dir.Write(QStringLiteral("taken"), "not a folder");
    TDemoOptions options;
    options.Root = root;
    EXPECT_THROW(MakeDemoProfile(options), EDemoDataError);
    EXPECT_FALSE(DemoProfileComplete(root));
    EXPECT_EQ(ReadFile(root), QByteArray("not a folder"));
}
