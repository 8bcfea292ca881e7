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
    if (aSpan < 0)
        aSpan = 0;
    const double days = std::floor(aSpan);
    const QString time = GetTimeStr(aSpan - days, aISO);
    if (days < 1)
        return time;
    return QStringLiteral("%1d %2").arg(static_cast<qint64>(days)).arg(time);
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
