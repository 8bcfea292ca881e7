/*
 * Keeps one target per MMSI, ages the targets with a timer and tells listeners about each change.
 * A report through Add renews a target's lifespan, each timer tick takes one off, and a target
 * found at zero is deleted. The ship position is shared by all targets for their distances.
 * Listeners and the matching On... callbacks receive plain pointers to targets that fTargets owns.
 */
#include "uAISManager.h"

#include <algorithm>

TAISManager* AISManager = nullptr;

TAISManager::TAISManager() {
    fTimerLifespan.setInterval(fLifespanInterval * 1000);
    // The timer is a member, so the connection ends with the manager and the captured this cannot
    // outlive it.
    QObject::connect(&fTimerLifespan, &QTimer::timeout, [this] { DoAdjustLifespan(); });
    fTimerLifespan.start();
}

TAISManager::~TAISManager() {
    UnSubscribeAll();
    fTimerLifespan.stop();
}

template <class F> void TAISManager::NotifyListeners(F&& aCall) {
    // By position with the length read again at every step: a listener may subscribe or
    // unsubscribe while it is being told.
    for (std::size_t i = 0; i < fListeners.size(); ++i) {
        // Held for the call: a shared listener that unsubscribes itself must outlive it.
        const std::shared_ptr<IAISListener> keep = fListeners[i].KeepAlive;
        aCall(fListeners[i].Listener);
    }
}

void TAISManager::Clear() {
    fTimerLifespan.stop();
    // Listeners are told while the targets still exist, so they can drop their pointers first.
    // This is one call per listener, not a DoBeforeTargetDelete for each target.
    DoDeleteAllTargets();
    fTargets.Clear();
    fShipPosition.Zero();
    fTimerLifespan.start();
}

TAISTarget* TAISManager::Add(const TTarget& aRecord) {
    TAISTarget* target = fTargets.ByMMSI(aRecord.mmsi);
    if (target) {
        // Has to be worked out before CopyFrom overwrites the old position. A report without both
        // coordinates does not count as a move and leaves the distance as it was.
        const bool moved =
            aRecord.latavail && aRecord.longavail && !target->EqualPosition(aRecord.lat, aRecord.long_);
        target->CopyFrom(aRecord);
        target->SetLifespan(fMaxLifespan);
        if (moved)
            target->UpdateDistanceToShip(fShipPosition.Lat, fShipPosition.Lng);
        // The cache is brought up to date before the listeners run, here and for a new target.
        fCache.Update(target);
        DoTargetUpdated(target);
        return target;
    }
    target = fTargets.NewTarget(aRecord);
    target->SetLifespan(fMaxLifespan);
    target->UpdateDistanceToShip(fShipPosition.Lat, fShipPosition.Lng);
    fCache.Update(target);
    DoTargetAdded(target);
    return target;
}

// If the MMSI is known, the data is copied and aTarget stays with the caller; otherwise ownership
// moves here and aTarget becomes null. The returned pointer is the stored target in both cases.
// Neither path notifies listeners.
TAISTarget* TAISManager::Add(std::unique_ptr<TAISTarget>& aTarget) {
    if (!aTarget)
        return nullptr;
    if (TAISTarget* existing = fTargets.ByMMSI(aTarget->MMSI())) {
        existing->CopyFrom(*aTarget);
        return existing;
    }
    TAISTarget* raw = aTarget.get();
    fTargets.AddTarget(std::move(aTarget));
    return raw;
}

void TAISManager::SetShipPosition(double aLat, double aLng) {
    if (fShipPosition.Equals(aLat, aLng))
        return;
    fShipPosition.Lat = aLat;
    fShipPosition.Lng = aLng;
    for (int i = 0; i < fTargets.Count(); ++i) {
        TAISTarget* target = fTargets[i];
        // Listeners hear only of targets for which the distance update returns true.
        if (target->UpdateDistanceToShip(aLat, aLng))
            DoTargetUpdated(target);
    }
}

void TAISManager::Subscribe(IAISListener* aListener) {
    if (!aListener)
        return;
    // A listener is kept once, and the first registration decides: one already present by plain
    // pointer gains no shared ownership from a later call with a shared_ptr.
    for (const auto& l : fListeners)
        if (l.Listener == aListener)
            return;
    fListeners.push_back({aListener, nullptr});
}

void TAISManager::Subscribe(const std::shared_ptr<IAISListener>& aListener) {
    if (!aListener)
        return;
    for (const auto& l : fListeners)
        if (l.Listener == aListener.get())
            return;
    fListeners.push_back({aListener.get(), aListener});
}

// Erasing the entry also releases its shared reference, which may be the last one. An unknown
// listener is ignored.
void TAISManager::UnSubscribe(const IAISListener* aListener) {
    const auto it = std::find_if(fListeners.begin(), fListeners.end(),
                                 [&](const TListenerRef& l) { return l.Listener == aListener; });
    if (it != fListeners.end())
        fListeners.erase(it);
}

void TAISManager::UnSubscribeAll() {
    fListeners.clear();
}

void TAISManager::SetLifespanInterval(std::int32_t aSeconds) {
    // An unchanged value returns early, since restarting the timer would delay the tick already
    // under way.
    if (aSeconds == fLifespanInterval)
        return;
    fLifespanInterval = aSeconds;
    fTimerLifespan.stop();
    fTimerLifespan.setInterval(aSeconds * 1000);
    fTimerLifespan.start();
}

void TAISManager::DoAdjustLifespan() {
    // Stopped for the pass, so a listener that runs an event loop cannot start a second pass
    // inside this one.
    fTimerLifespan.stop();
    int i = 0;
    while (i < fTargets.Count()) {
        TAISTarget* target = fTargets[i];
        // Zero is tested before decreasing, so a target stays for one more tick at zero: with
        // lifespan 2 it goes to 1, then 0, and is deleted on the third tick unless a report renews
        // it.
        if (target->Lifespan() != 0) {
            DoDecreaseLifespan(target);
            ++i;
        } else {
            DoBeforeTargetDelete(target);
            // i stays put, because the next target moves into this position.
            fTargets.Delete(i);
        }
    }
    fTimerLifespan.start();
}

void TAISManager::DoTargetAdded(TAISTarget* aTarget) {
    NotifyListeners([&](IAISListener* l) { l->DoTargetAdded(this, aTarget); });
    if (OnTargetAdded)
        OnTargetAdded(this, aTarget);
}

void TAISManager::DoTargetUpdated(TAISTarget* aTarget) {
    NotifyListeners([&](IAISListener* l) { l->DoTargetUpdated(this, aTarget); });
    if (OnTargetUpdated)
        OnTargetUpdated(this, aTarget);
}

void TAISManager::DoBeforeTargetDelete(TAISTarget* aTarget) {
    NotifyListeners([&](IAISListener* l) { l->DoBeforeTargetDelete(this, aTarget); });
    if (OnBeforeTargetDelete)
        OnBeforeTargetDelete(this, aTarget);
}

void TAISManager::DoDecreaseLifespan(TAISTarget* aTarget) {
    // Lowered first, so listeners read the new value. The caller has made sure it is not zero.
    aTarget->SetLifespan(aTarget->Lifespan() - 1);
    NotifyListeners([&](IAISListener* l) { l->DoTargetLifespan(this, aTarget); });
    if (OnTargetLifespan)
        OnTargetLifespan(this, aTarget);
}

void TAISManager::DoDeleteAllTargets() {
    // A copy: a listener may unsubscribe while it is told.
    const std::vector<TListenerRef> copy = fListeners;
    for (const auto& l : copy)
        l.Listener->DoDeleteAllTargets();
}
