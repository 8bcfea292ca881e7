#include "uCOMDeviceWatcher.h"

#include "uNMEASource_COM_Utils.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(COMDeviceWatcher, ArrivalAndRemovalOfAManualDevice) {
    TComPortAliases::Clear();
    TTempDir dir;
    const QString early = dir.Write("ttyEarly", "");
    const QString earlyName = TComPortAliases::AddManualDevice(early);
    const QString node = dir.File("ttyLate");
    const QString name = TComPortAliases::AddManualDevice(node); // known, not yet present

    TCOMDeviceWatcher watcher(20);
    std::vector<QString> arrived, removed;
    watcher.OnDeviceArrival = [&](TObject*, const QString& aName) { arrived.push_back(aName); };
    watcher.OnDeviceRemoval = [&](TObject*, const QString& aName) { removed.push_back(aName); };
    watcher.Start();
    ASSERT_TRUE(watcher.Active());
    watcher.Poll();
    EXPECT_TRUE(arrived.empty()); // present from the start

    dir.Write("ttyLate", "");
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return !arrived.empty();
    }));
    EXPECT_EQ(arrived, std::vector<QString>{name});

    QFile::remove(node);
    QFile::remove(early);
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return removed.size() >= 2;
    }));
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_NE(std::find(removed.begin(), removed.end(), earlyName), removed.end());
    EXPECT_NE(std::find(removed.begin(), removed.end(), name), removed.end());
    EXPECT_EQ(arrived.size(), 1u);
    watcher.Stop();
    EXPECT_FALSE(watcher.Active());
    TComPortAliases::Clear();
}

// The timer's looks are taken on a worker and handed back: a watcher that goes (or stops)
// while a look is under way hears nothing of it afterwards.
TEST(COMDeviceWatcher, LookUnderWayWhenTheWatcherGoesOrStops) {
    TComPortAliases::Clear();
    TTempDir dir;
    const QString node = dir.File("ttyLate");
    TComPortAliases::AddManualDevice(node);
    int arrivals = 0;
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "stopped");
        auto watcher = std::make_unique<TCOMDeviceWatcher>(1);
        watcher->OnDeviceArrival = [&](TObject*, const QString&) { ++arrivals; };
        watcher->Start();
        dir.Write("ttyLate", "");
        // Let the timer ask for looks, then end the watcher before their answers are taken.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (destroy)
            watcher.reset();
        else
            watcher->Stop();
        arrivals = 0;
        clock.restart();
        while (clock.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(arrivals, 0);
        QFile::remove(node);
    }
    TComPortAliases::Clear();
}

// The system's list takes tens of milliseconds to gather: while no device node comes or goes
// the ticks only look at the manually added paths, and still see one arrive.
TEST(COMDeviceWatcher, TicksGatherTheSystemsListOnlyWhenTheDeviceFolderChanges) {
    TComPortAliases::Clear();
    TTempDir dir;
    const QString node = dir.File("ttyLate");
    const QString name = TComPortAliases::AddManualDevice(node);
    TCOMDeviceWatcher watcher(10);
    std::vector<QString> arrived;
    watcher.OnDeviceArrival = [&](TObject*, const QString& aName) { arrived.push_back(aName); };
    watcher.Start();
    ASSERT_EQ(watcher.SystemLooks(), 1) << "the first look takes stock";
    // The node comes: a tick sees it without gathering the list.
    dir.Write("ttyLate", "");
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return !arrived.empty();
    }));
    EXPECT_EQ(arrived, std::vector<QString>{name});
    // A device folder that changed now and then on this machine may ask for one more.
    EXPECT_LE(watcher.SystemLooks(), 2);
    TComPortAliases::Clear();
}
