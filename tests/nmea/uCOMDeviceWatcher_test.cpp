#include "uCOMDeviceWatcher.h"

#include "uNMEASource_COM_Utils.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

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
