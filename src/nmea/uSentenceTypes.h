#pragma once

#include "uSet.h"

#include <QString>
#include <cstdint>

// The NMEA 0183 sentence types the program knows. The ordinals are stored (as bits of
// a 16-bit mask) in the source and filter files, so the order never changes.
enum class TSentenceType : std::uint8_t {
    stUnknown,
    stRMC,
    stGGA,
    stGSA,
    stGSV,
    stVTG,
    stZDA,
    stGLL,
    stHDT,
    stTXT,
    stVDM,
    stVDO,
    stMDA,
    stXDR
};
constexpr int SentenceTypeCount = 14;

using TSentenceTypes = TSet<TSentenceType, std::uint16_t>;

// The start character of a sentence.
enum class TPrefixType : std::uint8_t { ptUnknown, ptDollar, ptExclamation };

// Sentence types by purpose.
inline constexpr TSentenceTypes GPS_SentenceTypes{TSentenceType::stRMC, TSentenceType::stGGA,
                                                  TSentenceType::stGSA, TSentenceType::stGSV,
                                                  TSentenceType::stGLL};
inline constexpr TSentenceTypes AIS_SentenceTypes{TSentenceType::stVDM, TSentenceType::stVDO};
inline constexpr TSentenceTypes VDO_SentenceTypes{TSentenceType::stVDO};
inline constexpr TSentenceTypes NAV_SentenceTypes{TSentenceType::stRMC, TSentenceType::stGGA,
                                                  TSentenceType::stGLL};
inline constexpr TSentenceTypes METEO_SentenceTypes{TSentenceType::stMDA};

// The characters that open a sentence: "$" for ordinary sentences, "!" for encapsulated
// (AIS) ones.
inline constexpr char16_t NMEAStartDollar = u'$';
inline constexpr char16_t NMEAStartExclamation = u'!';
inline constexpr bool IsNMEAStartChar(char16_t c) {
    return c == NMEAStartDollar || c == NMEAStartExclamation;
}

struct TSentenceTypeHelper {
    static QString ToString(TSentenceType aType);
    // Case-insensitive match on the name texts; stUnknown when nothing matches.
    static TSentenceType FromString(const QString& aValue);
    // For an address field such as "$GPRMC": six characters starting with "$" or "!".
    static TSentenceType FromToken(const QString& aToken);
    // For a whole sentence: characters 4 to 6, whatever the first character is.
    static TSentenceType FromSentence(const QString& aSentence);
};

struct TSentenceTypesHelper {
    static bool HasNAVSentences(TSentenceTypes aTypes);
    static bool HasVDOSentences(TSentenceTypes aTypes);
    // "-" for the empty set, else the names in ordinal order joined by ", ".
    static QString ToString(TSentenceTypes aTypes);
};

struct TPrefixTypeHelper {
    static QString ToString(TPrefixType aType);
    static TPrefixType FromString(const QString& aValue);
    static TPrefixType FromToken(const QString& aToken);
};

// The talker of an address field given without its start character ("GPRMC"): "P" for
// proprietary sentences, else its first two characters when it is long enough.
QString TalkerIDFromToken(const QString& aToken);
