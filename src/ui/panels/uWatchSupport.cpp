/*
 * Supplies the watch windows with shared pieces as free functions: texts for elapsed time and age,
 * local time turned into UTC, the clock they run on, the alarm and the title bar's LED. The only
 * state is WatchClock, empty by default, which WatchNowLocal asks before it falls back to the
 * system's local time. A negative span or age is written as zero.
 */
#include "uWatchSupport.h"

#include "uAudioUtils.h"
#include "uDM_Language.h"
#include "uPalette.h"
#include "uSharedUtils.h"

#include "uFMXLEDIndicator.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>

#include <cmath>

QString WatchElapsedText(TDateTime aSpan, const QString& aISO) {
    // A negative span, as when a clock is set back, counts as zero.
    if (aSpan < 0)
        aSpan = 0;
    const double days = std::floor(aSpan);
    // A span of 1.5 gives 1 day and passes on 0.5, half a day, so the text starts with "1d".
    const QString time = GetTimeStr(aSpan - days, aISO);
    if (days < 1)
        return time;
    return QStringLiteral("%1d %2").arg(static_cast<qint64>(days)).arg(time);
}

QString WatchAgeText(qint64 aSeconds) {
    if (aSeconds < 0)
        aSeconds = 0;
    const auto two = [](qint64 aValue) { return QStringLiteral("%1").arg(aValue, 2, 10, QLatin1Char('0')); };
    // 3725 seconds split into 1, 2 and 5, written "1:02:05"; 65 seconds become "1:05".
    const qint64 hours = aSeconds / 3600, minutes = aSeconds % 3600 / 60, seconds = aSeconds % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(two(minutes), two(seconds));
    return QStringLiteral("%1:%2").arg(minutes).arg(two(seconds));
}

TDateTime LocalToUTCAt(TDateTime aLocal) {
    const QDateTime local = DateTimeToQt(aLocal, Qt::LocalTime);
    if (!local.isValid())
        return aLocal;
    return DateTimeFromQt(local.toUTC());
}

TDateTime WatchTimeBaseUTC(TDateTime aStartLocal, TDateTime aFirstFixUTC) {
    const TDateTime start = LocalToUTCAt(aStartLocal);
    return aFirstFixUTC < start ? aFirstFixUTC : start;
}

std::function<TDateTime()> WatchClock;

TDateTime WatchNowLocal() {
    return WatchClock ? WatchClock() : NowLocal();
}

QString WatchAlarmSound() {
    return QStringLiteral(":/sounds/anchor_alarm.wav");
}

bool PlayWatchAlarm() {
    if (PlayAudio(WatchAlarmSound(), true))
        return true;
    QApplication::beep();
    return false;
}

QString WatchLanguageISO() {
    return DM_Language ? DM_Language->LangManEngine.CurrentLanguageCode() : QStringLiteral("nl");
}

TFMXLEDIndicator* AddTitleLED(QFrame* aTitleBar) {
    auto* led = new TFMXLEDIndicator(aTitleBar);
    led->setObjectName(QStringLiteral("LED"));
    led->setFixedSize(14, 14);
    led->SetFillColor(TPalette::OkGreen);
    if (auto* bar = qobject_cast<QHBoxLayout*>(aTitleBar->layout()))
        bar->insertWidget(0, led);
    return led;
}
