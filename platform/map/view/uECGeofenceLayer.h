#pragma once

// Draws a map's circle geofences: each a disc filled with its colour at its opacity, with a
// thin opaque rim, over the tiles and under the shape groups added after it.

#include "uECNativeMap.h"

class TECGeofences;

class TECGeofenceLayer : public TECMapPaintLayer {
public:
    explicit TECGeofenceLayer(const TECGeofences& aFences) : fFences(aFences) {}
    void PaintMap(QPainter& aPainter, const TECNativeMap& aMap) override;

private:
    const TECGeofences& fFences;
};
