/*
 * Converts NMEA sentence types and start characters to text and back through two name tables
 * indexed by enum ordinal. The text-to-type lookups for sentences end in one shared scan of the
 * table, and text that matches no entry comes back as the unknown type. The set helpers build on
 * these for membership tests and display text.
 */
#include "uSentenceTypes.h"

namespace {
// Indexed by the ordinal of TSentenceType, so a name must stand at the position of its enumerator:
// RMC is entry 1 because stRMC is 1.
const char* const SentenceTypeNames[SentenceTypeCount] = {
    "Unknown", "RMC", "GGA", "GSA", "GSV", "VTG", "ZDA", "GLL", "HDT", "TXT", "VDM", "VDO", "MDA", "XDR"};
const char* const PrefixTypeNames[3] = {"unknown", "$", "!"};
} // namespace

QString TSentenceTypeHelper::ToString(TSentenceType aType) {
    const auto i = static_cast<int>(aType);
    if (i < 0 || i >= SentenceTypeCount)
        return QString();
    return QString::fromLatin1(SentenceTypeNames[i]);
}

namespace {
// Asked for every sentence on several threads: compares in place, without copies.
TSentenceType SentenceTypeOf(QStringView aValue) {
    for (int i = 0; i < SentenceTypeCount; ++i)
        if (aValue.compare(QLatin1StringView(SentenceTypeNames[i]), Qt::CaseInsensitive) == 0)
            return static_cast<TSentenceType>(i);
    return TSentenceType::stUnknown;
}
} // namespace

TSentenceType TSentenceTypeHelper::FromString(const QString& aValue) {
    return SentenceTypeOf(aValue);
}

TSentenceType TSentenceTypeHelper::FromToken(const QString& aToken) {
    if (aToken.size() != 6 || !IsNMEAStartChar(aToken[0].unicode()))
        return TSentenceType::stUnknown;
    // In "$GPRMC" the three characters from index 3 are "RMC"; the two before them are the talker.
    return SentenceTypeOf(QStringView(aToken).mid(3, 3));
}

TSentenceType TSentenceTypeHelper::FromSentence(const QString& aSentence) {
    if (aSentence.size() < 6)
        return TSentenceType::stUnknown;
    return SentenceTypeOf(QStringView(aSentence).mid(3, 3));
}

bool TSentenceTypesHelper::HasNAVSentences(TSentenceTypes aTypes) {
    return !(aTypes * NAV_SentenceTypes).IsEmpty();
}

bool TSentenceTypesHelper::HasVDOSentences(TSentenceTypes aTypes) {
    return aTypes.Contains(TSentenceType::stVDO);
}

QString TSentenceTypesHelper::ToString(TSentenceTypes aTypes) {
    if (aTypes.IsEmpty())
        return QStringLiteral("-");
    QString result;
    for (int i = 0; i < SentenceTypeCount; ++i) {
        const auto t = static_cast<TSentenceType>(i);
        if (!aTypes.Contains(t))
            continue;
        if (!result.isEmpty())
            result += QStringLiteral(", ");
        result += TSentenceTypeHelper::ToString(t);
    }
    return result;
}

QString TPrefixTypeHelper::ToString(TPrefixType aType) {
    const auto i = static_cast<int>(aType);
    if (i < 0 || i > 2)
        return QString();
    return QString::fromLatin1(PrefixTypeNames[i]);
}

TPrefixType TPrefixTypeHelper::FromString(const QString& aValue) {
    const QString upper = aValue.toUpper();
    for (int i = 0; i < 3; ++i)
        if (upper == QLatin1StringView(PrefixTypeNames[i]))
            return static_cast<TPrefixType>(i);
    return TPrefixType::ptUnknown;
}

TPrefixType TPrefixTypeHelper::FromToken(const QString& aToken) {
    // Only a complete address field counts here: "$GPRMC" gives ptDollar, while a lone "$" gives
    // ptUnknown although FromString would accept it.
    if (aToken.size() != 6)
        return TPrefixType::ptUnknown;
    return FromString(aToken.left(1));
}

QString TalkerIDFromToken(const QString& aToken) {
    if (aToken.isEmpty())
        return QString();
    // Tested before the length, so "PGRME" gives "P" and not "PG". "GPRMC" gives "GP"; "GPRM" is
    // too short and gives an empty text.
    if (aToken[0] == u'P')
        return QStringLiteral("P");
    if (aToken.size() >= 5)
        return aToken.left(2);
    return QString();
}
