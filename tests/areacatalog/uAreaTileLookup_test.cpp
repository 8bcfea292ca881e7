#include "AreaTestSupport.h"
#include "uAlreadyLoggedList.h"
#include "uAreaCatalog.h"
#include "uAreaTileDbReaderCache.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Keys of zoom 0 to 2: 0, 4..7 and 32..47. A database of 48 keys holds all of them, one of 40
// only the tiles of zoom 2 with X below 2.
std::int64_t Key(int X, int Y, int Z) {
    return TLocalAreaCatalog::IndexByXYZ(X, Y, Z);
}

// Two overlapping areas: "Wide" (country "zeeland", every tile of zoom 0-2, generation 1) and
// "Narrow" (country "brabant", which sorts first, tiles up to key 39, generation 2).
class AreaTileLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitializeAreaTileDbReaderCache();
        fDetailed = gLogDetailed.load();
        gLogDetailed = true;
        fWide = AddArea(QStringLiteral("zeeland"), 1, QStringLiteral("Wide"), QStringLiteral("wide.sqlite"));
        fNarrow =
            AddArea(QStringLiteral("brabant"), 2, QStringLiteral("Narrow"), QStringLiteral("narrow.sqlite"));
        fCatalog.TileLookup().SetFileCheckIntervalMs(0);
    }
    void TearDown() override {
        gLogDetailed = fDetailed;
        FinalizeAreaTileDbReaderCache();
    }
    TLocalAreaCatalogItem* AddArea(const QString& aCountry, int aId, const QString& aTitle,
                                   const QString& aFile) {
        auto* country = fCatalog.ItemByCountry(aCountry);
        if (country == nullptr)
            country = fCatalog.AddCountry(aCountry);
        auto* area = country->AddChild(aTitle);
        area->SetID(aId);
        area->SetFilename(aFile);
        area->SetVersion(1);
        return area;
    }
    void Install(TLocalAreaCatalogItem* aArea, int aCount, int aGeneration) {
        ASSERT_TRUE(MakeAreaDatabase(aArea->FullFilename(), aCount, aGeneration));
        aArea->SetIsLocalAvailable(true);
    }
    // The generation of the database a tile came from, or -1 when it was not found.
    int From(int X, int Y, int Z) {
        QByteArray tile;
        if (!fCatalog.TileByXYZ(X, Y, Z, tile))
            return tile.isEmpty() ? -1 : -2;
        for (int generation : {1, 2})
            if (tile == TileBytes(Key(X, Y, Z), generation))
                return generation;
        return -3;
    }

    TTempDir fDir;
    TLocalAreaCatalog fCatalog{fDir.File(QStringLiteral("LocalAreaCatalog.area"))};
    TLocalAreaCatalogItem* fWide = nullptr;
    TLocalAreaCatalogItem* fNarrow = nullptr;
    bool fDetailed = false;
};

} // namespace

TEST_F(AreaTileLookupTest, WithoutDownloadedAreasEveryTileMissesOnceAndThenFromTheNegativeCache) {
    for (auto* area : fCatalog.AllAreas())
        area->SetFileStates();
    TTestLog log;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(From(1, 2, 2), -1);
    EXPECT_EQ(From(0, 0, 0), -1);
    const QString text = log.Text();
    EXPECT_EQ(text.count(QStringLiteral("Tile not found in DB for XYZ = 1, 2, 2 (38)")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Negative cache hit for tile index 38")), 2);
    EXPECT_EQ(fCatalog.TileNotFoundCacheReport(), QStringLiteral("Count: 2\r\n0\r\n38\r\n"));
    fCatalog.TileNotFoundCacheClear();
    EXPECT_EQ(fCatalog.TileNotFoundCacheReport(), QStringLiteral("Count: 0\r\n"));
}

TEST_F(AreaTileLookupTest, OverlappingAreasServeFromTheLastUsedOneAndOtherwiseInCountryOrder) {
    Install(fWide, 48, 1);
    Install(fNarrow, 40, 2);
    EXPECT_EQ(fCatalog.GetLastAreaCatalogItem(), nullptr);
    // Both hold it: "brabant" sorts before "zeeland".
    EXPECT_EQ(From(0, 0, 2), 2);
    EXPECT_EQ(fCatalog.GetLastAreaCatalogItem(), fNarrow);
    // Only the wide area holds X=3: it becomes the last-used one and then serves both.
    EXPECT_EQ(From(3, 3, 2), 1);
    EXPECT_EQ(fCatalog.GetLastAreaCatalogItem(), fWide);
    EXPECT_EQ(From(0, 1, 2), 1);
    // A miss in the last-used area forgets it.
    EXPECT_EQ(From(5, 5, 3), -1);
    EXPECT_EQ(fCatalog.GetLastAreaCatalogItem(), nullptr);
    // A partly downloaded area is never searched, nor remembered.
    fNarrow->SetIsPartialDownloaded(true);
    fCatalog.SetLastAreaCatalogItem(fNarrow);
    EXPECT_EQ(fCatalog.GetLastAreaCatalogItem(), nullptr);
    EXPECT_EQ(From(0, 0, 2), 1);
}

TEST_F(AreaTileLookupTest, OutlinesDecideWhichAreaIsAskedFirst) {
    Install(fWide, 48, 1);
    Install(fNarrow, 40, 2);
    // The narrow area's outline lies in the southern hemisphere, far from tile 0/0 of zoom 2
    // (the north-west quarter of the north), so the wide area is asked first there; a tile
    // only the narrow area holds is still found, whatever its outline says.
    fNarrow->SetPolygon(QPolygonF({{-60, 100}, {-60, 110}, {-50, 110}, {-50, 100}}));
    fWide->SetPolygon(QPolygonF({{60, -170}, {60, -100}, {80, -100}, {80, -170}}));
    EXPECT_EQ(From(0, 0, 2), 1);
    fCatalog.ClearLastAreaCatalogItemIfSame(fWide);
    fWide->SetPolygon(QPolygonF({{-60, 100}, {-60, 110}, {-50, 110}, {-50, 100}}));
    fNarrow->SetPolygon(QPolygonF({{60, -170}, {60, -100}, {80, -100}, {80, -170}}));
    EXPECT_EQ(From(0, 0, 2), 2);
}

TEST_F(AreaTileLookupTest, ATileMissedBeforeAnAreaIsInstalledIsFoundAfterwards) {
    Install(fNarrow, 40, 2);
    fWide->SetFileStates();
    ASSERT_FALSE(fWide->IsLocalAvailable());
    EXPECT_EQ(From(3, 3, 2), -1);
    EXPECT_EQ(From(3, 3, 2), -1); // from the negative cache
    // As the download does it: the database is put in place, then the area made available.
    Install(fWide, 48, 1);
    EXPECT_EQ(From(3, 3, 2), 1);
    // The same holds for a tree read anew.
    EXPECT_EQ(From(7, 7, 3), -1);
    fCatalog.SaveToFile();
    fCatalog.LoadFromFile(fCatalog.Filename());
    EXPECT_EQ(fCatalog.TileNotFoundCacheReport(), QStringLiteral("Count: 0\r\n"));
}

TEST_F(AreaTileLookupTest, ALastUsedAreaWhoseFileVanishedIsSkippedWithAWarning) {
    Install(fWide, 48, 1);
    Install(fNarrow, 40, 2);
    EXPECT_EQ(From(3, 3, 2), 1);
    ASSERT_EQ(fCatalog.GetLastAreaCatalogItem(), fWide);
    // Deleted outside the program, the catalogue not told.
    TAreaTileDbReaderCache::DisableAndCloseDatabase(fWide->FullFilename());
    ASSERT_TRUE(QFile::remove(fWide->FullFilename()));
    TAreaTileDbReaderCache::EnableDatabase(fWide->FullFilename());
    TTestLog log;
    EXPECT_EQ(From(0, 0, 2), 2);
    EXPECT_TRUE(log.Text().contains(
        QStringLiteral("AREA - last used area file is missing, skipping 'Wide': ") + fWide->FullFilename()));
    EXPECT_EQ(fCatalog.GetLastAreaCatalogItem(), fNarrow);
}

TEST_F(AreaTileLookupTest, ALockedAreaIsNoMissAndItsTilesAreFoundOnceTheLockIsGone) {
    Install(fWide, 48, 1);
    Install(fNarrow, 40, 2);
    TileDbReaderCache()->SetBusyTimeoutMs(100);
    TWriteLockHolder writer(fWide->FullFilename());
    ASSERT_TRUE(writer.Locked);
    QByteArray tile;
    // Only the locked area holds (3, 3, 2): asked again later, not remembered as missing.
    EXPECT_EQ(fCatalog.FindTile(3, 3, 2, tile), TAreaTileFind::atBusy);
    EXPECT_TRUE(tile.isEmpty());
    EXPECT_EQ(fCatalog.TileLookup().TileNotFoundCount(), 0u);
    // The other area still serves what it holds, and a tile neither holds may well be in the
    // locked one.
    EXPECT_EQ(From(0, 0, 2), 2);
    EXPECT_EQ(fCatalog.FindTile(5, 5, 3, tile), TAreaTileFind::atBusy);
    // With an outline far from the tile the locked area holds nothing up, but its miss is
    // still not remembered.
    fWide->SetPolygon(QPolygonF({{-60, 100}, {-60, 110}, {-50, 110}, {-50, 100}}));
    EXPECT_EQ(fCatalog.FindTile(5, 5, 3, tile), TAreaTileFind::atNotFound);
    EXPECT_EQ(fCatalog.TileLookup().TileNotFoundCount(), 0u);
    writer.Release();
    ASSERT_TRUE(WaitFor([&] { return From(3, 3, 2) == 1; }, std::chrono::seconds(20)));
    EXPECT_EQ(fCatalog.FindTile(5, 5, 3, tile), TAreaTileFind::atNotFound);
    EXPECT_EQ(fCatalog.TileLookup().TileNotFoundCount(), 1u);
}

TEST_F(AreaTileLookupTest, TheKeyScanReportNamesEveryAvailableArea) {
    for (auto* area : fCatalog.AllAreas())
        area->SetFileStates();
    EXPECT_EQ(fCatalog.TileKeyScanReport(0), QStringLiteral("  No local area databases available"));
    Install(fWide, 48, 1);
    Install(fNarrow, 40, 2);
    auto* half = AddArea(QStringLiteral("utrecht"), 3, QStringLiteral("Half"), QStringLiteral("half.sqlite"));
    ASSERT_TRUE(WriteFile(half->FullFilename() + QStringLiteral(".dowlooad.parts"), "x"));
    half->SetFileStates();
    ASSERT_TRUE(half->IsPartialDownloaded());
    EXPECT_EQ(fCatalog.TileKeyScanReport(45),
              QStringLiteral("  FOUND total: 1\r\n"
                             "  Narrow: not found (narrow.sqlite)\r\n"
                             "  Half: SKIPPED partial download (half.sqlite)\r\n"
                             "  Wide: FOUND (wide.sqlite)"));
    EXPECT_FALSE(half->TileInBounds(0, 0, 0));
    // One area alone: its own tiles only.
    QByteArray tile;
    EXPECT_TRUE(fWide->TileByXYZ(3, 3, 2, tile));
    EXPECT_EQ(tile, TileBytes(Key(3, 3, 2), 1));
    EXPECT_FALSE(fNarrow->TileByXYZ(3, 3, 2, tile));
    EXPECT_TRUE(tile.isEmpty());
    EXPECT_FALSE(half->TileByXYZ(0, 0, 0, tile));
    EXPECT_FALSE(fCatalog.Root()->TileByXYZ(0, 0, 0, tile));
}

TEST(AlreadyLoggedList, StaysWithinItsBoundAndRefusesKeysOfAnOlderGeneration) {
    TAlreadyLoggedList list(64);
    for (std::int64_t key = 0; key < 10000; ++key)
        list.AddId(key);
    EXPECT_LE(list.Count(), list.MaxCount());
    EXPECT_TRUE(list.IsLogged(9999));
    EXPECT_FALSE(list.AddId(9999));
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    std::atomic<std::uint64_t> generation{5};
    EXPECT_FALSE(list.AddId(1, 4, generation));
    EXPECT_FALSE(list.IsLogged(1));
    EXPECT_TRUE(list.AddId(1, 5, generation));
    EXPECT_TRUE(list.IsLogged(1));
}

TEST_F(AreaTileLookupTest, TileThreadsSearchWhileTheMainThreadInstallsAndReplaces) {
    gLogDetailed = false;
    Install(fNarrow, 40, 2);
    fWide->SetFileStates();
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            QByteArray tile;
            while (!stop) {
                for (int x = 0; x < 4; ++x)
                    for (int y = 0; y < 4; ++y)
                        if (fCatalog.TileByXYZ(x, y, 2, tile) && tile != TileBytes(Key(x, y, 2), 2) &&
                            tile != TileBytes(Key(x, y, 2), 1))
                            ++wrong;
            }
        });
    ASSERT_TRUE(MakeAreaDatabase(fWide->FullFilename(), 48, 1));
    for (int i = 0; i < 50; ++i) {
        fWide->SetIsLocalAvailable(i % 2 == 0);
        if (i % 10 == 0) {
            fCatalog.SaveToFile();
            fCatalog.LoadFromFile(fCatalog.Filename());
            fWide = fCatalog.ItemByID(1);
            fNarrow = fCatalog.ItemByID(2);
        }
    }
    fWide->SetIsLocalAvailable(true);
    // Once the area is there, every thread finds its tiles.
    QByteArray tile;
    bool found = false;
    for (int i = 0; i < 1000 && !found; ++i)
        found = fCatalog.TileByXYZ(3, 3, 2, tile);
    stop = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_TRUE(found);
    EXPECT_EQ(wrong.load(), 0);
}
