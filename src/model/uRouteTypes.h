#pragma once

// Enumerations and records that travel with a route: its transient states, the exchange
// formats and naming conventions of import and export, the result of the last import and
// the roles of route markers on the map.

#include "uSet.h"

#include <QString>
#include <cstdint>

enum class TRouteState { rsImporting, rsExporting, rsRestoringFromTrash };
using TRouteStates = TSet<TRouteState>;

enum class TRouteConvention { rcNone, rcZevro };
enum class TRouteFormat { rfNone, rfKML, rfKMZ, rfGPX };

// The last two kinds are ours: an import refuses a file far larger than any route and a
// document that is not well-formed XML, and says so instead of reading half of it.
enum class TRouteImportErrorKind {
    rieNone,
    rieUnknown,
    rieFileNotFound,
    rieUnsupportedFormat,
    rieReadFailed,
    rieInvalidKMZ,
    rieKMLMissing,
    rieKMLNotFirst,
    rieNoRoute,
    rieNoPoints,
    rieTooFewPoints,
    rieInvalidPoint,
    rieTooLarge,
    rieInvalidXML
};

struct TRouteImportError {
    TRouteImportErrorKind Kind = TRouteImportErrorKind::rieNone;
    int32_t PointIndex = 0; // 1-based index of the offending point, 0 when none

    bool operator==(const TRouteImportError&) const = default;
};

enum class TPointType { bveNone, bveBegin, bveVia, bveEnd, bveRoute };

// TRouteFormatHelper.ToString: "KML", "KMZ", "GPX", else "-".
QString ToString(TRouteFormat aValue);
// TRouteConventionHelper.ToString: "generic", "Zevro", else "-".
QString ToString(TRouteConvention aValue);
// TPointTypeHelper.ToString: the member names, "-" for bveNone.
QString ToString(TPointType aValue);
// TPointTypeHelper.FromString: exact, case-sensitive match; bveNone otherwise.
TPointType TPointTypeFromString(const QString& aValue);
