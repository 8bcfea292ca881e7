#include "AreaTestSupport.h"
#include "uAreaTileDbReaderCache.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

class TileDbReaderCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        Db = Dir.File(QStringLiteral("area.sqlite"));
        ASSERT_TRUE(MakeAreaDatabase(Db, 100));
    }
    TTempDir Dir;
    QString Db;
};

} // namespace

TEST_F(TileDbReaderCacheTest, ReadsTilesByKeyAndAMissingTileIsNoFault) {
    TTileDbReaderCache pool;
    QByteArray tile = "left over";
    EXPECT_TRUE(pool.TryLoadTile(Db, 42, tile));
    EXPECT_EQ(tile, TileBytes(42, 1));
    EXPECT_TRUE(pool.TryLoadTile(Db, 0, tile));
    EXPECT_EQ(tile, TileBytes(0, 1));

    EXPECT_FALSE(pool.TryLoadTile(Db, 100, tile));
    EXPECT_TRUE(tile.isEmpty());
    EXPECT_FALSE(pool.IsBadDatabase(Db));
    // The same reader serves every read of the thread.
    EXPECT_EQ(pool.ReaderCount(Db), 1);
    EXPECT_EQ(pool.ActiveReadCount(Db), 0);
}

TEST_F(TileDbReaderCacheTest, ABadDatabaseIsMarkedOnceAndSkippedWhileOthersGoOn) {
    struct TCase {
        const char* Why;
        QByteArray Content; // empty: no file at all
    };
    const TCase cases[] = {
        {"not an SQLite file", QByteArray("this is no database, only text that is long enough").repeated(40)},
        {"no file", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TTestLog log;
        ASSERT_TRUE(log.Started());
        const QString bad = Dir.File(QStringLiteral("bad.sqlite"));
        QFile::remove(bad);
        if (!c.Content.isEmpty()) {
            ASSERT_TRUE(WriteFile(bad, c.Content));
        }
        TTileDbReaderCache pool;
        QByteArray tile;
        EXPECT_FALSE(pool.TryLoadTile(bad, 1, tile));
        EXPECT_TRUE(tile.isEmpty());
        EXPECT_TRUE(pool.IsBadDatabase(bad));
        // Skipped from now on, without a second error line, while the good area reads on.
        EXPECT_FALSE(pool.TryLoadTile(bad, 2, tile));
        EXPECT_TRUE(pool.TryLoadTile(Db, 2, tile));
        EXPECT_EQ(tile, TileBytes(2, 1));
        const QString text = log.Text();
        EXPECT_EQ(text.count(QStringLiteral("AREA DB reader disabled for ") + bad), 1) << text.toStdString();

        // Made good and enabled again, it reads.
        QFile::remove(bad);
        ASSERT_TRUE(MakeAreaDatabase(bad, 5, 2));
        pool.EnableDatabase(bad);
        EXPECT_TRUE(pool.TryLoadTile(bad, 2, tile));
        EXPECT_EQ(tile, TileBytes(2, 2));
    }
}

TEST_F(TileDbReaderCacheTest, ATableOtherThanTilesMarksTheDatabaseBad) {
    const QString other = Dir.File(QStringLiteral("other.sqlite"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE images (key INTEGER, tile BLOB)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    TTileDbReaderCache pool;
    QByteArray tile;
    EXPECT_FALSE(pool.TryLoadTile(other, 1, tile));
    EXPECT_TRUE(pool.IsBadDatabase(other));
    pool.Clear();
    EXPECT_FALSE(pool.IsBadDatabase(other));
}

TEST_F(TileDbReaderCacheTest, ADisabledDatabaseRefusesReadsAndIsClosedUntilEnabled) {
    TTileDbReaderCache pool;
    QByteArray tile;
    ASSERT_TRUE(pool.TryLoadTile(Db, 3, tile));
    ASSERT_EQ(pool.ReaderCount(Db), 1);

    pool.DisableAndCloseDatabase(Db);
    EXPECT_EQ(pool.ReaderCount(Db), 0);
    EXPECT_FALSE(pool.TryLoadTile(Db, 3, tile));
    EXPECT_TRUE(tile.isEmpty());
    EXPECT_EQ(pool.ActiveReadCount(Db), 0);

    // The file can be replaced now; the next read after enabling opens the new one.
    const QString fresh = Dir.File(QStringLiteral("fresh.sqlite"));
    ASSERT_TRUE(MakeAreaDatabase(fresh, 10, 7));
    std::filesystem::rename(fresh.toStdString(), Db.toStdString());
    pool.EnableDatabase(Db);
    EXPECT_TRUE(pool.TryLoadTile(Db, 3, tile));
    EXPECT_EQ(tile, TileBytes(3, 7));

    // An empty name does nothing.
    pool.DisableAndCloseDatabase(QString());
    pool.EnableDatabase(QString());
    EXPECT_TRUE(pool.TryLoadTile(Db, 4, tile));
}

TEST_F(TileDbReaderCacheTest, TwoThreadsGetReadersOfTheirOwn) {
    TTileDbReaderCache pool;
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&] {
            QByteArray tile;
            for (int key = 0; key < 50; ++key)
                if (pool.TryLoadTile(Db, key, tile) && tile == TileBytes(key, 1))
                    ++found;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(found.load(), 100);
    EXPECT_EQ(pool.ReaderCount(Db), 2);
}

TEST_F(TileDbReaderCacheTest, ClosingTimesOutOnARunningReadAndThatReaderClosesWhenTheReadEnds) {
    TTestLog log;
    TTileDbReaderCache pool(200);
    TWriteLockHolder writer(Db);
    ASSERT_TRUE(writer.Locked);
    bool read = false;
    QByteArray tile;
    std::thread reader([&] { read = pool.TryLoadTile(Db, 9, tile); });
    ASSERT_TRUE(WaitFor([&] { return pool.ActiveReadCount(Db) == 1; }));

    // Clear keeps the readers while a read runs; closing the one database drops them after
    // its time-out, and the running read goes on with its own reader.
    pool.Clear();
    pool.DisableAndCloseDatabase(Db);
    EXPECT_EQ(pool.ActiveReadCount(Db), 1);
    writer.Release();
    reader.join();
    EXPECT_TRUE(read);
    EXPECT_EQ(tile, TileBytes(9, 1));
    EXPECT_EQ(pool.ReaderCount(Db), 0); // opened while disabled: never pooled
    EXPECT_EQ(pool.ActiveReadCount(Db), 0);
    const QString text = log.Text();
    EXPECT_TRUE(text.contains(QStringLiteral(
        "TTileDbReaderCache.Clear: timeout waiting for active tile reads to finish, readers kept")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("TTileDbReaderCache.DisableAndCloseDatabase: timeout waiting for "
                                     "active tile reads to finish (") +
                      Db + u')'));
}

TEST_F(TileDbReaderCacheTest, ALockedDatabaseIsBusyForAWhileNotBadAndIsReadOnceTheLockIsGone) {
    TTileDbReaderCache pool;
    pool.SetBusyTimeoutMs(100); // the program waits 5000 ms; the test need not
    TWriteLockHolder writer(Db);
    ASSERT_TRUE(writer.Locked);
    QByteArray tile = "left over";
    EXPECT_EQ(pool.ReadTile(Db, 42, tile), TTileDbRead::tdBusy);
    EXPECT_TRUE(tile.isEmpty());
    EXPECT_FALSE(pool.IsBadDatabase(Db)) << "another program's lock is no damage";
    EXPECT_FALSE(pool.TryLoadTile(Db, 42, tile));
    EXPECT_GE(TTileDbReaderCache::BusyBackOff(1), std::chrono::milliseconds(1000));
    EXPECT_EQ(TTileDbReaderCache::BusyBackOff(50), std::chrono::milliseconds(30000));

    writer.Release();
    // After the pause the file is read again, and from then on as ever.
    ASSERT_TRUE(WaitFor([&] { return pool.ReadTile(Db, 42, tile) == TTileDbRead::tdFound; },
                        std::chrono::seconds(20)));
    EXPECT_EQ(tile, TileBytes(42, 1));
    EXPECT_EQ(pool.ReadTile(Db, 100, tile), TTileDbRead::tdNotFound);
    EXPECT_EQ(pool.ActiveReadCount(Db), 0);

    // A damaged file is still marked bad, once.
    const QString junk = Dir.Write(QStringLiteral("junk.sqlite"), QByteArray(4096, 'j'));
    EXPECT_EQ(pool.ReadTile(junk, 1, tile), TTileDbRead::tdNotFound);
    EXPECT_TRUE(pool.IsBadDatabase(junk));
}

TEST(AreaTileDbReaderCache, WithoutAPoolNothingIsReadAndNothingFails) {
    ASSERT_EQ(TileDbReaderCache(), nullptr);
    QByteArray tile = "x";
    EXPECT_FALSE(TAreaTileDbReaderCache::TryLoadTile(QStringLiteral("/nowhere.sqlite"), 1, tile));
    EXPECT_TRUE(tile.isEmpty());
    TAreaTileDbReaderCache::Clear();
    TAreaTileDbReaderCache::DisableAndCloseDatabase(QStringLiteral("/nowhere.sqlite"));
    TAreaTileDbReaderCache::EnableDatabase(QStringLiteral("/nowhere.sqlite"));

    InitializeAreaTileDbReaderCache();
    TTileDbReaderCache* pool = TileDbReaderCache();
    ASSERT_NE(pool, nullptr);
    InitializeAreaTileDbReaderCache();
    EXPECT_EQ(TileDbReaderCache(), pool);
    FinalizeAreaTileDbReaderCache();
    EXPECT_EQ(TileDbReaderCache(), nullptr);
}

// Eight readers read on while the main thread takes the database away, puts a new file in
// its place and gives it back, over and over. A read may only come back empty while the
// database is disabled; every tile that comes back is whole and from the old or the new file.
TEST_F(TileDbReaderCacheTest, ReadersOnEightThreadsSurviveReplacingTheDatabase) {
    constexpr int cKeys = 100;
    constexpr int cRounds = 20;
    TTileDbReaderCache pool;
    // Even: enabled, odd: disabled (or on the way there or back).
    std::atomic<int> phase{0};
    std::atomic<bool> stop{false};
    std::atomic<int> lost{0};
    std::atomic<int> torn{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 8; ++i)
        readers.emplace_back([&, i] {
            QByteArray tile;
            for (int n = 0; !stop; ++n) {
                const int key = (n * 7 + i) % cKeys;
                const int before = phase.load();
                const bool ok = pool.TryLoadTile(Db, key, tile);
                const int after = phase.load();
                ++reads;
                if (ok) {
                    bool whole = false;
                    for (int generation = 1; generation <= cRounds + 1 && !whole; ++generation)
                        whole = tile == TileBytes(key, generation);
                    if (!whole)
                        ++torn;
                } else if (before == after && before % 2 == 0) {
                    ++lost;
                }
            }
        });
    for (int round = 1; round <= cRounds; ++round) {
        const QString next = Dir.File(QStringLiteral("next.sqlite"));
        ASSERT_TRUE(MakeAreaDatabase(next, cKeys, round + 1));
        const long seen = reads.load();
        ASSERT_TRUE(WaitFor([&] { return reads.load() > seen + 50; }));
        ++phase;
        pool.DisableAndCloseDatabase(Db);
        EXPECT_EQ(pool.ReaderCount(Db), 0);
        std::filesystem::rename(next.toStdString(), Db.toStdString());
        pool.EnableDatabase(Db);
        ++phase;
    }
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(lost.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_FALSE(pool.IsBadDatabase(Db));
    // Once given back, the last file serves every tile to every thread.
    QByteArray tile;
    for (int key = 0; key < cKeys; ++key) {
        ASSERT_TRUE(pool.TryLoadTile(Db, key, tile));
        EXPECT_EQ(tile, TileBytes(key, cRounds + 1));
    }
}
