/*
 * Turns GPX time text into milliseconds since 1970 and back, and writes longitudes inside the
 * range GPX allows. Both TryParseGPXTime overloads go through one ParseTime template, which reads
 * characters by position, checks that the date exists and then counts days arithmetically. Nothing
 * here uses the machine's local zone.
 */
#include "uGPXValues.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's days_from_civil).
qint64 DaysFromCivil(int aYear, int aMonth, int aDay) {
    // January and February count as months 10 and 11 of the previous year, which puts the leap day
    // at the end of the counted year.
    const int y = aYear - (aMonth <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted first: year -1 gives era -1
    // and yoe 399, never a negative yoe.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (aMonth + (aMonth > 2 ? -3 : 9)) + 2) / 5 + aDay - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080; 4 * 146097 + 135080 - 719468 =
    // 0.
    return qint64(era) * 146097 + doe - 719468;
}

bool ValidDate(int aYear, int aMonth, int aDay) {
    static constexpr int cDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (aMonth < 1 || aMonth > 12 || aDay < 1)
        return false;
    const bool leap = (aYear % 4 == 0 && aYear % 100 != 0) || aYear % 400 == 0;
    return aDay <= cDays[aMonth - 1] + (aMonth == 2 && leap ? 1 : 0);
}

int Code(QChar aChar) {
    return aChar.unicode();
}
int Code(char aChar) {
    // Without the cast a UTF-8 byte above 127 could be negative and be mistaken for the -1 that
    // marks the end of the text.
    return static_cast<unsigned char>(aChar);
}

// The parser on any text of characters with a code (QStringView, std::string_view): the
// route reader hands over the UTF-8 bytes of its elements, the note reader its texts.
template <typename TText> bool ParseTime(TText aText, qint64& aMSecsSinceEpoch) {
    auto isSpace = [](auto c) {
        const int code = Code(c);
        return code == ' ' || code == '\t' || code == '\n' || code == '\r';
    };
    qsizetype begin = 0, end = static_cast<qsizetype>(aText.size());
    while (begin < end && isSpace(aText[begin]))
        ++begin;
    while (end > begin && isSpace(aText[end - 1]))
        --end;
    // Reading past the end gives -1, which matches no expected character, so short texts fail
    // without separate length checks.
    auto at = [&](qsizetype aPos) -> int { return begin + aPos < end ? Code(aText[begin + aPos]) : -1; };
    auto digits = [&](qsizetype aPos, int aCount, int& aValue) {
        int value = 0;
        for (int i = 0; i < aCount; ++i) {
            const int c = at(aPos + i);
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        aValue = value;
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(0, 4, year) || at(4) != '-' || !digits(5, 2, month) || at(7) != '-' || !digits(8, 2, day) ||
        at(10) != 'T' || !digits(11, 2, hour) || at(13) != ':' || !digits(14, 2, minute) || at(16) != ':' ||
        !digits(17, 2, second))
        return false;
    qsizetype pos = 19;
    int msecs = 0;
    if (at(pos) == '.') {
        ++pos;
        // ".25" adds 200 and 50; after three digits the scale is 0.
        int scale = 100;
        const qsizetype first = pos;
        while (at(pos) >= '0' && at(pos) <= '9') {
            msecs += scale * (at(pos) - '0'); // digits past the millisecond are dropped
            scale /= 10;
            ++pos;
        }
        if (pos == first)
            return false;
    }
    int offsetSeconds = 0;
    if (at(pos) == 'Z') {
        ++pos;
    } else if (at(pos) == '+' || at(pos) == '-') {
        const int sign = at(pos) == '-' ? -1 : 1;
        int zoneHours = 0, zoneMinutes = 0;
        if (!digits(pos + 1, 2, zoneHours) || at(pos + 3) != ':' || !digits(pos + 4, 2, zoneMinutes) ||
            zoneHours > 14 || zoneMinutes > 59)
            return false;
        // The offset is subtracted below: 12:00:00-05:30 gives -19800 seconds, so 17:30 UTC.
        offsetSeconds = sign * (zoneHours * 3600 + zoneMinutes * 60);
        pos += 6;
    }
    if (begin + pos != end)
        return false;
    // 24:00:00 is the end of the day in xsd:dateTime.
    const bool endOfDay = hour == 24 && minute == 0 && second == 0 && msecs == 0;
    if (!ValidDate(year, month, day) || (!endOfDay && (hour > 23 || minute > 59 || second > 59)))
        return false;
    // Hour 24 needs no special step: 24 * 3600 lands on the next day's midnight.
    const qint64 seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    // Written only on success; a failed parse leaves the caller's value alone.
    aMSecsSinceEpoch = (seconds - offsetSeconds) * 1000 + msecs;
    return true;
}

} // namespace

bool TryParseGPXTime(QStringView aText, qint64& aMSecsSinceEpoch) {
    return ParseTime(aText, aMSecsSinceEpoch);
}

bool TryParseGPXTime(std::string_view aText, qint64& aMSecsSinceEpoch) {
    return ParseTime(aText, aMSecsSinceEpoch);
}

QString FormatGPXTime(qint64 aMSecsSinceEpoch) {
    // Rounds down before 1970 too: -1 ms becomes second -1, where plain division would give 0.
    const qint64 secs = aMSecsSinceEpoch >= 0 ? aMSecsSinceEpoch / 1000 : -((-aMSecsSinceEpoch + 999) / 1000);
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString FormatGPXLongitude(double aLongitude, QString (*aFormat)(double)) {
    QString text = aFormat(aLongitude);
    bool ok = false;
    const double written = text.toDouble(&ok);
    // The text is tested, not the number, because rounding in aFormat can reach 180. At 540 the
    // result would be 180 again, hence the upper bound.
    if (ok && written >= 180 && written < 540)
        text = aFormat(written - 360);
    return text;
}
