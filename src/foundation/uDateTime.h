#pragma once

#include <QDateTime>

// Date-times in files and streams: days since 1899-12-30 00:00, the fraction being the time
// of day. Whether a value is UTC or local time is decided by its owner, not by this type.
using TDateTime = double;
// Milliseconds in one day of TDateTime.
constexpr double MSPerDay = 86400000.0;

// Converts a QDateTime to days since 1899-12-30, reading its wall-clock fields as they are
// (a local time stays local, a UTC time stays UTC).
TDateTime DateTimeFromQt(const QDateTime& aValue);
// The inverse; aSpec says how the result is to be read (Qt::LocalTime or Qt::UTC).
QDateTime DateTimeToQt(TDateTime aValue, Qt::TimeSpec aSpec = Qt::LocalTime);
// The current local time and the current UTC time as TDateTime.
TDateTime NowLocal();
TDateTime NowUTC();
