/*
 * Shows a map fed by a tile cache over local area databases and reads screenshot pixels to tell
 * where each tile came from. The fixture puts settings with a two-area catalogue in the global
 * Settings pointer, and Map() builds a map on top of it. Tests then wait for the tiles, compare
 * colours and check which paths reached the test server. A test with a server closes its map
 * before the server goes, and TearDown puts the global state back.
 */
#include "AreaMapTestSupport.h"
#include "AreaTestSupport.h"
#include "MapTestSupport.h"
#include "uAreaCatalog.h"
#include "uAreaTileCache.h"
#include "uAreaTileDbReaderCache.h"
#include "uECNativeMap.h"
#include "uGlobalParams.h"
#include "uSettingsObject.h"

#include <QDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Each source of tiles has a colour of its own, so one pixel is enough to name the source.
const QRgb cWest = qRgb(200, 40, 40);
const QRgb cEast = qRgb(40, 40, 200);
const QRgb cFileCache = qRgb(40, 160, 40);
// Just ten levels from the error tile's fill (0xE8 is 232, 0xF2 is 242), so these two are compared
// exactly and not with SameColour.
const QRgb cNoDataColour = qRgb(0xE8, 0xE8, 0xE8);
const QRgb cErrorTileColour = qRgb(0xF2, 0xF2, 0xF2); // the error tile's fill, beside its cross

// An area database holding the given tiles (x, y at zoom 2) in one colour.
bool MakePngArea(const QString& aFile, const std::vector<std::pair<int, int>>& aTiles, QRgb aColour) {
    sqlite3* db = nullptr;
    if (sqlite3_open(aFile.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    bool ok = sqlite3_exec(db, "CREATE TABLE tiles (key INTEGER PRIMARY KEY, tile BLOB)", nullptr, nullptr,
                           nullptr) == SQLITE_OK;
    // One picture serves all the tiles of an area: a test tells areas apart by colour, not tiles.
    const QByteArray png = SolidTilePng(aColour);
    for (const auto& [x, y] : aTiles) {
        sqlite3_stmt* insert = nullptr;
        // Once ok is false nothing is prepared, so leaving the loop at the break leaves no
        // statement behind.
        ok = ok &&
             sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?, ?)", -1, &insert, nullptr) == SQLITE_OK;
        if (!ok)
            break;
        // The key comes from the catalogue's own function, so it is the key under which the tile
        // is looked up.
        sqlite3_bind_int64(insert, 1, TLocalAreaCatalog::IndexByXYZ(x, y, 2));
        sqlite3_bind_blob(insert, 2, png.constData(), int(png.size()), SQLITE_TRANSIENT);
        // Fails for a tile listed twice, as key is the primary key; the loop then ends and the
        // caller gets false.
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_finalize(insert);
    }
    sqlite3_close(db);
    return ok;
}

// The program's settings with a catalogue of two overlapping areas at zoom 2: "West" holds
// tiles (1,1), (1,2) and (2,1), "Oost" (2,1) only; nothing holds (2,2).
class AreaTileCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // In a thread sanitiser build this returns from SetUp, so fSettings stays null, by which
        // TearDown knows that there is nothing to undo.
        SKIP_IN_THREAD_SANITIZER_BUILD();
        InitializeAreaTileDbReaderCache();
        fPreviousFactory = TCustomLocalAreaCatalog::Factory;
        // Comes before the settings are made, because their catalogue has to be a
        // TLocalAreaCatalog for the cast below to succeed.
        TLocalAreaCatalog::InstallFactory();
        fSettings = std::make_unique<TSettings>(fDir.File(QStringLiteral("Quillmere.ini")), nullptr);
        fPreviousSettings = Settings;
        Settings = fSettings.get();
        fCatalog = dynamic_cast<TLocalAreaCatalog*>(fSettings->MapSettings()->LocalAreaCatalog());
        ASSERT_NE(fCatalog, nullptr);
        // Saving the catalogue does not have to create the folder, and SQLite would not create one
        // for a database either.
        QDir(fDir.Path()).mkpath(QStringLiteral("areas"));
        fCatalog->SaveToFile(fDir.File(QStringLiteral("areas/LocalAreaCatalog.area")));
        auto* west = fCatalog->AddCountry(QStringLiteral("west"))->AddChild(QStringLiteral("West"));
        west->SetID(1);
        west->SetFilename(QStringLiteral("west.sqlite"));
        auto* east = fCatalog->AddCountry(QStringLiteral("oost"))->AddChild(QStringLiteral("Oost"));
        east->SetID(2);
        east->SetFilename(QStringLiteral("oost.sqlite"));
        ASSERT_TRUE(MakePngArea(west->FullFilename(), {{1, 1}, {1, 2}, {2, 1}}, cWest));
        ASSERT_TRUE(MakePngArea(east->FullFilename(), {{2, 1}}, cEast));
        // Runs after the databases are written, so that both areas count as available.
        for (auto* area : fCatalog->AllAreas())
            area->SetFileStates();
        ASSERT_EQ(fCatalog->Root()->LocalAvailableCount(), 2);
    }
    void TearDown() override {
        if (fSettings == nullptr)
            return; // skipped
        // Reset here because a failed assertion leaves a test early, and the next test must not
        // start offline.
        gAreaTilesOnlyLocal = false;
        // The map goes first, while the settings, the catalogue and the reader cache still exist.
        // Settings is then pointed back before fSettings is deleted, so it never refers to a
        // deleted object.
        CloseMap();
        Settings = fPreviousSettings;
        fSettings.reset();
        TCustomLocalAreaCatalog::Factory = fPreviousFactory;
        FinalizeAreaTileDbReaderCache();
    }
    // Zoom 2 around (0, 0) on 512 × 512: tiles (1..2, 1..2), one per quarter.
    TECNativeMap& Map(const QString& aTemplate, const QString& aCacheFolder = QString()) {
        fMap = std::make_unique<TECNativeMap>();
        fMap->resize(512, 512);
        fMap->BeginUpdate();
        fMap->SetTileServer(TTileServer::tsOwnerDraw);
        fMap->TileServerInfo().Name = QStringLiteral("Kaart");
        // In the file cache's folder name this style becomes "abcd".
        fMap->TileServerInfo().Style = QStringLiteral("a=b&c:d");
        fMap->TileServerInfo().UrlTemplate = aTemplate;
        fMap->TileServerInfo().ResponseTimeout = 3000;
        fMap->TileServerInfo().ConnexionTimeout = 3000;
        fMap->SetLocalCache(aCacheFolder);
        fMap->SetZoomAnimation(false);
        // At zoom 2 the world is 4 × 4 tiles of 256, so 1024 pixels wide, and the view shows 256
        // to 768 of it both ways. Screen point (400, 100) is thus world point (656, 356), which
        // lies in tile (2,1).
        fMap->setCenter(0, 0);
        fMap->SetZoom(2);
        fMap->EndUpdate();
        // In place before the map is made active, so that the tiles go through the area cache from
        // the first one on.
        fMap->SetLocalTileCache(std::make_shared<TAreaTileCache>(fMap.get()));
        fMap->SetActive(true);
        return *fMap;
    }
    // Before the tile server goes: its connections close with the map, not by time-out.
    void CloseMap() {
        // Tests close the map themselves and TearDown does so again; the second call finds no map
        // and does nothing.
        if (fMap)
            fMap->ClearTileThreads();
        fMap.reset();
    }
    bool Settle() {
        return WaitFor([&] { return fMap->TilesSettled(); }, std::chrono::seconds(30));
    }
    // A multiset ignores the order of the requests but keeps duplicates, so a tile fetched twice
    // fails the comparison.
    std::multiset<std::string> Paths(const TTileTestServer& aServer) {
        std::multiset<std::string> paths;
        for (const auto& request : const_cast<TTileTestServer&>(aServer).Server().Requests())
            paths.insert(request.Path);
        return paths;
    }

    // Declared first and so destroyed last, after the members that work with files in it.
    TTempDir fDir;
    std::unique_ptr<TSettings> fSettings;
    TSettings* fPreviousSettings = nullptr;
    std::function<std::unique_ptr<TCustomLocalAreaCatalog>(const QString&)> fPreviousFactory;
    TLocalAreaCatalog* fCatalog = nullptr;
    std::unique_ptr<TECNativeMap> fMap;
};

} // namespace

TEST_F(AreaTileCacheTest, TheMapIsServedFromTheAreasAndOnlyATileNoAreaHoldsReachesTheServer) {
    TTileTestServer server;
    Map(server.Template());
    ASSERT_TRUE(Settle());
    const QImage shot = fMap->ScreenShot();
    EXPECT_TRUE(SameColour(shot.pixel(100, 100), cWest)); // (1,1): West only
    EXPECT_TRUE(SameColour(shot.pixel(100, 400), cWest)); // (1,2): West only
    // (2,1) is in both: whole from one of them, whichever served the tile before.
    const QRgb both = shot.pixel(400, 100);
    EXPECT_TRUE(SameColour(both, cWest) || SameColour(both, cEast));
    // A second point of tile (2,1), near its top edge, must match the first exactly: the tile may
    // not be mixed from two areas.
    EXPECT_EQ(shot.pixel(300, 20), both);
    // (2,2): no area has it, so the map fetched it.
    EXPECT_TRUE(SameColour(shot.pixel(400, 400), TileColour(2, 2, 2)));
    EXPECT_EQ(Paths(server), std::multiset<std::string>({"/tiles/2/2/2.png"}));
    // The server is a local and would be gone before TearDown closes the map.
    CloseMap();
}

TEST_F(AreaTileCacheTest, OfflineATileNoAreaHoldsComesFromTheFileCacheOrIsAPlainNoDataField) {
    TTileTestServer server;
    gAreaTilesOnlyLocal = true;
    const QString cache = fDir.File(QStringLiteral("cache"));
    // The map's file cache folder drops "&", "=" and ":" of the style.
    const QString tile = cache + QStringLiteral("/Kaart-abcd/2/2/2");
    // Below the folder of name and suffix come zoom, x and y. The file has no extension here; the
    // test of the file names turns one on with LocalExt.
    QDir().mkpath(QFileInfo(tile).path());
    ASSERT_TRUE(WriteFile(tile, SolidTilePng(cFileCache)));
    Map(server.Template(), cache);
    ASSERT_TRUE(Settle());
    auto* areaCache = dynamic_cast<TAreaTileCache*>(fMap->LocalTileCache().get());
    ASSERT_NE(areaCache, nullptr);
    EXPECT_EQ(areaCache->TileCacheStyleSuffix(), QStringLiteral("-abcd"));
    EXPECT_TRUE(SameColour(fMap->ScreenShot().pixel(400, 400), cFileCache));
    // Tiles that an area holds still come from the area when a file cache is in use.
    EXPECT_TRUE(SameColour(fMap->ScreenShot().pixel(100, 100), cWest));

    // Found nowhere: no chart here, which is no failure: a plain field, without the error
    // tile's frame and cross, and still no server.
    ASSERT_TRUE(WriteFile(tile, QByteArray())); // an empty file counts as absent
    // The map already shows the tile it read from the file, so the emptied file has an effect only
    // after a reload.
    fMap->ReloadTiles();
    ASSERT_TRUE(Settle());
    const QImage shot = fMap->ScreenShot();
    // Tile (2,2) covers 256 to 511 both ways. The points are one on the plain field, its centre
    // and two close to opposite corners, where a frame or cross would show.
    for (const QPoint at : {QPoint(300, 460), QPoint(384, 384), QPoint(257, 257), QPoint(510, 510)}) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(at.x()).arg(at.y()).toStdString());
        EXPECT_EQ(shot.pixel(at), cNoDataColour);
    }
    EXPECT_TRUE(SameColour(shot.pixel(100, 100), cWest));
    // Counts both loads, the one from the file cache and the one that found nothing.
    EXPECT_EQ(server.Requests(), 0);
    CloseMap();
}

TEST_F(AreaTileCacheTest, WithTileInfoATileThatIsNoPictureIsLoggedAsAFailedRequest) {
    // (2,2) in West's database, but no picture.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(fCatalog->ItemByID(1)->FullFilename().toUtf8().constData(), &db), SQLITE_OK);
    // SQLite accepts text in the BLOB column, so the tile is found under its key but cannot be
    // decoded.
    const QByteArray insert = "INSERT INTO tiles VALUES (" +
                              QByteArray::number(qlonglong(TLocalAreaCatalog::IndexByXYZ(2, 2, 2))) +
                              ", 'no picture')";
    EXPECT_EQ(sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    TTileTestServer server;
    gAreaTilesOnlyLocal = true;
    gAreaTilesShowInfo = true;
    // Started before the map exists, so that the failure of the first load is in it.
    TTestLog log;
    Map(server.Template());
    const bool settled = Settle();
    // Switched off before the assertion, which may leave the test; TearDown does not reset this
    // flag.
    gAreaTilesShowInfo = false;
    ASSERT_TRUE(settled);
    EXPECT_EQ(fMap->ScreenShot().pixel(300, 460), cErrorTileColour);
    CloseMap();
    // Text() stops the log, so it comes after the map is closed and nothing more is to be written.
    const QString text = log.Text();
    EXPECT_TRUE(text.contains(QStringLiteral("AREA - 2, 2, 2 - Area DB tile request failed; offline mode "
                                             "delegates error tile to TecNative after ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("EInvalidGraphic"))) << text.toStdString();
    // A good tile from the same database is not reported: the failure belongs to the one tile, not
    // to the area.
    EXPECT_FALSE(text.contains(QStringLiteral("AREA - 1, 1, 2 - Area DB tile request failed")));
}

TEST_F(AreaTileCacheTest, ALockedAreaShowsNoErrorAndItsTilesComeOnceTheLockIsGone) {
    TTileTestServer server;
    TileDbReaderCache()->SetBusyTimeoutMs(100); // the program waits 5000 ms; the test need not
    QString westFile;
    for (auto* area : fCatalog->AllAreas())
        if (area->Title() == QLatin1String("West"))
            westFile = area->FullFilename();
    // Another program holds West's database while the map starts.
    TWriteLockHolder writer(westFile);
    // Without the lock West's tiles would load at once, and nothing below would be tested.
    ASSERT_TRUE(writer.Locked);
    Map(server.Template());
    // Waits for one tile instead of Settle(), as West's tiles are still waiting. With West locked,
    // tile (2,1) can only come from Oost, so its colour is certain here.
    ASSERT_TRUE(WaitFor([&] { return SameColour(fMap->ScreenShot().pixel(400, 100), cEast); },
                        std::chrono::seconds(30)));
    // West's tiles wait: no error tile, and not fetched from the server instead. West has no
    // outline, so it may hold (2, 2) as well: that one waits too.
    const QImage locked = fMap->ScreenShot();
    for (const QPoint at : {QPoint(100, 100), QPoint(128, 128), QPoint(100, 400), QPoint(400, 400)}) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(at.x()).arg(at.y()).toStdString());
        EXPECT_EQ(locked.pixel(at), cNoDataColour);
    }
    EXPECT_EQ(server.Requests(), 0);
    // The test keeps the map as it is and asks for no reload: the waiting tiles have to come by
    // themselves.
    writer.Release();
    // West is read again once the lock is gone, and a tile no area holds comes from the server.
    ASSERT_TRUE(WaitFor(
        [&] {
            // One screenshot for the three tiles, so they must be right at the same moment.
            const QImage shot = fMap->ScreenShot();
            return SameColour(shot.pixel(100, 100), cWest) && SameColour(shot.pixel(100, 400), cWest) &&
                   SameColour(shot.pixel(400, 400), TileColour(2, 2, 2));
        },
        std::chrono::seconds(30)));
    // The wait for West led to no extra request: tile (2,2) was fetched once and nothing else was.
    EXPECT_EQ(Paths(server), std::multiset<std::string>({"/tiles/2/2/2.png"}));
    CloseMap();
}

TEST_F(AreaTileCacheTest, FileCacheNamesFollowTheMapsLayout) {
    auto map = std::make_unique<TECNativeMap>();
    // Made without a server description, so there is no name to build a path from: no suffix, no
    // file name and no tile.
    TAreaTileCache none(map.get());
    QByteArray data;
    QString file;
    EXPECT_TRUE(none.TileCacheStyleSuffix().isEmpty());
    EXPECT_FALSE(none.TryLoadFileCacheTile(1, 2, 3, data, file));
    EXPECT_TRUE(file.isEmpty());
    auto server = std::make_shared<TNativeMapServer>();
    server->TileServerInfo.Name = QStringLiteral("Zee");
    server->TileSize = QStringLiteral("512");
    server->LocalCache = fDir.Path();
    server->TileServerInfo.LocalExt = true;
    server->TileServerInfo.StreamType = TStreamType::stJpeg;
    TAreaTileCache cache(map.get(), server);
    EXPECT_EQ(cache.TileCacheStyleSuffix(), QStringLiteral("@512"));
    // Finds nothing yet, but still fills in the path it looked at: name and suffix, then zoom 3, x
    // 1 and y 2. The test creates the file at that path for the second try.
    EXPECT_FALSE(cache.TryLoadFileCacheTile(1, 2, 3, data, file));
    EXPECT_EQ(file, fDir.File(QStringLiteral("Zee@512/3/1/2.jpeg")));
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_TRUE(WriteFile(file, "jpeg bytes"));
    EXPECT_TRUE(cache.TryLoadFileCacheTile(1, 2, 3, data, file));
    EXPECT_EQ(data, QByteArray("jpeg bytes"));
    // Online, a tile no area holds is left to the map.
    bool handled = true;
    // handled starts as true and data still holds the bytes of the previous load, so the checks
    // show that the call itself resets both. No area holds (3,3).
    cache.doLoadLocalStream(server.get(), 3, 3, 2, data, handled);
    EXPECT_FALSE(handled);
    EXPECT_TRUE(data.isEmpty());
}
