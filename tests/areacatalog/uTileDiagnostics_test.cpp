/*
 * Checks the tile number arithmetic, the parser for what the user types and the text reports built
 * from both. Typed text goes through ParseTileIndexInput to a tile, and TTileDiagnostics looks
 * that tile up in the area databases and the file cache and writes its findings as lines, which
 * the tests compare literally. The fixture supplies the catalogue and the context for the reports.
 * The reader cache has to be initialised before a database is used and finalised afterwards.
 */
#include "AreaTestSupport.h"
#include "uAreaCatalog.h"
#include "uAreaTileDbReaderCache.h"
#include "uTileDiagnostics.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Expected in two places: as the error of the parser and as a line in the report on bad input. The
// texts must stay equal to the letter.
const QString cUsage =
    QStringLiteral("Use \"/MAP TILEINDEX X/Y/Z\" or \"/MAP TILEINDEX lat, lng[, zoom[, TMS]]\"");

class TileDiagnosticsTest : public ::testing::Test {
protected:
    // The context points at the fixture's own catalogue, so areas added later in a test are seen
    // by the reports. Zoom 7 is what a position typed without a zoom gets, and the server name is
    // also a folder name in the file cache.
    void SetUp() override {
        InitializeAreaTileDbReaderCache();
        fContext.Catalog = &fCatalog;
        fContext.CurrentZoom = 7;
        fContext.TileServerName = QStringLiteral("OSM");
        fCatalog.TileLookup().SetFileCheckIntervalMs(0);
    }
    // TearDown runs before the members are destroyed, so the reader cache is finalised while the
    // catalogue and its temporary folder still exist.
    void TearDown() override { FinalizeAreaTileDbReaderCache(); }

    // Makes an area with a real database. The file name has to be set before FullFilename is asked
    // for, and the file must exist before SetFileStates looks at it. aKeys decides which tiles are
    // inside: key 45 is found with 48 and not with 40.
    TLocalAreaCatalogItem* AddArea(const QString& aTitle, int aId, const QString& aFile, int aKeys) {
        auto* country = fCatalog.ItemByCountry(QStringLiteral("nl"));
        if (!country)
            country = fCatalog.AddCountry(QStringLiteral("nl"));
        auto* area = country->AddChild(aTitle);
        area->SetID(aId);
        area->SetFilename(aFile);
        area->SetVersion(1);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(MakeAreaDatabase(area->FullFilename(), aKeys, 1));
        area->SetIsLocalAvailable(true);
        area->SetFileStates();
        return area;
    }
    QStringList Run(const QString& aValue) {
        TDiagnosticLines out;
        TTileDiagnostics(fContext, out).CalcTileIndex(aValue);
        return out.Lines();
    }
    static QString After(const QStringList& aLines, const QString& aStart) {
        for (const QString& line : aLines)
            if (line.startsWith(aStart))
                return line.mid(aStart.size());
        return QStringLiteral("<none>");
    }

    // Declared before fCatalog, which takes its path from this folder while it is being built.
    TTempDir fDir;
    TLocalAreaCatalog fCatalog{fDir.File(QStringLiteral("LocalAreaCatalog.area"))};
    TTileDiagnosticsContext fContext;
};

} // namespace

TEST(TileMath, TheKeyAndTheCornersOfKnownTiles) {
    std::int64_t index = 0;
    ASSERT_TRUE(TileMath::TileIndexByXYZ(524, 332, 10, index));
    // The zoom is shifted up by itself to make room for X, and the result again for Y: 10 * 1024 +
    // 524 = 10764, and 10764 * 1024 + 332 = 11022668. The catalogue must compute the same number,
    // or the reports would search for other keys than the map does.
    EXPECT_EQ(index, (((10ll << 10) + 524) << 10) + 332);
    EXPECT_EQ(index, 11022668);
    EXPECT_EQ(index, TLocalAreaCatalog::IndexByXYZ(524, 332, 10));
    EXPECT_NEAR(TileMath::TileYToLatitude(332, 10), 53.33087298, 1e-8);
    EXPECT_NEAR(TileMath::TileXToLongitude(524, 10), 4.21875, 1e-12);
    // The column is rounded down: (5.52749634 + 180) / 360 * 1024 is about 527.7.
    EXPECT_EQ(TileMath::LongitudeToTileX(5.52749634, 10), 527);
    EXPECT_EQ(TileMath::LatitudeToTileY(52.46427703, 10), 336);
    EXPECT_EQ(TileMath::TmsRow(336, 10), 1024 - 336 - 1);
    // The highest zoom fits; one more does not, nor an X that pushes zoom 29 past 64 bits.
    EXPECT_TRUE(TileMath::TileIndexByXYZ((1 << 29) - 1, (1 << 29) - 1, 29, index));
    EXPECT_GT(index, 0);
    EXPECT_FALSE(TileMath::TileIndexByXYZ(0, 0, 30, index));
    EXPECT_FALSE(TileMath::TileIndexByXYZ(0, 0, -1, index));
    EXPECT_FALSE(TileMath::TileIndexByXYZ(std::int64_t(1) << 33, 0, 29, index));
    // The poles give finite rows outside the grid, never an undefined conversion.
    EXPECT_LT(TileMath::LatitudeToTileY(90, 5), 0);
    EXPECT_GE(TileMath::LatitudeToTileY(-90, 5), 32);
}

// Slashes mean tile numbers and commas mean a position. A word where a tile number belongs gets
// its own message; the other malformed forms get the usage.
TEST(TileIndexInput, AcceptsTheTwoFormsAndRefusesEverythingElseWithTheUsage) {
    struct TCase {
        const char* Input;
        bool Ok;
        std::int64_t X, Y;
        int Z;
        bool Tms, CurrentZoom;
        const char* Error;
    };
    // The position without a zoom has zeros for X and Y that are not compared. "52,5; 5.5" is
    // refused because the comma separates the parts and cannot be a decimal sign. In the last row
    // X adds nearly 4 units of 2^58 to the 29 of the zoom, past the limit of 32.
    const TCase cases[] = {
        {"524/332/10", true, 524, 332, 10, false, false, ""},
        {" 524/332/10/tms ", true, 524, 332, 10, true, false, ""},
        {"52.46427703, 5.52749634, 10", true, 527, 336, 10, false, false, ""},
        {"52.46427703,5.52749634,10, TMS", true, 527, 336, 10, true, false, ""},
        {"52.46427703, 5.52749634", true, 0, 0, 7, false, true, ""},
        {"2000/3/3", true, 2000, 3, 3, false, false, ""}, // outside the grid: a warning, no error
        {"524/332", false, 0, 0, 0, false, false, "usage"},
        {"1,2,3,4,5", false, 0, 0, 0, false, false, "usage"},
        {"52.4", false, 0, 0, 0, false, false, "usage"},
        {"52.4, 5.5, 10, XYZ", false, 0, 0, 0, false, false, "usage"},
        {"524/332/10/XYZ", false, 0, 0, 0, false, false, "usage"},
        {"524/332/30", false, 0, 0, 0, false, false, "usage"},
        {"524/332/-1", false, 0, 0, 0, false, false, "usage"},
        {"52.4, 5.5, 64", false, 0, 0, 0, false, false, "usage"},
        {"nan, 5.5, 10", false, 0, 0, 0, false, false, "usage"},
        {"52, inf, 10", false, 0, 0, 0, false, false, "usage"},
        {"95, 5.5, 10", false, 0, 0, 0, false, false, "usage"},
        {"52, -181, 10", false, 0, 0, 0, false, false, "usage"},
        {"52 5, 5.5, 10", false, 0, 0, 0, false, false, "usage"},
        {"52,5; 5.5", false, 0, 0, 0, false, false, "usage"},
        {"abc/332/10", false, 0, 0, 0, false, false, "'abc' is not a valid integer value"},
        {"524/332/1x", false, 0, 0, 0, false, false, "'1x' is not a valid integer value"},
        {"2147483647/0/29", false, 0, 0, 0, false, false, "The tile index does not fit in 64 bits"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Input);
        TTileIndexRequest request;
        QString error;
        const bool ok = ParseTileIndexInput(QString::fromUtf8(c.Input), 7, request, error);
        ASSERT_EQ(ok, c.Ok) << error.toStdString();
        if (!ok) {
            // The word "usage" in the table stands for the full usage line; other errors are
            // compared as written.
            EXPECT_EQ(error, QStringView(u"usage") == QString::fromUtf8(c.Error)
                                 ? cUsage
                                 : QString::fromUtf8(c.Error));
            continue;
        }
        if (!c.CurrentZoom) {
            EXPECT_EQ(request.X, c.X);
            EXPECT_EQ(request.Y, c.Y);
        }
        EXPECT_EQ(request.Z, c.Z);
        EXPECT_EQ(request.Tms, c.Tms);
        EXPECT_EQ(request.CurrentZoom, c.CurrentZoom);
    }
}

TEST_F(TileDiagnosticsTest, TheXYZReportNamesTheAreasThatHoldTheTile) {
    // Key 45 = tile 3/1 at zoom 2; the title with a colon is cut at it.
    AddArea(QStringLiteral("Wadden: oost"), 1, QStringLiteral("wadden.sqlite"), 48);
    AddArea(QStringLiteral("Klein"), 2, QStringLiteral("klein.sqlite"), 40);
    // The key is (2 * 4 + 3) * 4 + 1 = 45, which lies inside the database made with 48 keys and
    // outside the one made with 40.
    const QStringList lines = Run(QStringLiteral("3/1/2"));
    // The position is the north-west corner of the tile, not its middle: column 3 of 4 starts at 3
    // / 4 * 360 - 180 = 90 degrees.
    EXPECT_EQ(
        lines.mid(0, 6),
        QStringList({QStringLiteral("Tile index based on X/Y/Z"), QStringLiteral("-------------------------"),
                     QStringLiteral("Input: 3/1/2"), QStringLiteral("XYZ: X=3, Y=1, Z=2"),
                     QStringLiteral("Position: 66.51326044, 90.00000000"), QStringLiteral("Index: 45")}));
    // The summary shows the title cut at the colon, while the line per area further down has it in
    // full.
    EXPECT_EQ(After(lines, QStringLiteral("  found in database(s): ")),
              QStringLiteral("Wadden (") + TTileDiagnostics::TileKind(TileBytes(45, 1).size()) + u')');
    // Compared up to the elapsed time, which differs from run to run.
    EXPECT_TRUE(
        After(lines, QStringLiteral("  TileByXYZ: ")).startsWith(QStringLiteral("FOUND bytes=109 elapsed=")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  Klein: not found (klein.sqlite)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  Wadden: oost: FOUND (wadden.sqlite)")));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("  Not fetched: tile was already found in database/offline catalog")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  Not active")));
    EXPECT_EQ(lines.last(), QString());
}

// With TMS the row is counted from the other side: 4 - 1 - 1 = 2, so index 45 becomes 46. Both
// rows are reported in full, hence two "Overall:" lines.
TEST_F(TileDiagnosticsTest, TMSChecksTheFlippedRowAsWellAndTheFileCacheIsLookedAt) {
    QDir(fDir.Path()).mkpath(QStringLiteral("cache/OSM/2/3"));
    // The path is server name, zoom, column, row. The file is stored under row 2, so the flipped
    // tile is found and the tile as typed is not.
    ASSERT_TRUE(WriteFile(fDir.File(QStringLiteral("cache/OSM/2/3/2")), QByteArray(10, 'x')));
    fContext.FileCacheFolder = fDir.File(QStringLiteral("cache"));
    fContext.TileUrl = [](int aX, int aY, int aZ) {
        return QStringLiteral("http://127.0.0.1/%1/%2/%3.png").arg(aZ).arg(aX).arg(aY);
    };
    const QStringList lines = Run(QStringLiteral("3/1/2/TMS"));
    EXPECT_TRUE(lines.contains(QStringLiteral("TMS/flipped Y: X=3, Y=2, Z=2")));
    EXPECT_TRUE(lines.contains(QStringLiteral("TMS/flipped index: 46")));
    EXPECT_EQ(lines.count(QStringLiteral("Overall:")), 2);
    EXPECT_TRUE(lines.contains(QStringLiteral("  not found in local database checks")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  NOT FOUND")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  found in file-cache: ") +
                               fDir.File(QStringLiteral("cache/OSM/2/3/2")) +
                               QStringLiteral(" (map tile, bytes=10)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  FOUND map tile, bytes=10")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  Not fetched: tile was already found in file-cache")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  Database key scan for index 46:")));
}

TEST_F(TileDiagnosticsTest, PositionsOutsideTheGridWarnAndBadInputShowsTheExamples) {
    QStringList lines = Run(QStringLiteral("52.46427703, 5.52749634"));
    // At zoom 7 the numbers are those of zoom 10 divided by 8 and rounded down: 527 gives 65 and
    // 336 gives 42.
    EXPECT_EQ(After(lines, QStringLiteral("XYZ: ")), QStringLiteral("X=65, Y=42, Z=7 (current map zoom)"));
    lines = Run(QStringLiteral("9/0/3"));
    // A tile outside the grid is still looked up after the warning, as the "Database:" line shows.
    // Zoom 99 below ends with the usage and examples instead.
    EXPECT_TRUE(lines.contains(QStringLiteral("Warning: X/Y is outside range 0..7 for zoom 3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Database:")));
    lines = Run(QStringLiteral("1/2/99"));
    EXPECT_EQ(lines,
              QStringList({QStringLiteral("Tile index"), QStringLiteral("----------"), cUsage,
                           QStringLiteral("Examples:"), QStringLiteral("/MAP TILEINDEX 524/332/10"),
                           QStringLiteral("/MAP TILEINDEX 52.46427703, 5.52749634, 10"),
                           QStringLiteral("/MAP TILEINDEX 52.46427703, 5.52749634, 10, TMS"), QString()}));
}

TEST_F(TileDiagnosticsTest, TheNotFoundCacheIsListedClearedOrAnswersWithTheDutchUsage) {
    QByteArray tile;
    // The miss must come first, because the checks below need at least one remembered tile.
    fCatalog.TileByXYZ(1, 1, 1, tile); // no areas: a miss that is remembered
    ASSERT_GT(fCatalog.TileLookup().TileNotFoundCount(), 0u);
    auto show = [&](const QString& aValue) {
        TDiagnosticLines out;
        TTileDiagnostics(fContext, out).ShowTileCache(aValue);
        return out.Lines();
    };
    QStringList lines = show(QString());
    // The heading is underlined to its own length, 20 characters. More than three lines in total
    // shows that entries follow it and the closing empty line.
    EXPECT_EQ(lines.mid(0, 2), QStringList({QStringLiteral("Tile not-found cache"), QString(20, u'-')}));
    EXPECT_GT(lines.size(), 3);
    EXPECT_EQ(
        show(QStringLiteral("x")),
        QStringList({QStringLiteral("Tile not-found cache"), QString(20, u'-'),
                     QStringLiteral("Gebruik \"/MAP TILECACHE\" of \"/MAP TILECACHE CLEAR\""), QString()}));
    // An unknown word must leave the cache as it was. Clearing takes the word itself, which is
    // accepted in lower case and with spaces around it.
    EXPECT_GT(fCatalog.TileLookup().TileNotFoundCount(), 0u);
    lines = show(QStringLiteral(" clear "));
    EXPECT_EQ(lines.mid(2), QStringList({QStringLiteral("Cleared"), QString()}));
    EXPECT_EQ(fCatalog.TileLookup().TileNotFoundCount(), 0u);
}
