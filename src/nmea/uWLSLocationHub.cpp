/*
 * Turns the events of a location sensor into time-stamped fixes and state reports. A position goes
 * from the sensor's callback through a finiteness check and the clock into the stored last fix,
 * under a lock, and then to the sink. A state change is compared with the previous one, logged and
 * queued to the main thread, guarded by a gate that the destructor closes. The age queries work on
 * the stored fix with the same UTC clock that stamped it.
 */
#include "uWLSLocationHub.h"

#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uNMEADataMessageQueue.h"

#include <QElapsedTimer>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>

namespace {

std::uint64_t SteadyTickCount() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Never 0, which stands for "no event yet".
    return static_cast<std::uint64_t>(timer.elapsed()) + 1;
}

} // namespace

TWLSLocationHub::TWLSLocationHub(std::shared_ptr<IWLSFixSink> aSink,
                                 TWLSSensorStateEvent aOnSensorStateChanged)
    : fSink(std::move(aSink)), fOnSensorStateChanged(std::move(aOnSensorStateChanged)), fUtcNow(NowUTC),
      fTickCount(SteadyTickCount), fGate(std::make_shared<TCallGate>()) {
    fSensor = std::make_unique<TLocationSensor>();
    // The handlers are attached before SetActive, so events raised while the sensor starts are not
    // missed.
    fSensor->OnLocationChanged = [this](double aOldLat, double aOldLon, double aNewLat, double aNewLon) {
        DoLocationChanged(aOldLat, aOldLon, aNewLat, aNewLon);
    };
    fSensor->OnStateChanged = [this] { DoStateChanged(); };
    fSensor->OnSensorRemoved = [this] { DoSensorRemoved(); };
    fSensor->SetActivityTypeNavigation();
    fSensor->SetActive(true);
    Log(QStringLiteral("TWLSLocationHub.Create - Sensor activated"), TLogLevel::llInfo);
    // Reports the starting state even when activation raised no event; ReportState filters out a
    // repeat.
    if (fSensor->HasSensor())
        DoStateChanged();
    else
        Log(QStringLiteral("TWLSLocationHub.Create - no location sensor available"), TLogLevel::llInfo);
}

TWLSLocationHub::~TWLSLocationHub() {
    fOnSensorStateChanged = nullptr;
    // Closed before the sensor is taken down, so that a queued report cannot reach the owner from
    // here on. The handlers go next, because switching the sensor off could raise events into a
    // half-destroyed hub.
    fGate->Close();
    if (fSensor) {
        fSensor->OnLocationChanged = nullptr;
        fSensor->OnStateChanged = nullptr;
        fSensor->OnSensorRemoved = nullptr;
        fSensor->SetActive(false);
        fSensor.reset();
    }
    fSink.reset();
}

void TWLSLocationHub::SetClock(std::function<TDateTime()> aUtcNow,
                               std::function<std::uint64_t()> aTickCount) {
    // An empty function restores the default clock, so neither clock is ever unset when an event
    // calls it.
    fUtcNow = aUtcNow ? std::move(aUtcNow) : std::function<TDateTime()>(NowUTC);
    fTickCount = aTickCount ? std::move(aTickCount) : std::function<std::uint64_t()>(SteadyTickCount);
}

TWLSFix TWLSLocationHub::LastFix() const {
    std::lock_guard guard(fFixLock);
    return fLastFix;
}

bool TWLSLocationHub::HasLastFix() const {
    std::lock_guard guard(fFixLock);
    return fHasLastFix;
}

std::int32_t TWLSLocationHub::LastFixAgeSeconds() const {
    TWLSFix fix;
    {
        std::lock_guard guard(fFixLock);
        if (!fHasLastFix)
            return std::numeric_limits<std::int32_t>::max();
        // Copied out so that the clock function runs without the lock held.
        fix = fLastFix;
    }
    // TDateTime counts days, so the difference times 86400 is seconds. Rounding can make 5 seconds
    // come out as 4.9999999, which floor would turn into 4; the added microsecond lifts it to 5.
    // The result is negative when the clock was set back after the fix.
    const double seconds = std::floor((fUtcNow() - fix.UtcTime) * 86400.0 + 1e-6);
    // Converting a double outside the int32 range is undefined, hence the limits on both sides.
    if (seconds >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (seconds <= std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(seconds);
}

bool TWLSLocationHub::HasRecentFix(std::int32_t aMaxAgeSeconds) const {
    // The first test matters for a limit of 2147483647, which the age reported without a fix would
    // otherwise meet.
    return HasLastFix() && LastFixAgeSeconds() <= aMaxAgeSeconds;
}

void TWLSLocationHub::ClearLastFix() {
    std::lock_guard guard(fFixLock);
    fLastFix = TWLSFix{};
    fHasLastFix = false;
}

void TWLSLocationHub::DoLocationChanged(double, double, double aNewLat, double aNewLon) {
    if (!std::isfinite(aNewLat) || !std::isfinite(aNewLon))
        return;
    const std::uint64_t tick = fTickCount();
    if (fLastEventTick == 0)
        Log(Format(QStringLiteral("WLS event: lat=%.6f lon=%.6f (first)"), {aNewLat, aNewLon}),
            TLogLevel::llInfo);
    else
        Log(Format(QStringLiteral("WLS event: lat=%.6f lon=%.6f (+%d ms)"),
                   {aNewLat, aNewLon, static_cast<qint64>(tick - fLastEventTick)}),
            TLogLevel::llInfo);
    fLastEventTick = tick;
    // Without a sink the event is logged but not kept as the last fix.
    if (!fSink)
        return;
    TWLSFix fix{aNewLat, aNewLon, fUtcNow()};
    {
        std::lock_guard guard(fFixLock);
        fLastFix = fix;
        fHasLastFix = true;
    }
    try {
        // Called after the lock is released, so the sink may ask for LastFix; std::mutex cannot be
        // locked twice by one thread. An exception stops here and the stored fix stays.
        fSink->PushFix(fix);
    } catch (const std::exception& e) {
        Log(QStringLiteral("TWLSLocationHub.DoLocationChanged - PushFix failed: ") + ExceptionClassName(e) +
                QStringLiteral(" - ") + ExceptionMessage(e),
            TLogLevel::llInfo);
    } catch (...) {
        Log(QStringLiteral("TWLSLocationHub.DoLocationChanged - PushFix failed: unknown - "),
            TLogLevel::llInfo);
    }
}

void TWLSLocationHub::DoStateChanged() {
    if (fSensor && fSensor->HasSensor())
        ReportState(fSensor->State());
}

void TWLSLocationHub::DoSensorRemoved() {
    ReportState(TSensorState::Removed);
}

void TWLSLocationHub::ReportState(TSensorState aState) {
    // fLastState starts as Initializing, so fHasLastState is needed to let a first report of that
    // state through.
    if (fHasLastState && aState == fLastState)
        return;
    fLastState = aState;
    fHasLastState = true;
    Log(QStringLiteral("TWLSLocationHub - sensor state: ") + SensorStateName(aState), TLogLevel::llInfo);
    if (!fOnSensorStateChanged)
        return;
    // Always later, also on the main thread: the owner may be in the middle of making or
    // freeing this hub.
    std::weak_ptr<TCallGate> gate = fGate;
    // The queued call holds a copy of the handler and a weak reference to the gate, not the hub
    // itself. When the hub is gone, the lock fails and the report is dropped.
    QueueToMain([gate, handler = fOnSensorStateChanged, aState] {
        if (auto g = gate.lock())
            g->Run([&] { RunLogged("TWLSLocationHub.OnSensorStateChanged", [&] { handler(aState); }); });
    });
}
