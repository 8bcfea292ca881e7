#include "uPlaybackPacing.h"

#include <gtest/gtest.h>

namespace {
constexpr std::int64_t H = 3600000, M = 60000, S = 1000;
}

// Playing a recording at a speed: each timed sentence is due at its recorded offset from the
// first one, divided by the speed, measured on the pacer's ticks, whatever the sleeps did.
TEST(PlaybackPacer, KeepsTheRecordedPacingAtSpeed1And10) {
    const std::int64_t times[] = {12 * H, 12 * H + 1 * S, 12 * H + 2 * S, 12 * H + 10 * S, 12 * H + 70 * S};
    for (double speed : {1.0, 10.0}) {
        SCOPED_TRACE(speed);
        TPlaybackPacer pacer;
        std::uint64_t tick = 5000;
        auto first = pacer.Plan(times[0], speed, tick);
        EXPECT_FALSE(first.Wait); // the first one anchors and goes at once
        for (std::size_t i = 1; i < std::size(times); ++i) {
            const auto release = pacer.Plan(times[i], speed, tick);
            const std::uint64_t due = 5000 + static_cast<std::uint64_t>((times[i] - times[0]) / speed);
            ASSERT_TRUE(release.Wait);
            EXPECT_EQ(release.TargetTick, due);
            // The reader overslept a little; the next target still comes from the anchor.
            tick = release.TargetTick + 7;
        }
    }
}

TEST(PlaybackPacer, SentencesWithoutTimeOrWithoutSpeedGoAtOnce) {
    TPlaybackPacer pacer;
    EXPECT_FALSE(pacer.Plan(-1, 1.0, 0).Wait);
    EXPECT_EQ(pacer.AnchorSpeed(), 0.0); // untimed sentences leave the anchor alone
    EXPECT_FALSE(pacer.Plan(10 * S, 1.0, 0).Wait);
    EXPECT_TRUE(pacer.Plan(20 * S, 1.0, 0).Wait);
    EXPECT_FALSE(pacer.Plan(-1, 1.0, 0).Wait); // follows a timed one without delay
    for (double speed : {0.0, -1.0}) {
        EXPECT_FALSE(pacer.Plan(30 * S, speed, 0).Wait);
        EXPECT_EQ(pacer.AnchorSpeed(), 0.0);
    }
}

TEST(PlaybackPacer, SpeedTwoHalvesTheGapsAndAChangeReanchors) {
    TPlaybackPacer pacer;
    pacer.Plan(0, 2.0, 100);
    auto r = pacer.Plan(10 * S, 2.0, 100);
    ASSERT_TRUE(r.Wait);
    EXPECT_EQ(r.TargetTick, 100u + 5000u);
    // A new speed: this sentence goes at once and anchors again.
    EXPECT_FALSE(pacer.Plan(20 * S, 4.0, 3000).Wait);
    r = pacer.Plan(28 * S, 4.0, 3000);
    ASSERT_TRUE(r.Wait);
    EXPECT_EQ(r.TargetTick, 3000u + 2000u);
}

TEST(PlaybackPacer, RoundsHalvesToEven) {
    TPlaybackPacer pacer;
    pacer.Plan(0, 2000.0, 0);
    // 5000 ms / 2000 = 2.5 -> 2; 7000 / 2000 = 3.5 -> 4.
    EXPECT_EQ(pacer.Plan(5 * S, 2000.0, 0).TargetTick, 2u);
    EXPECT_EQ(pacer.Plan(7 * S, 2000.0, 0).TargetTick, 4u);
}

TEST(PlaybackPacer, MidnightStepBackAndLag) {
    {
        SCOPED_TRACE("across midnight");
        TPlaybackPacer pacer;
        pacer.Plan(23 * H + 59 * M + 50 * S, 1.0, 0);
        auto r = pacer.Plan(10 * S, 1.0, 0); // 00:00:10, twenty seconds later
        ASSERT_TRUE(r.Wait);
        EXPECT_EQ(r.TargetTick, 20000u);
        EXPECT_EQ(pacer.DayOffsetMs(), 24 * H);
    }
    {
        SCOPED_TRACE("one hour back");
        TPlaybackPacer pacer;
        pacer.Plan(12 * H, 1.0, 0);
        EXPECT_FALSE(pacer.Plan(11 * H, 1.0, 10).Wait); // re-anchors instead of waiting
        EXPECT_EQ(pacer.DayOffsetMs(), 0);
        auto r = pacer.Plan(11 * H + 3 * S, 1.0, 10);
        ASSERT_TRUE(r.Wait);
        EXPECT_EQ(r.TargetTick, 3010u);
    }
    {
        SCOPED_TRACE("after a long pause");
        TPlaybackPacer pacer;
        pacer.Plan(0, 1.0, 0);
        // Due at 1000, it is 61000: more than 2 s late, so it goes now and anchors here.
        EXPECT_FALSE(pacer.Plan(1 * S, 1.0, 61000).Wait);
        EXPECT_EQ(pacer.AnchorTick(), 61000u);
        EXPECT_EQ(pacer.Plan(2 * S, 1.0, 61000).TargetTick, 62000u);
        // Late by less than 2 s: released at once, the anchor stays.
        EXPECT_FALSE(pacer.Plan(3 * S, 1.0, 64500).Wait);
        EXPECT_EQ(pacer.AnchorTick(), 61000u);
    }
}
