#pragma once

// What a line typed into the chart's search bar is: a typed command (it starts with "/"), a
// position written in one of five notations anywhere in the text, or a search text. The parser
// holds no state and never raises.
//
// Notations, tried in this order, the first that succeeds wins:
//   labelled          "lat 52.37 lon 4.89", "Latitude=52.37, Longitude=4.89" (either order)
//   decimal + letters "52.37N 4.89E", "52.37° N, 4.89° E" (latitude first)
//   deg min sec       "52°22'12.5 N, 4°53'24 E", "52 22 12 N 4 53 24 E"
//   deg dec. minutes  "52°22.2'N 4°53.4'E", "52 22.2 N; 4 53.4 E"
//   plain pair        "52.37, 4.89", "52.37;4.89", "12 34"
// Only the first match of each pattern counts: when its numbers do not read, that notation
// fails and the next one is tried. No range check is made here; callers that move the chart
// check the range themselves.

#include "uRWOValue.h" // TPointF

#include <QString>

// The point found: X the longitude, Y the latitude, decimal degrees, north and east positive.
// Computed in double precision, kept in single precision.

enum class TArgumentKind { atCommand, atSearch, atCoordinate };

inline constexpr QChar cCmdSwitch = u'/';

class TCoordinateParser {
public:
    TCoordinateParser() = delete;
    // True with aPoint filled when a notation matches; false with aPoint untouched otherwise.
    static bool TryParse(const QString& aInput, TPointF& aPoint);

    // Sign, digits with at most one decimal point, optional exponent; no thousands separators,
    // no decimal comma. False for anything else.
    static bool SafeTryStrToFloat(const QString& aText, double& aValue);
    static double DmsToDecimal(double aDegrees, double aMinutes, double aSeconds, bool aNegate);
    static double ToDecimal(double aDegrees, double aMinutes, bool aNegate);

private:
    static bool TryParseLatLonLabeled(const QString& aInput, TPointF& aPoint);
    static bool TryParseDecimalWithDirection(const QString& aInput, TPointF& aPoint);
    static bool TryParseDMS(const QString& aInput, TPointF& aPoint);
    static bool TryParseDMM(const QString& aInput, TPointF& aPoint);
    static bool TryParseDecimal(const QString& aInput, TPointF& aPoint);
};

// A line starting with "/" (no trimming) is a command; else a recognised position; else a
// search text (the empty text too).
TArgumentKind ArgumentType(const QString& Value);
