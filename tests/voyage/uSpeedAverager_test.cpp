// The 15-minute average speed, the speed for arrival times and the duration text.
#include "TestSupport.h"
#include "uMyShip.h"
#include "uSettingsObject.h"
#include "uSpeedAverager.h"
#include "uTrackSettings.h"

#include <gtest/gtest.h>

namespace {
constexpr double cSecond = 1.0 / 86400.0;
constexpr double cMinute = 60 * cSecond;
constexpr TDateTime cStart = 46000.5;
} // namespace

TEST(SpeedAverager, AveragesTheLastFifteenMinutesWeightedByTime) {
    TSpeedAverager averager;
    EXPECT_EQ(averager.Average(), 0);
    averager.Add(cStart, 5);
    EXPECT_TRUE(averager.Samples().empty()) << "the first fix only records its time";
    EXPECT_EQ(averager.Average(), 0);
    for (int s = 1; s <= 20 * 60; ++s)
        averager.Add(cStart + s * cSecond, 5);
    EXPECT_NEAR(averager.Average(), 5, 1e-9);
    // The queue holds 15 minutes of 1-second samples (the border sample may stay).
    EXPECT_NEAR(static_cast<double>(averager.Samples().size()), 15 * 60, 1);
    EXPECT_GE(averager.Samples().front().DateTime, cStart + 20 * cMinute - TSpeedAverager::cWindow - 1e-9);

    // Each speed weighs with its interval: 10 s at 4 kn after 20 s at 8 kn is not their mean.
    TSpeedAverager weighted;
    weighted.Add(cStart, 0);
    weighted.Add(cStart + 20 * cSecond, 8);
    weighted.Add(cStart + 30 * cSecond, 4);
    EXPECT_NEAR(weighted.Average(), (8.0 * 20 + 4.0 * 10) / 30, 1e-6);
}

TEST(SpeedAverager, SlowFixesGapsAndStepsBack) {
    TSpeedAverager averager;
    averager.Add(cStart, 6);
    averager.Add(cStart + 10 * cSecond, 6);
    averager.Add(cStart + 20 * cSecond, 0.3); // slower than 0.5 kn: neither speed nor time
    averager.Add(cStart + 30 * cSecond, 6);
    EXPECT_NEAR(averager.Average(), 6, 1e-9);
    EXPECT_EQ(averager.Samples().size(), 2u);

    // 16 minutes later: cleared, and that fix adds no sample of its own.
    averager.Add(cStart + 30 * cSecond + 16 * cMinute, 6);
    EXPECT_TRUE(averager.Samples().empty());
    EXPECT_EQ(averager.Average(), 0);
    averager.Add(cStart + 40 * cSecond + 16 * cMinute, 3);
    EXPECT_NEAR(averager.Average(), 3, 1e-9);

    // A step back in time starts afresh as well.
    averager.Add(cStart, 7);
    EXPECT_TRUE(averager.Samples().empty());
    EXPECT_EQ(averager.Average(), 0);
    averager.Clear();
    averager.Add(cStart + cMinute, 7);
    EXPECT_TRUE(averager.Samples().empty()) << "the first fix after Clear only records its time";
}

TEST(SpeedAverager, DurationTexts) {
    struct TCase {
        double Hours;
        const char* Expected;
    };
    const TCase cases[] = {{0, "-"},
                           {-1, "-"},
                           {0.5, "30 min"},
                           {59.4 / 60, "59 min"},
                           {59.6 / 60, "1 uur 0 min"},
                           {1.5, "1 uur 30 min"},
                           {25, "1 dag 1 uur"},
                           {50, "2 dagen 2 uur"},
                           {23.995, "1 dag 0 uur"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Hours);
        EXPECT_EQ(HoursToDurationStr(c.Hours), QString::fromUtf8(c.Expected));
    }
}

TEST(SpeedAverager, ETASpeedFollowsTheTrackSettings) {
    TTempDir dir;
    TSettings root(dir.File(QStringLiteral("main.ini")), nullptr);
    TSettings* saved = Settings;
    Settings = &root;
    root.MyShip()->SetNominalSpeed(7.5);
    root.TrackSettings()->SetETASpeedSource(TETASpeedSource::esAverage);
    EXPECT_DOUBLE_EQ(ETASpeedFor(4.2), 4.2);
    root.TrackSettings()->SetETASpeedSource(TETASpeedSource::esNominal);
    EXPECT_DOUBLE_EQ(ETASpeedFor(4.2), 7.5) << "the nominal speed whatever the average";
    root.MyShip()->SetNominalSpeed(0);
    EXPECT_DOUBLE_EQ(ETASpeedFor(4.2), 0);
    Settings = nullptr;
    EXPECT_DOUBLE_EQ(ETASpeedFor(4.2), 4.2) << "without a settings tree";
    Settings = saved;
}
