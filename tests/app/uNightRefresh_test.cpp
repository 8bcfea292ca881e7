// The night refresh: armed from the wall clock for five minutes after the end of the day, and
// armed again at every firing, so it keeps to 00:05 on every night, clock changes included.

#include "TestSupport.h"
#include "uNightRefresh.h"

#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr qint64 cMinute = 60 * 1000;
constexpr qint64 cHour = 60 * cMinute;

TEST(NightRefresh, IntervalUntilFiveMinutesAfterTheEndOfTheDay) {
    const QTimeZone amsterdam("Europe/Amsterdam");
    ASSERT_TRUE(amsterdam.isValid());
    struct TCase {
        const char* Name;
        QDate Date;
        QTime Time;
        qint64 Expected;
    };
    const TCase cases[] = {
        {"armed at 23:00", {2026, 6, 10}, {23, 0}, cHour + 5 * cMinute - 1},
        {"fired at 00:05 on an ordinary day", {2026, 6, 11}, {0, 5}, 24 * cHour - 1},
        {"armed at noon", {2026, 6, 11}, {12, 0}, 12 * cHour + 5 * cMinute - 1},
        // The clocks go forward at 02:00 on the last Sunday of March: that night is an hour shorter.
        {"fired at 00:05 before spring forward", {2026, 3, 29}, {0, 5}, 23 * cHour - 1},
        {"fired at 00:05 before fall back", {2026, 10, 25}, {0, 5}, 25 * cHour - 1},
        {"just before midnight", {2026, 6, 10}, {23, 59, 59, 999}, 5 * cMinute},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(NightRefreshIntervalMs(QDateTime(c.Date, c.Time, amsterdam)), c.Expected);
    }
}

TEST(NightRefresh, RearmsForTheNextNightAfterEachFiring) {
    QTimer timer;
    int refreshed = 0;
    TNightRefresh night(timer, [&] { ++refreshed; });
    const QTimeZone amsterdam("Europe/Amsterdam");
    QDateTime now(QDate(2026, 6, 10), QTime(23, 0), amsterdam);
    night.Now = [&] { return now; };

    night.Arm();
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(night.Due(), QDateTime(QDate(2026, 6, 11), QTime(0, 4, 59, 999), amsterdam));
    // The wait is cut into steps that look at the clock again.
    EXPECT_EQ(timer.interval(), TNightRefresh::cMaxStepMs);

    // A step that ends before the moment waits the rest and refreshes nothing.
    now = now.addMSecs(TNightRefresh::cMaxStepMs);
    night.TimerFired();
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(timer.interval(), TNightRefresh::cMaxStepMs);

    // The machine slept past the moment: the next step refreshes and arms for the next night.
    now = QDateTime(QDate(2026, 6, 11), QTime(7, 30), amsterdam);
    night.TimerFired();
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(night.Due(), QDateTime(QDate(2026, 6, 12), QTime(0, 4, 59, 999), amsterdam));

    now = night.Due();
    night.TimerFired();
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(night.Due(), QDateTime(QDate(2026, 6, 13), QTime(0, 4, 59, 999), amsterdam));
    EXPECT_EQ(now.msecsTo(night.Due()), 24 * cHour);
}

} // namespace
