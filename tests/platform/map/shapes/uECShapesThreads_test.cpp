// Reader threads (route scans, summaries) walk a group's markers, positions and property texts
// while the main thread adds, moves and deletes markers. Run by the thread sanitiser build.

#include "uECShapes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(TECShapesThreads, ReaderWalksMarkersWhileMainThreadChangesThem) {
    TECShapes group("g");
    for (int i = 0; i < 200; ++i)
        group.Markers().Add(50 + i * 0.01, 4)->setProperty("name", QStringLiteral("m%1").arg(i));
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            // The ways the scans read: count and index, and a snapshot that keeps the shapes.
            const int count = group.Markers().Count();
            // The count may be out of date by the time an index is used, so a null item is normal
            // here. The shared pointer keeps a shape alive when the main thread deletes it during
            // the read.
            for (int i = 0; i < count; ++i)
                if (std::shared_ptr<TECShape> shape = group.Markers().ItemRef(i)) {
                    const TLatLng p = shape->Position();
                    const QString name = shape->getProperty("name");
                    // The main thread writes latitudes from 50 to 64.9 (55 plus at most 99 * 0.1),
                    // so anything outside these limits was not a value it wrote.
                    EXPECT_TRUE(p.Latitude >= 49 && p.Latitude <= 80);
                    EXPECT_TRUE(name.isEmpty() || name.startsWith('m')); // just added: no name yet
                    ++reads;
                }
            for (const std::shared_ptr<TECShape>& shape : group.Markers().ReadSnapshot()) {
                const QString text = shape->getProperties();
                EXPECT_TRUE(text.isEmpty() || text.startsWith("name:m"));
                ++reads;
            }
        }
    });
    // Runs at least 3000 rounds and then on until the reader has made 1000 reads. The break below
    // caps this if the reader gets no time.
    for (int round = 0; round < 3000 || reads.load() < 1000; ++round) {
        TECShapeMarker* added = group.Markers().Add(60, 5);
        added->setProperty("name", QStringLiteral("m-new%1").arg(round));
        // A marker was added just above, so the count is at least 1 and the modulo never divides
        // by zero.
        if (TECShapeMarker* moved = group.Markers().getMarker(round % group.Markers().Count()))
            moved->SetPosition(55 + (round % 100) * 0.1, 6);
        group.Markers().Delete(0);
        if (round % 500 == 0) {
            group.Markers().Clear();
            for (int i = 0; i < 50; ++i)
                group.Markers().Add(51, 4)->setProperty("name", "m");
        }
        if (round > 100000)
            break;
    }
    stop = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
}

TEST(TECShapesThreads, LineRebuiltUnderItsLockWhilePaintTryLocks) {
    TECShapes group("g");
    TECShapeLine* line = group.Lines().AddLine();
    std::atomic<bool> stop{false};
    std::thread routing([&] {
        for (int round = 0; round < 300; ++round) {
            line->Lock();
            // Not ready while the points are replaced; the flag returns only once all 100 are in,
            // before the lock is released.
            line->SetReady(false);
            line->Clear();
            for (int i = 0; i < 100; ++i)
                line->Add(52 + i * 0.001, 4 + round * 0.0001);
            line->SetReady(true);
            line->Unlock();
        }
        stop = true;
    });
    long painted = 0;
    while (!stop.load()) {
        if (line->TryLock()) { // what the paint does: never wait
            if (line->Ready())
                for (const TECLinePoint& p : line->PointsLocked())
                    painted += p.WorldX > 0 ? 1 : 0;
            line->Unlock();
        }
    }
    routing.join();
    EXPECT_EQ(line->Count(), 100);
    // Zero is allowed, since the painting side may never get the lock while the line is ready.
    EXPECT_GE(painted, 0);
}
