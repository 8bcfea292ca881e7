#pragma once

// The own ship on the chart: a marker in the group "_ship" above every other shape, and its
// course vector — a dashed black line of a set length along the course with a small triangle
// at the far end, one below the marker. The marker does not exist until the ship is first
// shown; after that it lives as long as the map and is only replaced when a picture look is
// applied. The look (a picture by name, turned with the course, or the red direction arrow)
// and the vector follow
// the ship settings (TMyShip of the global Settings; without them: arrow, no vector).
//
// Main thread only. The shapes belong to their group; this class holds weak references, so
// a cleared group leaves it without marker rather than with a dangling one.

#include "uECMapShapes.h"

#include <cstdint>
#include <functional>
#include <memory>

class TMyShip;

class TShipMarker {
public:
    static constexpr int cMarkerZIndex = 0x7FFFFFFF;
    static constexpr int cVectorZIndex = cMarkerZIndex - 1;
    static constexpr int cMinVectorPixels = 20; // shorter on screen: the vector is hidden

    using TImageLookup = std::function<QImage(const QString& aName)>;
    using TMarkerReplaced = std::function<void(TECShapeMarker* aNew)>;

    TShipMarker(TECNativeMap* aMap, TECMapShapes* aShapes);
    TShipMarker(const TShipMarker&) = delete;
    TShipMarker& operator=(const TShipMarker&) = delete;

    TECShapeMarker* Marker() const;
    TECShapeLine* Vector() const;
    TECShapePOI* VectorArrow() const;

    TECShapeMarker* ShipCreate(double aLat, double aLng, std::int16_t aAngle);
    void ShipShow();
    void ShipHide();
    bool ShipVisible() const;
    // Moves the marker and its vector to a fix: angle and vector follow the course.
    void Place(double aLat, double aLng, double aCoG);
    bool TryGetShipPosition(double& aLat, double& aLng) const;

    void VectorShow();
    void VectorHide();
    void ShowHideVector();
    void UpdateVector(double aCourse);
    void UpdateVectorLength();
    void UpdateVectorAppearance();
    void UpdateBoatAppearance();

    // The boat pictures by name; the program's picture set unless replaced.
    TImageLookup Images;
    // After a picture look replaced the marker (what points at the old one follows the new).
    TMarkerReplaced OnMarkerReplaced;
    // After ShipShow or ShipHide.
    std::function<void()> OnVisibilityChanged;

private:
    TMyShip* ShipSettings() const;
    TECShapes& Group();
    void CreateVector();

    TECNativeMap* fMap;
    TECMapShapes* fShapes;
    std::weak_ptr<TECShape> fMarker;
    std::weak_ptr<TECShape> fVector;
};
