/*
 * Holds the settings of map styles and moves them between objects, property texts and shape
 * groups. The base class covers opacity, zoom range and visibility, and TCustomSettings adds
 * colours and a border. Each derived method first calls its base version and then handles its own
 * values, for texts as well as for copies. The public copy methods check the types once, and the
 * protected ones rely on that check.
 */
#include "uBaseSettings.h"

#include "uECShapes.h"
#include "uMapStyleValues.h"
#include "uStyleValues.h"

#include <array>
#include <typeinfo>

namespace {

// The position of a word is the ordinal of its TStyleSettingsType value, and FromString matches
// the exact spelling, so changing the order or a word changes how existing texts are read.
const std::array<const char*, 13> cSettingsTypeWords = {
    "None",     "Base",       "Custom", "Shape", "POI",     "Marker", "Line",
    "Polygone", "InfoWindow", "Group",  "Label", "Cluster", "Image"};

QString ColumnList() {
    return QStringLiteral(R"("GroupType","GUID","SettingsType","Properties","Attributes","DateCreated")");
}

} // namespace

QString TStyleSettingsTypeHelper::ToString(TStyleSettingsType aValue) {
    const auto i = static_cast<std::size_t>(aValue);
    // An ordinal beyond the table gives an empty text; in the other direction, an unknown word
    // gives setNone.
    return i < cSettingsTypeWords.size() ? QString::fromLatin1(cSettingsTypeWords[i]) : QString();
}

TStyleSettingsType TStyleSettingsTypeHelper::FromString(const QString& aText) {
    for (std::size_t i = 0; i < cSettingsTypeWords.size(); ++i)
        if (aText == QLatin1String(cSettingsTypeWords[i]))
            return static_cast<TStyleSettingsType>(i);
    return TStyleSettingsType::setNone;
}

// Each object starts with a new GUID. The other constructors delegate here first and then set
// their own values.
TBaseSettings::TBaseSettings()
    : fGUID(QUuid::createUuid()), fFields(ColumnList()), fSelectFields(ColumnList()) {}

TBaseSettings::TBaseSettings(TECShapeList* aParent) : TBaseSettings() {
    fParent = aParent;
}

TBaseSettings::TBaseSettings(TGroupType aGroupType) : TBaseSettings() {
    fGroupType = aGroupType;
}

TBaseSettings::TBaseSettings(TECShapeList* aParent, TGroupType aGroupType) : TBaseSettings() {
    fParent = aParent;
    fGroupType = aGroupType;
}

float TBaseSettings::OpacityAsSingle() const {
    const float value = static_cast<float>(fOpacity) / 100.0f;
    // Opacity is a percentage: 50 gives 0.5, and a value above 100, such as 150, is held at 1.
    return value > 1.0f ? 1.0f : value;
}

QString TBaseSettings::GetPropertiesString() const {
    TPropertiesWriter w{QString()};
    // The last argument is the default that SetPropertiesString uses for the same key; the two
    // have to stay equal, or a value could change on its way through the text.
    w.Int("Opacity", fOpacity, 100);
    w.Int("MinZoom", fMinZoom, 9);
    w.Int("MaxZoom", fMaxZoom, 20);
    w.Bool("Visible", fVisible, false);
    return w.Result();
}

void TBaseSettings::SetPropertiesString(const QString& aText) {
    const TPropertiesReader r(aText);
    fOpacity = r.Byte("Opacity", 100);
    fMinZoom = r.Byte("MinZoom", 9);
    fMaxZoom = r.Byte("MaxZoom", 20);
    fVisible = r.Bool("Visible", false);
}

void TBaseSettings::CopyFromSettings(const TBaseSettings* aSource) {
    // The types must match exactly, not merely be related; a mismatch copies nothing and reports
    // nothing. This makes the static_cast in the overrides valid.
    if (aSource == nullptr || aSource == this || typeid(*aSource) != typeid(*this))
        return;
    DoCopyFrom(*aSource);
}

void TBaseSettings::CopyToSettings(TBaseSettings* aTarget) const {
    if (aTarget == nullptr || aTarget == this || typeid(*aTarget) != typeid(*this))
        return;
    DoCopyTo(*aTarget);
}

// The GUID is not taken over, so the target keeps its own identity. A new field has to be added
// here and in DoCopyTo.
void TBaseSettings::DoCopyFrom(const TBaseSettings& aSource) {
    fGroupType = aSource.fGroupType;
    fSettingsType = aSource.fSettingsType;
    fMinZoom = aSource.fMinZoom;
    fMaxZoom = aSource.fMaxZoom;
    fOpacity = aSource.fOpacity;
    fParent = aSource.fParent;
    fFields = aSource.fFields;
    fSelectFields = aSource.fSelectFields;
    fOrderFields = aSource.fOrderFields;
    fVisible = aSource.fVisible;
}

void TBaseSettings::DoCopyTo(TBaseSettings& aTarget) const {
    // Group type and zoom limits go through the target's setters, unlike in DoCopyFrom; the rest
    // is written directly.
    aTarget.SetGroupType(fGroupType);
    aTarget.fSettingsType = fSettingsType;
    aTarget.SetMinZoom(fMinZoom);
    aTarget.SetMaxZoom(fMaxZoom);
    aTarget.fOpacity = fOpacity;
    aTarget.fParent = fParent;
    aTarget.fFields = fFields;
    aTarget.fSelectFields = fSelectFields;
    aTarget.fOrderFields = fOrderFields;
    aTarget.fVisible = fVisible;
}

TCustomSettings::TCustomSettings() {
    fSettingsType = TStyleSettingsType::setCustom;
}

QString TCustomSettings::GetPropertiesString() const {
    // The writer starts with the base class's text, so one string carries the properties of both
    // levels.
    TPropertiesWriter w(TBaseSettings::GetPropertiesString());
    w.Color("Color", Color, 0xFF000000);
    w.Color("BorderColor", BorderColor, 0xFF000000);
    w.Int("BorderSize", BorderSize, 3);
    return w.Result();
}

void TCustomSettings::SetPropertiesString(const QString& aText) {
    TBaseSettings::SetPropertiesString(aText);
    // Reads the same text a second time, now for the keys of this level.
    const TPropertiesReader r(aText);
    Color = r.Color("Color", 0xFF000000);
    BorderColor = r.Color("BorderColor", 0xFF000000);
    BorderSize = static_cast<std::int32_t>(r.Int("BorderSize", 3, INT32_MIN, INT32_MAX));
}

void TCustomSettings::DoCopyFrom(const TBaseSettings& aSource) {
    TBaseSettings::DoCopyFrom(aSource);
    const auto& s = static_cast<const TCustomSettings&>(aSource);
    Color = s.Color;
    BorderColor = s.BorderColor;
    BorderSize = s.BorderSize;
}

void TCustomSettings::DoCopyTo(TBaseSettings& aTarget) const {
    TBaseSettings::DoCopyTo(aTarget);
    auto& t = static_cast<TCustomSettings&>(aTarget);
    t.Color = Color;
    t.BorderColor = BorderColor;
    t.BorderSize = BorderSize;
}

void TBaseSettings::AssignGroup(TECShapes* aGroup) const {
    if (!aGroup)
        return;
    // The group receives the values worked out by GroupStyleValues, not the fields themselves.
    const TGroupStyleValues v = GroupStyleValues(*this);
    aGroup->setMinZoom(v.MinZoom);
    aGroup->setMaxZoom(v.MaxZoom);
    aGroup->setOpacity(v.Opacity);
    aGroup->setVisible(v.Visible);
}
