#pragma once

// The point of a marker image that sits on the marker's position. The state pictures of a
// layer (TGroupBitmapState) live with the layer kinds.

#include "uMarkerTypes.h"

#include <cstdint>

enum class TAnchorType : std::uint8_t {
    atNone,
    atTopLeft,
    atTopCenter,
    atTopRight,
    atCenterLeft,
    atCenter,
    atCenterRight,
    atBottomLeft,
    atBottomCenter,
    atBottomRight,
};

struct TGroupBitmapStateHelper {
    static int ToInteger(TGroupBitmapState aValue) { return static_cast<int>(aValue); }
};
