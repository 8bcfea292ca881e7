// Elapsed times in words, and seconds as a date-time.
#include "uDateTimeUtils.h"
#include "uTimeUtils.h"

#include <gtest/gtest.h>

TEST(uDateTimeUtils, DurationToString) {
    const TDateTime now = 45000.5;
    constexpr double minute = 1.0 / 1440, hour = 1.0 / 24;
    struct TCase {
        double elapsed;
        const char* text;
    } cases[] = {
        {1 + 5 * minute, "1 dag, 5 minuten"},
        {30.0 / 86400, "< 1 minuut"},
        {2 + 3 * hour + minute, "2 dagen, 3 uren, 1 minuut"},
        {hour, "1 uur"},
        {2 * hour + 2 * minute, "2 uren, 2 minuten"},
        {3, "3 dagen"},
        {1 - 0.0000000001, "1 dag"}, // a hair short of a day is a day, not "23 uren, 59 minuten"
        {0, "-"},
        {-1, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DurationToString(now, now - c.elapsed), QString::fromUtf8(c.text));
    }
}

TEST(uTimeUtils, SecondsToTime) {
    EXPECT_DOUBLE_EQ(SecondsToTime(90061), 1 + (3600 + 60 + 1) / 86400.0);
    EXPECT_EQ(SecondsToTime(0), 0);
    EXPECT_DOUBLE_EQ(SecondsToTime(86399), 86399 / 86400.0);
    EXPECT_DOUBLE_EQ(SecondsToTime(4294967295u), 49710 + 23295 / 86400.0);
}
