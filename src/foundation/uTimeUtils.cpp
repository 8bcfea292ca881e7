/*
 * Converts a count of seconds to days with a fraction: 129600 gives 1.5.
 */
#include "uTimeUtils.h"

TDateTime SecondsToTime(std::uint32_t aSeconds) {
    const std::uint32_t days = aSeconds / 86400;
    const std::uint32_t rest = aSeconds % 86400;
    const std::uint32_t h = rest / 3600, m = rest % 3600 / 60, s = rest % 60;
    return days + (h * 3600.0 + m * 60.0 + s) / 86400.0;
}
