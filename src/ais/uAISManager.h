#pragma once

// The registry of live AIS targets: every report is merged into the target of its MMSI,
// each target's distance to the own ship is kept up to date, a lifespan timer ages the
// targets and deletes those no longer heard, and the listeners are told of every addition,
// update, lifespan tick and deletion, in subscription order. Main thread only.

#include "uAISTarget.h"
#include "uAISTargetsCache.h"
#include "uObject.h"

#include <QTimer>

#include <memory>
#include <vector>

class IAISListener {
public:
    virtual ~IAISListener() = default;
    // The target is about to be deleted; it is still valid during the call.
    virtual void DoBeforeTargetDelete(TObject* Sender, TAISTarget* aTarget) = 0;
    virtual void DoTargetAdded(TObject* Sender, TAISTarget* aTarget) = 0;
    // A report was merged into the target, or its distance to the own ship changed.
    virtual void DoTargetUpdated(TObject* Sender, TAISTarget* aTarget) = 0;
    // A lifespan tick lowered the target's lifespan.
    virtual void DoTargetLifespan(TObject* Sender, TAISTarget* aTarget) = 0;
    // All targets are about to be removed.
    virtual void DoDeleteAllTargets() = 0;
};

class TAISManager : public TObject {
public:
    TAISManager();
    ~TAISManager() override;
    TAISManager(const TAISManager&) = delete;
    TAISManager& operator=(const TAISManager&) = delete;

    // Tells the listeners that all targets go, then frees them and forgets the ship position.
    void Clear();
    // The entry point for reports.
    TAISTarget* Add(const TTarget& aRecord);
    // A ready target: an existing one of that MMSI takes its values (the caller keeps the
    // object), otherwise the registry takes the object itself.
    TAISTarget* Add(std::unique_ptr<TAISTarget>& aTarget);
    void SetShipPosition(double aLat, double aLng);

    // A component listener (a window) is not owned; it unsubscribes before it goes.
    void Subscribe(IAISListener* aListener);
    // A shared listener stays alive while it is subscribed.
    void Subscribe(const std::shared_ptr<IAISListener>& aListener);
    void UnSubscribe(const IAISListener* aListener);
    void UnSubscribeAll();
    int ListenerCount() const { return static_cast<int>(fListeners.size()); }
    // Expires with the registry: a listener that may outlive it (a window) checks it before it
    // unsubscribes.
    std::weak_ptr<const void> Lifetime() const { return fLifetime; }

    TAISTargets& Targets() { return fTargets; }
    const TAISTargets& Targets() const { return fTargets; }
    TAISTargetsCache& Cache() { return fCache; }
    std::int32_t LifespanInterval() const { return fLifespanInterval; }
    void SetLifespanInterval(std::int32_t aSeconds);
    std::int32_t MaxLifespan() const { return fMaxLifespan; }
    void SetMaxLifeSpan(std::int32_t aTicks) { fMaxLifespan = aTicks; }
    const TGeoPointF& ShipPosition() const { return fShipPosition; }
    bool TimerActive() const { return fTimerLifespan.isActive(); }

    // One lifespan tick: the timer's handler.
    void DoAdjustLifespan();

    TAISTargetEvent OnBeforeTargetDelete;
    TAISTargetEvent OnTargetUpdated;
    TAISTargetEvent OnTargetAdded;
    TAISTargetEvent OnTargetLifespan;

protected:
    void DoTargetAdded(TAISTarget* aTarget);
    void DoTargetUpdated(TAISTarget* aTarget);
    void DoBeforeTargetDelete(TAISTarget* aTarget);
    void DoDecreaseLifespan(TAISTarget* aTarget);
    void DoDeleteAllTargets();

private:
    struct TListenerRef {
        IAISListener* Listener;
        std::shared_ptr<IAISListener> KeepAlive; // null for a component listener
    };
    template <class F> void NotifyListeners(F&& aCall);

    QTimer fTimerLifespan;
    TAISTargets fTargets;
    TAISTargetsCache fCache;
    std::vector<TListenerRef> fListeners;
    std::int32_t fLifespanInterval = 60;
    std::int32_t fMaxLifespan = 10;
    TGeoPointF fShipPosition;
    std::shared_ptr<const int> fLifetime = std::make_shared<const int>(0);
};

// The one registry of the program, set by the main window.
extern TAISManager* AISManager;
