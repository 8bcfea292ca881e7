/*
 * Keeps the metres per pixel at the map's centre, refreshed on ViewChanged, and computes legends
 * from it on demand.
 */
#include "uECNativeScaleMap.h"

#include "uECNativeMap.h"

TECNativeScaleMap::~TECNativeScaleMap() {
    // The connected lambda captures this, so the connection must not outlive the object.
    QObject::disconnect(fConnection);
}

void TECNativeScaleMap::SetMap(TECNativeMap* aMap) {
    QObject::disconnect(fConnection);
    fMap = aMap;
    if (fMap)
        fConnection = QObject::connect(fMap, &TECNativeMap::ViewChanged, fMap, [this] { Recalculate(); });
    Recalculate();
}

void TECNativeScaleMap::SetMaxWidth(int aPixels) {
    fMaxWidth = std::max(1, aPixels);
    if (OnChange)
        OnChange(this);
}

TScaleLegend TECNativeScaleMap::Legend(TMeasureSystem aSystem) const {
    return ComputeScaleLegend(fMetresPerPixel, aSystem, fMaxWidth);
}

void TECNativeScaleMap::Recalculate() {
    const double value = fMap ? MetresPerPixel(fMap->Latitude(), fMap->ZoomF()) : 0;
    // A turn or resize alone gives the same value, so OnChange stays quiet.
    if (value == fMetresPerPixel)
        return;
    fMetresPerPixel = value;
    if (OnChange)
        OnChange(this);
}
