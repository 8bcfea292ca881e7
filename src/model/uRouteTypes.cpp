/*
 * Gives the route enumerations their text forms and reads a point type back from its text.
 */
#include "uRouteTypes.h"

QString ToString(TRouteFormat aValue) {
    switch (aValue) {
    case TRouteFormat::rfKML:
        return QStringLiteral("KML");
    case TRouteFormat::rfKMZ:
        return QStringLiteral("KMZ");
    case TRouteFormat::rfGPX:
        return QStringLiteral("GPX");
    // Covers rfNone as well as values outside the enumeration.
    default:
        return QStringLiteral("-");
    }
}

QString ToString(TRouteConvention aValue) {
    switch (aValue) {
    case TRouteConvention::rcNone:
        return QStringLiteral("generic");
    case TRouteConvention::rcZevro:
        return QStringLiteral("Zevro");
    }
    // Reached only by a value that is no enumerator, as the switch handles both.
    return QStringLiteral("-");
}

QString ToString(TPointType aValue) {
    switch (aValue) {
    case TPointType::bveBegin:
        return QStringLiteral("bveBegin");
    case TPointType::bveVia:
        return QStringLiteral("bveVia");
    case TPointType::bveEnd:
        return QStringLiteral("bveEnd");
    case TPointType::bveRoute:
        return QStringLiteral("bveRoute");
    default:
        return QStringLiteral("-");
    }
}

TPointType TPointTypeFromString(const QString& aValue) {
    // Matching through ToString keeps both directions in step, but a new point type must be added
    // to this list to be readable. "bveVia" gives bveVia, "bvevia" gives bveNone.
    for (TPointType t : {TPointType::bveNone, TPointType::bveBegin, TPointType::bveVia, TPointType::bveEnd,
                         TPointType::bveRoute}) {
        if (ToString(t) == aValue)
            return t;
    }
    return TPointType::bveNone;
}
