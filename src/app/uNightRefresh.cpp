#include "uNightRefresh.h"

#include "uGuardedCall.h"
#include "uLogging.h"

#include <QTimeZone>
#include <QTimer>

#include <algorithm>

qint64 NightRefreshIntervalMs(const QDateTime& aNow) {
    const QDateTime endOfDay(aNow.date(), QTime(23, 59, 59, 999), aNow.timeZone());
    // Added on the day's end as a wall-clock moment, so a clock change during the night does
    // not move the refresh away from 00:05.
    const QDateTime due(endOfDay.date().addDays(1), QTime(0, 4, 59, 999), aNow.timeZone());
    return std::max<qint64>(0, aNow.msecsTo(due.isValid() ? due : endOfDay.addSecs(5 * 60)));
}

TNightRefresh::TNightRefresh(QTimer& aTimer, std::function<void()> aOnRefresh)
    : fTimer(aTimer), fOnRefresh(std::move(aOnRefresh)) {
    fTimer.setSingleShot(true);
    // A coarse timer may fire minutes early on a long interval.
    fTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&fTimer, &QTimer::timeout, &fTimer, [this] { TimerFired(); });
}

void TNightRefresh::Arm() {
    const QDateTime now = Now();
    fDue = now.addMSecs(NightRefreshIntervalMs(now));
    Wait();
}

void TNightRefresh::Wait() {
    fTimer.stop();
    const qint64 left = std::max<qint64>(0, Now().msecsTo(fDue));
    fTimer.setInterval(static_cast<int>(std::min<qint64>(left, cMaxStepMs)));
    fTimer.start();
}

void TNightRefresh::TimerFired() {
    if (Now() < fDue) {
        Wait();
        return;
    }
    Log(QStringLiteral("TFormMain.timerNightRefreshTimer"));
    if (fOnRefresh)
        RunLogged("TFormMain.timerNightRefreshTimer", [&] { fOnRefresh(); });
    Arm();
}
