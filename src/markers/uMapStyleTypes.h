#pragma once

// The style enumerations of the chart component's shapes as the marker styles store them: by
// ordinal, first member 0; the ordinals are part of the layer file format and must stay as they are.

#include "uECMapTypes.h"

#include <cstdint>

// The enumerations themselves are the chart component's (uECMapTypes.h), so a style read from a
// layer file goes to a shape without conversion.

// The highest ordinal of each, for range checks when a stored ordinal is read.
template <typename E> constexpr std::int32_t MaxOrdinal();
template <> constexpr std::int32_t MaxOrdinal<TPOIShape>() {
    return 13;
}
template <> constexpr std::int32_t MaxOrdinal<TPenStyle>() {
    return 4;
}
template <> constexpr std::int32_t MaxOrdinal<TECStyleIcon>() {
    return 9;
}
template <> constexpr std::int32_t MaxOrdinal<TECLineType>() {
    return 3;
}
template <> constexpr std::int32_t MaxOrdinal<TBrushStyle>() {
    return 8;
}
template <> constexpr std::int32_t MaxOrdinal<TInfoWindowStyle>() {
    return 2;
}
template <> constexpr std::int32_t MaxOrdinal<TLabelShapeAlign>() {
    return 4;
}
template <> constexpr std::int32_t MaxOrdinal<TLabelShowOnly>() {
    return 6;
}
template <> constexpr std::int32_t MaxOrdinal<TLabelShapeType>() {
    return 5;
}
template <> constexpr std::int32_t MaxOrdinal<TLabelShapeStyle>() {
    return 2;
}
template <> constexpr std::int32_t MaxOrdinal<TLabelShapeColorType>() {
    return 4;
}
template <> constexpr std::int32_t MaxOrdinal<TLabelShapeRotation>() {
    return 2;
}
