#pragma once

// Plain types of the chart component that the rest of the program stores or passes around:
// positions, tile identities and the enumerations whose ordinals end up in layer files and
// settings texts. The member order of every enumeration is part of those files: append only.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

struct TLatLng {
    double Latitude = 0;
    double Longitude = 0;
};

// One tile of one layer: z is the zoom level, x and y the slippy-map tile indices.
struct TTileKey {
    int Layer = 0; // the map's own number of the tile layer (its base chart or an overlay)
    int Z = 0;
    int X = 0;
    int Y = 0;
    bool operator==(const TTileKey&) const = default;
};

struct TTileKeyHash {
    std::size_t operator()(const TTileKey& aKey) const noexcept {
        std::uint64_t h = static_cast<std::uint32_t>(aKey.Layer);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(aKey.Z);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(aKey.X);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(aKey.Y);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// Tile-server kinds the program names. Settings hold them by name (read ignoring case); a name
// the program does not know reads as tsNone, which shows no base chart.
enum class TTileServer { tsNone, tsOSM, tsOwnerDraw, tsArcGisWorldImagery, tsAzure };
QString ToString(TTileServer aValue);
TTileServer TTileServerFromString(const QString& aName, TTileServer aFallback = TTileServer::tsNone);

enum class TStreamType { stNone, stPng, stJpeg, stGeoJSON, stVMT, stPBF };
// The file extension the file cache gives tiles of this type (with the dot; empty for stNone).
QString StreamTypeExtension(TStreamType aValue);

enum class TTileThreads { ttOne, ttTwo, ttThree, ttFour };

enum class TMeasureSystem { msMetric, msImperial, msNautical };

enum class TPOIShape {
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
    PoiNone
};
enum class TPenStyle { psSolid, psDot, psDash, psDashDot, psUserStyle };
enum class TECStyleIcon {
    si3D,
    siFlat,
    siFlatNoBorder,
    siSVG,
    siOwnerDraw,
    siDirection,
    siText,
    siSVGPinGHole,
    siRoundSVGPinGHole,
    siSquare
};
enum class TECLineType { ltStraight, ltBezier, ltDot, ltDotLine };
enum class TBrushStyle {
    bsSolid,
    bsClear,
    bsCross,
    bsDiagCross,
    bsBDiagonal,
    bsHorizontal,
    bsFDiagonal,
    bsVertical,
    bsGraphic
};
enum class TInfoWindowStyle { iwsRectangle, iwsRoundRect, iwsTransparent };
enum class TLabelShapeAlign { laTop, laBottom, laLeft, laRight, laCenter };
enum class TLabelShapeType { ltHint, ltDescription, ltProperty, ltPosition, ltMask, ltIndexOf };
enum class TLabelShowOnly { lsoAll, lsoSelected, lsoPressed, lsoHover, lsoFocused, lsoNotMoving, lsoEdited };
enum class TLabelShapeStyle { lsRectangle, lsRoundRect, lsTransparent };
enum class TLabelShapeColorType { lcColor, lcShape, lcInvertShape, lcProperty, lcContrasting };
enum class TLabelShapeRotation { lsrRotation, lsrNoRotation, lsrHideRotation };
// TClusterStyle lives with the clusters (uECCluster.h).
enum class TPathChange { pcDelete, pcAdd, pcMove, pcNone };

// Layer files and settings texts hold these enumerations as ordinals; an ordinal outside the
// range (a damaged or newer file) is clamped to the nearest member rather than trusted.
template <class E, E Last> E EnumFromOrdinal(int aOrdinal) {
    const int last = static_cast<int>(Last);
    return static_cast<E>(aOrdinal < 0 ? 0 : (aOrdinal > last ? last : aOrdinal));
}

// The pack-wide default colour of shapes (ARGB).
inline constexpr std::uint32_t cDefaultShapeColor = 0xFFCD5C5C;
