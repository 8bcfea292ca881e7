#pragma once

// Raises device arrival and removal for serial ports by comparing the present ports with
// the last look, on a main-thread timer. Polling the inventory (rather than listening to
// udev) also sees the devices that udev never announces: pseudo-terminals and other
// manually added device paths.

#include "uObject.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <set>

using TCOMDeviceEvent = std::function<void(TObject* Sender, const QString& aDeviceName)>;

class TCOMDeviceWatcher : public TObject {
public:
    explicit TCOMDeviceWatcher(int aIntervalMS = 1000);
    ~TCOMDeviceWatcher() override;

    // The first look only takes stock: ports present at the start are no arrivals.
    void Start();
    void Stop();
    bool Active() const { return fTimer.isActive(); }
    // One look now; also what the timer runs.
    void Poll();

    TCOMDeviceEvent OnDeviceArrival;
    TCOMDeviceEvent OnDeviceRemoval;

private:
    QTimer fTimer;
    std::set<QString> fKnown;
};
