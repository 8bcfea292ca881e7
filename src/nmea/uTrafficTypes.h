#pragma once

#include "uSentenceTypes.h"

#include <QString>
#include <cstdint>

// The kinds of traffic a source delivers, shown to the user as they are named here.
enum class TTrafficType : std::uint8_t { ttUnknown, ttNMEAData, ttNavigationData, ttAISData, ttMeteoData };
constexpr int TrafficTypeCount = 5;

using TTrafficTypes = TSet<TTrafficType, std::uint8_t>;

struct TTrafficTypeHelper {
    // Own-ship AIS reports (VDO) count as navigation data, other AIS reports (VDM) as AIS.
    static TTrafficType FromSentenceType(TSentenceType aType);
    static QString ToString(TTrafficType aType);
};

struct TTrafficTypesHelper {
    // Empty for the empty set, else the texts in ordinal order joined by ", ".
    static QString ToString(TTrafficTypes aTypes);
};
