#pragma once

// Raises device arrival and removal for serial ports by comparing the present ports with
// the last look, on a main-thread timer. Polling the inventory (rather than listening to
// udev) also sees the devices that udev never announces: pseudo-terminals and other
// manually added device paths.
//
// The system's list of ports takes tens of milliseconds to gather: it is gathered again only
// when the device folder changed (a device node came or went) and, to be sure, once every
// cSystemLookMs; every tick looks at the manually added device paths, a look at each node.
// Where the device folder cannot be watched, every tick gathers the list.

#include "uNMEADataMessageQueue.h"
#include "uObject.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using TCOMDeviceEvent = std::function<void(TObject* Sender, const QString& aDeviceName)>;

class QFileSystemWatcher;

class TCOMDeviceWatcher : public TObject {
public:
    static constexpr int cSystemLookMs = 60000;
    // Where the system's device nodes come and go.
    static QString DeviceFolder() { return QStringLiteral("/dev"); }

    explicit TCOMDeviceWatcher(int aIntervalMS = 1000);
    ~TCOMDeviceWatcher() override;
    TCOMDeviceWatcher(const TCOMDeviceWatcher&) = delete;
    TCOMDeviceWatcher& operator=(const TCOMDeviceWatcher&) = delete;

    // The first look only takes stock: ports present at the start are no arrivals.
    void Start();
    void Stop();
    bool Active() const { return fTimer.isActive(); }
    // One look now, on the calling thread.
    void Poll();
    // How often the system's list was gathered since the start (the first look included).
    int SystemLooks() const { return fSystemLooks; }

    TCOMDeviceEvent OnDeviceArrival;
    TCOMDeviceEvent OnDeviceRemoval;

private:
    // The timer's looks: the system's port list takes tens of milliseconds to gather, which
    // the main thread must not wait for once a second. A worker of the watcher's own takes
    // the look and hands the list back to the main thread, where it is compared.
    void RequestLook();
    void Tick();
    void LookerLoop();
    void Compare(const QStringList& aPresent);

    QTimer fTimer;
    std::set<QString> fKnown;
    QStringList fSystem;        // the system's ports at the last gathering
    bool fSystemStale = true;   // the device folder changed since
    QElapsedTimer fSinceSystem; // since the last gathering
    std::unique_ptr<QFileSystemWatcher> fFolder;
    int fSystemLooks = 0;
    // Counts the starts and stops: a look asked for before either is not compared.
    int fRun = 0;
    bool fLookPending = false;
    // Closed when the watcher goes, so that no look handed back reaches it after.
    std::shared_ptr<TCallGate> fGate = std::make_shared<TCallGate>();

    std::mutex fLookLock;
    std::condition_variable fLookWanted;
    bool fLookRequested = false;
    int fLookRun = 0;
    bool fLookerStop = false;
    std::thread fLooker;
};
