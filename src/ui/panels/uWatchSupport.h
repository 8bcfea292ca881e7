#pragma once

// Small pieces the watch windows (anchor watch, man overboard, trip recorder) share: how a
// running time is written, how a track's local start time becomes UTC, and the alarm sound.

#include "uDateTime.h"

#include <QString>

#include <functional>

// "hh:nn" of a span of days; from one day on the whole days go in front ("2d 03:15"), so a
// watch that runs for days does not start again at 00:00.
QString WatchElapsedText(TDateTime aSpan, const QString& aISO);

// The age of something in whole seconds: "m:ss", from an hour on "h:mm:ss".
QString WatchAgeText(qint64 aSeconds);

// A local wall-clock time as UTC, with the UTC offset of that very moment (not today's), so a
// change to or from summer time in between does not shift a duration by an hour.
TDateTime LocalToUTCAt(TDateTime aLocal);

// Where a watch's running time counts from, in UTC: its local start time, unless the fixes run
// on a clock behind it (a replayed recording, whose times lie hours or days back): then from
// the first fix, so the running time is that of the voyage being replayed.
TDateTime WatchTimeBaseUTC(TDateTime aStartLocal, TDateTime aFirstFixUTC);

// Plays the program's own alarm sound in a loop; when no sound can be played, the system beep
// sounds instead so the alarm is never silent. True when the sound file plays.
bool PlayWatchAlarm();
// The resource the alarm plays.
QString WatchAlarmSound();

// The local wall-clock time the watch windows run their own clocks on (the elapsed time while no
// fix comes in, the age of the last one): the system's, unless a test sets WatchClock.
TDateTime WatchNowLocal();
extern std::function<TDateTime()> WatchClock;

// The program's current language as an ISO code ("nl" without the language module).
QString WatchLanguageISO();

class QFrame;
class TFMXLEDIndicator;
// The green LED at the start of a watch window's title bar, flashed for every fix.
TFMXLEDIndicator* AddTitleLED(QFrame* aTitleBar);
