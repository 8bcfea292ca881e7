/*
 * Checks the text side of NMEA sentences: which type, prefix, talker and traffic kind a piece of
 * text stands for, and what checksum and RMC sentence the helpers produce. The helpers are static
 * or free functions, so the tests share no state and can run in any order. Expected values are
 * written out as literals rather than computed by the code under test, except where a built
 * sentence is checked against its own checksum.
 */
#include "uNMEAUtils.h"
#include "uSentenceTypes.h"
#include "uTrafficTypes.h"

#include <QDateTime>
#include <gtest/gtest.h>

using ST = TSentenceType;

TEST(SentenceTypes, FixedSetsKeepTheirStoredMasks) {
    // These masks are stored in the source and filter files.
    EXPECT_EQ(GPS_SentenceTypes.ToMask(), 158);
    // 3072 is 2048 + 1024, so this set holds the single bit of the VDO set below plus one more.
    EXPECT_EQ(AIS_SentenceTypes.ToMask(), 3072);
    EXPECT_EQ(VDO_SentenceTypes.ToMask(), 2048);
    // 134 is 128 + 4 + 2, whereas the GPS mask 158 is 128 + 16 + 8 + 4 + 2: the navigation set
    // lies wholly inside the GPS set.
    EXPECT_EQ(NAV_SentenceTypes.ToMask(), 134);
    EXPECT_EQ(METEO_SentenceTypes.ToMask(), 4096);
}

TEST(SentenceTypes, NamesRoundTripCaseInsensitively) {
    // The cast needs the enumerators to run from 0 to SentenceTypeCount - 1 without gaps. A type
    // added inside that range is covered here without a change, and fails until it has a name of
    // its own.
    for (int i = 0; i < SentenceTypeCount; ++i) {
        const auto t = static_cast<ST>(i);
        EXPECT_EQ(TSentenceTypeHelper::FromString(TSentenceTypeHelper::ToString(t)), t);
        EXPECT_EQ(TSentenceTypeHelper::FromString(TSentenceTypeHelper::ToString(t).toLower()), t);
    }
    // A name outside the list gives stUnknown and no error, the same answer as an empty text.
    EXPECT_EQ(TSentenceTypeHelper::FromString("RMZ"), ST::stUnknown);
    EXPECT_EQ(TSentenceTypeHelper::FromString(""), ST::stUnknown);
}

TEST(SentenceTypes, FromTokenAndFromSentence) {
    struct TCase {
        const char* Text;
        ST Token;
        ST Sentence;
    } cases[] = {
        {"$GPRMC", ST::stRMC, ST::stRMC},
        {"!aivdm", ST::stVDM, ST::stVDM},
        {"$IIXDR", ST::stXDR, ST::stXDR},
        {"$WIXDR", ST::stXDR, ST::stXDR},
        {"$PGRMZ", ST::stUnknown, ST::stUnknown},
        {"GPRMC", ST::stUnknown, ST::stUnknown}, // five characters
        {"$GPRMC1", ST::stUnknown, ST::stRMC},   // seven: no token, but a sentence start
        {"#GPRMC", ST::stUnknown, ST::stRMC},    // the sentence form ignores the start character
        {"$GPGGA,123519,4807.038,N", ST::stUnknown, ST::stGGA},
        {"GPGGA,123519,4807.038,N", ST::stUnknown, ST::stUnknown}, // looks at "GA,"
        {"", ST::stUnknown, ST::stUnknown},
    };
    // FromToken accepts exactly six characters, the first being a dollar or exclamation mark.
    // FromSentence only looks at the fourth to sixth characters, so "$GPGGA,123519" gives "GGA",
    // while "GPRMC" is too short to have a sixth. Both ignore case, as "!aivdm" shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TSentenceTypeHelper::FromToken(c.Text), c.Token);
        EXPECT_EQ(TSentenceTypeHelper::FromSentence(c.Text), c.Sentence);
    }
    // A null QString has to behave like the empty text in the table.
    EXPECT_EQ(TSentenceTypeHelper::FromSentence(QString()), ST::stUnknown);
}

TEST(SentenceTypes, SetHelpers) {
    EXPECT_EQ(TSentenceTypesHelper::ToString({}), "-");
    // The names come out in the set's own order and not in the order given: VDO is passed first
    // but written last.
    EXPECT_EQ(TSentenceTypesHelper::ToString({ST::stVDO, ST::stRMC}), "RMC, VDO");
    EXPECT_EQ(TSentenceTypesHelper::ToString({ST::stVDM, ST::stGGA, ST::stRMC}), "RMC, GGA, VDM");
    EXPECT_TRUE(TSentenceTypesHelper::HasNAVSentences({ST::stGLL}));
    // GSA does not count as navigation here, and neither does VDO, although the traffic types
    // further down do file VDO under navigation data.
    EXPECT_FALSE(TSentenceTypesHelper::HasNAVSentences({ST::stGSA, ST::stVDO}));
    EXPECT_TRUE(TSentenceTypesHelper::HasVDOSentences({ST::stVDO}));
    EXPECT_FALSE(TSentenceTypesHelper::HasVDOSentences({ST::stVDM}));
}

TEST(SentenceTypes, PrefixAndTalker) {
    EXPECT_EQ(TPrefixTypeHelper::FromToken("$GPRMC"), TPrefixType::ptDollar);
    EXPECT_EQ(TPrefixTypeHelper::FromToken("!AIVDM"), TPrefixType::ptExclamation);
    // As with sentence types, a token has to be exactly six characters long: a seventh makes the
    // prefix unknown even though the dollar is there.
    EXPECT_EQ(TPrefixTypeHelper::FromToken("$GPRMCX"), TPrefixType::ptUnknown);
    EXPECT_EQ(TPrefixTypeHelper::FromToken(QString()), TPrefixType::ptUnknown);
    EXPECT_EQ(TPrefixTypeHelper::FromToken("#GPRMC"), TPrefixType::ptUnknown);
    EXPECT_EQ(TPrefixTypeHelper::ToString(TPrefixType::ptExclamation), "!");
    EXPECT_EQ(TPrefixTypeHelper::ToString(TPrefixType::ptUnknown), "unknown");
    EXPECT_EQ(TPrefixTypeHelper::FromString("unknown"), TPrefixType::ptUnknown);

    // The talker is read from a token without its start character. Five characters give the first
    // two, but a leading P yields just "P", as in "PGRMZ". Four characters are too few and give an
    // empty text.
    EXPECT_EQ(TalkerIDFromToken("GPRMC"), "GP");
    EXPECT_EQ(TalkerIDFromToken("PGRMZ"), "P");
    EXPECT_EQ(TalkerIDFromToken("GPRM"), "");
    EXPECT_EQ(TalkerIDFromToken(QString()), "");
}

TEST(TrafficTypes, FromSentenceTypeAndTexts) {
    struct TCase {
        ST Type;
        TTrafficType Traffic;
    } cases[] = {
        {ST::stRMC, TTrafficType::ttNavigationData}, {ST::stGSV, TTrafficType::ttNavigationData},
        {ST::stVDO, TTrafficType::ttNavigationData}, {ST::stVDM, TTrafficType::ttAISData},
        {ST::stMDA, TTrafficType::ttMeteoData},      {ST::stHDT, TTrafficType::ttUnknown},
        {ST::stVTG, TTrafficType::ttUnknown},        {ST::stXDR, TTrafficType::ttUnknown},
    };
    // HDT, VTG and XDR are known sentence types with no traffic type of their own, so being
    // recognised as a sentence does not imply a traffic type.
    for (const auto& c : cases) {
        SCOPED_TRACE(TSentenceTypeHelper::ToString(c.Type).toStdString());
        EXPECT_EQ(TTrafficTypeHelper::FromSentenceType(c.Type), c.Traffic);
    }
    EXPECT_EQ(TTrafficTypeHelper::ToString(TTrafficType::ttNavigationData), "Navigatie data");
    // An empty set gives an empty text here, unlike the "-" for an empty set of sentence types.
    EXPECT_EQ(TTrafficTypesHelper::ToString({}), "");
    EXPECT_EQ(TTrafficTypesHelper::ToString({TTrafficType::ttAISData, TTrafficType::ttNMEAData}),
              "NMEA data, AIS data");
}

TEST(NMEAUtils, Checksum) {
    EXPECT_EQ(CalculateChecksum(""), 0);
    // The start character is left out of the XOR, so a lone dollar gives the same 0 as no text at
    // all.
    EXPECT_EQ(CalculateChecksum("$"), 0);
    // The XOR stops at the star, or runs to the end without one.
    EXPECT_EQ(CalculateChecksum("$AB*FF"), 'A' ^ 'B');
    EXPECT_EQ(CalculateChecksum("$AB"), 'A' ^ 'B');
    // A complete sentence can be passed as it stands: the result equals the 4A after its star.
    EXPECT_EQ(CalculateChecksum("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A"), 0x4A);
    EXPECT_FALSE(IsValidNMEAStart("$GPRMC"));
    // Seven characters pass where six fail, and the last case shows that length alone is not
    // enough without a start character.
    EXPECT_TRUE(IsValidNMEAStart("$GPRMC,"));
    EXPECT_TRUE(IsValidNMEAStart("!AIVDM,"));
    EXPECT_FALSE(IsValidNMEAStart("GPRMC,,"));
}

// Latitude 52.5 becomes 52 degrees 30 minutes, "5230.0000", and longitude 4.25 becomes
// "00415.0000" with three digits for the degrees. The course is passed before the speed, but RMC
// writes the speed first: 90 and 5 come out as "5.0,90.0".
TEST(NMEAUtils, ConstructRMCSentence) {
    const TDateTime when = DateTimeFromQt(QDateTime(QDate(2024, 3, 1), QTime(12, 34, 56, 789), Qt::UTC));
    // Checksum 3E worked out by hand-independent tooling (XOR of the characters).
    EXPECT_EQ(ConstructRMCSentence(52.5, 4.25, 90, 5, when),
              "$GPRMC,123456.789,A,5230.0000,N,00415.0000,E,5.0,90.0,010324,,*3E");
    // A false flag leaves its field empty but keeps the commas, so later fields hold their
    // positions. The status stays A even with nothing filled in.
    const QString noFields = ConstructRMCSentenceFull(false, 0, false, 0, false, 0, false, 0, false, 0);
    EXPECT_TRUE(noFields.startsWith("$GPRMC,,A,,,,,,,,,*")) << noFields.toStdString();
    EXPECT_EQ(noFields.right(2).toInt(nullptr, 16), CalculateChecksum(noFields));
}

TEST(NMEAUtils, RMCMinutesThatRoundTo60CarryIntoTheDegrees) {
    // 52.9999999999 degrees is 52 degrees 59.99999994 minutes; written with four decimals
    // that must become 53 degrees 00.0000, never "5260.0000". Likewise west and south.
    const TDateTime when = DateTimeFromQt(QDateTime(QDate(1999, 12, 31), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(ConstructRMCSentence(-52.9999999999, -4.9999999999, 0, 0, when),
              "$GPRMC,000000.000,A,5300.0000,S,00500.0000,W,0.0,0.0,311299,,*0E");
    // The carry may reach the limits themselves, 90 and 180 degrees, without wrapping or changing
    // the hemisphere letter.
    const QString nearPole = ConstructRMCSentence(89.99999999, 179.99999999, 0, 0, when);
    EXPECT_TRUE(nearPole.contains(",9000.0000,N,18000.0000,E,")) << nearPole.toStdString();
}
