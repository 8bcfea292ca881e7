#pragma once

// A position source of our own for the location tests: a real QGeoPositionInfoSource that
// answers a fix request as its script says and plays the fixes and errors a test gives it.

#include "uLocationSensor.h"

#include <QDateTime>
#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

struct TPositionScript {
    enum class TAnswer { Fix, Nothing, Error };
    // What a single fix request gets.
    TAnswer Answer = TAnswer::Nothing;
    double Latitude = 0;
    double Longitude = 0;
    QGeoPositionInfoSource::Error Error = QGeoPositionInfoSource::NoError;
    QGeoPositionInfoSource::PositioningMethods Methods = QGeoPositionInfoSource::SatellitePositioningMethods;
};

class TTestPositionSource : public QGeoPositionInfoSource {
public:
    TTestPositionSource(QObject* aParent, TPositionScript aScript)
        : QGeoPositionInfoSource(aParent), fScript(aScript) {}

    PositioningMethods supportedPositioningMethods() const override { return fScript.Methods; }
    QGeoPositionInfo lastKnownPosition(bool) const override { return fLast; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return fError; }
    void startUpdates() override { fUpdating = true; }
    void stopUpdates() override { fUpdating = false; }
    void requestUpdate(int) override {
        // Answered from the event loop, as a platform source does.
        QTimer::singleShot(0, this, [this] {
            switch (fScript.Answer) {
            case TPositionScript::TAnswer::Fix:
                Deliver(fScript.Latitude, fScript.Longitude);
                break;
            case TPositionScript::TAnswer::Error:
                Fail(fScript.Error);
                break;
            case TPositionScript::TAnswer::Nothing:
                break;
            }
        });
    }

    bool Updating() const { return fUpdating; }
    // NaN gives a position without coordinates.
    void Deliver(double aLatitude, double aLongitude) {
        QGeoCoordinate c;
        if (std::isfinite(aLatitude) && std::isfinite(aLongitude))
            c = QGeoCoordinate(aLatitude, aLongitude);
        fLast = QGeoPositionInfo(c, QDateTime::currentDateTimeUtc());
        emit positionUpdated(fLast);
    }
    void Fail(Error aError) {
        fError = aError;
        emit errorOccurred(aError);
    }

private:
    TPositionScript fScript;
    QGeoPositionInfo fLast;
    Error fError = NoError;
    bool fUpdating = false;
};

// Replaces the platform's position source for one test: every sensor and probe then gets a
// TTestPositionSource with the script (or none when NoSource is set). The last source made on
// the main thread can be reached through Last().
class TPositionSourceOverride {
public:
    explicit TPositionSourceOverride(TPositionScript aScript = {}, bool aNoSource = false)
        : fState(std::make_shared<TState>()) {
        fState->Script = aScript;
        fState->NoSource = aNoSource;
        std::weak_ptr<TState> state = fState;
        SetPositionSourceFactory([state](QObject* aParent) -> QGeoPositionInfoSource* {
            auto s = state.lock();
            if (!s)
                return nullptr;
            std::lock_guard guard(s->Lock);
            ++s->Created;
            if (s->NoSource)
                return nullptr;
            auto* source = new TTestPositionSource(aParent, s->Script);
            s->Last = source;
            return source;
        });
    }
    ~TPositionSourceOverride() { SetPositionSourceFactory(nullptr); }
    TPositionSourceOverride(const TPositionSourceOverride&) = delete;
    TPositionSourceOverride& operator=(const TPositionSourceOverride&) = delete;

    TTestPositionSource* Last() const {
        std::lock_guard guard(fState->Lock);
        return fState->Last.data();
    }
    int Created() const {
        std::lock_guard guard(fState->Lock);
        return fState->Created;
    }

private:
    struct TState {
        std::mutex Lock;
        TPositionScript Script;
        bool NoSource = false;
        int Created = 0;
        QPointer<TTestPositionSource> Last;
    };
    std::shared_ptr<TState> fState;
};
