#pragma once

// The invisible scale computer of a map: follows the map's zoom, centre latitude and size
// and gives, per measure system, the width of a round-valued scale bar and its text.

#include "uECScale.h"

#include <QMetaObject>

#include <functional>

class TECNativeMap;

class TECNativeScaleMap {
public:
    using TOnChange = std::function<void(TECNativeScaleMap* Sender)>;

    explicit TECNativeScaleMap(int aMaxWidth = 100) : fMaxWidth(aMaxWidth) {}
    ~TECNativeScaleMap();
    TECNativeScaleMap(const TECNativeScaleMap&) = delete;
    TECNativeScaleMap& operator=(const TECNativeScaleMap&) = delete;

    void SetMap(TECNativeMap* aMap); // nil detaches
    TECNativeMap* Map() const { return fMap; }
    int MaxWidth() const { return fMaxWidth; }
    void SetMaxWidth(int aPixels);

    int Width(TMeasureSystem aSystem) const { return Legend(aSystem).Width; }
    QString Text(TMeasureSystem aSystem) const { return Legend(aSystem).Text; }
    TScaleLegend Legend(TMeasureSystem aSystem) const;

    TOnChange OnChange; // zoom, centre latitude or size changed the scale

private:
    void Recalculate();
    TECNativeMap* fMap = nullptr;
    QMetaObject::Connection fConnection;
    int fMaxWidth;
    double fMetresPerPixel = 0;
};
