#include "TestSupport.h"
#include "uLogListeners.h"
#include "uLogging.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(LogLineQueue, KeepsTheNewestLinesAndCountsTheDropped) {
    TLogLineQueue queue(3);
    for (int i = 1; i <= 5; ++i)
        queue.Push(QString::number(i));
    std::int64_t dropped = 0;
    EXPECT_EQ(queue.TakeAll(dropped), QStringList({"3", "4", "5"}));
    EXPECT_EQ(dropped, 2);
    EXPECT_TRUE(queue.TakeAll(dropped).isEmpty());
    EXPECT_EQ(dropped, 0);
}

TEST(LogListeners, GetEveryWrittenLineFromEveryThreadUntilRemoved) {
    TTempDir dir;
    ASSERT_TRUE(TryLogStart(dir.File(QStringLiteral("Log.txt"))));
    TLogLineQueue queue(100000);
    const int id = AddLogListener([&](TLogLevel aLevel, const QString& aLine) {
        if (aLine.contains(QStringLiteral("listener-test")))
            queue.Push(ToString(aLevel) + u' ' + aLine);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 250; ++i)
                Log(QStringLiteral("listener-test password=hunter2"));
        });
    for (auto& thread : threads)
        thread.join();
    Log(QStringLiteral("listener-test trace"), TLogLevel::llTrace);
    RemoveLogListener(id);
    Log(QStringLiteral("listener-test after"));
    LogStop();
    std::int64_t dropped = 0;
    const QStringList lines = queue.TakeAll(dropped);
    ASSERT_EQ(lines.size(), 1000);
    // The listener sees the line as the file gets it: numbered and with the secret masked.
    EXPECT_TRUE(lines.first().contains(QStringLiteral("  listener-test password=***")));
    EXPECT_TRUE(lines.first().contains(u'#'));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("hunter2")));
}
