#pragma once

// What a line of the object inspector describes, held so that it can never lead to a freed
// object. The inspector shows live objects of the whole program (routes, tracks, layers,
// markers, pictures, overlays, map groups) while the rest of the program keeps changing them:
// a route may be removed from its list, a body released, a layer reloaded, a marker removed.
// A reference therefore never hands out a remembered pointer as it is: Get() finds the object
// again the way it was reached (the route still in the route list, its body still loaded, the
// same waypoint at the same place) and answers null when that way no longer leads to it.
//
// The bodies the inspector loads itself (a listed route or track holds only its header) are
// kept by TInspectorBodyHold while their tree is shown and released when the tree goes.
//
// Main thread only.

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QImage;
class TECMapShapes;
class TECShape;
class TECShapeMarker;
class TECShapes;
class TGroupSettings;
class TLayer;
class TNote;
class TNoteCollection;
class TObject;
class TOverlay;
class TRoute;
class TRouteService;
class TSettings;
class TTrack;
class TTrackpoint;
class TWaypoint;
class TECNativeMap;

enum class TInspectorKind {
    ikNone,
    ikLayer,
    ikRoute,
    ikTrack,
    ikWaypoint,
    ikTrackPoint,
    ikLinePoint,
    ikNoteCollection,
    ikNote,
    ikPicture,
    ikMarker,
    ikGroup,
    ikRouteService,
    ikOverlay,
    ikMap
};

class TInspectorRef {
public:
    TInspectorRef() = default;
    TInspectorRef(TInspectorKind aKind, std::function<const void*()> aFind)
        : fKind(aKind), fFind(std::move(aFind)) {}

    TInspectorKind Kind() const { return fKind; }
    bool IsNone() const { return fKind == TInspectorKind::ikNone; }
    // The object while the way to it still holds, else null.
    const void* Find() const { return fFind ? fFind() : nullptr; }
    template <class T> T* Get() const { return const_cast<T*>(static_cast<const T*>(Find())); }

private:
    TInspectorKind fKind = TInspectorKind::ikNone;
    std::function<const void*()> fFind;
};

// Which point list of a route or track a point node comes from.
enum class TInspectorPointList { plWaypoints, plRoutePoints, plTrackPoints };

// Makes the references for one inspector: routes, tracks, layers and overlays are found in
// the settings' lists, groups and markers on the map.
class TInspectorRefs {
public:
    TInspectorRefs(TSettings* aSettings, TECMapShapes* aShapes);
    TECMapShapes* Shapes() const;

    // Is the object still one of its list (compares addresses only, never follows them)?
    bool RouteListed(const TRoute* aRoute) const;
    bool TrackListed(const TTrack* aTrack) const;
    bool LayerListed(const TLayer* aLayer) const;
    // A listed route or track that the map or a page now uses (its body must stay).
    bool RouteInUse(const TRoute* aRoute) const;
    bool TrackInUse(const TTrack* aTrack) const;
    bool OverlayListed(const TOverlay* aOverlay) const;
    bool GroupOnMap(const TECShapes* aGroup) const;
    // The layer's group on the map and its group settings; null when either is gone.
    TECShapes* LayerGroup(const TLayer* aLayer) const;
    TGroupSettings* LayerSettings(const TLayer* aLayer) const;

    TInspectorRef Layer(TLayer* aLayer) const;
    TInspectorRef Route(TRoute* aRoute) const;
    TInspectorRef Track(TTrack* aTrack) const;
    TInspectorRef Overlay(TOverlay* aOverlay) const;
    TInspectorRef Map(TECNativeMap* aMap) const;
    // A point of a route's or a track's list, by its place there.
    TInspectorRef RoutePoint(TRoute* aRoute, TInspectorPointList aList, int aIndex) const;
    TInspectorRef TrackPoint(TTrack* aTrack, TInspectorPointList aList, int aIndex) const;
    // The route's line point (there is no object: the route stands for it while its line is there).
    TInspectorRef LinePoint(TRoute* aRoute, int aIndex) const;
    TInspectorRef RouteServiceOf(TRoute* aRoute) const;
    TInspectorRef TrackNotes(TTrack* aTrack) const;
    TInspectorRef TrackNote(TTrack* aTrack, int aIndex) const;
    // The aIndex-th picture of the layer's group settings.
    TInspectorRef Picture(TLayer* aLayer, int aIndex) const;
    TInspectorRef Marker(TECShapeMarker* aMarker) const;
    TInspectorRef Group(TECShapes* aGroup) const;

private:
    TSettings* fSettings;
    QPointer<TECMapShapes> fShapes; // the map frame may go before the inspector
};

// A route or track body that the inspector loaded itself, kept while its tree is shown.
// Release() clears it again, unless the object left its list meanwhile (nothing is left to
// release), went into use on the map (the map now relies on the body) or was changed (a
// renamed waypoint would be lost before the next save).
class TInspectorBodyHold {
public:
    explicit TInspectorBodyHold(const TInspectorRefs& aRefs) : fRefs(aRefs) {}
    ~TInspectorBodyHold() { Release(); }
    TInspectorBodyHold(const TInspectorBodyHold&) = delete;
    TInspectorBodyHold& operator=(const TInspectorBodyHold&) = delete;

    // Loads the body when it is not loaded; false when it was loaded already.
    bool Hold(TRoute* aRoute);
    bool Hold(TTrack* aTrack);
    void Release();
    const TRoute* HeldRoute() const { return fRoute; }
    const TTrack* HeldTrack() const { return fTrack; }

private:
    const TInspectorRefs& fRefs;
    TRoute* fRoute = nullptr;
    TTrack* fTrack = nullptr;
};
