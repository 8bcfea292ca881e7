// The barometer model: pressure changes over 3 and 6 hours, the trend classes, the storm
// warning table with its hysteresis, staleness, gaps in the data and the notifications.
#include "uBarometer.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>

namespace {

constexpr TDateTime cStart = 45000; // a day in 2023, UTC

TDateTime At(double aHours) {
    return cStart + aHours / 24.0;
}

// Samples every 10 minutes from hour 0 to aHours, falling linearly from aFrom to aTo.
void Series(TBarometer& b, double aHours, double aFrom, double aTo) {
    const int steps = static_cast<int>(std::lround(aHours * 6));
    for (int i = 0; i <= steps; ++i)
        b.AddSample(At(i / 6.0), aFrom + (aTo - aFrom) * i / steps);
}

QString LevelName(TStormWarningLevel aLevel) {
    static const char* names[] = {"none", "watch", "warning", "severe"};
    return names[static_cast<int>(aLevel)];
}

} // namespace

TEST(Barometer, DeltasAndTrendsNeedAReferenceAboutTheIntervalBack) {
    TBarometer b;
    double d = -1;
    EXPECT_FALSE(b.GetDelta3h(d));
    b.AddSample(At(0), 1010);
    EXPECT_FALSE(b.GetDelta3h(d)); // one sample
    EXPECT_EQ(d, 0);
    EXPECT_EQ(b.GetTrendClass3h(1), TBarometerTrend::btUnknown);
    b.AddSample(At(1), 1009);
    b.AddSample(At(3), 1007);
    ASSERT_TRUE(b.GetDelta3h(d)); // the reference exactly 3 h back counts
    EXPECT_DOUBLE_EQ(d, -3);
    EXPECT_EQ(b.GetTrendClass3h(1), TBarometerTrend::btFalling);
    EXPECT_EQ(b.GetTrendClass3h(3), TBarometerTrend::btFalling);
    EXPECT_EQ(b.GetTrendClass3h(3.5), TBarometerTrend::btSteady);
    EXPECT_EQ(b.GetTrendClass(0, 1), TBarometerTrend::btUnknown);
    EXPECT_EQ(b.GetTrendClass(3, 0), TBarometerTrend::btUnknown);
    // One second later the first sample is older than the cutoff by a second: still within
    // the tolerance, so it is the reference.
    b.AddSample(At(3) + 1.0 / 86400, 1008);
    ASSERT_TRUE(b.GetDelta3h(d));
    EXPECT_DOUBLE_EQ(d, -2);
    EXPECT_FALSE(b.GetDelta6h(d));
    b.AddSample(At(6.2), 1013);
    ASSERT_TRUE(b.GetDelta6h(d));
    EXPECT_DOUBLE_EQ(d, 3);
    EXPECT_EQ(b.GetTrendClass(6, 1), TBarometerTrend::btRising);
}

TEST(Barometer, AGapInTheDataIsNoFastFall) {
    // Steady for a day, the barometer off for 10 hours, then 1000 hPa: the last value
    // before the gap is no 3-hour reference, so no rate is known and no warning follows.
    TBarometer b;
    Series(b, 24, 1012, 1011);
    b.AddSample(At(34), 1000.5);
    double d = 0;
    EXPECT_FALSE(b.GetDelta3h(d));
    EXPECT_FALSE(b.GetDelta6h(d));
    EXPECT_TRUE(std::isnan(b.StormWarning().Rate3h_hPaPerHour));
    EXPECT_EQ(b.StormWarning().Level, TStormWarningLevel::swlNone);
    EXPECT_EQ(b.StormWarning().Score, 0);
    // Once the new series has 3 hours of its own, the rate is known again.
    for (int i = 1; i <= 18; ++i)
        b.AddSample(At(34 + i / 6.0), 1000.5 - i * 0.05);
    ASSERT_TRUE(b.GetDelta3h(d));
    EXPECT_NEAR(d, -0.9, 1e-9);
}

TEST(Barometer, StormWarningTable) {
    // Three samples each, at the start, the middle and the end of the span, so that the
    // newest one has its 3-hour (and, over 6 hours, its 6-hour) reference exactly.
    struct Case {
        const char* why;
        double t[3], p[3];
        const char* level;
        int score;
        const char* reason;
    } cases[] = {
        {"steady high pressure", {0, 3, 6}, {1015, 1015, 1015}, "none", 0, ""},
        {"all three terms at their top, 105 clamped to 100",
         {0, 3, 6},
         {1001.6, 995.3, 989},
         "severe",
         100,
         "989 hPa, -2.1 hPa/h"},
        {"a fast fall at high pressure: the rate rule",
         {0, 1.5, 3},
         {1009.8, 1007.4, 1005},
         "watch",
         30,
         "1005 hPa, -1.6 hPa/h"},
        {"994 hPa falling 1.5 hPa/h",
         {0, 1.5, 3},
         {998.5, 996.25, 994},
         "warning",
         55,
         "994 hPa, -1.5 hPa/h"},
        {"a slow fall now after 10.2 hPa in 6 hours: the 6-hour rule",
         {0, 3, 6},
         {1022.2, 1013.5, 1012},
         "warning",
         18,
         "1012 hPa, -0.5 hPa/h"},
        {"low pressure alone with under 3 hours of data",
         {0, 0.5, 1},
         {992, 992, 992},
         "watch",
         25,
         "992 hPa, ?/h"},
        {"999 hPa falling 1 hPa/h", {0, 1.5, 3}, {1002, 1000.5, 999}, "watch", 35, "999 hPa, -1.0 hPa/h"},
        {"a rise after a deep fall shows its sign; halves round away from zero",
         {0, 3, 6},
         {1012, 1000, 1001.5},
         "warning",
         18,
         "1002 hPa, +0.5 hPa/h"},
        {"no change in 3 hours is 0.0 without a sign",
         {0, 3, 6},
         {1010, 999.9, 999.9},
         "warning",
         33,
         "1000 hPa, 0.0 hPa/h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TBarometer b;
        for (int i = 0; i < 3; ++i)
            b.AddSample(At(c.t[i]), c.p[i]);
        const TStormWarning& w = b.StormWarning();
        EXPECT_EQ(LevelName(w.Level), c.level);
        EXPECT_EQ(w.Score, c.score);
        EXPECT_EQ(w.Reason, c.reason);
        EXPECT_EQ(w.AgeSec, 0);
        EXPECT_FALSE(w.IsStale);
        EXPECT_DOUBLE_EQ(w.Pressure_hPa, c.p[2]);
    }
}

TEST(Barometer, LevelsDropOnlyAtTheSecondLowerEvaluation) {
    // Severe at the start; then single samples that compute lower levels.
    TBarometer b;
    QStringList published;
    b.OnStormWarningChanged = [&](TObject*, const TStormWarning& w) { published << LevelName(w.Level); };
    b.AddSample(At(0), 1002.5);
    b.AddSample(At(1.5), 995);
    b.AddSample(At(3), 988); // 3 h rate -4.83: severe
    ASSERT_EQ(b.StormWarning().Level, TStormWarningLevel::swlSevere);
    struct Step {
        double hours, pressure;
        const char* level;
    } steps[] = {
        {3.1, 1020, "severe"},  // computed none: held
        {3.2, 988.1, "severe"}, // computed severe again: the count starts over
        {3.3, 1020, "severe"},  // lower once
        {3.4, 1020, "none"},    // lower twice: straight down to none
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.hours);
        b.AddSample(At(s.hours), s.pressure);
        EXPECT_EQ(LevelName(b.StormWarning().Level), s.level);
    }
    // While held, the other fields are the new ones: a held level with an empty reason.
    TBarometer h;
    Series(h, 3, 998.5, 994); // warning
    h.AddSample(At(3.1), 1015);
    EXPECT_EQ(h.StormWarning().Level, TStormWarningLevel::swlWarning);
    EXPECT_EQ(h.StormWarning().Reason, "");
    EXPECT_EQ(published.first(), "none"); // the first sample is always announced
    EXPECT_EQ(published.last(), "none");
}

TEST(Barometer, StaleDataNeverRaisesTheLevel) {
    TBarometer b;
    QStringList changes;
    b.OnStormWarningChanged = [&](TObject*, const TStormWarning& w) {
        changes << QStringLiteral("%1%2").arg(LevelName(w.Level), w.IsStale ? "/stale" : "");
    };
    b.AddSample(At(0), 1012);
    b.Tick(At(0) + 60.0 / 86400);
    EXPECT_FALSE(b.StormWarning().IsStale);
    b.Tick(At(0) + 91.0 / 86400);
    EXPECT_TRUE(b.StormWarning().IsStale);
    EXPECT_NEAR(b.StormWarning().AgeSec, 91, 1e-3);
    EXPECT_EQ(changes, QStringList({"none", "none/stale"}));
    // A stale evaluation that computes a higher level keeps the current one. Rising from
    // 985 hPa is no warning (after the hold); once pruning has taken the 3-hour reference,
    // the low pressure alone would give a watch, but the data is stale by then.
    TBarometer s;
    s.AddSample(At(0), 985);
    s.AddSample(At(3), 989);
    s.AddSample(At(3.01), 989); // the second lower evaluation publishes the drop
    ASSERT_EQ(s.StormWarning().Level, TStormWarningLevel::swlNone);
    s.SetRetentionHours(1);
    s.Tick(At(3.01) + 91.0 / 86400);
    EXPECT_EQ(s.SampleCount(), 2);
    EXPECT_EQ(s.StormWarning().Score, 35);
    EXPECT_TRUE(s.StormWarning().IsStale);
    EXPECT_EQ(s.StormWarning().Level, TStormWarningLevel::swlNone);
    // The same without staleness raises it.
    TBarometer f;
    f.AddSample(At(0), 985);
    f.AddSample(At(3), 989);
    f.AddSample(At(3.01), 989); // the second lower evaluation publishes the drop
    f.SetRetentionHours(1);
    f.Tick(At(3.01) + 60.0 / 86400);
    EXPECT_EQ(f.StormWarning().Level, TStormWarningLevel::swlWatch);
}

TEST(Barometer, SmallChangesAreNotAnnouncedAndSubscribersComeFirst) {
    TBarometer b;
    QStringList order;
    int owner = 0;
    const TStormWarningChangedEvent warn{&owner, 1,
                                         [&](TObject*, const TStormWarning&) { order << "warning"; }};
    const TBarometerSampleAddedEvent sample{&owner, 2,
                                            [&](TObject*, const TBarometerSample&) { order << "sample"; }};
    b.SubscribeStormWarningChanged(warn);
    b.SubscribeStormWarningChanged(warn); // the same handler stays one entry
    b.SubscribeSampleAdded(sample);
    b.SubscribeSampleAdded({}); // an empty handler is ignored
    b.OnStormWarningChanged = [&](TObject*, const TStormWarning&) { order << "event"; };
    b.AddSample(At(0), 1012);
    EXPECT_EQ(order, QStringList({"warning", "event", "sample"}));
    order.clear();
    b.AddSample(At(0.01), 1012.1); // within 0.2 hPa of the last evaluation: no announcement
    b.AddSample(At(0.02), 1012.0);
    EXPECT_EQ(order, QStringList({"sample", "sample"}));
    order.clear();
    b.AddSample(At(0.03), 1012.5);
    EXPECT_EQ(order, QStringList({"warning", "event", "sample"}));
    b.UnsubscribeStormWarningChanged(warn);
    b.UnsubscribeSampleAdded(sample);
    order.clear();
    b.AddSample(At(0.04), 1011);
    EXPECT_EQ(order, QStringList({"event"}));
}

TEST(Barometer, HistoryAndRetention) {
    TBarometer b;
    EXPECT_TRUE(b.GetHistoryLastHours(3).empty());
    b.AddSample(At(0), 1010);
    b.AddSample(At(1), 1011);
    b.AddSample(At(48), 1012); // exactly 48 h after the first: the first stays
    EXPECT_EQ(b.SampleCount(), 3);
    b.AddSample(At(48.5), 1013);
    EXPECT_EQ(b.SampleCount(), 3);
    EXPECT_EQ(b.GetHistoryLastHours(0.5).size(), 2u);
    EXPECT_TRUE(b.GetHistoryLastHours(0).empty());
    EXPECT_EQ(b.GetHistory(At(1), At(48)).size(), 2u);
    TBarometerSample s;
    ASSERT_TRUE(b.GetCurrentSample(s));
    EXPECT_EQ(s.Pressure_hPa, 1013);
}
