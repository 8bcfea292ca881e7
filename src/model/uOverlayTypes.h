#pragma once

#include <cstdint>

// The kind of a tile server of the chart: a base map, a data set, or a transparent overlay
// drawn over the base map. Stored as its ordinal.
enum class TOverlayType : std::uint8_t { otNone, otMap, otDataset, otOverlay };
