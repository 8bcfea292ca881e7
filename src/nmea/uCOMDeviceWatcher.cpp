#include "uCOMDeviceWatcher.h"

#include "uLogging.h"
#include "uMainThread.h"
#include "uNMEASource_COM_Utils.h"

#include <QFileSystemWatcher>

#include <pthread.h>

TCOMDeviceWatcher::TCOMDeviceWatcher(int aIntervalMS) {
    fTimer.setInterval(aIntervalMS);
    QObject::connect(&fTimer, &QTimer::timeout, [this] { Tick(); });
}

TCOMDeviceWatcher::~TCOMDeviceWatcher() {
    fTimer.stop();
    fGate->Close();
    if (fLooker.joinable()) {
        {
            std::lock_guard guard(fLookLock);
            fLookerStop = true;
        }
        fLookWanted.notify_all();
        fLooker.join();
    }
}

void TCOMDeviceWatcher::Start() {
    ++fRun;
    fLookPending = false;
    fKnown.clear();
    fSystem = TComPortAliases::SystemPorts();
    ++fSystemLooks;
    fSinceSystem.start();
    for (const QString& p : TComPortAliases::PresentPorts(fSystem))
        fKnown.insert(p);
    if (!fFolder) {
        fFolder = std::make_unique<QFileSystemWatcher>();
        QObject::connect(fFolder.get(), &QFileSystemWatcher::directoryChanged,
                         [this](const QString&) { fSystemStale = true; });
    }
    // Not watched (no such folder, no more watches): every tick gathers the list.
    fSystemStale = !fFolder->directories().contains(DeviceFolder()) && !fFolder->addPath(DeviceFolder());
    fTimer.start();
}

void TCOMDeviceWatcher::Tick() {
    const bool watched = fFolder && fFolder->directories().contains(DeviceFolder());
    if (fSystemStale || !watched || fSinceSystem.elapsed() >= cSystemLookMs) {
        RequestLook();
        return;
    }
    // Only the manually added paths can have changed: a look at each of them.
    Compare(TComPortAliases::PresentPorts(fSystem));
}

void TCOMDeviceWatcher::Stop() {
    ++fRun;
    fLookPending = false;
    fTimer.stop();
}

void TCOMDeviceWatcher::Poll() {
    QStringList system;
    try {
        system = TComPortAliases::SystemPorts();
    } catch (const std::exception& e) {
        // Keep the previous picture; the next look tries again.
        LogError(QStringLiteral("TCOMDeviceWatcher.Poll: %1").arg(QString::fromLocal8Bit(e.what())));
        return;
    }
    fSystem = system;
    ++fSystemLooks;
    fSinceSystem.restart();
    Compare(TComPortAliases::PresentPorts(fSystem));
}

void TCOMDeviceWatcher::RequestLook() {
    // One look at a time: a slow system adds no queue of looks.
    if (fLookPending)
        return;
    fLookPending = true;
    // A change of the folder from now on asks for the next gathering.
    fSystemStale = false;
    {
        std::lock_guard guard(fLookLock);
        fLookRequested = true;
        fLookRun = fRun;
    }
    if (!fLooker.joinable())
        fLooker = std::thread([this] { LookerLoop(); });
    fLookWanted.notify_one();
}

void TCOMDeviceWatcher::LookerLoop() {
    pthread_setname_np(pthread_self(), "TCOMDeviceWatch");
    for (;;) {
        int run;
        {
            std::unique_lock lock(fLookLock);
            fLookWanted.wait(lock, [this] { return fLookRequested || fLookerStop; });
            if (fLookerStop)
                return;
            fLookRequested = false;
            run = fLookRun;
        }
        QStringList present;
        bool ok = true;
        try {
            present = TComPortAliases::SystemPorts();
        } catch (const std::exception& e) {
            ok = false;
            LogError(QStringLiteral("TCOMDeviceWatcher.Poll: %1").arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            ok = false;
            LogError(QStringLiteral("TCOMDeviceWatcher.Poll: unknown error"));
        }
        std::weak_ptr<TCallGate> weakGate = fGate;
        QueueToMain([this, weakGate, run, ok, present] {
            const auto gate = weakGate.lock();
            if (!gate)
                return;
            gate->Run([&] {
                // A look asked for before a stop or a new start is no news about this run.
                if (run != fRun)
                    return;
                fLookPending = false;
                if (!ok) {
                    fSystemStale = true;
                    return;
                }
                fSystem = present;
                ++fSystemLooks;
                fSinceSystem.restart();
                Compare(TComPortAliases::PresentPorts(fSystem));
            });
        });
    }
}

void TCOMDeviceWatcher::Compare(const QStringList& aPresent) {
    std::set<QString> now(aPresent.begin(), aPresent.end());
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
