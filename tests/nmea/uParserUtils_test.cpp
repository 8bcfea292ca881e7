/*
 * Checks the text parsers, from single time, date, coordinate and number fields up to timestamps
 * and position fixes of whole sentences. Several parsers come in a raising form, whose exact
 * message is compared, and a Try form that answers false. Rows of bad input are run through both,
 * so the two forms must refuse the same text. Times are fractions of a day and dates are whole
 * days, and the helpers Time and Date work out the expected values without the parsers.
 */
#include "uParserUtils.h"

#include <QDate>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// An empty string stands for "nothing raised". The parsers' errors must be EQuillError or derive
// from it, or they escape from here and fail the test.
template <typename F> QString MessageOf(F&& aCall) {
    try {
        aCall();
    } catch (const EQuillError& e) {
        return e.Message();
    }
    return QString();
}

// Gives the part of the day that has passed: 12:35:19 is 45319 seconds, and 45319 / 86400 is about
// 0.52453.
double Time(int h, int m, int s) {
    return (h * 3600 + m * 60 + s) / 86400.0;
}
// Counts days from 30 December 1899, so 1 January 1900 is day 2.
double Date(int y, int m, int d) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
}
} // namespace

TEST(ParserUtils, Timestamps) {
    EXPECT_DOUBLE_EQ(ParseTimestamp("123519"), Time(12, 35, 19));
    // The fraction of a second is dropped, not rounded: .75 still gives second 19.
    EXPECT_DOUBLE_EQ(ParseTimestamp("123519.75"), Time(12, 35, 19));
    EXPECT_DOUBLE_EQ(ParseTimestamp("000000"), 0.0);
    // Length is judged first, then the digits, then the ranges. "-12519" has the right length, but
    // its sign is refused although "-1" would read as a number. Second 60 is out of range, so a
    // leap second is refused too.
    struct TCase {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"12351", "Invalid timestamp format: \"12351\""},
        {"", "Invalid timestamp format: \"\""},
        {"246000", "Out-of-range time values in \"246000\""},
        {"125960", "Out-of-range time values in \"125960\""},
        {"12a519", "Invalid timestamp value: \"12a519\""},
        {"-12519", "Invalid timestamp value: \"-12519\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(MessageOf([&] { ParseTimestamp(c.Text); }), c.Message);
        TTime t = 7;
        EXPECT_FALSE(TryParseTimestamp(c.Text, t));
    }
}

TEST(ParserUtils, Datestamps) {
    // Two-digit years land in the 2000s, even 94, which gives 2094 and not 1994.
    EXPECT_DOUBLE_EQ(ParseDatestamp("230394"), Date(2094, 3, 23));
    EXPECT_DOUBLE_EQ(ParseDatestamp("290224"), Date(2024, 2, 29));
    // "290223" has a usual day and month but fails because 2023 has no 29 February, while the same
    // day in 2024 is accepted above. The last three rows cover day 0 with month 13, month 13
    // alone, and month 0.
    struct TCase {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"23039", "Invalid datestamp format: \"23039\""},
        {"2303x4", "Invalid datestamp value: \"2303x4\""},
        {"290223", "Out-of-range date values in \"290223\""},
        {"001324", "Out-of-range date values in \"001324\""},
        {"011324", "Out-of-range date values in \"011324\""},
        {"010024", "Out-of-range date values in \"010024\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(MessageOf([&] { ParseDatestamp(c.Text); }), c.Message);
        TDate d = 0;
        EXPECT_FALSE(TryParseDatestamp(c.Text, d));
    }
}

TEST(ParserUtils, LatitudesAndLongitudes) {
    // The first two digits are degrees and the rest minutes: 49 + 16.45 / 60 = 49.274167, negated
    // for S. The direction may be in either case.
    EXPECT_NEAR(ParseLatitude("4916.45", "S"), -49.274167, 1e-6);
    EXPECT_NEAR(ParseLatitude("4916.45", "n"), 49.274167, 1e-6);
    // The limit itself is allowed. In the table below 9000.01 is 90 + 0.01 / 60 = 90.000167 and is
    // refused.
    EXPECT_DOUBLE_EQ(ParseLatitude("9000.00", "N"), 90.0);
    // Longitudes have three digits of degrees: 004 + 53.5 / 60 = 4.891667.
    EXPECT_NEAR(ParseLongitude("00453.5000", "E"), 4.891667, 1e-6);
    EXPECT_NEAR(ParseLongitude("12311", "W"), -123.183333, 1e-6);
    EXPECT_DOUBLE_EQ(ParseLongitude("18000.0", "E"), 180.0);
    EXPECT_NEAR(ParseLatitude("5230.0000", "Nonsense"), 52.5, 1e-12); // only the first character counts

    // Format errors quote the whole value, while number errors quote only the part that failed,
    // degrees or minutes. A bad direction is quoted in full, though only its first character is
    // judged.
    struct TCase {
        bool Lat;
        const char* Value;
        const char* Dir;
        const char* Message;
    } cases[] = {
        {true, "491", "N", "Invalid latitude format: \"491\""},
        {false, "4530", "E", "Invalid longitude format: \"4530\""},
        {true, "4916.45", "", "Missing latitude direction (N/S)"},
        {false, "00453.5", "", "Missing longitude direction (E/W)"},
        {true, "4916.45", "X", "Invalid latitude direction: \"X\""},
        {false, "00453.5", "north", "Invalid longitude direction: \"north\""},
        {true, "9000.01", "N", "Latitude out of range: 90.000167"},
        {false, "18000.01", "E", "Longitude out of range: 180.000167"},
        {true, "a916.45", "N", "Invalid latitude degrees: \"a9\""},
        {true, "4916,45", "N", "Invalid latitude minutes: \"16,45\""},
        {false, "004xx.5", "E", "Invalid longitude minutes: \"xx.5\""},
        // Not-a-number would pass every range test, so it is refused as a number.
        {true, "49nan", "N", "Invalid latitude minutes: \"nan\""},
        {false, "inf00", "E", "Invalid longitude degrees: \"inf\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        const QString message = c.Lat ? MessageOf([&] { ParseLatitude(c.Value, c.Dir); })
                                      : MessageOf([&] { ParseLongitude(c.Value, c.Dir); });
        EXPECT_EQ(message, c.Message);
        double v = 5;
        EXPECT_FALSE(c.Lat ? TryParseLatitude(c.Value, c.Dir, v) : TryParseLongitude(c.Value, c.Dir, v));
    }
    double v = 0;
    EXPECT_TRUE(TryParseLatitude("4916.45", "S", v));
    EXPECT_LT(v, 0);
    EXPECT_FALSE(TryParseLatitude("", "S", v));
    EXPECT_FALSE(TryParseLongitude("00453.5", "", v));
}

TEST(ParserUtils, NumbersCharsAndStrings) {
    // Spaces around a number and exponents are accepted, a decimal comma is not. "1e999" has valid
    // syntax but is too large for a double, and is refused like "inf".
    struct TFloat {
        const char* Text;
        bool Ok;
        double Value;
    } floats[] = {{"1.5", true, 1.5},  {"-0.25", true, -0.25}, {"+3", true, 3},    {" 2.0 ", true, 2.0},
                  {"1e3", true, 1000}, {"", false, 0},         {"1,5", false, 0},  {"abc", false, 0},
                  {"nan", false, 0},   {"inf", false, 0},      {"1.5x", false, 0}, {"1e999", false, 0}};
    for (const auto& c : floats) {
        SCOPED_TRACE(c.Text);
        double v = -7;
        EXPECT_EQ(TryParseFloat(c.Text, v), c.Ok);
        if (c.Ok) {
            EXPECT_DOUBLE_EQ(v, c.Value);
        }
    }
    // The limits are those of a 32-bit int: 2147483647 passes and one more fails instead of
    // wrapping round.
    struct TInt {
        const char* Text;
        bool Ok;
        int Value;
    } ints[] = {
        {"42", true, 42}, {"-7", true, -7},         {"+5", true, 5},   {"1.5", false, 0},
        {"", false, 0},   {"2147483648", false, 0}, {"12a", false, 0}, {"2147483647", true, 2147483647}};
    for (const auto& c : ints) {
        SCOPED_TRACE(c.Text);
        int v = -9;
        EXPECT_EQ(TryParseInteger(c.Text, v), c.Ok);
        if (c.Ok) {
            EXPECT_EQ(v, c.Value);
        }
    }
    QString s = "old";
    EXPECT_FALSE(TryParseString("", s));
    // A failed TryParseString has still emptied its output, so "old" is lost.
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(TryParseString("x y", s));
    EXPECT_EQ(s, "x y");
    QChar ch = u'q';
    EXPECT_FALSE(TryParseChar("AB", ch));
    EXPECT_FALSE(TryParseChar("", ch));
    // TryParseChar behaves differently: on failure it leaves the output as it was.
    EXPECT_EQ(ch, u'q');
    EXPECT_TRUE(TryParseChar("A", ch));
    EXPECT_EQ(ch, u'A');
}

TEST(ParserUtils, FieldsOfASentence) {
    // The '*' ends the fields: field 5 is "x" without the checksum, and "extra" is not field 6
    // despite its comma.
    const QString s = "$GPRMC,123519,A,,N,x*6A,extra";
    struct TCase {
        int Index;
        bool Ok;
        const char* Field;
    } cases[] = {{0, true, "$GPRMC"}, {1, true, "123519"}, {3, true, ""},
                 {5, true, "x"},      {6, false, ""},      {-1, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        // Field 3 is present but empty and gives true; field 6 is absent and gives false. Both
        // leave "", so only the result tells them apart, and the junk shows that the output is
        // cleared.
        QString field = "junk";
        EXPECT_EQ(TryGetField(s, c.Index, field), c.Ok);
        EXPECT_EQ(field, c.Field);
    }
    QString field;
    // The last field needs neither a comma nor a '*' behind it.
    EXPECT_TRUE(TryGetField("$GPHDT,1,2,3,4,5,6,7,8", 8, field));
    EXPECT_EQ(field, "8");
    EXPECT_FALSE(TryGetField("$GPHDT,1,2,3,4,5,6,7,8", 9, field));
    // A line break ends the sentence as well, so the text after it is not field 2.
    EXPECT_FALSE(TryGetField("$GPHDT,1\r\n,2", 2, field));
    EXPECT_TRUE(TryGetField("$GPHDT,1\r\n,2", 0, field));
    EXPECT_FALSE(TryGetField(QString(), 0, field));
    QChar c = u'z';
    EXPECT_TRUE(TryGetCharField(s, 2, c));
    EXPECT_EQ(c, u'A');
    EXPECT_FALSE(TryGetCharField(s, 1, c));
    // Field 1 has six characters and so is no character field. Here the output is reset on
    // failure, where TryParseChar would have kept it.
    EXPECT_EQ(c, QChar());
}

TEST(ParserUtils, TimestampOfASentence) {
    EXPECT_DOUBLE_EQ(
        ParseNMEATimestamp("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A"),
        Time(12, 35, 19));
    // GLL carries its time in field 5, after the position, while RMC, GGA and ZDA carry it in
    // field 1.
    EXPECT_DOUBLE_EQ(ParseNMEATimestamp("$GPGLL,4916.45,N,12311.12,W,225444,A,*1D"), Time(22, 54, 44));
    EXPECT_DOUBLE_EQ(ParseNMEATimestamp("$GPZDA,201530.00,04,07,2002,00,00*60"), Time(20, 15, 30));
    EXPECT_EQ(MessageOf([] { ParseNMEATimestamp("$GPVTG,054.7,T,034.4,M*48"); }),
              "Unsupported sentence type for timestamp: \"$GPVTG\"");
    EXPECT_EQ(MessageOf([] { ParseNMEATimestamp("garbage"); }), "Invalid NMEA sentence: \"garbage\"");
    // A time field that is absent is parsed as empty text, so the complaint is about the timestamp
    // and not about the sentence.
    EXPECT_EQ(MessageOf([] { ParseNMEATimestamp("$GPGLL,4916.45,N"); }), "Invalid timestamp format: \"\"");
    TTime t = 0;
    EXPECT_FALSE(TryParseNMEATimestamp("$GPVTG,1,2", t));
    EXPECT_TRUE(TryParseNMEATimestamp("$GPGGA,000001,4807.038,N", t));
    EXPECT_DOUBLE_EQ(t, Time(0, 0, 1));
}

// The try form answers common sentences without the full parse; whatever the shape of the
// sentence, its answer must be the full parse's.
TEST(ParserUtils, TimestampTryFormAnswersAsTheFullParse) {
    // No results are listed, because the full parse supplies them. The rows vary what a shortcut
    // could misjudge: the start character, case and length of the header, signs, spaces or letters
    // among the six digits, and a '*' or the end of the text before the time field.
    const char* sentences[] = {
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
        "$gprmc,123519.50,A*00",
        "$GPGGA,235959,x",
        "$GPGGA,240000,x",
        "$GPGGA,126000,x",
        "$GPGGA,125960,x",
        "$GPGGA,12345,x",
        "$GPGGA,+12345,x",
        "$GPGGA,1234 56,x",
        "$GPGGA,12a456,x",
        "$GPGGA,",
        "$GPGGA",
        "$GPGGA*123456",
        "!GPGGA,123456",
        "#GPGGA,123456",
        "$GPGGAX,123456",
        "$GGA,123456",
        "$GPZDA,201530.00,04,07,2002,00,00*60",
        "$GPGLL,4916.45,N,12311.12,W,225444,A,*1D",
        "$GPGLL,4916.45,N,12311.12,W",
        "$GPGLL,4916.45,N,12311.12*W,225444",
        "$GPGLL,4916.45,N,12311.12,W,22544",
        "$HEHDT,272.5,T*2D",
        "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C",
        "$GPVTG,054.7,T,034.4,M*48",
        "",
        "garbage",
    };
    for (const char* text : sentences) {
        SCOPED_TRACE(text);
        const QString sentence = QString::fromLatin1(text);
        bool parsed = true;
        TTime full = -1;
        try {
            full = ParseNMEATimestamp(sentence);
        } catch (const std::exception&) {
            parsed = false;
        }
        // No time of day is negative, so a Try form that answered true without writing its output
        // would be noticed below.
        TTime quick = -1;
        EXPECT_EQ(TryParseNMEATimestamp(sentence, quick), parsed);
        if (parsed) {
            EXPECT_DOUBLE_EQ(quick, full);
        }
    }
}

TEST(ParserUtils, PositionFixes) {
    // A refused status, mode or quality wins over a valid position, as in the V row. A field of
    // the wrong length counts as missing: "AV" gives "missing status". An empty latitude is
    // present but invalid, while one beyond the end of the sentence is missing.
    struct TCase {
        const char* Sentence;
        const char* Message; // empty: a fix
        double Lat, Lng;
    } cases[] = {
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", "", 48.1173, 11.516667},
        {"$GPRMC,123519,a,4807.038,S,01131.000,W,022.4,084.4,230394,003.1,W,A*6A", "", -48.1173, -11.516667},
        {"$GPRMC,123519,V,4807.038,N,01131.000,E,,,230394,,*6A", "ParseFix(RMC): no fix (status=V)", 0, 0},
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,,,230394,,,N*6A", "ParseFix(RMC): no fix (mode=N)", 0, 0},
        {"$GPRMC,123519,AV,4807.038,N*6A", "ParseFix(RMC): missing status", 0, 0},
        {"$GPRMC,123519,A*6A", "ParseFix(RMC): missing latitude", 0, 0},
        {"$GPRMC,123519,A,4807.038,N,01131.000*6A", "ParseFix(RMC): missing longitude hemisphere", 0, 0},
        {"$GPRMC,123519,A,,,01131.000,E*6A", "ParseFix(RMC): invalid latitude \"\" \"\"", 0, 0},
        {"$GPRMC,123519,A,4807.038,N,01131.000,Q*6A", "ParseFix(RMC): invalid longitude \"01131.000\" \"Q\"",
         0, 0},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", "", 48.1173, 11.516667},
        {"$GPGGA,123519,4807.038,N,01131.000,E,0,08*47", "ParseFix(GGA): no fix (fix quality = 0)", 0, 0},
        {"$GPGGA,123519,4807.038,N,01131.000,E,,08*47", "ParseFix(GGA): missing fix quality", 0, 0},
        {"$GPGGA,123519,4807.038,N,01131.000,E,X,08*47", "ParseFix(GGA): invalid fix quality \"X\"", 0, 0},
        {"$GPGLL,4916.45,N,12311.12,W,225444,A,*1D", "", 49.274167, -123.185333},
        {"$GPGLL,4916.45,N,12311.12,W,225444,V,*1D", "ParseFix(GLL): no fix (status=V)", 0, 0},
        {"$GPGLL,4916.45,N,12311.12,W,225444,A,N*1D", "ParseFix(GLL): no fix (mode=N)", 0, 0},
        {"$GPGLL,4916.45,N,12311.12,W,225444*1D", "ParseFix(GLL): missing status", 0, 0},
        {"$GPVTG,054.7,T,034.4,M*48", "ParseFix: unsupported sentence type", 0, 0},
        {"", "ParseFix: empty sentence", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sentence);
        double lat = 5, lng = 5;
        const bool ok = TryParseFix(c.Sentence, lat, lng);
        // An empty message marks a row that must give a fix.
        EXPECT_EQ(ok, c.Message[0] == 0);
        if (ok) {
            const TFixPoint p = ParseFix(c.Sentence);
            // Y holds the latitude and X the longitude. The tolerance allows for single precision,
            // whose steps near 123 degrees are about 0.000008.
            EXPECT_NEAR(p.Y, c.Lat, 1e-4);
            EXPECT_NEAR(p.X, c.Lng, 1e-4);
            EXPECT_EQ(lat, static_cast<double>(p.Y)); // single precision, as the point holds it
            EXPECT_EQ(lng, static_cast<double>(p.X));
        } else {
            EXPECT_EQ(MessageOf([&] { ParseFix(c.Sentence); }), c.Message);
            // Failure overwrites the 5 with 0. As 0, 0 is also a real position, callers have to go
            // by the result and not by the coordinates.
            EXPECT_EQ(lat, 0.0);
            EXPECT_EQ(lng, 0.0);
        }
    }
    // The loop caught this error as EQuillError; here its narrower class is checked.
    EXPECT_THROW(ParseFix(""), EParseFixArgument);
}
