#include "uGPXValues.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace {

// Reads aCount digits at aPos; false when any of them is not a digit.
bool Digits(QStringView aText, qsizetype aPos, int aCount, int& aValue) {
    if (aPos + aCount > aText.size())
        return false;
    int value = 0;
    for (int i = 0; i < aCount; ++i) {
        const QChar c = aText[aPos + i];
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    aValue = value;
    return true;
}

bool At(QStringView aText, qsizetype aPos, char16_t aChar) {
    return aPos < aText.size() && aText[aPos] == aChar;
}

} // namespace

bool TryParseGPXTime(QStringView aText, qint64& aMSecsSinceEpoch) {
    const QStringView s = aText.trimmed();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(s, 0, 4, year) || !At(s, 4, u'-') || !Digits(s, 5, 2, month) || !At(s, 7, u'-') ||
        !Digits(s, 8, 2, day) || !At(s, 10, u'T') || !Digits(s, 11, 2, hour) || !At(s, 13, u':') ||
        !Digits(s, 14, 2, minute) || !At(s, 16, u':') || !Digits(s, 17, 2, second))
        return false;
    qsizetype pos = 19;
    int msecs = 0;
    if (At(s, pos, u'.')) {
        ++pos;
        int scale = 100;
        const qsizetype first = pos;
        while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
            msecs += scale * (s[pos].unicode() - u'0'); // digits past the millisecond are dropped
            scale /= 10;
            ++pos;
        }
        if (pos == first)
            return false;
    }
    int offsetSeconds = 0;
    if (At(s, pos, u'Z')) {
        ++pos;
    } else if (At(s, pos, u'+') || At(s, pos, u'-')) {
        const int sign = s[pos] == u'-' ? -1 : 1;
        int zoneHours = 0, zoneMinutes = 0;
        if (!Digits(s, pos + 1, 2, zoneHours) || !At(s, pos + 3, u':') ||
            !Digits(s, pos + 4, 2, zoneMinutes) || zoneHours > 14 || zoneMinutes > 59)
            return false;
        offsetSeconds = sign * (zoneHours * 3600 + zoneMinutes * 60);
        pos += 6;
    }
    if (pos != s.size())
        return false;
    const QDate date(year, month, day);
    // 24:00:00 is the end of the day in xsd:dateTime; QTime has no such time.
    const bool endOfDay = hour == 24 && minute == 0 && second == 0 && msecs == 0;
    const QTime time = endOfDay ? QTime(0, 0) : QTime(hour, minute, second, msecs);
    if (!date.isValid() || !time.isValid())
        return false;
    const QDateTime utc(endOfDay ? date.addDays(1) : date, time, QTimeZone::utc());
    aMSecsSinceEpoch = utc.toMSecsSinceEpoch() - qint64(offsetSeconds) * 1000;
    return true;
}

QString FormatGPXTime(qint64 aMSecsSinceEpoch) {
    const qint64 secs = aMSecsSinceEpoch >= 0 ? aMSecsSinceEpoch / 1000 : -((-aMSecsSinceEpoch + 999) / 1000);
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString FormatGPXLongitude(double aLongitude, QString (*aFormat)(double)) {
    QString text = aFormat(aLongitude);
    bool ok = false;
    const double written = text.toDouble(&ok);
    if (ok && written >= 180 && written < 540)
        text = aFormat(written - 360);
    return text;
}
