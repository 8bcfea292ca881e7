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

TDateTime NowLocal() { return DateTimeFromQt(QDateTime::currentDateTime()); }

TDateTime NowUTC() { return DateTimeFromQt(QDateTime::currentDateTimeUtc()); }
