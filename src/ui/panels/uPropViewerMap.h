#pragma once

// The small map row: a second map control centred on the marker, showing satellite imagery.
// It shares the main chart's file tile cache, so tiles fetched once serve both maps. The row
// grows from 0 to its height when shown and shrinks back when hidden (0.2 s).

#include "uPropViewer.h"

#include <QVariantAnimation>

#include <functional>

class TECNativeMap;

enum class TMapSize { msNone, msNormal, msSmall };

class TPropViewerMap : public TCustomPropertyViewer {
public:
    explicit TPropViewerMap(QWidget* aOwner);
    ~TPropViewerMap() override;

    // Where the small maps find the main chart's map control (the chart view sets it).
    static void SetMainMapSource(std::function<TECNativeMap*()> aSource);

    // Null for a null marker; else a new row centred on it.
    static TPropViewerMap* AddMap(QWidget* aOwner, const TECShapeMarker* aMarker);

    void SetMarker(const TECShapeMarker* aMarker);
    TMapSize MapSize() const { return fMapSize; }
    void SetMapSize(TMapSize aSize);
    int FullHeight() const { return fMapSize == TMapSize::msSmall ? 200 : 300; }
    void ShowAnimated();
    void HideAnimated();
    // Stops the map's tile loading, once.
    void StopMap();
    bool MapStopped() const { return fMapStopped; }

    TECNativeMap* Map = nullptr;
    QVariantAnimation aniShow;
    QVariantAnimation aniHide;

private:
    TMapSize fMapSize = TMapSize::msNone;
    bool fMapStopped = false;
};

TPropViewerMap* CreatePropViewerMap(QWidget* aOwner);
