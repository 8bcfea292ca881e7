#pragma once

#include <cstdint>

// The pacing of a recording played back by its own time stamps. Each timed sentence gets the
// tick at which it is due, measured from an anchor (a file time, the tick it was released at
// and the speed then), so rounding and sleep overshoot never add up over a long file. The
// pacer holds no clock: the caller passes the current tick, which keeps it testable on
// recorded times alone.
class TPlaybackPacer {
public:
    struct TRelease {
        bool Wait = false;            // false: release at once
        std::uint64_t TargetTick = 0; // when Wait: release once the tick reaches this
    };

    // aTimeOfDayMs: the sentence's time of day in ms, or a negative number for a sentence
    // without a time (released at once, the anchor untouched).
    TRelease Plan(std::int64_t aTimeOfDayMs, double aSpeed, std::uint64_t aNowTick);
    void Reset();

    std::int64_t AnchorFileMs() const { return fAnchorFileMs; }
    std::uint64_t AnchorTick() const { return fAnchorTick; }
    double AnchorSpeed() const { return fAnchorSpeed; }
    std::int64_t LastFileMs() const { return fLastFileMs; }
    std::int64_t DayOffsetMs() const { return fDayOffsetMs; }

    // A playback that lags more than this behind re-anchors instead of racing to catch up.
    static constexpr std::int64_t MaxLagMs = 2000;

private:
    std::int64_t fAnchorFileMs = 0;
    std::uint64_t fAnchorTick = 0;
    double fAnchorSpeed = 0; // 0: no anchor
    std::int64_t fLastFileMs = -1;
    std::int64_t fDayOffsetMs = 0;
};
