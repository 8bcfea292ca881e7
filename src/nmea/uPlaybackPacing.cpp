/*
 * Computes when each sentence of a recording is due. Plan turns the time of day into a file time
 * that runs on past midnight, then scales its distance from the anchor by the speed. Calls must
 * follow file order, as each is compared with the one before.
 */
#include "uPlaybackPacing.h"

#include <cmath>

namespace {
constexpr std::int64_t DayMs = 86400000;
constexpr std::int64_t HalfDayMs = 43200000;
} // namespace

void TPlaybackPacer::Reset() {
    *this = TPlaybackPacer();
}

TPlaybackPacer::TRelease TPlaybackPacer::Plan(std::int64_t aTimeOfDayMs, double aSpeed,
                                              std::uint64_t aNowTick) {
    if (aTimeOfDayMs < 0)
        return {};
    std::int64_t fileMs = fDayOffsetMs + aTimeOfDayMs;
    if (fLastFileMs >= 0 && fileMs < fLastFileMs) {
        // From 86399000 to 500 is a drop of over half a day, so the file time becomes 86400500,
        // 1500 ms later.
        if (fLastFileMs - fileMs > HalfDayMs) {
            // Passed midnight: the times of day start again.
            fDayOffsetMs += DayMs;
            fileMs += DayMs;
        } else {
            fAnchorSpeed = 0; // the clock of the recording stepped back: start afresh here
        }
    }
    fLastFileMs = fileMs;
    if (aSpeed <= 0) {
        // Clearing the speed makes the next positive one differ, which sets a new anchor after a
        // pause.
        fAnchorSpeed = 0;
        return {};
    }
    if (aSpeed != fAnchorSpeed) {
        fAnchorFileMs = fileMs;
        fAnchorTick = aNowTick;
        fAnchorSpeed = aSpeed;
        return {};
    }
    // Halves to even: the default rounding mode.
    const double offset = std::nearbyint(static_cast<double>(fileMs - fAnchorFileMs) / aSpeed);
    // With 3000 ms since the anchor at speed 2, the sentence is due 1500 ticks after fAnchorTick.
    const std::int64_t target = static_cast<std::int64_t>(fAnchorTick) + static_cast<std::int64_t>(offset);
    if (static_cast<std::int64_t>(aNowTick) - target > MaxLagMs) {
        fAnchorFileMs = fileMs;
        fAnchorTick = aNowTick;
        return {};
    }
    if (static_cast<std::int64_t>(aNowTick) >= target)
        return {};
    return {true, static_cast<std::uint64_t>(target)};
}
