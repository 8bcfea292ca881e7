/*
 * Builds RMC sentences from plain numbers and makes a first test of received ones.
 * ConstructRMCSentence passes its values on to ConstructRMCSentenceFull, which formats each usable
 * field, leaves the others empty and appends the checksum from CalculateChecksum.
 */
#include "uNMEAUtils.h"

#include "uSentenceTypes.h"

#include <cmath>

std::uint8_t CalculateChecksum(const QString& aSentence) {
    if (aSentence.size() < 2)
        return 0;
    std::uint8_t sum = 0;
    const QChar* p = aSentence.constData();
    // Starts at 1 to skip the start character. For "$AB*" it computes 0x41 xor 0x42, which is
    // 0x03.
    for (qsizetype i = 1, n = aSentence.size(); i < n && p[i] != u'*'; ++i)
        sum ^= static_cast<std::uint8_t>(p[i].unicode() & 0xFF);
    return sum;
}

namespace {
// Degrees and minutes with four decimals. The minutes are rounded to their four decimals
// first, so that 59.99999 minutes carry into the next degree instead of being written as
// "60.0000", which receivers read as an invalid (or shifted) position.
QString DegreesMinutes(double aAbsDegrees, int aDegreeDigits) {
    // Works in whole ten-thousandths of a minute. With 12.5 degrees this is 7500000, which gives
    // 12 degrees and a rest of 300000, written as "1230.0000" with two degree digits.
    long long tenThousandths = std::llround(aAbsDegrees * 60.0 * 10000.0);
    const long long degrees = tenThousandths / (60LL * 10000);
    tenThousandths -= degrees * 60LL * 10000;
    return QStringLiteral("%1%2.%3")
        .arg(degrees, aDegreeDigits, 10, QChar(u'0'))
        .arg(tenThousandths / 10000, 2, 10, QChar(u'0'))
        .arg(tenThousandths % 10000, 4, 10, QChar(u'0'));
}

// QString::number ignores the process locale, so the separator is always ".".
QString OneDecimal(double aValue) {
    return QString::number(aValue, 'f', 1);
}
} // namespace

QString ConstructRMCSentenceFull(bool aLatValid, double aLat, bool aLngValid, double aLng, bool aCourseValid,
                                 double aCourse, bool aSpeedValid, double aSpeed, bool aDateTimeValid,
                                 TDateTime aDateTimeUTC) {
    QString time, date, lat, latHemi, lng, lngHemi, speed, course;
    if (aDateTimeValid) {
        const QDateTime dt = DateTimeToQt(aDateTimeUTC, Qt::UTC);
        time = dt.toString(QStringLiteral("hhmmss.zzz"));
        date = dt.toString(QStringLiteral("ddMMyy"));
    }
    // A NaN or infinite value is treated like a missing one, since it could not be rounded to
    // digits.
    if (aLatValid && std::isfinite(aLat)) {
        // The sign goes into the hemisphere letter only; the digits come from the absolute value.
        latHemi = aLat < 0 ? QStringLiteral("S") : QStringLiteral("N");
        lat = DegreesMinutes(std::fabs(aLat), 2);
    }
    if (aLngValid && std::isfinite(aLng)) {
        lngHemi = aLng < 0 ? QStringLiteral("W") : QStringLiteral("E");
        lng = DegreesMinutes(std::fabs(aLng), 3);
    }
    if (aSpeedValid && std::isfinite(aSpeed))
        speed = OneDecimal(aSpeed);
    if (aCourseValid && std::isfinite(aCourse))
        course = OneDecimal(aCourse);
    const QString body = QStringLiteral("$GPRMC,%1,A,%2,%3,%4,%5,%6,%7,%8,,")
                             .arg(time, lat, latHemi, lng, lngHemi, speed, course, date);
    // The checksum is always two upper-case hex digits, so 0x0A is written as "0A".
    return body + u'*' + QStringLiteral("%1").arg(CalculateChecksum(body), 2, 16, QChar(u'0')).toUpper();
}

QString ConstructRMCSentence(double aLat, double aLng, double aCourse, double aSpeed,
                             TDateTime aDateTimeUTC) {
    // With all flags true, only a value that is not finite leaves its field empty.
    return ConstructRMCSentenceFull(true, aLat, true, aLng, true, aCourse, true, aSpeed, true, aDateTimeUTC);
}

bool IsValidNMEAStart(const QString& aSentence) {
    // The length is tested first, so an empty text is never indexed. "$GPRMC" with six characters
    // is refused, "$GPRMC," passes.
    return aSentence.size() >= 7 && IsNMEAStartChar(aSentence[0].unicode());
}
