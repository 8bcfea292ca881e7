/*
 * Makes references that are checked when they are resolved, and holds a route or track body while
 * it is shown. Most references keep a raw address plus what was found at creation; resolving first
 * looks the owner up in the settings' lists, then compares, and answers null on a mismatch. The
 * map, markers and groups are followed by guarded or weak pointers instead. The body hold uses the
 * same list checks before it touches a route or track it loaded earlier.
 */
#include "uInspectorRefs.h"

#include "uECMapShapes.h"
#include "uGroupSettings.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uNoteCollection.h"
#include "uOverlays.h"
#include "uRouteUtils.h"
#include "uRoutes.h"
#include "uSettingsObject.h"
#include "uTrack.h"
#include "uTracks.h"

#include <QPointer>

#include <algorithm>
#include <exception>

namespace {

// A point of a list by its place, when that place still holds this very point.
template <class TList, class TItem>
const void* PointAt(const TList* aList, int aIndex, const TItem* aExpected) {
    // The index is checked on each call because the list may have shrunk since the reference was
    // made. With points A, B, C and a reference to B at 1, removing A puts C at 1, so the answer
    // is null although B still exists at 0.
    if (!aList || aIndex < 0 || aIndex >= aList->Count())
        return nullptr;
    const TItem* item = aList->Items(aIndex);
    return item == aExpected ? item : nullptr;
}

TWaypoints* RouteList(const TRoute* aRoute, TInspectorPointList aList) {
    return aList == TInspectorPointList::plRoutePoints ? aRoute->RoutePoints() : aRoute->Waypoints();
}

} // namespace

TInspectorRefs::TInspectorRefs(TSettings* aSettings, TECMapShapes* aShapes)
    : fSettings(aSettings), fShapes(aShapes) {}

TECMapShapes* TInspectorRefs::Shapes() const {
    return fShapes.data();
}

bool TInspectorRefs::RouteListed(const TRoute* aRoute) const {
    return aRoute && fSettings && fSettings->Routes() && fSettings->Routes()->Routes().IndexOf(aRoute) >= 0;
}

bool TInspectorRefs::TrackListed(const TTrack* aTrack) const {
    return aTrack && fSettings && fSettings->Tracks() && fSettings->Tracks()->Tracks().IndexOf(aTrack) >= 0;
}

// Call this only after RouteListed() was true: aRoute and the route store are used without a null
// check. Having a shape counts as use even when the route is not active.
bool TInspectorRefs::RouteInUse(const TRoute* aRoute) const {
    return aRoute->RouteShape() || fSettings->Routes()->IsRouteActive(aRoute);
}

bool TInspectorRefs::TrackInUse(const TTrack* aTrack) const {
    return aTrack->TrackShape() || aTrack->RouteShape() || fSettings->Tracks()->IsTrackActive(aTrack);
}

bool TInspectorRefs::LayerListed(const TLayer* aLayer) const {
    if (!aLayer || !fSettings || !fSettings->Layers())
        return false;
    const auto& layers = fSettings->Layers()->Layers();
    return std::find(layers.begin(), layers.end(), aLayer) != layers.end();
}

bool TInspectorRefs::OverlayListed(const TOverlay* aOverlay) const {
    if (!aOverlay || !fSettings || !fSettings->Overlays())
        return false;
    for (const auto& overlay : fSettings->Overlays()->Overlays())
        if (overlay.get() == aOverlay)
            return true;
    return false;
}

bool TInspectorRefs::GroupOnMap(const TECShapes* aGroup) const {
    if (!aGroup || !fShapes)
        return false;
    const std::vector<TECShapes*> groups = fShapes->Groups();
    return std::find(groups.begin(), groups.end(), aGroup) != groups.end();
}

TECShapes* TInspectorRefs::LayerGroup(const TLayer* aLayer) const {
    // The order matters: aLayer->Shapes() is read only once the layer is known to be listed, and
    // the group is handed out only if the map still lists it.
    if (!LayerListed(aLayer) || !GroupOnMap(aLayer->Shapes()))
        return nullptr;
    return aLayer->Shapes();
}

TGroupSettings* TInspectorRefs::LayerSettings(const TLayer* aLayer) const {
    TECShapes* group = LayerGroup(aLayer);
    return group ? dynamic_cast<TGroupSettings*>(group->Data()) : nullptr;
}

TInspectorRef TInspectorRefs::Layer(TLayer* aLayer) const {
    // The captured address is looked up before it is handed out. The function also captures this,
    // so it must not be resolved after this TInspectorRefs is gone; the same goes for the other
    // references that capture this.
    return {TInspectorKind::ikLayer,
            [this, aLayer]() -> const void* { return LayerListed(aLayer) ? aLayer : nullptr; }};
}

TInspectorRef TInspectorRefs::Route(TRoute* aRoute) const {
    return {TInspectorKind::ikRoute,
            [this, aRoute]() -> const void* { return RouteListed(aRoute) ? aRoute : nullptr; }};
}

TInspectorRef TInspectorRefs::Track(TTrack* aTrack) const {
    return {TInspectorKind::ikTrack,
            [this, aTrack]() -> const void* { return TrackListed(aTrack) ? aTrack : nullptr; }};
}

TInspectorRef TInspectorRefs::Overlay(TOverlay* aOverlay) const {
    return {TInspectorKind::ikOverlay,
            [this, aOverlay]() -> const void* { return OverlayListed(aOverlay) ? aOverlay : nullptr; }};
}

TInspectorRef TInspectorRefs::Map(TECNativeMap* aMap) const {
    // The guarded pointer turns null when the map object is destroyed, so no list lookup is
    // needed.
    QPointer<TECNativeMap> map(aMap);
    return {TInspectorKind::ikMap, [map]() -> const void* { return map.data(); }};
}

TInspectorRef TInspectorRefs::RoutePoint(TRoute* aRoute, TInspectorPointList aList, int aIndex) const {
    // Stays null when the route is not listed, its body is not loaded or the index is out of
    // range. Such a reference never resolves, even if the body is loaded later, so make it while
    // the body is there.
    const TWaypoint* expected = nullptr;
    if (RouteListed(aRoute) && aRoute->BodyLoaded()) {
        TWaypoints* list = RouteList(aRoute, aList);
        if (list && aIndex >= 0 && aIndex < list->Count())
            expected = list->Items(aIndex);
    }
    return {TInspectorKind::ikWaypoint, [this, aRoute, aList, aIndex, expected]() -> const void* {
                if (!expected || !RouteListed(aRoute) || !aRoute->BodyLoaded())
                    return nullptr;
                return PointAt(RouteList(aRoute, aList), aIndex, expected);
            }};
}

TInspectorRef TInspectorRefs::TrackPoint(TTrack* aTrack, TInspectorPointList aList, int aIndex) const {
    const void* expected = nullptr;
    // The expected point travels as a void pointer because the lists hold two point types; aList
    // decides which type it is cast back to. Call this only after the track was found listed and
    // loaded, as it dereferences aTrack.
    auto find = [aTrack, aList, aIndex](const void* aExpected) -> const void* {
        switch (aList) {
        case TInspectorPointList::plWaypoints:
            return PointAt(aTrack->Waypoints(), aIndex, static_cast<const TWaypoint*>(aExpected));
        case TInspectorPointList::plRoutePoints:
            return PointAt(static_cast<const TWaypoints*>(aTrack->RoutePoints()), aIndex,
                           static_cast<const TWaypoint*>(aExpected));
        case TInspectorPointList::plTrackPoints:
            return PointAt(aTrack->TrackPoints(), aIndex, static_cast<const TTrackpoint*>(aExpected));
        }
        return nullptr;
    };
    if (TrackListed(aTrack) && aTrack->BodyLoaded()) {
        switch (aList) {
        case TInspectorPointList::plWaypoints:
            if (aTrack->Waypoints() && aIndex >= 0 && aIndex < aTrack->Waypoints()->Count())
                expected = aTrack->Waypoints()->Items(aIndex);
            break;
        case TInspectorPointList::plRoutePoints:
            if (aTrack->RoutePoints() && aIndex >= 0 && aIndex < aTrack->RoutePoints()->Count())
                expected = aTrack->RoutePoints()->Items(aIndex);
            break;
        case TInspectorPointList::plTrackPoints:
            if (aTrack->TrackPoints() && aIndex >= 0 && aIndex < aTrack->TrackPoints()->Count())
                expected = aTrack->TrackPoints()->Items(aIndex);
            break;
        }
    }
    // Waypoints and route points share one kind, as both resolve to a TWaypoint; only track points
    // resolve to a TTrackpoint.
    const TInspectorKind kind = aList == TInspectorPointList::plTrackPoints ? TInspectorKind::ikTrackPoint
                                                                            : TInspectorKind::ikWaypoint;
    return {kind, [this, aTrack, expected, find]() -> const void* {
                if (!expected || !TrackListed(aTrack) || !aTrack->BodyLoaded())
                    return nullptr;
                return find(expected);
            }};
}

TInspectorRef TInspectorRefs::LinePoint(TRoute* aRoute, int aIndex) const {
    return {TInspectorKind::ikLinePoint, [this, aRoute, aIndex]() -> const void* {
                if (!RouteListed(aRoute))
                    return nullptr;
                // The reference resolves to the route, not to a point, and the index is only
                // checked against the line as it is now. In a line of 10 points index 9 resolves;
                // once the line has 9 points it gives null. No shape, or a shape of another type,
                // also gives null.
                const auto* line = dynamic_cast<const TRouteLine*>(aRoute->RouteShape());
                return line && aIndex >= 0 && aIndex < line->PointCount() ? aRoute : nullptr;
            }};
}

TInspectorRef TInspectorRefs::RouteServiceOf(TRoute* aRoute) const {
    // Kept only to compare: once the route has another service, the old reference gives null
    // instead of the new service.
    const TRouteService* expected = RouteListed(aRoute) ? aRoute->RouteService() : nullptr;
    return {TInspectorKind::ikRouteService, [this, aRoute, expected]() -> const void* {
                return expected && RouteListed(aRoute) && aRoute->RouteService() == expected ? expected
                                                                                             : nullptr;
            }};
}

TInspectorRef TInspectorRefs::TrackNotes(TTrack* aTrack) const {
    const TTrackNotes* expected = TrackListed(aTrack) ? aTrack->Notes() : nullptr;
    return {TInspectorKind::ikNoteCollection, [this, aTrack, expected]() -> const void* {
                return expected && TrackListed(aTrack) && aTrack->BodyLoaded() && aTrack->Notes() == expected
                           ? expected
                           : nullptr;
            }};
}

TInspectorRef TInspectorRefs::TrackNote(TTrack* aTrack, int aIndex) const {
    const TNote* expected = nullptr;
    if (TrackListed(aTrack) && aTrack->BodyLoaded() && aTrack->Notes() && aIndex >= 0 &&
        aIndex < aTrack->Notes()->Count())
        expected = aTrack->Notes()->Notes().Items(aIndex);
    return {TInspectorKind::ikNote, [this, aTrack, aIndex, expected]() -> const void* {
                if (!expected || !TrackListed(aTrack) || !aTrack->BodyLoaded() || !aTrack->Notes())
                    return nullptr;
                return PointAt(&aTrack->Notes()->Notes(), aIndex, expected);
            }};
}

TInspectorRef TInspectorRefs::Picture(TLayer* aLayer, int aIndex) const {
    const TGroupSettings* settings = LayerSettings(aLayer);
    const QImage* expected =
        settings && aIndex < settings->BitmapCount() ? settings->GetBitmap(aIndex) : nullptr;
    return {TInspectorKind::ikPicture, [this, aLayer, aIndex, expected]() -> const void* {
                // The settings are fetched anew through the layer and its group, since either may
                // have gone. Comparing image addresses catches another bitmap at the same index.
                const TGroupSettings* now = LayerSettings(aLayer);
                if (!expected || !now || aIndex < 0 || aIndex >= now->BitmapCount())
                    return nullptr;
                return now->GetBitmap(aIndex) == expected ? expected : nullptr;
            }};
}

TInspectorRef TInspectorRefs::Marker(TECShapeMarker* aMarker) const {
    std::weak_ptr<TECShape> weak = aMarker ? aMarker->WeakRef() : std::weak_ptr<TECShape>();
    return {TInspectorKind::ikMarker, [weak]() -> const void* {
                // The group lets go of a removed marker; a shape outside any group is no longer shown.
                std::shared_ptr<TECShape> shape = weak.lock();
                // The address is that of the TECShape, so a reader must cast the void pointer to
                // TECShape before going down to TECShapeMarker. The shared pointer ends with this
                // call, so the caller gets no ownership.
                return shape && shape->getGroup() ? shape.get() : nullptr;
            }};
}

TInspectorRef TInspectorRefs::Group(TECShapes* aGroup) const {
    // Only the token tells whether the group is alive; resolving does not dereference aGroup.
    // Unlike LayerGroup(), it does not ask whether the group is on the map.
    std::weak_ptr<int> alive = aGroup ? aGroup->AliveToken() : std::weak_ptr<int>();
    return {TInspectorKind::ikGroup,
            [alive, aGroup]() -> const void* { return alive.expired() ? nullptr : aGroup; }};
}

// Body hold ------------------------------------------------------------------------------------

bool TInspectorBodyHold::Hold(TRoute* aRoute) {
    // Releasing first keeps at most one route or track held, also when the new one is null or
    // already loaded. Asking again for the route held here, if unchanged and not in use, drops its
    // body and reads it anew.
    Release();
    if (!aRoute || aRoute->BodyLoaded())
        return false;
    // Recorded before the load, so a body left partly read by an exception can still be dropped by
    // Release(). The result true means a load was tried here, not that it succeeded; a body that
    // was already loaded is not recorded and so not cleared later.
    fRoute = aRoute;
    try {
        aRoute->LoadFromFile(true);
    } catch (const std::exception& e) {
        // The load logged what it could not read; the tree shows what it produced.
        LogWarning(
            QStringLiteral("Inspector: route '%1' not read: %2").arg(aRoute->Title(), ExceptionMessage(e)));
    }
    return true;
}

bool TInspectorBodyHold::Hold(TTrack* aTrack) {
    Release();
    if (!aTrack || aTrack->BodyLoaded())
        return false;
    fTrack = aTrack;
    try {
        aTrack->LoadFromFile(true);
    } catch (const std::exception& e) {
        LogWarning(
            QStringLiteral("Inspector: track '%1' not read: %2").arg(aTrack->Title(), ExceptionMessage(e)));
    }
    return true;
}

void TInspectorBodyHold::Release() {
    // Both fields are emptied before any ClearBody(), so the hold forgets them whatever follows: a
    // body kept now because it is in use or edited is not cleared by a later Release() either.
    TRoute* route = fRoute;
    TTrack* track = fTrack;
    fRoute = nullptr;
    fTrack = nullptr;
    // A body edited here (a renamed waypoint) stays loaded: releasing it would drop the edit
    // before the route or track is saved.
    if (route && fRefs.RouteListed(route) && !fRefs.RouteInUse(route) && route->BodyLoaded() &&
        !route->HasChanged())
        route->ClearBody();
    // TrackListed() comes first because the tests after it dereference the track, which may have
    // been deleted while it was held.
    if (track && fRefs.TrackListed(track) && !fRefs.TrackInUse(track) && track->BodyLoaded() &&
        !track->HasChanged())
        track->ClearBody();
}
