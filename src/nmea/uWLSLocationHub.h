#pragma once

// The location-sensor hub: takes the platform sensor's positions, stamps them with the UTC
// time of arrival, keeps the last one and hands each to a fix sink (the reader of a running
// location source); sensor state changes reach the owner as queued main-thread calls.

#include "uDateTime.h"
#include "uLocationSensor.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class TCallGate;

struct TWLSFix {
    double Latitude = 0;  // degrees
    double Longitude = 0; // degrees
    TDateTime UtcTime = 0;
};

class IWLSFixSink {
public:
    virtual ~IWLSFixSink() = default;
    virtual void PushFix(const TWLSFix& aFix) = 0;
};

using TWLSSensorStateEvent = std::function<void(TSensorState aState)>;

// Made, used and freed on the main thread, where the sensor raises its events.
class TWLSLocationHub {
public:
    TWLSLocationHub(std::shared_ptr<IWLSFixSink> aSink, TWLSSensorStateEvent aOnSensorStateChanged);
    ~TWLSLocationHub();
    TWLSLocationHub(const TWLSLocationHub&) = delete;
    TWLSLocationHub& operator=(const TWLSLocationHub&) = delete;

    TWLSFix LastFix() const;
    bool HasLastFix() const;
    // Whole seconds since the last fix; 2147483647 without one.
    std::int32_t LastFixAgeSeconds() const;
    bool HasRecentFix(std::int32_t aMaxAgeSeconds) const;
    void ClearLastFix();

    // The clocks the hub stamps fixes with: the UTC time and a millisecond tick count. Tests
    // replace them to play fixes in simulated time.
    void SetClock(std::function<TDateTime()> aUtcNow, std::function<std::uint64_t()> aTickCount);

    TLocationSensor* Sensor() const { return fSensor.get(); }

private:
    void DoLocationChanged(double aOldLat, double aOldLon, double aNewLat, double aNewLon);
    void DoStateChanged();
    void DoSensorRemoved();
    void ReportState(TSensorState aState);

    std::unique_ptr<TLocationSensor> fSensor;
    std::shared_ptr<IWLSFixSink> fSink;
    TWLSSensorStateEvent fOnSensorStateChanged;
    TSensorState fLastState = TSensorState::Initializing;
    bool fHasLastState = false;
    std::uint64_t fLastEventTick = 0;
    TWLSFix fLastFix;
    bool fHasLastFix = false;

    // The fix is read from other places than the sensor's thread.
    mutable std::mutex fFixLock;
    std::function<TDateTime()> fUtcNow;
    std::function<std::uint64_t()> fTickCount;
    // Closed when the hub goes: a state report still queued is then dropped.
    std::shared_ptr<TCallGate> fGate;
};
