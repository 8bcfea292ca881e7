#pragma once

// The marker layers' answers to what panels, rows and info boxes ask of a marker: values through
// the layer's services (computed fields such as the operating times included), the field
// catalogue's captions, units and icons in the current language, the group settings' detailed
// view and the visibility of the data layer the group came from. Installed once at start-up
// (InstallMarkerLayerAccess); the catalogue's captions follow the language through
// UpdateMarkerLayerLanguage.
//
// Main thread only, like the catalogue it reads.

#include "uMarkerAccess.h"

class TMarkerLayerAccess : public TMarkerPropertyAccess {
public:
    TGroupType GetGroupType(const TECShape& aShape) const override;
    QString GetPropertyValue(const TECShape& aShape, TPOIField aField) const override;
    bool HasPropertyField(const TECShape& aShape, TPOIField aField) const override;
    bool HasPropertyValue(const TECShape& aShape, TPOIField aField) const override;
    std::optional<TFieldDefInfo> FieldDefByName(TPOIField aField) const override;
    QString FormattedValue(const QString& aValue, TFieldUnit aUnit) const override;
    bool ShowDetailedView(const TECShape& aShape) const override;
    std::optional<bool> LayerVisible(const TECShape& aShape) const override;
};

// Installs TMarkerLayerAccess with the catalogue translated into the current language.
void InstallMarkerLayerAccess();
// The catalogue's captions in the current language of the marker lexicon.
void UpdateMarkerLayerLanguage();
