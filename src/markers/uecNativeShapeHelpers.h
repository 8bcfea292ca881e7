#pragma once

// Geometry kinds with their Well-Known Text words.

#include <QString>

#include <cstdint>

enum class TGeometryType : std::uint8_t {
    gtNone,
    gtPoint,
    gtMultiPoint,
    gtLineString,
    gtMultiLineString,
    gtCircularString,
    gtPolygon,
    gtMultiPolygon,
    gtCurvePolygon,
    gtCompoundCurve,
    gtGeometryCollection,
};

struct TGeometryTypeHelper {
    // The word; gtCurvePolygon has none (empty text).
    static QString ToString(TGeometryType aValue);
    // The kind whose word equals the text upper-cased (a to z); gtNone for an empty or unknown
    // text. gtCurvePolygon is never the answer.
    static TGeometryType FromString(const QString& aText);
};
