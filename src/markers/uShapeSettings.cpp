/*
 * Holds the style settings of shapes, POIs, markers, lines, polygons and info windows, and moves
 * them to and from a properties string or between objects. Each level calls its base first and
 * then handles its own fields, so a polygon's string is built up from the custom, shape, line and
 * polygon parts, and each reader picks its own keys out of the whole text. A stored field needs a
 * line in writer and reader with the same key and default, and one in each copy method to be
 * carried between objects.
 */
#include "uShapeSettings.h"

#include "uECShapes.h"
#include "uStyleValues.h"

namespace {

// Default for the hover colour, and by way of DarkerBy32 for the hover border too, in writer and
// reader alike.
constexpr TAlphaColor cHoverColor = 0xFF44CA55;

} // namespace

// Keeps the top byte and lowers the other three by 32 each, stopping at 0: 0xFF44CA55 becomes
// 0xFF24AA35. The signed int matters, since an unsigned 0x10 minus 32 would wrap round to a large
// value instead of going below 0.
TAlphaColor TShapeSettings::DarkerBy32(TAlphaColor aColor) {
    auto lower = [](TAlphaColor c, int shift) -> TAlphaColor {
        const int v = static_cast<int>((c >> shift) & 0xFF) - 32;
        return static_cast<TAlphaColor>(v < 0 ? 0 : v) << shift;
    };
    return (aColor & 0xFF000000u) | lower(aColor, 16) | lower(aColor, 8) | lower(aColor, 0);
}

TShapeSettings::TShapeSettings() {
    fSettingsType = TStyleSettingsType::setShape;
}

// The last argument is the key's default and must be the one SetPropertiesString uses, so that a
// missing key and a default value mean the same.
QString TShapeSettings::GetPropertiesString() const {
    TPropertiesWriter w(TCustomSettings::GetPropertiesString());
    w.Bool("EnabledHover", EnabledHover, false);
    w.Color("HoverColor", HoverColor, cHoverColor);
    w.Color("HoverBorderColor", HoverBorderColor, DarkerBy32(cHoverColor));
    w.Int("Angle", Angle, 0);
    w.Int("ZIndex", ZIndex, 0);
    w.Real("Scale", Scale, 0.22);
    w.Bool("Clickable", Clickable, false);
    w.Bool("Clusterable", Clusterable, false);
    // Only these switches go into the text at this level; the OnShape handlers pass between
    // objects by DoCopyFrom and DoCopyTo.
    w.Bool("UseOnShapeClick", UseOnShapeClick, false);
    w.Bool("UseOnShapeDblClick", UseOnShapeDblClick, false);
    w.Bool("UseOnShapeRightClick", UseOnShapeRightClick, false);
    w.Bool("UseOnShapeMouseOver", UseOnShapeMouseOver, false);
    w.Bool("UseOnShapeBeforeDraw", UseOnShapeBeforeDraw, false);
    w.Bool("UseOnShapeAfterDraw", UseOnShapeAfterDraw, false);
    w.Bool("UseOnShapeGetScale", UseOnShapeGetScale, false);
    return w.Result();
}

// A key absent from aText sets its member to the default, so these fields do not depend on what
// the object held before.
void TShapeSettings::SetPropertiesString(const QString& aText) {
    TCustomSettings::SetPropertiesString(aText);
    const TPropertiesReader r(aText);
    EnabledHover = r.Bool("EnabledHover", false);
    HoverColor = r.Color("HoverColor", cHoverColor);
    HoverBorderColor = r.Color("HoverBorderColor", DarkerBy32(cHoverColor));
    // The bounds are those of the target type, -32768 to 32767 here, to suit the narrowing cast.
    Angle = static_cast<std::int16_t>(r.Int("Angle", 0, INT16_MIN, INT16_MAX));
    ZIndex = static_cast<std::int32_t>(r.Int("ZIndex", 0, INT32_MIN, INT32_MAX));
    Scale = r.Real("Scale", 0.22);
    Clickable = r.Bool("Clickable", false);
    Clusterable = r.Bool("Clusterable", false);
    UseOnShapeClick = r.Bool("UseOnShapeClick", false);
    UseOnShapeDblClick = r.Bool("UseOnShapeDblClick", false);
    UseOnShapeRightClick = r.Bool("UseOnShapeRightClick", false);
    UseOnShapeMouseOver = r.Bool("UseOnShapeMouseOver", false);
    UseOnShapeBeforeDraw = r.Bool("UseOnShapeBeforeDraw", false);
    UseOnShapeAfterDraw = r.Bool("UseOnShapeAfterDraw", false);
    UseOnShapeGetScale = r.Bool("UseOnShapeGetScale", false);
}

// The cast is unchecked: aSource must be a TShapeSettings or derived from it, otherwise the reads
// are undefined behaviour. The same holds for the copy methods of the classes below, each with its
// own type.
void TShapeSettings::DoCopyFrom(const TBaseSettings& aSource) {
    TCustomSettings::DoCopyFrom(aSource);
    const auto& s = static_cast<const TShapeSettings&>(aSource);
    EnabledHover = s.EnabledHover;
    HoverColor = s.HoverColor;
    HoverBorderColor = s.HoverBorderColor;
    Angle = s.Angle;
    ZIndex = s.ZIndex;
    Scale = s.Scale;
    Clickable = s.Clickable;
    Clusterable = s.Clusterable;
    OnShapeClick = s.OnShapeClick;
    OnShapeDblClick = s.OnShapeDblClick;
    OnShapeRightClick = s.OnShapeRightClick;
    OnShapeMouseOver = s.OnShapeMouseOver;
    OnShapeBeforeDraw = s.OnShapeBeforeDraw;
    OnShapeAfterDraw = s.OnShapeAfterDraw;
    OnGetScale = s.OnGetScale;
}

// Mirror of DoCopyFrom with this object as the source; a field added to one belongs in the other.
void TShapeSettings::DoCopyTo(TBaseSettings& aTarget) const {
    TCustomSettings::DoCopyTo(aTarget);
    auto& t = static_cast<TShapeSettings&>(aTarget);
    t.EnabledHover = EnabledHover;
    t.HoverColor = HoverColor;
    t.HoverBorderColor = HoverBorderColor;
    t.Angle = Angle;
    t.ZIndex = ZIndex;
    t.Scale = Scale;
    t.Clickable = Clickable;
    t.Clusterable = Clusterable;
    t.OnShapeClick = OnShapeClick;
    t.OnShapeDblClick = OnShapeDblClick;
    t.OnShapeRightClick = OnShapeRightClick;
    t.OnShapeMouseOver = OnShapeMouseOver;
    t.OnShapeBeforeDraw = OnShapeBeforeDraw;
    t.OnShapeAfterDraw = OnShapeAfterDraw;
    t.OnGetScale = OnGetScale;
}

// Runs after the base constructor, so the kind set here replaces setShape.
TPoiSettings::TPoiSettings() {
    fSettingsType = TStyleSettingsType::setPOI;
}

QString TPoiSettings::GetPropertiesString() const {
    TPropertiesWriter w(TShapeSettings::GetPropertiesString());
    w.Int("PoiShape", static_cast<int>(POIShape), static_cast<int>(TPOIShape::poiText));
    // The 0 has to be the ordinal of psSolid, the reader's default.
    w.Int("PenStyle", static_cast<int>(PenStyle), 0);
    return w.Result();
}

void TPoiSettings::SetPropertiesString(const QString& aText) {
    TShapeSettings::SetPropertiesString(aText);
    const TPropertiesReader r(aText);
    // The stored form is the ordinal, so inserting an enumerator in the middle would change what
    // existing texts mean.
    POIShape = r.Enum("PoiShape", TPOIShape::poiText, MaxOrdinal<TPOIShape>());
    PenStyle = r.Enum("PenStyle", TPenStyle::psSolid, MaxOrdinal<TPenStyle>());
}

void TPoiSettings::DoCopyFrom(const TBaseSettings& aSource) {
    TShapeSettings::DoCopyFrom(aSource);
    const auto& s = static_cast<const TPoiSettings&>(aSource);
    POIShape = s.POIShape;
    PenStyle = s.PenStyle;
}

void TPoiSettings::DoCopyTo(TBaseSettings& aTarget) const {
    TShapeSettings::DoCopyTo(aTarget);
    auto& t = static_cast<TPoiSettings&>(aTarget);
    t.POIShape = POIShape;
    t.PenStyle = PenStyle;
}

TMarkerSettings::TMarkerSettings() {
    fSettingsType = TStyleSettingsType::setMarker;
    // Marker settings start out visible, whatever the base constructor has set.
    SetVisible(true);
}

QString TMarkerSettings::GetPropertiesString() const {
    TPropertiesWriter w(TShapeSettings::GetPropertiesString());
    w.Int("StyleIcon", static_cast<int>(StyleIcon), static_cast<int>(TECStyleIcon::siFlatNoBorder));
    return w.Result();
}

void TMarkerSettings::SetPropertiesString(const QString& aText) {
    TShapeSettings::SetPropertiesString(aText);
    const TPropertiesReader r(aText);
    StyleIcon = r.Enum("StyleIcon", TECStyleIcon::siFlatNoBorder, MaxOrdinal<TECStyleIcon>());
}

void TMarkerSettings::DoCopyFrom(const TBaseSettings& aSource) {
    TShapeSettings::DoCopyFrom(aSource);
    StyleIcon = static_cast<const TMarkerSettings&>(aSource).StyleIcon;
}

void TMarkerSettings::DoCopyTo(TBaseSettings& aTarget) const {
    TShapeSettings::DoCopyTo(aTarget);
    static_cast<TMarkerSettings&>(aTarget).StyleIcon = StyleIcon;
}

TLineSettings::TLineSettings() {
    fSettingsType = TStyleSettingsType::setLine;
}

QString TLineSettings::GetPropertiesString() const {
    TPropertiesWriter w(TShapeSettings::GetPropertiesString());
    w.Int("LineType", static_cast<int>(LineType), 0);
    // Member and key names differ: Weight is stored as LineWeight and PenStyle as LinePenStyle.
    // Renaming a key would make existing texts fall back to the default.
    w.Int("LineWeight", Weight, 2);
    w.Bool("ShowDirection", ShowDirection, false);
    w.Bool("ShowText", ShowText, false);
    w.Int("LinePenStyle", static_cast<int>(PenStyle), 0);
    return w.Result();
}

void TLineSettings::SetPropertiesString(const QString& aText) {
    TShapeSettings::SetPropertiesString(aText);
    const TPropertiesReader r(aText);
    LineType = r.Enum("LineType", TECLineType::ltStraight, MaxOrdinal<TECLineType>());
    Weight = static_cast<std::int32_t>(r.Int("LineWeight", 2, INT32_MIN, INT32_MAX));
    ShowDirection = r.Bool("ShowDirection", false);
    ShowText = r.Bool("ShowText", false);
    PenStyle = r.Enum("LinePenStyle", TPenStyle::psSolid, MaxOrdinal<TPenStyle>());
}

void TLineSettings::DoCopyFrom(const TBaseSettings& aSource) {
    TShapeSettings::DoCopyFrom(aSource);
    const auto& s = static_cast<const TLineSettings&>(aSource);
    LineType = s.LineType;
    Weight = s.Weight;
    ShowDirection = s.ShowDirection;
    ShowText = s.ShowText;
    PenStyle = s.PenStyle;
}

void TLineSettings::DoCopyTo(TBaseSettings& aTarget) const {
    TShapeSettings::DoCopyTo(aTarget);
    auto& t = static_cast<TLineSettings&>(aTarget);
    t.LineType = LineType;
    t.Weight = Weight;
    t.ShowDirection = ShowDirection;
    t.ShowText = ShowText;
    t.PenStyle = PenStyle;
}

TPolygoneSettings::TPolygoneSettings() {
    fSettingsType = TStyleSettingsType::setPolygone;
}

QString TPolygoneSettings::GetPropertiesString() const {
    // Starts from the line's string, so a polygon also stores line type, weight and pen style.
    TPropertiesWriter w(TLineSettings::GetPropertiesString());
    w.Color("FillColor", FillColor, cDefaultShapeColor);
    w.Int("FillOpacity", FillOpacity, 50);
    w.Int("PolygoneBrushStyle", static_cast<int>(BrushStyle), 0);
    return w.Result();
}

void TPolygoneSettings::SetPropertiesString(const QString& aText) {
    TLineSettings::SetPropertiesString(aText);
    const TPropertiesReader r(aText);
    FillColor = r.Color("FillColor", cDefaultShapeColor);
    // Read as a byte, so 0 to 255; 50 when the key is absent.
    FillOpacity = r.Byte("FillOpacity", 50);
    BrushStyle = r.Enum("PolygoneBrushStyle", TBrushStyle::bsSolid, MaxOrdinal<TBrushStyle>());
}

// The line part copies the shape part in turn, so one call covers the inherited fields.
void TPolygoneSettings::DoCopyFrom(const TBaseSettings& aSource) {
    TLineSettings::DoCopyFrom(aSource);
    const auto& s = static_cast<const TPolygoneSettings&>(aSource);
    FillColor = s.FillColor;
    FillOpacity = s.FillOpacity;
    BrushStyle = s.BrushStyle;
}

void TPolygoneSettings::DoCopyTo(TBaseSettings& aTarget) const {
    TLineSettings::DoCopyTo(aTarget);
    auto& t = static_cast<TPolygoneSettings&>(aTarget);
    t.FillColor = FillColor;
    t.FillOpacity = FillOpacity;
    t.BrushStyle = BrushStyle;
}

TInfoWindowSettings::TInfoWindowSettings() {
    fSettingsType = TStyleSettingsType::setInfoWindow;
}

void TInfoWindowSettings::DoCopyFrom(const TBaseSettings& aSource) {
    TShapeSettings::DoCopyFrom(aSource);
    Style = static_cast<const TInfoWindowSettings&>(aSource).Style;
}

void TInfoWindowSettings::DoCopyTo(TBaseSettings& aTarget) const {
    TShapeSettings::DoCopyTo(aTarget);
    static_cast<TInfoWindowSettings&>(aTarget).Style = Style;
}

// A null group is ignored. The shape part is applied first, then this object's visibility is set
// on the group's Pois().
void TPoiSettings::AssignGroup(TECShapes* aGroup) const {
    if (!aGroup)
        return;
    TShapeSettings::AssignGroup(aGroup);
    aGroup->Pois().SetVisible(Visible());
}

// Same order as for POIs, but the visibility goes to Markers(), so this step does not touch the
// group's POIs.
void TMarkerSettings::AssignGroup(TECShapes* aGroup) const {
    if (!aGroup)
        return;
    TShapeSettings::AssignGroup(aGroup);
    aGroup->Markers().SetVisible(Visible());
}
