/*
 * Wraps Qt's positioning sources in a sensor with states and callbacks, plus two one-off probes:
 * one asks whether a source exists, the other waits for a single fix. They all get their source
 * from CreatePositionSource, which uses an installed factory or else picks a platform plugin. The
 * sensor creates its source at the first activation and turns the source's signals into state
 * changes and callbacks. The fix probe runs a local event loop until a fix, an error, the deadline
 * or a cancellation ends it. The factory and the desktop id are process-wide and guarded by
 * gFactoryLock.
 */
#include "uLocationSensor.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <cmath>
#include <exception>
#include <limits>
#include <mutex>

namespace {

// Guards both function-local statics below; their accessors do no locking, so callers must hold
// it.
std::mutex gFactoryLock;
TPositionSourceFactory& Factory() {
    static TPositionSourceFactory factory;
    return factory;
}

QString& DesktopId() {
    static QString id;
    return id;
}

QGeoPositionInfoSource* CreatePlatformSource(QObject* aParent) {
    QVariantMap parameters;
    {
        std::lock_guard guard(gFactoryLock);
        // An empty desktop id falls back on the application name.
        parameters.insert(QStringLiteral("desktopId"),
                          DesktopId().isEmpty() ? QCoreApplication::applicationName() : DesktopId());
    }
    const QStringList names = QGeoPositionInfoSource::availableSources();
    // geoclue2 first; the NMEA plugin would open serial ports by itself and the poll plugin
    // only watches areas.
    QStringList order;
    // With "nmea", "other" and "geoclue2" available, the order becomes "geoclue2", "other". The
    // first plugin that yields a source wins, and null comes back when none does.
    if (names.contains(QStringLiteral("geoclue2")))
        order << QStringLiteral("geoclue2");
    for (const QString& name : names)
        if (name != QStringLiteral("geoclue2") && name != QStringLiteral("nmea") &&
            name != QStringLiteral("positionpoll"))
            order << name;
    for (const QString& name : order)
        if (QGeoPositionInfoSource* source = QGeoPositionInfoSource::createSource(name, parameters, aParent))
            return source;
    return nullptr;
}

bool IsSatellite(const QGeoPositionInfoSource* aSource) {
    // One satellite method among the supported ones is enough, so a source that mixes satellite
    // and network positioning counts too.
    return (aSource->supportedPositioningMethods() & QGeoPositionInfoSource::SatellitePositioningMethods) !=
           0;
}

} // namespace

QString SensorStateName(TSensorState aState) {
    switch (aState) {
    case TSensorState::Added:
        return QStringLiteral("Added");
    case TSensorState::Removed:
        return QStringLiteral("Removed");
    case TSensorState::Initializing:
        return QStringLiteral("Initializing");
    case TSensorState::Ready:
        return QStringLiteral("Ready");
    case TSensorState::NoData:
        return QStringLiteral("NoData");
    case TSensorState::AccessDenied:
        return QStringLiteral("AccessDenied");
    case TSensorState::Error:
        return QStringLiteral("Error");
    }
    // Reached only by a value outside the enumeration.
    return QStringLiteral("Error");
}

TSensorState SensorStateFromError(QGeoPositionInfoSource::Error aError) {
    switch (aError) {
    case QGeoPositionInfoSource::AccessError:
        return TSensorState::AccessDenied;
    case QGeoPositionInfoSource::ClosedError:
        return TSensorState::Removed;
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return TSensorState::NoData;
    // NoError would land here as well, which is why DoError filters it out before calling.
    default:
        return TSensorState::Error;
    }
}

QString PositionErrorName(QGeoPositionInfoSource::Error aError) {
    switch (aError) {
    case QGeoPositionInfoSource::AccessError:
        return QStringLiteral("AccessError");
    case QGeoPositionInfoSource::ClosedError:
        return QStringLiteral("ClosedError");
    case QGeoPositionInfoSource::UnknownSourceError:
        return QStringLiteral("UnknownSourceError");
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return QStringLiteral("UpdateTimeoutError");
    case QGeoPositionInfoSource::NoError:
        return QStringLiteral("NoError");
    }
    return QStringLiteral("UnknownSourceError");
}

void SetLocationDesktopId(const QString& aDesktopId) {
    std::lock_guard guard(gFactoryLock);
    DesktopId() = aDesktopId;
}

void SetPositionSourceFactory(TPositionSourceFactory aFactory) {
    std::lock_guard guard(gFactoryLock);
    Factory() = std::move(aFactory);
}

QGeoPositionInfoSource* CreatePositionSource(QObject* aParent) {
    TPositionSourceFactory factory;
    {
        std::lock_guard guard(gFactoryLock);
        // Copied so that the factory runs without the lock. CreatePlatformSource takes
        // gFactoryLock itself, and calling it with the lock held would deadlock.
        factory = Factory();
    }
    return factory ? factory(aParent) : CreatePlatformSource(aParent);
}

// ---- sensor ----

TLocationSensor::TLocationSensor()
    : fLastLat(std::numeric_limits<double>::quiet_NaN()), fLastLon(std::numeric_limits<double>::quiet_NaN()) {
}

TLocationSensor::~TLocationSensor() {
    if (fSource) {
        // No event of a source that is going may reach the owner any more.
        QObject::disconnect(fSource.get(), nullptr, nullptr, nullptr);
        if (fActive)
            fSource->stopUpdates();
    }
}

void TLocationSensor::SetActivityTypeNavigation() {
    // Remembered because the source may not exist yet; SetActive calls this method again once it
    // has created one.
    fNavigation = true;
    if (fSource) {
        fSource->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
        // An interval of 0 leaves the pace of updates to the source.
        fSource->setUpdateInterval(0);
    }
}

QString TLocationSensor::SourceName() const {
    return fSource ? fSource->sourceName() : QString();
}

void TLocationSensor::SetActive(bool aValue) {
    if (aValue == fActive)
        return;
    if (aValue && !fCreated) {
        // Set before the attempt, so a source is asked for only once in the sensor's life. If none
        // came, later activations return below with fActive still false.
        fCreated = true;
        fSource.reset(CreatePositionSource(nullptr));
        if (fSource) {
            // The source is its own context object, so the connections end with it. The lambdas
            // hold a bare this, which is why the destructor disconnects them first.
            QObject::connect(fSource.get(), &QGeoPositionInfoSource::positionUpdated, fSource.get(),
                             [this](const QGeoPositionInfo& aInfo) {
                                 DoPositionUpdated(aInfo.coordinate().latitude(),
                                                   aInfo.coordinate().longitude());
                             });
            QObject::connect(fSource.get(), &QGeoPositionInfoSource::errorOccurred, fSource.get(),
                             [this](QGeoPositionInfoSource::Error aError) { DoError(aError); });
            if (fNavigation)
                SetActivityTypeNavigation();
        }
    }
    if (!fSource)
        return;
    fActive = aValue;
    if (aValue) {
        // Must precede startUpdates: a source that reports at once would otherwise have its new
        // state overwritten. OnStateChanged is not called for this step, and stopping leaves the
        // state as it was.
        fState = TSensorState::Initializing;
        fSource->startUpdates();
    } else {
        fSource->stopUpdates();
    }
}

void TLocationSensor::DoPositionUpdated(double aLat, double aLon) {
    // Only the first position after a start or an error reports a state change, and it does so
    // before the location callback.
    if (fState != TSensorState::Ready) {
        fState = TSensorState::Ready;
        if (OnStateChanged)
            OnStateChanged();
    }
    // The first call passes NaN as the old position. Fixes at 52.1, 4.3 and then 52.2, 4.3 give
    // (NaN, NaN, 52.1, 4.3) and (52.1, 4.3, 52.2, 4.3). The stored position is already the new one
    // when the callback runs.
    const double oldLat = fLastLat;
    const double oldLon = fLastLon;
    fLastLat = aLat;
    fLastLon = aLon;
    if (OnLocationChanged)
        OnLocationChanged(oldLat, oldLon, aLat, aLon);
}

void TLocationSensor::DoError(QGeoPositionInfoSource::Error aError) {
    if (aError == QGeoPositionInfoSource::NoError)
        return;
    fState = SensorStateFromError(aError);
    // Removal is reported through OnSensorRemoved alone, never through OnStateChanged as well. The
    // other errors are reported each time, even when the state stays the same.
    if (fState == TSensorState::Removed) {
        if (OnSensorRemoved)
            OnSensorRemoved();
    } else if (OnStateChanged) {
        OnStateChanged();
    }
}

// ---- probes ----

bool TryGetLocationSensors(TLocationSensorInventory& aInventory) {
    aInventory = TLocationSensorInventory{};
    try {
        std::unique_ptr<QGeoPositionInfoSource> source(CreatePositionSource(nullptr));
        // No source is a valid answer: true with an empty inventory. False is kept for a
        // std::exception thrown on the way.
        if (!source)
            return true;
        // At most one source is ever created here, so the count is 0 or 1. Updates are not
        // started.
        aInventory.Count = 1;
        aInventory.HasSatellite = IsSatellite(source.get());
        return true;
    } catch (const std::exception&) {
        // A failing position-source factory means no sensor; this layer sits below the
        // program's log, and the caller reports the false.
        aInventory = TLocationSensorInventory{};
        return false;
    }
}

TLocationFixProbe ProbeLocationFix(std::chrono::milliseconds aTimeout,
                                   const std::function<bool()>& aCancelled) {
    TLocationFixProbe result;
    std::unique_ptr<QGeoPositionInfoSource> source(CreatePositionSource(nullptr));
    if (!source)
        return result;
    result.SourceName = source->sourceName();
    result.Satellite = IsSatellite(source.get());

    QEventLoop loop;
    bool done = false;
    // The first outcome wins. Signals and timers may still fire after it, and they must not
    // overwrite the result.
    auto finish = [&](TLocationFixProbe::TOutcome aOutcome) {
        if (done)
            return;
        done = true;
        result.Outcome = aOutcome;
        loop.quit();
    };
    QObject::connect(source.get(), &QGeoPositionInfoSource::positionUpdated, &loop,
                     [&](const QGeoPositionInfo& aInfo) {
                         const double lat = aInfo.coordinate().latitude();
                         const double lon = aInfo.coordinate().longitude();
                         // A position without coordinates is no fix: keep waiting.
                         if (!std::isfinite(lat) || !std::isfinite(lon))
                             return;
                         result.Latitude = lat;
                         result.Longitude = lon;
                         finish(TLocationFixProbe::TOutcome::Fix);
                     });
    QObject::connect(source.get(), &QGeoPositionInfoSource::errorOccurred, &loop,
                     [&](QGeoPositionInfoSource::Error aError) {
                         if (aError == QGeoPositionInfoSource::NoError)
                             return;
                         result.Error = aError;
                         // The source's own timeout and the deadline timer below run for the same
                         // time; whichever fires first, the outcome is TimedOut.
                         finish(aError == QGeoPositionInfoSource::UpdateTimeoutError
                                    ? TLocationFixProbe::TOutcome::TimedOut
                                    : TLocationFixProbe::TOutcome::Failed);
                     });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop,
                     [&] { finish(TLocationFixProbe::TOutcome::TimedOut); });
    QTimer cancelPoll;
    QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
        // Asked on the calling thread from within the event loop; an empty function means the
        // probe cannot be cancelled.
        if (aCancelled && aCancelled())
            finish(TLocationFixProbe::TOutcome::Cancelled);
    });
    // The cap of 86,400,000 ms, one day, keeps the value within an int: 30 days would be
    // 2,592,000,000 ms, above the int limit of 2,147,483,647.
    const int timeoutMs = static_cast<int>(std::min<std::int64_t>(aTimeout.count(), 24 * 3600 * 1000));
    deadline.start(timeoutMs);
    // A cancellation is noticed within about 20 ms while the loop runs.
    cancelPoll.start(20);
    source->requestUpdate(timeoutMs);
    // The source may answer inside requestUpdate. A quit before exec has no effect and finish
    // ignores later calls, so entering the loop then would block forever.
    if (!done)
        loop.exec();
    // The source is declared first and so outlives the loop and the locals that the lambdas refer
    // to; nothing it emits while going may reach them.
    QObject::disconnect(source.get(), nullptr, &loop, nullptr);
    return result;
}
