// Numbers and dates under explicit format settings.
#include "TestSupport.h"
#include "uFormat.h"
#include "uFormatSettings.h"
#include "uSharedFormatSettings.h"

#include <cmath>
#include <limits>

namespace {
// Fixes how numbers and dates become text and are read back under given format settings. FS_Input
// stands for the dot notation, the Dutch settings built here for the comma, and FS_Date for dates
// written year first. Values go out through the formatting functions and, where it makes sense,
// back through the parsing ones. One test changes the shared default settings and resets them at
// its end, since calls without explicit settings can depend on them.
TFormatSettings Comma() {
    TFormatSettings fs = TFormatSettings::Create(QStringLiteral("nl-NL"));
    return fs;
}
} // namespace

TEST(FormatSettings, FloatToStrGeneralFormat) {
    // Up to 15 significant digits are kept, which hides the binary error of 0.1 + 0.2. Plain
    // notation holds from 0.00001 to just below 1e15; 0.000001 and 1e15 themselves already switch
    // to an exponent.
    const struct {
        double Value;
        const char* Dot;
        const char* Comma;
    } cases[] = {
        {0, "0", "0"},
        {52.5, "52.5", "52,5"},
        {-4.25, "-4.25", "-4,25"},
        {1234.5, "1234.5", "1234,5"},
        {0.1 + 0.2, "0.3", "0,3"},
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
        {0.00001, "0.00001", "0,00001"},
        {0.000001, "1E-6", "1E-6"},
        {-0.0000015, "-1.5E-6", "-1,5E-6"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1e15, "1E15", "1E15"},
        {1.5e20, "1.5E20", "1,5E20"},
        {100, "100", "100"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN", "NAN"},
        {-std::numeric_limits<double>::infinity(), "-INF", "-INF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dot);
        EXPECT_EQ(FloatToStr(c.Value, FS_Input()), QString::fromLatin1(c.Dot));
        EXPECT_EQ(FloatToStr(c.Value, Comma()), QString::fromLatin1(c.Comma));
        double back = 0;
        // NAN and INF are checked as output only and are not parsed back.
        if (std::isfinite(c.Value)) {
            ASSERT_TRUE(TryStrToFloat(QString::fromLatin1(c.Dot), back, FS_Input()));
            // The tolerance scales with the value because digits past the fifteenth are lost: 1/3
            // comes back about 3e-16 too small, against an allowance of 3e-15. For 0 the allowance
            // is 0, so zero has to return exactly.
            EXPECT_NEAR(back, c.Value, std::fabs(c.Value) * 1e-14);
        }
    }
}

TEST(FormatSettings, StrToFloatTakesOnlyItsOwnSeparator) {
    // Spaces around the number are accepted, but grouping is not: "1,000.5" fails although its
    // decimal point is right. "1e999" is beyond the range of a double and fails instead of
    // becoming infinity.
    const struct {
        const char* Text;
        bool DotOk;
        double Value;
    } cases[] = {
        {"52.5", true, 52.5},    {" -1.25 ", true, -1.25}, {"+3", true, 3},
        {".5", true, 0.5},       {"5.", true, 5},          {"1e3", true, 1000},
        {"1.5E-2", true, 0.015}, {"1,5", false, 0},        {"1,000.5", false, 0},
        {"", false, 0},          {"-", false, 0},          {"1e", false, 0},
        {"abc", false, 0},       {"1.2.3", false, 0},      {"1e999", false, 0},
        {"٣", false, 0}, // digits of other scripts are not numbers in files
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // A value that no row produces, so a failed call that wrote to the output would be
        // noticed.
        double value = -99;
        EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.Text), value, FS_Input()), c.DotOk);
        if (c.DotOk) {
            EXPECT_DOUBLE_EQ(value, c.Value);
        } else {
            EXPECT_EQ(value, -99); // left alone on failure
        }
    }
    double value = 0;
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("1,5"), value, Comma()));
    EXPECT_EQ(value, 1.5);
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("1.5"), value, Comma()));
    // The exception is caught by hand because its message is compared too. Reaching the line after
    // the call means nothing was thrown.
    try {
        StrToFloat(QStringLiteral("12a"), FS_Input());
        ADD_FAILURE() << "no error raised";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'12a' is not a valid floating point value"));
    }
}

TEST(FormatSettings, FormatDateTimeTokens) {
    const TDateTime t =
        DateTimeFromQt(QDateTime(QDate(2024, 3, 7), QTime(15, 4, 5, 9), Qt::UTC)); // a Thursday
    TFormatSettings fs = TFormatSettings::Create(QStringLiteral("en-US"));
    // Two unusual separators show that "/" and ":" in a format are placeholders for the settings'
    // own separators, whereas "-" and spaces are copied as they stand.
    fs.DateSeparator = u'.';
    fs.TimeSeparator = u'h';
    // The meaning of a token can depend on its neighbours: "mm" is the month in "yyyy-mm-dd" but
    // the minutes after "hh", and an am/pm or a/p marker turns hour 15 into 3. Length decides
    // padding, so "z" gives 9 where "zzz" gives 009.
    const struct {
        const char* Format;
        const char* Expected;
    } cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-07 15h04h05.009"},
        {"d/m/yy", "7.3.24"},
        {"dd mmm yyyy", "07 Mar 2024"},
        {"dddd d mmmm", "Thursday 7 March"},
        {"ddd", "Thu"},
        {"h:mm", "15h04"}, // m right after an hour means minutes
        {"hh:mm:ss", "15h04h05"},
        {"h:nn am/pm", "3h04 pm"},
        {"h:nn a/p", "3h04 p"},
        {"\"Dag\" d 'om' hh", "Dag 7 om 15"},
        {"z", "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format);
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.Format), t, fs), QString::fromUtf8(c.Expected));
    }
    // The whole part of the value is the day and the fraction is the time, so floor gives
    // midnight. At midnight DateTimeToStr leaves the time out.
    const TDateTime midnight = std::floor(t);
    EXPECT_EQ(DateTimeToStr(midnight, FS_Date()), QStringLiteral("2024-03-07"));
    // The first 16 characters reach as far as the minutes; whatever follows them is not compared.
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), t, FS_Date()).left(16), QStringLiteral("2024-03-07 15:04"));
    // Names of the empty record are empty, but nothing breaks.
    EXPECT_EQ(FormatDateTime(QStringLiteral("d mmmm yyyy"), t, TFormatSettings()), QStringLiteral("7  2024"));
}

TEST(FormatSettings, DatesAndTimesReadBack) {
    // Leading zeros may be missing, and a time may follow with or without seconds. A day that does
    // not exist, such as 30 February, is refused and not rolled over into March, and so is a
    // separator other than the one in the settings.
    const struct {
        const char* Text;
        bool Ok;
        QDateTime Expected;
    } cases[] = {
        {"2024-05-01", true, QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC)},
        {"2024-5-1", true, QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC)},
        {"2024-05-01 13:45", true, QDateTime(QDate(2024, 5, 1), QTime(13, 45), Qt::UTC)},
        {"2024-05-01 13:45:30", true, QDateTime(QDate(2024, 5, 1), QTime(13, 45, 30), Qt::UTC)},
        {"2024-05-01 01:45 PM", true, QDateTime(QDate(2024, 5, 1), QTime(13, 45), Qt::UTC)},
        {"1899-12-29 06:00", true, QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC)},
        {"2024-02-30", false, {}},
        {"2024-05-01 25:00", false, {}},
        {"2024/05/01", false, {}},
        {"01-05-2024x", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TDateTime value = -1;
        EXPECT_EQ(TryStrToDateTime(QString::fromUtf8(c.Text), value, FS_Date()), c.Ok);
        if (c.Ok) {
            // Both sides are in UTC, so the time zone of the machine running the test cannot shift
            // the result.
            EXPECT_EQ(DateTimeToQt(value, Qt::UTC), c.Expected);
        }
    }
    EXPECT_THROW(StrToDate(QStringLiteral("gisteren"), FS_Date()), EConvertError);
}

TEST(FormatSettings, FormatUsesTheGivenSeparators) {
    const TFormatSettings nl = Comma();
    EXPECT_EQ(Format(QStringLiteral("%.8f %.8f"), {52.5, -4.25}, nl),
              QStringLiteral("52,50000000 -4,25000000"));
    EXPECT_EQ(Format(QStringLiteral("%3.1f °"), {7.26}, nl), QStringLiteral("7,3 °"));
    // The "n" form groups thousands with the settings' separator. 999.96 at one decimal rounds up
    // to 1000.0 and so gains a group, which requires rounding before grouping.
    EXPECT_EQ(Format(QStringLiteral("%.0n|%.1n"), {-1234567.0, 999.96}, nl),
              QStringLiteral("-1.234.567|1.000,0"));
    // Without settings the classic "." stays, whatever the language settings are.
    EXPECT_EQ(Format(QStringLiteral("%.2f"), {1.5}), QStringLiteral("1.50"));
    DefaultFormatSettings().DecimalSeparator = u',';
    // FloatToStr without settings does follow the shared default, unlike Format in the expectation
    // before it.
    EXPECT_EQ(FloatToStr(2.5), QStringLiteral("2,5"));
    DefaultFormatSettings() = TFormatSettings::Create();
}
