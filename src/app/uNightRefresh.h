#pragma once

// The nightly refresh: once a night, five minutes after the end of the local day, the main
// window renews what depends on the date (the micro message). The moment is taken from the
// wall clock at every arming, so that the refresh stays at 00:05 on days with a clock change
// and after the machine slept through the night: a monotonic timer does not count a suspend,
// so a long wait is cut into steps that look at the clock again. Main thread only.

#include <QDateTime>
#include <QObject>

#include <functional>

class QTimer;

// Milliseconds from aNow (local time) to five minutes after the end (23:59:59.999) of aNow's day.
qint64 NightRefreshIntervalMs(const QDateTime& aNow);

class TNightRefresh {
public:
    // The longest single wait: after a suspend the refresh comes at most this late.
    static constexpr int cMaxStepMs = 15 * 60 * 1000;

    // Drives aTimer (the window's timerNightRefresh); aOnRefresh is the nightly work.
    TNightRefresh(QTimer& aTimer, std::function<void()> aOnRefresh);
    TNightRefresh(const TNightRefresh&) = delete;
    TNightRefresh& operator=(const TNightRefresh&) = delete;

    // Arms the timer for the coming night, seen from the clock's now.
    void Arm();
    // The moment the refresh is due (invalid before the first arming).
    const QDateTime& Due() const { return fDue; }

    // The timer's handler: the nightly work when its moment has come, and the next arming.
    void TimerFired();

    // The clock, replaceable for the tests.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

private:
    void Wait();

    QTimer& fTimer;
    std::function<void()> fOnRefresh;
    QDateTime fDue;
};
