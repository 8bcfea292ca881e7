/*
 * Checks the Dutch texts for travel times and ordinals against tables of inputs, with most time
 * rows placed where rounding moves a value into another form.
 */
#include "uTravelTimeText.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TravelTimeText, RoundsTheMinutesOnceBeforeSplittingThem) {
    struct TCase {
        double Hours;
        const char* Expected;
        const char* Why;
    };
    // The bands are chosen after rounding: 9.999 hours is 599.94 minutes, which becomes 600 and so
    // falls under whole hours.
    const TCase cases[] = {
        {0.75, "ca. 45 min", "under an hour: minutes only"},
        {0.999, "ca. 1 uur 0 min", "59.94 minutes round to a whole hour"},
        {1.6, "ca. 1 uur 36 min", "hours and the remaining minutes"},
        {1.999, "ca. 2 uur 0 min", "never \"1 uur 60 min\""},
        {9.999, "ca. 10 uur", "rounds into the band of whole hours"},
        {12.4, "ca. 12 uur", "from ten hours on: whole hours"},
        {0, "", "no time"},
        {-1, "", "no time"},
        {std::numeric_limits<double>::infinity(), "", "no speed"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(TravelTimeText(c.Hours), QString::fromUtf8(c.Expected)) << c.Hours;
    }
}

TEST(DutchOrdinal, FollowsTheLastTwoDigits) {
    // 11 and 18 take "de" although 1 and 8 take "ste", so the last digit alone cannot decide; 102
    // follows its 02.
    const std::pair<int, const char*> cases[] = {
        {1, "1ste"},  {2, "2de"},   {7, "7de"},    {8, "8ste"},   {9, "9de"},      {11, "11de"},
        {18, "18de"}, {19, "19de"}, {20, "20ste"}, {21, "21ste"}, {100, "100ste"}, {102, "102de"}};
    for (const auto& [number, expected] : cases)
        EXPECT_EQ(DutchOrdinal(number), QString::fromUtf8(expected)) << number;
}
