#pragma once

// The style enumerations of the chart component's shapes, as the marker styles store them:
// by ordinal, first member 0. They are declared here until the chart component's shapes
// carry them; the ordinals are part of the layer file format and must stay as they are.

#include <cstdint>

enum class TPOIShape : std::int32_t {
    poiEllipse,
    poiStar,
    poiRect,
    poiTriangle,
    poiOwnerDraw,
    poiHexagon,
    poiDiamond,
    poiText,
    poiArrow,
    poiArrowHead,
    poiCross,
    poiDiagCross,
    poiDirectionSign,
    PoiNone,
};
enum class TPenStyle : std::int32_t { psSolid, psDot, psDash, psDashDot, psUserStyle };
enum class TECStyleIcon : std::int32_t {
    si3D,
    siFlat,
    siFlatNoBorder,
    siSVG,
    siOwnerDraw,
    siDirection,
    siText,
    siSVGPinGHole,
    siRoundSVGPinGHole,
    siSquare,
};
enum class TECLineType : std::int32_t { ltStraight, ltBezier, ltDot, ltDotLine };
enum class TBrushStyle : std::int32_t {
    bsSolid,
    bsClear,
    bsCross,
    bsDiagCross,
    bsBDiagonal,
    bsHorizontal,
    bsFDiagonal,
    bsVertical,
    bsGraphic,
};
enum class TInfoWindowStyle : std::int32_t { iwsRectangle, iwsRoundRect, iwsTransparent };

enum class TLabelShapeAlign : std::int32_t { laTop, laBottom, laLeft, laRight, laCenter };
enum class TLabelShowOnly : std::int32_t {
    lsoAll,
    lsoSelected,
    lsoPressed,
    lsoHover,
    lsoFocused,
    lsoNotMoving,
    lsoEdited,
};
enum class TLabelShapeType : std::int32_t {
    ltHint,
    ltDescription,
    ltProperty,
    ltPosition,
    ltMask,
    ltIndexOf
};
enum class TLabelShapeStyle : std::int32_t { lsRectangle, lsRoundRect, lsTransparent };
enum class TLabelShapeColorType : std::int32_t { lcColor, lcShape, lcInvertShape, lcProperty, lcContrasting };
enum class TLabelShapeRotation : std::int32_t { lsrRotation, lsrNoRotation, lsrHideRotation };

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
