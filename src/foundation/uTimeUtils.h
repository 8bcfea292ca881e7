#pragma once

#include "uDateTime.h"

#include <cstdint>

// A date-time worth that many seconds: whole days plus the time of day of the remainder.
TDateTime SecondsToTime(std::uint32_t aSeconds);
