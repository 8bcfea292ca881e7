/*
 * Feeds texts to the coordinate parser and checks which ones become a position, which are refused,
 * and how the kind of a typed argument follows from that. The first test covers the whole parse,
 * the second the choice between command, position and search text, and the last the number and
 * degree conversions by themselves. They share no state, and each walks a table whose failing row
 * is named by a trace.
 */
#include "uCoordinateParser.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The expected pair holds latitude first, while the parsed point carries latitude in Y and
// longitude in X; the checks cross them over on purpose.
struct TParseCase {
    const char* Reason;
    QString Input;
    std::optional<std::pair<double, double>> LatLon; // none: no position
};

// Single precision keeps about seven significant digits.
constexpr double cTolerance = 1e-5;

TEST(CoordinateParser, RecognisesTheNotationsAndRefusesWhatIsNoPosition) {
    using P = std::pair<double, double>;
    // Minutes count for 1/60 and seconds for 1/3600 of a degree: 52°22.2' is 52 + 22.2 / 60 =
    // 52.37. Labels may come in either order, but with hemisphere letters longitude first is
    // refused. A sign before N is kept, and a labelled 91 passes, so success says nothing about
    // the range.
    const TParseCase cases[] = {
        {"labelled", "lat 52.37 lon 4.89", P{52.37, 4.89}},
        {"labelled, long words and equals", "Latitude=52.37, Longitude=4.89", P{52.37, 4.89}},
        {"labelled, longitude first", "lon:4.89 lat:52.37", P{52.37, 4.89}},
        {"labelled, no range check", "lat 91 lon 200", P{91, 200}},
        {"hemisphere letters", "52.37N 4.89E", P{52.37, 4.89}},
        {"hemisphere letters in lower case", "52.37n 4.89e", P{52.37, 4.89}},
        {"degree signs and a comma", "52.37° N, 4.89° E", P{52.37, 4.89}},
        {"south and west negate", "33.92S 18.42W", P{-33.92, -18.42}},
        {"a minus before N stays", "-33.92N 18.42E", P{-33.92, 18.42}},
        {"inside a sentence", "harbour at 52.37N 4.89E", P{52.37, 4.89}},
        {"degrees minutes seconds", "52°22'12.5 N, 4°53'24 E",
         P{52 + 22 / 60.0 + 12.5 / 3600, 4 + 53 / 60.0 + 24 / 3600.0}},
        {"degrees minutes seconds with blanks", "52 22 12 N 4 53 24 E",
         P{52 + 22 / 60.0 + 12 / 3600.0, 4 + 53 / 60.0 + 24 / 3600.0}},
        {"decimal minutes", "52°22.2'N 4°53.4'E", P{52.37, 4.89}},
        {"decimal minutes with the prime sign", "52°22.2′S 4°53.4′W", P{-52.37, -4.89}},
        {"decimal minutes and a semicolon", "52 22.2 N; 4 53.4 E", P{52.37, 4.89}},
        {"decimal minutes inside a sentence", "meet at 52°22.2'N 4°53.4'E tomorrow", P{52.37, 4.89}},
        {"plain pair with a comma", "52.37, 4.89", P{52.37, 4.89}},
        {"plain pair with a semicolon", "52.37;4.89", P{52.37, 4.89}},
        {"two integers are a position", "12 34", P{12, 34}},
        {"precision kept", "52.123456 4.5", P{52.123456, 4.5}},
        {"empty text", "", std::nullopt},
        {"longitude first matches nothing", "4.89E 52.37N", std::nullopt},
        {"decimal commas give four pieces", "52,37 4,89", std::nullopt},
        {"a number that does not read fails quietly", "1.2.3N 4E", std::nullopt},
        {"latitude label alone", "lat 52.1", std::nullopt},
        {"a word", "Amsterdam", std::nullopt},
        {"three numbers", "1 2 3", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reason);
        // No row expects -1, -1, so finding these values afterwards shows that a refused text
        // wrote nothing.
        TPointF point{-1, -1};
        const bool ok = TCoordinateParser::TryParse(c.Input, point);
        // Must stop on a mismatch: the branches below would otherwise check the point against the
        // wrong expectation.
        ASSERT_EQ(ok, c.LatLon.has_value());
        if (c.LatLon) {
            EXPECT_NEAR(point.Y, c.LatLon->first, cTolerance);
            EXPECT_NEAR(point.X, c.LatLon->second, cTolerance);
        } else {
            EXPECT_EQ(point.X, -1); // untouched on failure
            EXPECT_EQ(point.Y, -1);
        }
    }
}

// A slash in first place decides before anything else, even when a readable pair follows it.
// Otherwise a text that parses is a position, and what the parser refuses, such as "1.2.3N 4E" or
// an empty text, is a search.
TEST(CoordinateParser, ArgumentTypeTellsCommandsPositionsAndSearchTexts) {
    const struct {
        QString Value;
        TArgumentKind Kind;
    } cases[] = {
        {"/help", TArgumentKind::atCommand},
        {" /help", TArgumentKind::atSearch}, // no trimming: a blank first is no command
        {"/52.37 4.89", TArgumentKind::atCommand},
        {"52.37N 4.89E", TArgumentKind::atCoordinate},
        {"12 34", TArgumentKind::atCoordinate},
        {"1.2.3N 4E", TArgumentKind::atSearch},
        {"4.89E 52.37N", TArgumentKind::atSearch},
        {"", TArgumentKind::atSearch},
        {"Enkhuizen", TArgumentKind::atSearch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value.toStdString());
        EXPECT_EQ(ArgumentType(c.Value), c.Kind);
    }
}

TEST(CoordinateParser, NumberConversionAcceptsOnlyPlainDecimals) {
    // A comma is refused both as decimal sign and as thousands separator, and "nan" is refused
    // although many number readers accept it.
    const struct {
        QString Text;
        bool Ok;
    } cases[] = {{"52.37", true}, {"-4", true},     {"+4.5", true}, {"1e2", true}, {"1.2.3", false},
                 {"4,89", false}, {"1,000", false}, {".", false},   {"", false},   {"nan", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        double value = 0;
        EXPECT_EQ(TCoordinateParser::SafeTryStrToFloat(c.Text, value), c.Ok);
    }
    // 10 + 30 / 60 + 36 / 3600 = 10.51, and the last argument negates it; below, 10 + 30 / 60 =
    // 10.5 keeps its sign.
    EXPECT_DOUBLE_EQ(TCoordinateParser::DmsToDecimal(10, 30, 36, true), -10.51);
    EXPECT_DOUBLE_EQ(TCoordinateParser::ToDecimal(10, 30, false), 10.5);
}

} // namespace
