#include "uCOMDeviceWatcher.h"

#include "uLogging.h"
#include "uNMEASource_COM_Utils.h"

TCOMDeviceWatcher::TCOMDeviceWatcher(int aIntervalMS) {
    fTimer.setInterval(aIntervalMS);
    QObject::connect(&fTimer, &QTimer::timeout, [this] { Poll(); });
}

TCOMDeviceWatcher::~TCOMDeviceWatcher() {
    fTimer.stop();
}

void TCOMDeviceWatcher::Start() {
    fKnown.clear();
    for (const QString& p : TComPortAliases::PresentPorts())
        fKnown.insert(p);
    fTimer.start();
}

void TCOMDeviceWatcher::Stop() {
    fTimer.stop();
}

void TCOMDeviceWatcher::Poll() {
    std::set<QString> now;
    try {
        for (const QString& p : TComPortAliases::PresentPorts())
            now.insert(p);
    } catch (const std::exception& e) {
        // Keep the previous picture; the next look tries again.
        LogError(QStringLiteral("TCOMDeviceWatcher.Poll: %1").arg(QString::fromLocal8Bit(e.what())));
        return;
    }
    const std::set<QString> before = std::move(fKnown);
    fKnown = now;
    // Handlers may stop or restart the watcher; they get names, not iterators.
    for (const QString& p : before)
        if (!now.count(p) && OnDeviceRemoval)
            OnDeviceRemoval(this, p);
    for (const QString& p : now)
        if (!before.count(p) && OnDeviceArrival)
            OnDeviceArrival(this, p);
}
