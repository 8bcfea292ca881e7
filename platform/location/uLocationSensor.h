#pragma once

// The location sensor of the platform: the position source of QtPositioning (geoclue2 where
// it is installed) behind the few operations, states and events the boat-data engine uses.
// The source that is used can be replaced (tests play their own fixes through it).

#include <QGeoPositionInfoSource>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

enum class TSensorState { Added, Removed, Initializing, Ready, NoData, AccessDenied, Error };

// "Ready", "AccessDenied" and so on.
QString SensorStateName(TSensorState aState);

// The state a position source error stands for: access refused → AccessDenied, the source
// closed (device or service gone) → Removed, no fix in time → NoData, anything else → Error.
TSensorState SensorStateFromError(QGeoPositionInfoSource::Error aError);

// Creates the position source every sensor and probe uses; it gets aParent (which may be
// null) and may return null when there is none. An empty factory restores the platform's.
using TPositionSourceFactory = std::function<QGeoPositionInfoSource*(QObject* aParent)>;
void SetPositionSourceFactory(TPositionSourceFactory aFactory);
// The platform's position source: geoclue2 when present, else any other plugin but the NMEA
// one (which would open serial ports that the boat-data engine owns). Null when there is none.
QGeoPositionInfoSource* CreatePositionSource(QObject* aParent);
// The desktop-file id the platform's location service knows the program by (geoclue grants
// access per desktop id); the application name until the program sets it.
void SetLocationDesktopId(const QString& aDesktopId);

// One location sensor, used on the thread that created it (which runs an event loop). Its
// events are raised on that thread.
class TLocationSensor {
public:
    TLocationSensor();
    ~TLocationSensor();
    TLocationSensor(const TLocationSensor&) = delete;
    TLocationSensor& operator=(const TLocationSensor&) = delete;

    // Each position the source delivers, with the previous one (NaN before the first).
    std::function<void(double aOldLat, double aOldLon, double aNewLat, double aNewLon)> OnLocationChanged;
    // Raised whenever the source reports something that bears on its state, also when the
    // state stays the same; State() then tells which.
    std::function<void()> OnStateChanged;
    // The source has gone (closed by the platform).
    std::function<void()> OnSensorRemoved;

    // Prefers the most precise methods and the fastest updates, as a moving boat needs.
    void SetActivityTypeNavigation();
    // Creates the source on the first activation and starts its updates; deactivating stops
    // them. Without a source nothing happens.
    void SetActive(bool aValue);
    bool Active() const { return fActive; }
    // Whether activation found a position source.
    bool HasSensor() const { return fSource != nullptr; }
    TSensorState State() const { return fState; }
    QString SourceName() const;

private:
    void DoPositionUpdated(double aLat, double aLon);
    void DoError(QGeoPositionInfoSource::Error aError);

    std::unique_ptr<QGeoPositionInfoSource> fSource;
    bool fActive = false;
    bool fCreated = false;
    bool fNavigation = false;
    TSensorState fState = TSensorState::Initializing;
    double fLastLat;
    double fLastLon;
};

// What the platform offers; false from the query when asking failed.
struct TLocationSensorInventory {
    int Count = 0;             // position sources found (0 or 1: the one the program would use)
    bool HasSatellite = false; // that source uses satellites (a GPS receiver)
};
bool TryGetLocationSensors(TLocationSensorInventory& aInventory);

// Asks a position source for one fresh fix and waits for it on the calling thread (any
// thread: a local event loop runs meanwhile), at most aTimeout, ending early when
// aCancelled returns true.
struct TLocationFixProbe {
    enum class TOutcome { NoSource, Fix, TimedOut, Failed, Cancelled };
    TOutcome Outcome = TOutcome::NoSource;
    double Latitude = 0;
    double Longitude = 0;
    bool Satellite = false;
    QString SourceName;
    QGeoPositionInfoSource::Error Error = QGeoPositionInfoSource::NoError;
};
TLocationFixProbe ProbeLocationFix(std::chrono::milliseconds aTimeout,
                                   const std::function<bool()>& aCancelled);

// "AccessError", "ClosedError", "UnknownSourceError", "UpdateTimeoutError", "NoError".
QString PositionErrorName(QGeoPositionInfoSource::Error aError);
