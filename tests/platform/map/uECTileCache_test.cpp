/*
 * Checks the two tile caches, the gate that pauses requests to a failing host, and the legend of
 * the scale bar. The memory cache is tested for its bound, its eviction order and use from two
 * threads; the file cache works on real files in a temporary folder, where age and emptiness
 * decide what a read gives. The gate test measures real time, so it takes about a second.
 */
#include "MapTestSupport.h"
#include "uECHostGate.h"
#include "uECScale.h"
#include "uECTileCache.h"

#include <QDir>
#include <QFileInfo>

#include <random>
#include <thread>

TEST(ECMemoryTileCache, StaysWithinItsBoundAndEvictsTheLeastRecentlyUsed) {
    // Even a one-pixel tile uses up one of the three places.
    TMemoryTileCache cache(3);
    QImage tile(1, 1, QImage::Format_RGB32);
    for (int i = 0; i < 3; ++i)
        cache.Insert({1, 1, i, 0}, tile);
    QImage found;
    // A successful Find counts as a use. Tile 0 moves to the front, tile 1 becomes the oldest, and
    // the next insert pushes out tile 1 instead of tile 0.
    ASSERT_TRUE(cache.Find({1, 1, 0, 0}, found)); // now the most recent
    cache.Insert({1, 1, 3, 0}, tile);
    EXPECT_EQ(cache.Count(), 3);
    EXPECT_TRUE(cache.Contains({1, 1, 0, 0}));
    EXPECT_FALSE(cache.Contains({1, 1, 1, 0}));
    // Lowering the capacity evicts at once, without waiting for the next insert.
    cache.SetCapacity(1);
    EXPECT_EQ(cache.Count(), 1);
    cache.RemoveLayer(1);
    EXPECT_EQ(cache.Count(), 0);
}

TEST(ECMemoryTileCache, ClearFromAnotherThreadDoesNotRaceReaders) {
    TMemoryTileCache cache(64);
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(Qt::red);
    std::atomic<bool> stop{false};
    std::thread clearer([&] {
        while (!stop)
            cache.Clear();
    });
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        // A hundred possible keys for 64 places, so inserts can evict as well while the other
        // thread clears.
        const TTileKey key{1, 5, static_cast<int>(random() % 100), 0};
        cache.Insert(key, tile);
        QImage image;
        // The other thread may clear between Insert and Find, so a miss is allowed; a hit must
        // give an intact image.
        if (cache.Find(key, image)) {
            EXPECT_EQ(image.pixel(0, 0), tile.pixel(0, 0));
        }
        ASSERT_LE(cache.Count(), 64);
    }
    // Must come before the join: the clearing loop ends only when it sees the flag.
    stop = true;
    clearer.join();
}

TEST(ECFileTileCache, AMissingFolderIsMadeAgainAndEmptyFilesCountAsAbsent) {
    TTempDir dir;
    const QString file = dir.File(QStringLiteral("cache/Sea/3/1/2"));
    ASSERT_TRUE(TFileTileCache::Write(file, "tile"));
    ASSERT_TRUE(QDir(dir.File(QStringLiteral("cache"))).removeRecursively());
    QByteArray data;
    bool expired = true;
    EXPECT_FALSE(TFileTileCache::Read(file, 30, data, expired));
    ASSERT_TRUE(TFileTileCache::Write(file, "tile2"));
    ASSERT_TRUE(TFileTileCache::Read(file, 30, data, expired));
    EXPECT_EQ(data, QByteArray("tile2"));
    EXPECT_FALSE(expired);
    // Empties the file behind the cache's back. Reading it must then fail instead of giving an
    // empty tile.
    ASSERT_TRUE(WriteFile(file, QByteArray()));
    EXPECT_FALSE(TFileTileCache::Read(file, 30, data, expired));
}

TEST(ECFileTileCache, OldFilesReadAsExpiredAndZeroDaysMeansTheDefault) {
    TTempDir dir;
    const QString file = dir.File(QStringLiteral("t/1/1/1"));
    ASSERT_TRUE(TFileTileCache::Write(file, "tile"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Age is judged by the modification time. Ten days is past the 7 asked for first, but within
    // the 30 that 0 stands for, so the same file reads as expired and then as fresh.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-10), QFileDevice::FileModificationTime));
    f.close();
    QByteArray data;
    bool expired = false;
    ASSERT_TRUE(TFileTileCache::Read(file, 7, data, expired));
    EXPECT_TRUE(expired);
    ASSERT_TRUE(TFileTileCache::Read(file, 0, data, expired));
    EXPECT_FALSE(expired) << "0 days stands for 30";
}

TEST(ECFileTileCache, ConcurrentWritersOfOneTileLeaveOneWholeFile) {
    TTempDir dir;
    const QString file = dir.File(QStringLiteral("Sea/2/1/1"));
    // Equal lengths and one repeated letter each: a file mixed from two writers would match
    // neither.
    const QByteArray a(200000, 'a'), b(200000, 'b');
    std::vector<std::thread> writers;
    for (int i = 0; i < 8; ++i)
        writers.emplace_back([&, i] {
            for (int n = 0; n < 20; ++n)
                TFileTileCache::Write(file, i % 2 ? a : b);
        });
    for (auto& w : writers)
        w.join();
    const QByteArray data = ReadFile(file);
    EXPECT_TRUE(data == a || data == b);
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files).size(), 1)
        << "no temporary files left";
}

TEST(ECHostGate, FailuresPauseTheHostAndParallelFailuresCountOnce) {
    using namespace std::chrono_literals;
    EXPECT_EQ(THostGate::BackOff(1), 1000ms);
    EXPECT_EQ(THostGate::BackOff(3), 1000ms);
    // The first three failures in a row cost one second each, the fourth two, and a long series
    // stops growing at a minute.
    EXPECT_EQ(THostGate::BackOff(4), 2000ms);
    EXPECT_EQ(THostGate::BackOff(50), 60000ms);

    THostGate& gate = THostGate::Instance();
    const QString host = QStringLiteral("gate-test:1");
    std::atomic<bool> stop{false};
    // Both tickets are taken before either failure is reported, as with two parallel downloads.
    // The second failure therefore belongs to a request that began before the pause.
    THostGate::TTicket first, second;
    ASSERT_TRUE(gate.Acquire(host, stop, first));
    ASSERT_TRUE(gate.Acquire(host, stop, second));
    gate.Release(host, first, true);
    gate.Release(host, second, true); // was under way already: no longer pause
    const auto start = std::chrono::steady_clock::now();
    THostGate::TTicket third;
    // Blocks until the pause is over. The clock started just after the pause did, so the lower
    // bound of 900 ms leaves some slack.
    ASSERT_TRUE(gate.Acquire(host, stop, third));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 1900ms) << "one pause of a second, not two";
    gate.Release(host, third, false);
    THostGate::TTicket fourth;
    const auto again = std::chrono::steady_clock::now();
    ASSERT_TRUE(gate.Acquire(host, stop, fourth));
    EXPECT_LT(std::chrono::steady_clock::now() - again, 500ms) << "a success ends the pause";
    gate.Release(host, fourth, false);
}

TEST(ECScale, LegendsAreRoundValuesThatFitTheBar) {
    struct TCase {
        double MetresPerPixel;
        TMeasureSystem System;
        int Width;
        QString Text;
        const char* Why;
    } cases[] = {
        {10, TMeasureSystem::msMetric, 100, "1 km", "exactly one kilometre fits"},
        {3, TMeasureSystem::msMetric, 67, "200 m", "300 m fit, 200 m is the round value"},
        {10, TMeasureSystem::msNautical, 93, "0.5 nm", "half a nautical mile, '.' decimals"},
        {100, TMeasureSystem::msNautical, 93, "5 nm", ""},
        {0.5, TMeasureSystem::msImperial, 61, "100 ft", "feet below a mile"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // The last argument is the widest bar allowed, in pixels. The bar is then shortened to the
        // round value: 200 m at 3 m a pixel is 66.7, so 67, and 0.5 nm is 926 m, at 10 m a pixel
        // 93.
        const TScaleLegend legend = ComputeScaleLegend(c.MetresPerPixel, c.System, 100);
        EXPECT_EQ(legend.Text, c.Text);
        EXPECT_EQ(legend.Width, c.Width);
    }
    // At zoom 0 the whole equator spans 256 pixels, about 156543 m each.
    EXPECT_NEAR(MetresPerPixel(0, 0), M_PI * 12756274.0 / 256.0, 1e-6);
}
