// Tiles per second through the path the map's tile threads take for the base chart: the area
// tile cache, the catalogue's search (last-used area, outlines), the reader pool and SQLite,
// on 4 threads from 10 area databases; beside it a bare loop of sqlite3_step on prepared
// statements of the same 10 databases, each thread with its own connections. And the cost of
// a tile that no area holds, answered from the negative cache.
//
// The benchmark threads stand in for the map's tile threads: they call the area tile cache
// as the map's tile loader does, once per tile.
#include "uAreaCatalog.h"
#include "uAreaTileCache.h"
#include "uAreaTileDbReaderCache.h"
#include "uLogging.h"
#include "uSettingsObject.h"
#include "uTileServerUtils.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr int cAreas = 10;
constexpr int cZoom = 12;
// Each area: 100 columns by 50 rows of zoom 12, side by side from column 2000, row 1300.
constexpr int cColumns = 100;
constexpr int cRows = 50;
constexpr int cFirstX = 2000;
constexpr int cFirstY = 1300;
constexpr int cTilesPerArea = cColumns * cRows;
constexpr int cTiles = cAreas * cTilesPerArea;

QByteArray Tile(std::int64_t aKey) {
    QByteArray data(64 + int(aKey % 1024), char('a' + aKey % 26));
    std::memcpy(data.data(), &aKey, sizeof(aKey));
    return data;
}

QString AreaFile(const QString& aFolder, int aArea) {
    return QDir(aFolder).filePath(QStringLiteral("area%1.sqlite").arg(aArea));
}

struct TWorld {
    QTemporaryDir Dir;
    std::unique_ptr<TSettings> Settings;
    TLocalAreaCatalog* Catalog = nullptr;
    std::unique_ptr<TAreaTileCache> Cache;
};

TWorld& World() {
    static TWorld* world = [] {
        auto* w = new TWorld;
        InitializeAreaTileDbReaderCache();
        TLocalAreaCatalog::InstallFactory();
        w->Settings =
            std::make_unique<TSettings>(QDir(w->Dir.path()).filePath(QStringLiteral("b.ini")), nullptr);
        Settings = w->Settings.get();
        w->Catalog = dynamic_cast<TLocalAreaCatalog*>(w->Settings->MapSettings()->LocalAreaCatalog());
        w->Catalog->SaveToFile(QDir(w->Dir.path()).filePath(QStringLiteral("LocalAreaCatalog.area")));
        for (int a = 0; a < cAreas; ++a) {
            const QString file = AreaFile(w->Dir.path(), a);
            sqlite3* db = nullptr;
            sqlite3_open(file.toUtf8().constData(), &db);
            sqlite3_exec(
                db,
                "PRAGMA journal_mode=OFF; CREATE TABLE tiles (key INTEGER PRIMARY KEY, tile BLOB); BEGIN;",
                nullptr, nullptr, nullptr);
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO tiles (key, tile) VALUES (?, ?)", -1, &insert, nullptr);
            for (int x = 0; x < cColumns; ++x)
                for (int y = 0; y < cRows; ++y) {
                    const std::int64_t key =
                        TLocalAreaCatalog::IndexByXYZ(cFirstX + a * cColumns + x, cFirstY + y, cZoom);
                    const QByteArray tile = Tile(key);
                    sqlite3_bind_int64(insert, 1, key);
                    sqlite3_bind_blob(insert, 2, tile.constData(), int(tile.size()), SQLITE_TRANSIENT);
                    sqlite3_step(insert);
                    sqlite3_reset(insert);
                }
            sqlite3_finalize(insert);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            // The outline: the area's block of tiles.
            const double north = TileYToLat(cFirstY, cZoom), south = TileYToLat(cFirstY + cRows, cZoom);
            const double west = TileXToLng(cFirstX + a * cColumns, cZoom);
            const double east = TileXToLng(cFirstX + (a + 1) * cColumns, cZoom);
            auto* area =
                w->Catalog->AddCountry(QStringLiteral("country %1").arg(a))->AddChild(QStringLiteral("area"));
            area->SetID(a + 1);
            area->SetFilename(QFileInfo(file).fileName());
            area->SetPolygon(QPolygonF({{south, west}, {south, east}, {north, east}, {north, west}}));
            area->SetFileStates();
        }
        w->Cache = std::make_unique<TAreaTileCache>(nullptr);
        return w;
    }();
    return *world;
}

// A map view moves over neighbouring tiles: each thread walks the tiles area by area, row by
// row, starting at its own place.
void TileAt(std::int64_t aStep, int aThread, int& X, int& Y) {
    const int i = int((aStep + std::int64_t(aThread) * (cTiles / 4)) % cTiles);
    const int area = i / cTilesPerArea;
    const int within = i % cTilesPerArea;
    X = cFirstX + area * cColumns + within % cColumns;
    Y = cFirstY + within / cColumns;
}

void BM_AreaTileCacheTiles(benchmark::State& state) {
    TWorld& world = World();
    QByteArray tile;
    std::int64_t step = 0;
    for (auto _ : state) {
        int x = 0, y = 0;
        TileAt(step++, state.thread_index(), x, y);
        bool handled = false;
        world.Cache->doLoadLocalStream(nullptr, x, y, cZoom, tile, handled);
        if (!handled || tile.isEmpty()) {
            state.SkipWithError("tile not found");
            break;
        }
        benchmark::DoNotOptimize(tile.constData());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BareStepTiles(benchmark::State& state) {
    TWorld& world = World();
    std::array<sqlite3*, cAreas> dbs{};
    std::array<sqlite3_stmt*, cAreas> queries{};
    for (int a = 0; a < cAreas; ++a) {
        sqlite3_open_v2(AreaFile(world.Dir.path(), a).toUtf8().constData(), &dbs[a],
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_busy_timeout(dbs[a], 5000);
        // Opened as the pool's readers are.
        sqlite3_exec(dbs[a], "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=OFF;", nullptr, nullptr,
                     nullptr);
        sqlite3_prepare_v3(dbs[a], "SELECT tile FROM tiles WHERE key = :K", -1, SQLITE_PREPARE_PERSISTENT,
                           &queries[a], nullptr);
    }
    QByteArray tile;
    std::int64_t step = 0;
    for (auto _ : state) {
        int x = 0, y = 0;
        TileAt(step++, state.thread_index(), x, y);
        // The bare loop knows the area of each tile; the real path has to find it.
        sqlite3_stmt* query = queries[(x - cFirstX) / cColumns];
        sqlite3_bind_int64(query, 1, TLocalAreaCatalog::IndexByXYZ(x, y, cZoom));
        if (sqlite3_step(query) != SQLITE_ROW) {
            state.SkipWithError("tile not found");
            break;
        }
        const int size = sqlite3_column_bytes(query, 0);
        tile.resize(size);
        std::memcpy(tile.data(), sqlite3_column_blob(query, 0), size_t(size));
        sqlite3_reset(query);
        benchmark::DoNotOptimize(tile.constData());
    }
    for (int a = 0; a < cAreas; ++a) {
        sqlite3_finalize(queries[a]);
        sqlite3_close_v2(dbs[a]);
    }
    state.SetItemsProcessed(state.iterations());
}

// A tile outside every area, asked again: answered from the negative cache.
void BM_NegativeCacheMiss(benchmark::State& state) {
    TWorld& world = World();
    QByteArray tile;
    const int x = 10 + state.thread_index();
    world.Catalog->TileByXYZ(x, 10, cZoom, tile);
    for (auto _ : state) {
        if (world.Catalog->TileByXYZ(x, 10, cZoom, tile)) {
            state.SkipWithError("tile found");
            break;
        }
        benchmark::DoNotOptimize(tile.constData());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_BareStepTiles)->Threads(4)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_AreaTileCacheTiles)->Threads(4)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_NegativeCacheMiss)->Threads(1)->Threads(4)->UseRealTime()->MinTime(1.0);

BENCHMARK_MAIN();
