/*
 * Turns reported positions into enter and leave events by comparing each distance test with a
 * stored set of (fence id, shape) pairs that are inside. A new position is tested against the
 * fences, a changed fence against the last known positions. Both ways run Test first, which
 * updates the set and queues what is due, and then Raise, which calls the handlers. No handler
 * runs while those loops walk the containers, so it may change them.
 */
#include "uECGeofence.h"

#include "uECProjection.h"

#include <algorithm>
#include <cmath>

void TECGeofenceCircle::SetCenter(double aLatitude, double aLongitude) {
    fLatitude = aLatitude;
    fLongitude = aLongitude;
    fOwner.Changed();
    fOwner.Retest(*this);
}

void TECGeofenceCircle::SetRadius(double aMetres) {
    // NaN and infinity become 0 too. A radius of 0 still contains the exact centre, as Contains
    // compares with <=.
    fRadius = std::isfinite(aMetres) ? std::max(0.0, aMetres) : 0.0;
    fOwner.Changed();
    fOwner.Retest(*this);
}

void TECGeofenceCircle::SetTrackedItem(TECShapeMarker* aShape) {
    if (aShape == fTrackedItem)
        return;
    fTrackedItem = aShape;
    // Only the new item is watched now: what the fence knew of other shapes is dropped.
    std::erase_if(fOwner.fInside,
                  [&](const auto& aEntry) { return aEntry.first == fId && aEntry.second != aShape; });
    // The dropped pairs raise no leave event. With null all pairs of this fence go, so a shape
    // still within the radius that moved since the fence was made enters anew here.
    fOwner.Retest(*this);
}

bool TECGeofenceCircle::Contains(double aLatitude, double aLongitude) const {
    return DistanceKm(fLatitude, fLongitude, aLatitude, aLongitude) * 1000.0 <= fRadius;
}

TECGeofenceCircle* TECGeofences::AddCircle(double aLatitude, double aLongitude, double aRadiusMetres,
                                           const QString& aName) {
    // The current move count becomes the fence's fMadeAt: made at count 7, it ignores positions
    // numbered up to 7 and watches from 8 on, unless it has a tracked item.
    fFences.push_back(std::unique_ptr<TECGeofenceCircle>(new TECGeofenceCircle(*this, ++fLastId, fMoves)));
    TECGeofenceCircle* fence = fFences.back().get();
    fence->fLatitude = aLatitude;
    fence->fLongitude = aLongitude;
    fence->fRadius = std::isfinite(aRadiusMetres) ? std::max(0.0, aRadiusMetres) : 0.0;
    fence->Name = aName;
    Changed();
    return fence;
}

bool TECGeofences::Delete(int aId) {
    const auto it =
        std::find_if(fFences.begin(), fFences.end(), [&](const auto& aFence) { return aFence->Id() == aId; });
    if (it == fFences.end())
        return false;
    std::erase_if(fInside, [&](const auto& aEntry) { return aEntry.first == aId; });
    fFences.erase(it);
    Changed();
    return true;
}

void TECGeofences::Clear() {
    fFences.clear();
    fInside.clear();
    Changed();
}

TECGeofenceCircle* TECGeofences::ById(int aId) const {
    for (const auto& fence : fFences)
        if (fence->Id() == aId)
            return fence.get();
    return nullptr;
}

TECGeofenceCircle* TECGeofences::At(int aIndex) const {
    return aIndex >= 0 && aIndex < Count() ? fFences[aIndex].get() : nullptr;
}

bool TECGeofences::IsInside(int aId, const TECShapeMarker* aShape) const {
    return fInside.count({aId, aShape}) != 0;
}

void TECGeofences::ShapeMoved(TECShapeMarker* aShape, double aLatitude, double aLongitude) {
    if (!aShape || !std::isfinite(aLatitude) || !std::isfinite(aLongitude))
        return;
    // Counted up before the tests, so this position is newer than every existing fence.
    const TKnown known{aLatitude, aLongitude, ++fMoves};
    fKnown[aShape] = known;
    std::vector<TDue> due;
    for (const auto& fence : fFences)
        Test(*fence, aShape, known, due);
    Raise(due);
}

void TECGeofences::ForgetShape(const TECShapeMarker* aShape) {
    // The cast only fits the map's key type; the shape itself is not touched.
    fKnown.erase(const_cast<TECShapeMarker*>(aShape));
    std::erase_if(fInside, [&](const auto& aEntry) { return aEntry.second == aShape; });
}

bool TECGeofences::Watches(const TECGeofenceCircle& aFence, TECShapeMarker* aShape,
                           const TKnown& aKnown) const {
    if (aFence.fTrackedItem)
        return aShape == aFence.fTrackedItem;
    return aKnown.MovedAt > aFence.fMadeAt;
}

void TECGeofences::Test(TECGeofenceCircle& aFence, TECShapeMarker* aShape, const TKnown& aKnown,
                        std::vector<TDue>& aDue) {
    if (!Watches(aFence, aShape, aKnown))
        return;
    const bool inside = aFence.Contains(aKnown.Latitude, aKnown.Longitude);
    const std::pair<int, const TECShapeMarker*> key{aFence.Id(), aShape};
    const bool wasInside = fInside.count(key) != 0;
    // No change of side, no event: this makes the events edge-triggered.
    if (inside == wasInside)
        return;
    if (inside)
        fInside.insert(key);
    else
        fInside.erase(key);
    aDue.push_back({aFence.Id(), aShape, inside});
}

void TECGeofences::Retest(TECGeofenceCircle& aFence) {
    std::vector<TDue> due;
    for (const auto& [shape, known] : fKnown)
        Test(aFence, shape, known, due);
    Raise(due);
}

void TECGeofences::Raise(const std::vector<TDue>& aDue) {
    for (const TDue& due : aDue) {
        // A handler may have deleted the fence or forgotten the shape meanwhile.
        TECGeofenceCircle* fence = ById(due.Id);
        // The set must still agree with the queued event: if an earlier handler moved the shape
        // out again, a queued enter finds 0 where it needs 1 and is skipped.
        if (!fence || fKnown.count(due.Shape) == 0 ||
            fInside.count({due.Id, due.Shape}) != (due.Enter ? 1u : 0u))
            continue;
        const TGeofenceEvent& event = due.Enter ? OnEnterGeofence : OnLeaveGeofence;
        if (event) {
            const TGeofenceEvent call = event; // the handler may replace the slot
            call(fSender, fence, due.Shape);
        }
    }
}
