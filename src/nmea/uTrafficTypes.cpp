/*
 * Sorts sentence types into the kinds of traffic shown to the user and takes the display texts of
 * those kinds, single or as a set, from one table.
 */
#include "uTrafficTypes.h"

namespace {
const char* const TrafficTypeNames[TrafficTypeCount] = {"unknown", "NMEA data", "Navigatie data", "AIS data",
                                                        "Meteo data"};
}

TTrafficType TTrafficTypeHelper::FromSentenceType(TSentenceType aType) {
    // VDO is also in AIS_SentenceTypes, so this test must come first or own-ship reports would end
    // as AIS data. Types in none of the sets, such as VTG, fall through to ttUnknown.
    if (GPS_SentenceTypes.Contains(aType) || VDO_SentenceTypes.Contains(aType))
        return TTrafficType::ttNavigationData;
    if (AIS_SentenceTypes.Contains(aType))
        return TTrafficType::ttAISData;
    if (METEO_SentenceTypes.Contains(aType))
        return TTrafficType::ttMeteoData;
    return TTrafficType::ttUnknown;
}

QString TTrafficTypeHelper::ToString(TTrafficType aType) {
    const auto i = static_cast<int>(aType);
    if (i < 0 || i >= TrafficTypeCount)
        return QString();
    return QString::fromLatin1(TrafficTypeNames[i]);
}

QString TTrafficTypesHelper::ToString(TTrafficTypes aTypes) {
    QString result;
    for (int i = 0; i < TrafficTypeCount; ++i) {
        const auto t = static_cast<TTrafficType>(i);
        if (!aTypes.Contains(t))
            continue;
        if (!result.isEmpty())
            result += QStringLiteral(", ");
        result += TTrafficTypeHelper::ToString(t);
    }
    return result;
}
