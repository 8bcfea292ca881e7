#pragma once

// What the main window puts aside while a first-time data update or a reset runs, and brings
// back afterwards:
//   - the start-up switches "disableautoupdate", "disableloadlayers" and "disableautosave"
//     (one word per switch that was set);
//   - the states of its timers, one "name=0" or "name=1" line per timer, in the order of the
//     table the window hands over.
// Restoring a timer stops it and starts it again only when its line says 1 (any non-zero
// number), so a restored timer runs a full new interval. A line that is missing or does not
// hold a number is logged and leaves its timer stopped; nothing else is affected by it.
//
// Main thread only (the timers and switches belong to it).

#include <QString>
#include <QStringList>

#include <vector>

class QTimer;

struct TNamedTimer {
    QString Name;
    QTimer* Timer;
};
using TNamedTimers = std::vector<TNamedTimer>;

QStringList SaveTimerStates(const TNamedTimers& aTimers);
void RestoreTimerStates(const TNamedTimers& aTimers, const QStringList& aStates);

QStringList SaveStartupStates();
void DisableStartupStates();
void RestoreStartupStates(const QStringList& aStates);
