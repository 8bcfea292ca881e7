// Display strings for speeds, distances, bearings and dates, and typed integer lists.
#include "uSharedUtils.h"

#include "TPUMar1.h"
#include "uSharedFormatSettings.h"

#include <gtest/gtest.h>

#include <QDate>

// The input is in knots and is converted for suKMH: 10 knots are 18.52 km/h, shown as 18,5. Half a
// knot is 0.926 km/h and appears in metres as 926 m/hr. A speed of 0 gives a dash without a unit.
TEST(uSharedUtils, SpeedToString) {
    using enum TLanguage;
    struct TCase {
        double speed;
        TMask mask;
        TUnitSpeed unit;
        TLanguage language;
        const char* text;
    } cases[] = {
        {0, TMask::CCc, TUnitSpeed::suKnots, lngEnglish, "-"},
        {5.25, TMask::CCc, TUnitSpeed::suKnots, lngEnglish, "5,3 kn"}, // Dutch separators, English unit
        {5.25, TMask::CCcc, TUnitSpeed::suKnots, lngFrench, "5,25 nd"},
        {12.6, TMask::CC, TUnitSpeed::suKnots, lngDutch, "13 kn"},
        {1234.5, TMask::CCc, TUnitSpeed::suKnots, lngDutch, "1.234,5 kn"},
        {0.5, TMask::CC, TUnitSpeed::suKMH, lngDutch, "926 m/hr"},
        {10, TMask::CCc, TUnitSpeed::suKMH, lngDanish, "18,5 km/t"},
        {10, TMask::DDD, TUnitSpeed::suKMH, lngGerman, "19 km/h"}, // no speed mask: no decimals
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SpeedToString(c.speed, c.mask, c.unit, c.language), QString::fromUtf8(c.text));
    }
}

// The input is in nautical miles, and 0.25 of them are 0.463 km, shown as 463 mtr. The decimals
// shrink as the number grows: two up to and including 10, one up to and including 100, none above.
// That is why 10 gives 10,00 but 10.04 gives 10,0.
TEST(uSharedUtils, DistanceToString) {
    using enum TLanguage;
    struct TCase {
        double distance;
        TUnitDistance unit;
        TLanguage language;
        const char* text;
    } cases[] = {
        {0, TUnitDistance::duMile, lngDutch, "-"},
        {0.25, TUnitDistance::duKM, lngEnglish, "463 mtr"},
        {150, TUnitDistance::duMile, lngDutch, "150 NM"},
        {1234.5, TUnitDistance::duMile, lngEnglish, "1.235 NM"},
        {100, TUnitDistance::duMile, lngEnglish, "100,0 NM"},
        {10, TUnitDistance::duMile, lngEnglish, "10,00 NM"},
        {10.04, TUnitDistance::duMile, lngEnglish, "10,0 NM"},
        {1.5, TUnitDistance::duMile, lngEnglish, "1,50 NM"},
        {60, TUnitDistance::duKM, lngGerman, "111 KM"},
        {1, TUnitDistance::duKM, lngGerman, "1,85 KM"},
        {123456.7, TUnitDistance::duMile, lngEnglish, "123.457 NM"}, // six significant digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DistanceToString(c.distance, c.unit, c.language), QString::fromUtf8(c.text));
    }
}

TEST(uSharedUtils, BearingStrings) {
    // DDD pads with blanks to three places, while the masks with decimals do not pad.
    EXPECT_EQ(BearingToString(5, TMask::DDD, TLanguage::lngEnglish), QString::fromUtf8("  5 °"));
    EXPECT_EQ(BearingToString(5.25, TMask::DDDd, TLanguage::lngDutch), QString::fromUtf8("5,3 °"));
    // Rounding up to a full circle stays 360.00 and does not wrap to 0.
    EXPECT_EQ(BearingToString(359.999, TMask::DDDdd, TLanguage::lngEnglish), QString::fromUtf8("360.00 °"));
    EXPECT_EQ(BearingToString(123, TMask::DDD, TLanguage::lngNone), QString::fromUtf8("123 °"));
    // A mask that is not for bearings gives an empty text instead of a default format.
    EXPECT_TRUE(BearingToString(5, TMask::CC, TLanguage::lngEnglish).isEmpty());
    // One degree of latitude due north: course 0 and 60 nautical miles.
    EXPECT_EQ(BearingAndDistanceString(52, 4, 53, 4, TMask::DDD, TUnitDistance::duMile, TLanguage::lngDutch),
              QString::fromUtf8("  0 ° 60,0 NM"));
    // Between two equal points the bearing is 0, and the zero distance becomes the dash of
    // DistanceToString.
    EXPECT_EQ(BearingAndDistanceString(52, 4, 52, 4, TMask::DDD, TUnitDistance::duMile, TLanguage::lngDutch),
              QString::fromUtf8("  0 ° -"));
}

TEST(uSharedUtils, DatesAndFormatSettings) {
    const TDateTime moment = DateTimeFromQt(QDateTime(QDate(2024, 5, 1), QTime(9, 5)));
    EXPECT_EQ(GetDateStr(moment, QStringLiteral("nl")), QStringLiteral("1 mei 2024"));
    EXPECT_EQ(GetDateStr(moment, QStringLiteral("en")), QStringLiteral("1 May 2024"));
    EXPECT_EQ(GetTimeStr(moment, QStringLiteral("de")), QStringLiteral("09:05"));
    // The flag selects the two-digit year.
    EXPECT_EQ(GetDateTimeStr(moment, QStringLiteral("en"), true), QStringLiteral("1 May 24 (09:05)"));
    EXPECT_EQ(GetDateTimeStr(moment, QStringLiteral("nl"), false), QStringLiteral("1 mei 2024 (09:05)"));
    // A code of no language falls back to the Dutch settings rather than empty names.
    EXPECT_EQ(GetDateStr(moment, QStringLiteral("xx")), QStringLiteral("1 mei 2024"));
    // Only the day and the time are pinned here, and the text between them is left open.
    EXPECT_FALSE(DT2Str(moment).isEmpty());
    EXPECT_TRUE(DT2Str(moment).startsWith(QStringLiteral("1 ")));
    EXPECT_TRUE(DT2Str(moment).endsWith(QStringLiteral(", (09:05)")));

    // Of these three languages English has its own output settings, while German and lngNone share
    // the Dutch ones.
    EXPECT_TRUE(FS_Output_For(TLanguage::lngEnglish) == uSharedFormatSettings::FS_Output_EN());
    EXPECT_TRUE(FS_Output_For(TLanguage::lngGerman) == uSharedFormatSettings::FS_Output_NL());
    EXPECT_TRUE(FS_Output_For(TLanguage::lngNone) == uSharedFormatSettings::FS_Output_NL());
}

// Quotes, commas, semicolons and white space separate the numbers, and words are skipped. Both
// "$10" and "0x1F" are read as hexadecimal, giving 16 and 31.
TEST(uSharedUtils, ParseIntegerArray) {
    struct TCase {
        const char* text;
        std::vector<std::int32_t> values;
    } cases[] = {
        {"\"12, 15;abc 20\"", {12, 15, 20}},
        {"'1 2'", {1, 2}},
        {" 7\t8\r\n9 ", {7, 8, 9}},
        {"$10,0x1F,-3", {16, 31, -3}},
        {"\"", {}},
        {"", {}},
        {"a b c", {}},
        {"99999999999 5", {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Comparing whole vectors also fixes the order, which has to be that of the text.
        EXPECT_EQ(ParseIntegerArray(QString::fromUtf8(c.text)), c.values);
    }
}
