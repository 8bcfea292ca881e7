#pragma once

// The marker layers' view of a map over the map control's own shape groups, as the chart
// view gives it to them.

#include "uECMapShapes.h"
#include "uMarkerLayerFile.h"

class TMapShapesMarkerMap : public TMarkerMap {
public:
    explicit TMapShapesMarkerMap(TECMapShapes& aShapes) : fShapes(aShapes) {}
    TECShapes* Group(const QString& aName) override { return fShapes.Group(aName); }
    TECShapes* FindGroup(const QString& aName) const override { return fShapes.FindGroup(aName); }
    void HoldGroupPaints() override { fShapes.HoldGroupPaints(); }
    void ReleaseGroupPaints() override { fShapes.ReleaseGroupPaints(); }

private:
    TECMapShapes& fShapes;
};

inline std::unique_ptr<TECNativeMap> PlainTestMap(double aZoom = 10, QSize aSize = {400, 300}) {
    auto map = std::make_unique<TECNativeMap>();
    map->resize(aSize);
    map->SetActive(true);
    map->setCenter(52, 5);
    map->SetZoomF(aZoom);
    return map;
}
