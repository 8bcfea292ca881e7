// Tiles per second from one area database of 50,000 tiles on 4 threads: through the reader
// pool as the tile cache reads them, and, beside it, a bare loop of sqlite3_step on a
// prepared statement of a connection opened the same way. The difference is what the pool's
// bookkeeping (read counts, per-thread readers) costs.
#include "uAreaTileDbReaderCache.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr int cTiles = 50000;

// Tiles of 64 to 1087 bytes: small tiles make the pool's share of each read look largest.
QByteArray Tile(int aKey) {
    QByteArray data(64 + aKey % 1024, char('a' + aKey % 26));
    std::memcpy(data.data(), &aKey, sizeof(aKey));
    return data;
}

// The area database, made once for the whole run.
const QString& Database() {
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString name = QDir(dir.path()).filePath(QStringLiteral("bench.sqlite"));
        sqlite3* db = nullptr;
        sqlite3_open(name.toUtf8().constData(), &db);
        sqlite3_exec(
            db, "PRAGMA journal_mode=OFF; CREATE TABLE tiles (key INTEGER PRIMARY KEY, tile BLOB); BEGIN;",
            nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO tiles (key, tile) VALUES (?, ?)", -1, &insert, nullptr);
        for (int key = 0; key < cTiles; ++key) {
            const QByteArray tile = Tile(key);
            sqlite3_bind_int64(insert, 1, key);
            sqlite3_bind_blob(insert, 2, tile.constData(), int(tile.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return name;
    }();
    return file;
}

// Every thread walks all keys in its own scattered order.
int KeyAt(std::int64_t aStep, int aThread) {
    return int((aStep * 7919 + std::int64_t(aThread) * 12347) % cTiles);
}

void BM_PoolTiles(benchmark::State& state) {
    static std::once_flag started;
    std::call_once(started, [] {
        Database();
        InitializeAreaTileDbReaderCache();
    });
    const QString& file = Database();
    QByteArray tile;
    std::int64_t step = 0;
    for (auto _ : state) {
        if (!TAreaTileDbReaderCache::TryLoadTile(file, KeyAt(step++, state.thread_index()), tile)) {
            state.SkipWithError("tile not found");
            break;
        }
        benchmark::DoNotOptimize(tile.constData());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BareStepTiles(benchmark::State& state) {
    const QString& file = Database();
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v3(db, "SELECT tile FROM tiles WHERE key = :K", -1, SQLITE_PREPARE_PERSISTENT, &query,
                       nullptr);
    QByteArray tile;
    std::int64_t step = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(query, 1, KeyAt(step++, state.thread_index()));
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
    sqlite3_finalize(query);
    sqlite3_close_v2(db);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_BareStepTiles)->Threads(4)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PoolTiles)->Threads(4)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
