/*
 * Turns the text of NMEA fields and whole sentences into times of day, dates, coordinates, numbers
 * and position fixes. The Parse functions raise an error with a message, while their Try
 * counterparts catch it and answer false. Times, dates and angles cut fixed-width pieces out of a
 * field and pass them to the number readers, which accept a piece only when the whole of it
 * converts. For sentences, ParseFix selects fields by position through TryGetField, and
 * TryParseNMEATimestamp tries a cheap scan before the full parse. Apart from constants nothing is
 * kept between calls, so they need no particular order.
 */
#include "uParserUtils.h"

#include "uFormat.h"
#include "uSentenceTypes.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <charconv>
#include <cmath>

namespace {
// Being noreturn, it may end a function or a switch branch that has no value to return. The Try
// functions turn this error into false only as long as EQuillError derives from std::exception.
[[noreturn]] void Raise(const QString& aMessage) {
    throw EQuillError(aMessage);
}

QString Quoted(const char* aFormat, const QString& aValue) {
    return Format(QString::fromLatin1(aFormat), {aValue});
}

// A whole number of a two-character part, or -1 when it is none.
int PartOrMinusOne(const QString& aText, int aPos) {
    int value = -1;
    // A part such as "-5" does convert, so the sign is tested as well; otherwise a negative number
    // could pass for a value other than the -1 marker.
    if (!TryParseInteger(aText.mid(aPos, 2), value) || value < 0)
        return -1;
    return value;
}

// Day 0 of TDate; dates are counted in whole days from here, so 1 January 2000 is 36526.
const QDate DateBase(1899, 12, 30);
} // namespace

// Gives the time as a fraction of a day, from hhmmss: "060000" becomes 21600 / 86400 = 0.25.
// Characters after the sixth are not read, so "060000.50" gives 0.25 too.
TTime ParseTimestamp(const QString& aTime) {
    if (aTime.size() < 6)
        Raise(Quoted("Invalid timestamp format: \"%s\"", aTime));
    const int h = PartOrMinusOne(aTime, 0), m = PartOrMinusOne(aTime, 2), s = PartOrMinusOne(aTime, 4);
    if (h < 0 || m < 0 || s < 0)
        Raise(Quoted("Invalid timestamp value: \"%s\"", aTime));
    if (h > 23 || m > 59 || s > 59)
        Raise(Quoted("Out-of-range time values in \"%s\"", aTime));
    return (h * 3600.0 + m * 60.0 + s) / 86400.0;
}

// Reads ddmmyy with the year taken as 2000 + yy, so the result lies between 2000 and 2099.
// "010100" gives 36526.
TDate ParseDatestamp(const QString& aDate) {
    if (aDate.size() < 6)
        Raise(Quoted("Invalid datestamp format: \"%s\"", aDate));
    const int d = PartOrMinusOne(aDate, 0), m = PartOrMinusOne(aDate, 2), y = PartOrMinusOne(aDate, 4);
    if (d < 0 || m < 0 || y < 0)
        Raise(Quoted("Invalid datestamp value: \"%s\"", aDate));
    // Built only to learn the length of the month. An impossible month is replaced by 1 to keep
    // this date valid, and the next test then rejects the month itself. "290224" passes because
    // February 2024 has 29 days; "290223" is refused.
    const QDate date(2000 + y, m < 1 || m > 12 ? 1 : m, 1);
    if (m < 1 || m > 12 || d < 1 || d > date.daysInMonth())
        Raise(Quoted("Out-of-range date values in \"%s\"", aDate));
    return static_cast<double>(DateBase.daysTo(QDate(2000 + y, m, d)));
}

namespace {
// Splits a value into aDegreeChars digits of degrees and the rest as minutes. Latitude "4807.038"
// with "N" gives 48 + 7.038 / 60 = 48.1173; longitude "01131.000" with "W" gives 11 + 31 / 60,
// returned as -11.516667.
double ParseAngle(const QString& aValue, const QString& aDirection, int aDegreeChars, double aMax,
                  const char* aName, const char* aDirs, QChar aPositive, QChar aNegative) {
    const QString name = QString::fromLatin1(aName);
    // Leaves at least two characters for the minutes, so a latitude needs four characters or more
    // and a longitude five.
    if (aValue.size() <= aDegreeChars + 1)
        Raise(Format(QStringLiteral("Invalid %s format: \"%s\""), {name, aValue}));
    if (aDirection.isEmpty())
        Raise(Format(QStringLiteral("Missing %s direction (%s)"), {name, QString::fromLatin1(aDirs)}));
    double degrees = 0, minutes = 0;
    if (!TryParseFloat(aValue.left(aDegreeChars), degrees))
        Raise(Format(QStringLiteral("Invalid %s degrees: \"%s\""), {name, aValue.left(aDegreeChars)}));
    if (!TryParseFloat(aValue.mid(aDegreeChars), minutes))
        Raise(Format(QStringLiteral("Invalid %s minutes: \"%s\""), {name, aValue.mid(aDegreeChars)}));
    double value = degrees + minutes / 60.0;
    // Tested before the direction is applied, so aMax limits the magnitude in both hemispheres;
    // exactly 90 or 180 is still accepted.
    if (value < 0 || value > aMax) {
        QString capital = name;
        capital[0] = capital[0].toUpper();
        Raise(Format(QStringLiteral("%s out of range: %.6f"), {capital, value}));
    }
    // Only the first character of the direction counts, in either case. It exists because an empty
    // direction was refused above.
    QChar dir = aDirection[0];
    if (dir.isLower())
        dir = dir.toUpper();
    if (dir == aPositive)
        return value;
    if (dir == aNegative)
        return -value;
    Raise(Format(QStringLiteral("Invalid %s direction: \"%s\""), {name, aDirection}));
}
} // namespace

double ParseLatitude(const QString& aValue, const QString& aDirection) {
    return ParseAngle(aValue, aDirection, 2, 90.0, "latitude", "N/S", u'N', u'S');
}

double ParseLongitude(const QString& aValue, const QString& aDirection) {
    return ParseAngle(aValue, aDirection, 3, 180.0, "longitude", "E/W", u'E', u'W');
}

// The assignment happens only after the parse has returned, so aValue keeps its old content on
// failure. The same holds for the date, latitude and longitude versions below.
bool TryParseTimestamp(const QString& aTime, TTime& aValue) {
    try {
        aValue = ParseTimestamp(aTime);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TryParseDatestamp(const QString& aDate, TDate& aValue) {
    try {
        aValue = ParseDatestamp(aDate);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TryParseLatitude(const QString& aLatitude, const QString& aHemisphere, double& aValue) {
    // Empty fields are answered here without the cost of raising and catching an error.
    if (aLatitude.isEmpty() || aHemisphere.isEmpty())
        return false;
    try {
        aValue = ParseLatitude(aLatitude, aHemisphere);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TryParseLongitude(const QString& aLongitude, const QString& aHemisphere, double& aValue) {
    if (aLongitude.isEmpty() || aHemisphere.isEmpty())
        return false;
    try {
        aValue = ParseLongitude(aLongitude, aHemisphere);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {
// The text as Latin-1 without surrounding blanks, or false when it holds other characters.
bool PlainAscii(const QString& aText, char* aBuffer, std::size_t aSize, std::size_t& aLength) {
    const QString t = aText.trimmed();
    // Text that does not fit is refused, not cut, since a shortened number would convert to a
    // wrong value. No terminator is written; callers must use aLength.
    if (t.isEmpty() || static_cast<std::size_t>(t.size()) >= aSize)
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c > 127)
            return false;
        aBuffer[i] = static_cast<char>(c);
    }
    aLength = static_cast<std::size_t>(t.size());
    return true;
}
} // namespace

bool TryParseFloat(const QString& aText, double& aValue) {
    char text[64];
    std::size_t length = 0;
    if (!PlainAscii(aText, text, sizeof text, length))
        return false;
    // std::from_chars does not accept a leading plus sign, so it is stepped over. A lone "+"
    // leaves an empty range, which from_chars reports as an error.
    const char* first = text;
    if (*first == '+')
        ++first;
    double v = 0;
    const auto [end, ec] = std::from_chars(first, text + length, v);
    // Requiring end to reach the last character refuses "12.5x", and the isfinite test refuses
    // "inf" and "nan", which from_chars itself reads as numbers. The conversion ignores the
    // locale, so the decimal separator is always a point.
    if (ec != std::errc() || end != text + length || !std::isfinite(v))
        return false;
    aValue = v;
    return true;
}

bool TryParseInteger(const QString& aText, int& aValue) {
    char text[32];
    std::size_t length = 0;
    if (!PlainAscii(aText, text, sizeof text, length))
        return false;
    const char* first = text;
    if (*first == '+')
        ++first;
    int v = 0;
    const auto [end, ec] = std::from_chars(first, text + length, v);
    // "12.0" fails because reading stops at the point, and a number too large for int fails
    // through ec. Leading zeros are harmless: "007" is 7.
    if (ec != std::errc() || end != text + length)
        return false;
    aValue = v;
    return true;
}

// Unlike the number readers, this clears aValue on failure, and it keeps surrounding blanks in the
// text.
bool TryParseString(const QString& aText, QString& aValue) {
    if (aText.isEmpty()) {
        aValue.clear();
        return false;
    }
    aValue = aText;
    return true;
}

bool TryParseChar(const QString& aText, QChar& aValue) {
    if (aText.size() != 1)
        return false;
    aValue = aText[0];
    return true;
}

// Field 0 is the text before the first comma, and the checksum after "*" is never part of a field.
// An empty field counts as found: field 1 of "$GPRMC,,V" gives true with an empty aField.
bool TryGetField(const QString& aText, int aFieldIndex, QString& aField) {
    aField.clear();
    if (aText.isNull() || aFieldIndex < 0)
        return false;
    qsizetype end = aText.indexOf(u'*');
    if (end < 0)
        end = aText.size();
    int index = 0;
    qsizetype fieldStart = 0;
    // Runs one step past the last character so that the final field, which has no comma behind it,
    // is closed as well.
    for (qsizetype i = 0; i <= end; ++i) {
        const bool atEnd = i == end;
        const QChar c = atEnd ? QChar() : aText[i];
        // A line break before the wanted field has been completed ends the search with false.
        if (!atEnd && (c == u'\r' || c == u'\n'))
            return false;
        if (atEnd || c == u',') {
            if (index == aFieldIndex) {
                aField = aText.mid(fieldStart, i - fieldStart);
                return true;
            }
            ++index;
            fieldStart = i + 1;
        }
    }
    return false;
}

bool TryGetCharField(const QString& aText, int aFieldIndex, QChar& aChar) {
    QString field;
    aChar = QChar();
    if (!TryGetField(aText, aFieldIndex, field) || field.size() != 1)
        return false;
    aChar = field[0];
    return true;
}

TTime ParseNMEATimestamp(const QString& Sentence) {
    // Splitting at "*" too keeps the checksum out of the time: "$GPZDA,123519*47" yields "123519"
    // as parts[1].
    static const QRegularExpression separators(QStringLiteral("[,*]"));
    const QStringList parts = Sentence.split(separators);
    if (parts.size() < 2)
        Raise(Quoted("Invalid NMEA sentence: \"%s\"", Sentence));
    const TSentenceType type = TSentenceTypeHelper::FromToken(parts[0]);
    switch (type) {
    case TSentenceType::stRMC:
    case TSentenceType::stGGA:
    case TSentenceType::stZDA:
        return ParseTimestamp(parts[1]);
    case TSentenceType::stGLL:
        // A GLL sentence carries its time after the four position fields. When there are too few
        // parts, the empty string makes ParseTimestamp raise instead of indexing past the list.
        return ParseTimestamp(parts.size() > 5 ? parts[5] : QString());
    default:
        Raise(Quoted("Unsupported sentence type for timestamp: \"%s\"", parts[0]));
    }
}

namespace {
// Asks for the time of day of every sentence a recording plays. Most sentences carry none
// (AIS, heading) and the well-formed ones carry six digits: both are answered here without
// the split and the raised error of the full parse, which made file playback many times
// slower. Anything else goes through the full parse, so the answers stay the same.
enum class TQuickTime { qtNone, qtTime, qtAsk };

// qtNone means the answer is false, qtTime that aValue is set, and qtAsk that the full parse must
// decide. aValue is written only for qtTime.
TQuickTime QuickNMEATimestamp(const QString& aSentence, TTime& aValue) {
    const char16_t* s = reinterpret_cast<const char16_t*>(aSentence.constData());
    const qsizetype n = aSentence.size();
    qsizetype end = 0;
    while (end < n && s[end] != u',' && s[end] != u'*')
        ++end;
    if (end == n)
        return TQuickTime::qtNone; // no field at all
    // The token must be a start character, two talker characters and three type characters, which
    // is why the type is read at positions 3 to 5 below.
    if (end != 6 || !IsNMEAStartChar(s[0]))
        return TQuickTime::qtNone;
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    const char16_t a = upper(s[3]), b = upper(s[4]), c = upper(s[5]);
    int field;
    if ((a == u'R' && b == u'M' && c == u'C') || (a == u'G' && b == u'G' && c == u'A') ||
        (a == u'Z' && b == u'D' && c == u'A'))
        field = 1;
    else if (a == u'G' && b == u'L' && c == u'L')
        field = 5;
    else
        return TQuickTime::qtNone;
    // Fields are separated by "," and "*" alike, as in the full parse.
    qsizetype start = end + 1;
    // Skips field - 1 separators: none when the time is field 1, four for GLL, where start moves
    // from the latitude to the time.
    for (int i = 1; i < field; ++i) {
        while (start < n && s[start] != u',' && s[start] != u'*')
            ++start;
        if (start >= n)
            return TQuickTime::qtAsk;
        ++start;
    }
    qsizetype stop = start;
    while (stop < n && s[stop] != u',' && s[stop] != u'*')
        ++stop;
    if (stop - start < 6)
        return TQuickTime::qtAsk;
    int digits[6];
    for (int i = 0; i < 6; ++i) {
        const char16_t d = s[start + i];
        if (d < u'0' || d > u'9')
            return TQuickTime::qtAsk;
        digits[i] = d - u'0';
    }
    const int h = digits[0] * 10 + digits[1], m = digits[2] * 10 + digits[3],
              sec = digits[4] * 10 + digits[5];
    // Six digits out of range would make ParseTimestamp raise, so false is certain and the full
    // parse can be spared.
    if (h > 23 || m > 59 || sec > 59)
        return TQuickTime::qtNone;
    // Must remain the same formula as in ParseTimestamp, so that both paths give an identical
    // value.
    aValue = (h * 3600.0 + m * 60.0 + sec) / 86400.0;
    return TQuickTime::qtTime;
}
} // namespace

bool TryParseNMEATimestamp(const QString& Sentence, TTime& aValue) {
    switch (QuickNMEATimestamp(Sentence, aValue)) {
    case TQuickTime::qtNone:
        return false;
    case TQuickTime::qtTime:
        return true;
    case TQuickTime::qtAsk:
        break;
    }
    try {
        aValue = ParseNMEATimestamp(Sentence);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {
QChar Upper(QChar c) {
    return c.isLower() ? c.toUpper() : c;
}

// Latitude and longitude from four consecutive fields, with the messages of one type.
TFixPoint ReadFixFields(const QString& aSentence, int aFirst, const char* aType) {
    const QString type = QString::fromLatin1(aType);
    QString lat, latHemi, lng, lngHemi;
    // TryGetField succeeds on an empty field, so "missing" is reported only when the sentence ends
    // too early; an empty latitude is reported as invalid further down.
    if (!TryGetField(aSentence, aFirst, lat))
        Raise(Format(QStringLiteral("ParseFix(%s): missing latitude"), {type}));
    if (!TryGetField(aSentence, aFirst + 1, latHemi))
        Raise(Format(QStringLiteral("ParseFix(%s): missing latitude hemisphere"), {type}));
    if (!TryGetField(aSentence, aFirst + 2, lng))
        Raise(Format(QStringLiteral("ParseFix(%s): missing longitude"), {type}));
    if (!TryGetField(aSentence, aFirst + 3, lngHemi))
        Raise(Format(QStringLiteral("ParseFix(%s): missing longitude hemisphere"), {type}));
    double latitude = 0, longitude = 0;
    if (!TryParseLatitude(lat, latHemi, latitude))
        Raise(Format(QStringLiteral("ParseFix(%s): invalid latitude \"%s\" \"%s\""), {type, lat, latHemi}));
    if (!TryParseLongitude(lng, lngHemi, longitude))
        Raise(Format(QStringLiteral("ParseFix(%s): invalid longitude \"%s\" \"%s\""), {type, lng, lngHemi}));
    // X is the longitude and Y the latitude. Narrowing to float leaves steps of about 0.000015
    // degrees near 180.
    return TFixPoint{static_cast<float>(longitude), static_cast<float>(latitude)};
}

// Status field that must be "A", and an optional mode field that must not be "N".
void RequireActive(const QString& aSentence, int aStatusField, int aModeField, const char* aType) {
    const QString type = QString::fromLatin1(aType);
    QChar status;
    if (!TryGetCharField(aSentence, aStatusField, status))
        Raise(Format(QStringLiteral("ParseFix(%s): missing status"), {type}));
    if (Upper(status) != u'A')
        Raise(Format(QStringLiteral("ParseFix(%s): no fix (status=%s)"), {type, QString(status)}));
    QChar mode;
    // A sentence whose mode field is absent, empty or longer than one character passes on its
    // status alone.
    if (TryGetCharField(aSentence, aModeField, mode) && Upper(mode) == u'N')
        Raise(Format(QStringLiteral("ParseFix(%s): no fix (mode=N)"), {type}));
}
} // namespace

// Field numbers count the sentence token as 0. Whether there is a fix is settled before the
// coordinates are read, so a receiver without one is reported as "no fix" and not as having an
// invalid latitude.
TFixPoint ParseFix(const QString& aSentence) {
    if (aSentence.isEmpty())
        throw EParseFixArgument(QStringLiteral("ParseFix: empty sentence"));
    switch (TSentenceTypeHelper::FromSentence(aSentence)) {
    case TSentenceType::stRMC:
        RequireActive(aSentence, 2, 12, "RMC");
        return ReadFixFields(aSentence, 3, "RMC");
    case TSentenceType::stGGA: {
        QChar quality;
        if (!TryGetCharField(aSentence, 6, quality))
            Raise(QStringLiteral("ParseFix(GGA): missing fix quality"));
        if (quality < u'0' || quality > u'9')
            Raise(Format(QStringLiteral("ParseFix(GGA): invalid fix quality \"%s\""), {QString(quality)}));
        if (quality == u'0')
            Raise(QStringLiteral("ParseFix(GGA): no fix (fix quality = 0)"));
        return ReadFixFields(aSentence, 2, "GGA");
    }
    case TSentenceType::stGLL:
        RequireActive(aSentence, 6, 7, "GLL");
        return ReadFixFields(aSentence, 1, "GLL");
    default:
        Raise(QStringLiteral("ParseFix: unsupported sentence type"));
    }
}

// Both outputs are zeroed first and stay 0 on failure. As 0, 0 is also a real position, only the
// return value tells the two apart.
bool TryParseFix(const QString& aSentence, double& aLat, double& aLng) {
    aLat = 0;
    aLng = 0;
    try {
        const TFixPoint p = ParseFix(aSentence);
        aLat = p.Y;
        aLng = p.X;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
