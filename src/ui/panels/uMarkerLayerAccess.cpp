/*
 * Answers questions about a marker by forwarding them to the shape helper and the field catalogue,
 * falling back to the plain base class where the helper knows no kind. Units cross between the
 * panels' enumeration and the catalogue's by number alone. Start-up translates the catalogue first
 * and then installs an instance, which later language changes leave in place.
 */
#include "uMarkerLayerAccess.h"

#include "uGroupSettings.h"
#include "uLayers.h"
#include "uMarkerUtils.h"
#include "uecNativeShapeHelpers.h"

TGroupType TMarkerLayerAccess::GetGroupType(const TECShape& aShape) const {
    const TGroupType type = TECShapeHelper::GetGroupType(aShape);
    return type != TGroupType::gtNone ? type : TMarkerPropertyAccess::GetGroupType(aShape);
}

QString TMarkerLayerAccess::GetPropertyValue(const TECShape& aShape, TPOIField aField) const {
    return TECShapeHelper::GetPropertyValue(aShape, aField);
}

bool TMarkerLayerAccess::HasPropertyField(const TECShape& aShape, TPOIField aField) const {
    return TECShapeHelper::HasPropertyField(aShape, aField);
}

bool TMarkerLayerAccess::HasPropertyValue(const TECShape& aShape, TPOIField aField) const {
    return TECShapeHelper::HasPropertyValue(aShape, aField);
}

std::optional<TFieldDefInfo> TMarkerLayerAccess::FieldDefByName(TPOIField aField) const {
    const TFieldDef* def = FieldDefs().FieldDefByName(aField);
    if (!def)
        return std::nullopt;
    TFieldDefInfo info;
    info.Field = aField;
    // A key the lexicon has no caption for still reads as itself.
    info.Caption = def->Caption().isEmpty() ? def->FieldName() : def->Caption();
    // Needs info.Caption filled first: without a short caption the full one, or else the field
    // name, stands in.
    info.ShortCaption = def->ShortCaption().isEmpty() ? info.Caption : def->ShortCaption();
    // Only the number is carried over, here and back again in FormattedValue, so both enumerations
    // must list their units in the same order.
    info.Unit = static_cast<TFieldUnit>(def->FldUnit());
    info.IconStr = def->IconStr();
    info.IsEmail = def->IsEmail();
    info.IsWeb = def->IsWeb();
    return info;
}

QString TMarkerLayerAccess::FormattedValue(const QString& aValue, TFieldUnit aUnit) const {
    return ::FormattedValue(aValue, static_cast<TUnit>(aUnit));
}

bool TMarkerLayerAccess::ShowDetailedView(const TECShape& aShape) const {
    const TGroupSettings* settings = TECShapeHelper::LayerSettings(aShape);
    return settings && settings->ShowDetailedView;
}

std::optional<bool> TMarkerLayerAccess::LayerVisible(const TECShape& aShape) const {
    const TGroupSettings* settings = TECShapeHelper::LayerSettings(aShape);
    // No settings, no layer or a layer of another type all end in nullopt, which tells callers
    // "unknown" rather than "hidden".
    if (const auto* layer = settings ? dynamic_cast<const TLayer*>(settings->Layer) : nullptr)
        return layer->Visible();
    return std::nullopt;
}

void InstallMarkerLayerAccess() {
    UpdateMarkerLayerLanguage();
    SetMarkerAccess(std::make_unique<TMarkerLayerAccess>());
}

void UpdateMarkerLayerLanguage() {
    FieldDefs().UpdateLanguage();
}
