#include "uDateTime.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
} // namespace

TDateTime DateTimeFromQt(const QDateTime& aValue) {
    if (!aValue.isValid())
        return 0.0;
    const qint64 days = kEpoch.daysTo(aValue.date());
    const double fraction = aValue.time().msecsSinceStartOfDay() / kMsPerDay;
    // Days before the epoch count backwards while the fraction still counts forwards.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime DateTimeToQt(TDateTime aValue, Qt::TimeSpec aSpec) {
    double whole = std::trunc(aValue);
    double fraction = std::fabs(aValue - whole);
    qint64 ms = static_cast<qint64>(std::llround(fraction * kMsPerDay));
    if (ms >= static_cast<qint64>(kMsPerDay)) {
        ms -= static_cast<qint64>(kMsPerDay);
        whole += aValue >= 0 ? 1 : -1;
    }
    const QDate date = kEpoch.addDays(static_cast<qint64>(whole));
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    return QDateTime(date, time, aSpec);
}

TDateTime NowLocal() {
    return DateTimeFromQt(QDateTime::currentDateTime());
}

TDateTime NowUTC() {
    // The readers stamp every sentence with this, hundreds of thousands a second under a
    // flood: the value is worked out from the clock's milliseconds as DateTimeFromQt would
    // from the date and time of day, without building a QDateTime each time.
    constexpr qint64 msPerDay = 86400000;
    constexpr qint64 unixEpochDay = 25569; // 1970-01-01 counted from 1899-12-30
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    qint64 day = ms / msPerDay;
    qint64 msOfDay = ms % msPerDay;
    if (msOfDay < 0) {
        --day;
        msOfDay += msPerDay;
    }
    const qint64 days = day + unixEpochDay;
    const double fraction = static_cast<double>(msOfDay) / kMsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}
