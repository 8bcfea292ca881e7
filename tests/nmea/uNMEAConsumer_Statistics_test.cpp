/*
 * Feeds sentences to the statistics consumer and reads its counts back as JSON, either by asking
 * for a snapshot or through the update handler. The consumer thread does the counting, so the
 * tests wait for the number of processed messages before they read. Snapshots reach the handler
 * from a timer and from Clear, and stopping the consumer ends them.
 */
#include "ConsumerTestSupport.h"
#include "uNMEAConsumer_Statistics.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <nlohmann/json.hpp>

using namespace consumer_test;

TEST(NMEAConsumerStatistics, CountsPerAddressAbsoluteAndInPercent) {
    TNMEAConsumer_Statistics stats;
    EXPECT_EQ(stats.DisplayName(), "Statistics");
    stats.Start();
    // The key is the text before the first comma, so "$IIRMC,1*00" counts under "$IIRMC" and
    // ",x*00" under an empty key. Seven sentences are pushed, but the end marker is not counted,
    // which leaves 6.
    for (const QString& s :
         {RMC, RMC, RMC, VDM, QString("::DONE::"), QString("$IIRMC,1*00"), QString(",x*00")})
        stats.PushMessage(Msg(s));
    ASSERT_TRUE(WaitProcessed(stats, 6));
    struct Case {
        TChartMode Mode;
        std::map<std::string, int> Values;
    };
    // Each percentage is rounded by itself, so they need not add up to 100: here 50 + 17 + 17 + 17
    // gives 101.
    const Case cases[] = {
        {TChartMode::cmAbsolute, {{"$GPRMC", 3}, {"!AIVDM", 1}, {"$IIRMC", 1}, {"", 1}}},
        // 3 of 6 = 50; 1 of 6 = 16.67 -> 17
        {TChartMode::cmPercentage, {{"$GPRMC", 50}, {"!AIVDM", 17}, {"$IIRMC", 17}, {"", 17}}},
    };
    for (const Case& c : cases) {
        // The mode affects only how the counts are shown, so the same six messages serve both
        // cases.
        stats.SetChartMode(c.Mode);
        const auto j = nlohmann::json::parse(stats.AsJSON().toStdString());
        EXPECT_EQ(j["MessagesProcessed"], 6);
        EXPECT_EQ(j["MessagesFailed"], 0);
        // Collected in a map so that the order of the entries in the JSON does not matter.
        std::map<std::string, int> values;
        for (const auto& e : j["Statistics"])
            values[e["field"].get<std::string>()] = e["value"].get<int>();
        EXPECT_EQ(values, c.Values);
    }
    stats.Stop();
}

TEST(NMEAConsumerStatistics, PercentagesRoundHalvesToEven) {
    TNMEAConsumer_Statistics stats;
    stats.Start();
    // 1 of 8 = 12.5 -> 12, 3 of 8 = 37.5 -> 38, 4 of 8 = 50.
    for (int i = 0; i < 1; ++i)
        stats.PushMessage(Msg("$GPGGA,1*00"));
    // Both 12.5 and 37.5 are exact ties. Rounding halves up would give 13 and 38, so the 12 is
    // what tells the two rules apart.
    for (int i = 0; i < 3; ++i)
        stats.PushMessage(Msg("$GPGLL,1*00"));
    for (int i = 0; i < 4; ++i)
        stats.PushMessage(Msg("$GPVTG,1*00"));
    ASSERT_TRUE(WaitProcessed(stats, 8));
    stats.SetChartMode(TChartMode::cmPercentage);
    const auto j = nlohmann::json::parse(stats.AsJSON().toStdString());
    std::map<std::string, int> values;
    for (const auto& e : j["Statistics"])
        values[e["field"].get<std::string>()] = e["value"].get<int>();
    EXPECT_EQ(values, (std::map<std::string, int>{{"$GPGGA", 12}, {"$GPGLL", 38}, {"$GPVTG", 50}}));
    stats.Stop();
}

TEST(NMEAConsumerStatistics, SnapshotsByTimerAndClear) {
    TNMEAConsumer_Statistics stats;
    // Both sides are parsed, so key order and spacing play no part here.
    EXPECT_EQ(nlohmann::json::parse(stats.AsJSON().toStdString()),
              nlohmann::json::parse(R"({"MessagesProcessed":0,"MessagesFailed":0,"Statistics":[]})"));
    EXPECT_EQ(stats.GetUpdateFrequency(), 2000);
    QStringList snapshots;
    stats.SetOnUpdate([&](TObject*, const QString& aJSON) { snapshots << aJSON; });
    stats.SetUpdateFrequency(20);
    stats.Start();
    stats.PushMessage(Msg(RMC));
    ASSERT_TRUE(WaitProcessed(stats, 1));
    // Early snapshots may have been taken before the sentence was counted, so only the last one is
    // examined.
    ASSERT_TRUE(WaitFor([&] { return !snapshots.isEmpty() && snapshots.last().contains("$GPRMC"); }));
    EXPECT_EQ(stats.GetUpdateFrequency(), 20);

    // Clear hands over an empty snapshot at once; the base counters stay.
    stats.SetUpdateFrequency(60000);
    // Delivers snapshots that are already queued before the list is emptied. With the long
    // interval set above, the one snapshot counted below can then only come from Clear.
    QCoreApplication::processEvents();
    snapshots.clear();
    stats.Clear();
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(snapshots[0].toStdString(), R"({"MessagesProcessed":1,"MessagesFailed":0,"Statistics":[]})");

    // A handler that raises is logged and the next snapshot is delivered.
    QStringList logs;
    stats.SetOnLog([&](TObject*, const QString& aMsg) { logs << aMsg; });
    int calls = 0;
    stats.SetOnUpdate([&](TObject*, const QString&) {
        if (++calls == 1)
            throw EQuillError("chart gone");
    });
    stats.Clear();
    stats.Clear();
    EXPECT_EQ(calls, 2);
    // The handler runs inside Clear, but the log line arrives later, so it has to be waited for.
    ASSERT_TRUE(WaitFor([&] { return !logs.isEmpty(); }));
    EXPECT_EQ(logs[0], "Error: TNMEAConsumer_Statistics.DoUpdate - chart gone");

    // Stopping clears the handler: no more snapshots.
    stats.Stop();
    calls = 0;
    stats.Clear();
    EXPECT_EQ(calls, 0);
}
