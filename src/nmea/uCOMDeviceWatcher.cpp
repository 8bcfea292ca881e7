#include "uCOMDeviceWatcher.h"

#include "uLogging.h"
#include "uMainThread.h"
#include "uNMEASource_COM_Utils.h"

#include <pthread.h>

TCOMDeviceWatcher::TCOMDeviceWatcher(int aIntervalMS) {
    fTimer.setInterval(aIntervalMS);
    QObject::connect(&fTimer, &QTimer::timeout, [this] { RequestLook(); });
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
    for (const QString& p : TComPortAliases::PresentPorts())
        fKnown.insert(p);
    fTimer.start();
}

void TCOMDeviceWatcher::Stop() {
    ++fRun;
    fLookPending = false;
    fTimer.stop();
}

void TCOMDeviceWatcher::Poll() {
    QStringList present;
    try {
        present = TComPortAliases::PresentPorts();
    } catch (const std::exception& e) {
        // Keep the previous picture; the next look tries again.
        LogError(QStringLiteral("TCOMDeviceWatcher.Poll: %1").arg(QString::fromLocal8Bit(e.what())));
        return;
    }
    Compare(present);
}

void TCOMDeviceWatcher::RequestLook() {
    // One look at a time: a slow system adds no queue of looks.
    if (fLookPending)
        return;
    fLookPending = true;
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
            present = TComPortAliases::PresentPorts();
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
                if (ok)
                    Compare(present);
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
