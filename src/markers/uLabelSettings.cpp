/*
 * Moves a layer's label style between its stored forms and the label shapes that are drawn.
 * SetToText and SetPropertiesString fill the fields from two text forms with different keys, and
 * GetToText and GetPropertiesString write them back. The copy methods pass the style from one
 * settings object to another. AssignGroup hands it to the markers and points of interest of a
 * group through AssignLabel, which takes its values from LabelShapeValues and not straight from
 * the fields.
 */
#include "uLabelSettings.h"

#include "uECShapes.h"
#include "uMapStyleValues.h"
#include "uStyleValues.h"

TLabelSettings::TLabelSettings() {
    fSettingsType = TStyleSettingsType::setLabel;
    // Agrees with the true that both readers fall back on for visibility.
    SetVisible(true);
}

// Every value is written, defaults included, and the base's text form is not called: border, fill
// colour, visibility and zoom range are written here under keys of this block. A key renamed here
// has to be renamed in SetToText too.
QString TLabelSettings::GetToText() const {
    TTextBlockWriter w;
    w.Line(QString());
    w.Line(QStringLiteral("LabelSettings"));
    w.Int("LabelMaxShow", MaxShow);
    w.Int("LabelMargin", Margin);
    w.Int("LabelMaxWidth", MaxWidth);
    // Enums are stored as ordinals, so reordering the members of one would change the meaning of
    // headers already written.
    w.Int("LabelAlign", static_cast<int>(Align));
    w.Int("LabelType", static_cast<int>(LabelType));
    w.Text("LabelProperty", LabelProperty);
    w.Int("LabelShowOnlyIf", static_cast<int>(ShowOnlyIf));
    w.Bool("LabelVisible", Visible());
    w.Int("LabelBorderSize", BorderSize);
    w.Color("LabelBorderColor", BorderColor);
    w.Color("LabelColor", Color);
    w.Color("LabelTextColor", FontColor);
    w.Int("LabelFontSize", FontSize);
    w.Text("FontFamily", FontFamily);
    w.Bool("LabelTextBold", FontBold);
    w.Bool("LabelTextItalic", FontItalic);
    w.Bool("LabelShadowText", ShadowText);
    w.Int("LabelShadowTextOffset", ShadowTextOffset);
    w.Int("LabelStyle", static_cast<int>(Style));
    w.Int("LabelColorType", static_cast<int>(ColorType));
    w.Bool("LabelScale", Scale);
    w.Int("LabelRotation", static_cast<int>(Rotation));
    w.Bool("LabelTransparent", Transparent);
    w.Int("LabelMaxZoom", MaxZoom());
    w.Int("LabelMinZoom", MinZoom());
    return w.Result();
}

// Assigns each field that has a key in the block, so nothing of an earlier style survives in them.
// A text without any of the keys gives visible hint labels with MaxShow 50, font size 10 and a
// zoom range of 9 to 20.
void TLabelSettings::SetToText(const QString& aText) {
    const TTextBlockReader r(aText);
    // The bounds are the limits of std::int32_t, so a number within them passes the cast
    // unchanged.
    MaxShow = static_cast<std::int32_t>(r.Int("LabelMaxShow", 50, INT32_MIN, INT32_MAX));
    Margin = static_cast<std::int32_t>(r.Int("LabelMargin", 0, INT32_MIN, INT32_MAX));
    MaxWidth = static_cast<std::int32_t>(r.Int("LabelMaxWidth", 0, INT32_MIN, INT32_MAX));
    Align = r.Enum("LabelAlign", TLabelShapeAlign::laTop, MaxOrdinal<TLabelShapeAlign>());
    LabelType = r.Enum("LabelType", TLabelShapeType::ltHint, MaxOrdinal<TLabelShapeType>());
    LabelProperty = r.Text("LabelProperty");
    ShowOnlyIf = r.Enum("LabelShowOnlyIf", TLabelShowOnly::lsoAll, MaxOrdinal<TLabelShowOnly>());
    SetVisible(r.Bool("LabelVisible", true));
    BorderSize = static_cast<std::int32_t>(r.Int("LabelBorderSize", 3, INT32_MIN, INT32_MAX));
    BorderColor = r.Color("LabelBorderColor", 0xFF000000);
    Color = r.Color("LabelColor", 0xFF000000);
    FontColor = r.Color("LabelTextColor", 0xFFFFFFFF);
    FontSize = static_cast<std::int32_t>(r.Int("LabelFontSize", 10, INT32_MIN, INT32_MAX));
    FontFamily = r.Text("FontFamily");
    FontBold = r.Bool("LabelTextBold", false);
    FontItalic = r.Bool("LabelTextItalic", false);
    ShadowText = r.Bool("LabelShadowText", false);
    ShadowTextOffset = r.Byte("LabelShadowTextOffset", 0);
    Style = r.Enum("LabelStyle", TLabelShapeStyle::lsRectangle, MaxOrdinal<TLabelShapeStyle>());
    ColorType = r.Enum("LabelColorType", TLabelShapeColorType::lcColor, MaxOrdinal<TLabelShapeColorType>());
    Scale = r.Bool("LabelScale", false);
    Rotation = r.Enum("LabelRotation", TLabelShapeRotation::lsrNoRotation, MaxOrdinal<TLabelShapeRotation>());
    Transparent = r.Bool("LabelTransparent", false);
    SetMaxZoom(r.Byte("LabelMaxZoom", 20));
    SetMinZoom(r.Byte("LabelMinZoom", 9));
}

// Starts from the base's text and appends the label values. Apart from LabelType, LabelProperty
// and FontFamily the keys differ from those of the header block (TextColor here, LabelTextColor
// there), so neither reader can stand in for the other. The last argument of a call is the value's
// neutral setting; change it together with the fallback in SetPropertiesString.
QString TLabelSettings::GetPropertiesString() const {
    TPropertiesWriter w(TCustomSettings::GetPropertiesString());
    w.Int("MaxShow", MaxShow, 50);
    w.Int("Margin", Margin, 0);
    w.Int("Align", static_cast<int>(Align), 0);
    w.Int("LabelType", static_cast<int>(LabelType), 0);
    w.Text("LabelProperty", LabelProperty);
    w.Int("ShowOnlyIf", static_cast<int>(ShowOnlyIf), 0);
    // Visible is neutral when true here; the base has already written "1" for true.
    w.Bool("Visible", Visible(), true);
    w.Color("TextColor", FontColor, 0xFFFFFFFF);
    w.Int("FontSize", FontSize, 10);
    w.Text("FontFamily", FontFamily);
    w.Bool("FontBold", FontBold, false);
    w.Bool("FontItalic", FontItalic, false);
    w.Bool("ShadowText", ShadowText, false);
    w.Int("ShadowTextOffset", ShadowTextOffset, 0);
    w.Int("Style", static_cast<int>(Style), 0);
    w.Int("ColorType", static_cast<int>(ColorType), 0);
    w.Bool("Scale", Scale, false);
    // Neutral is ordinal 1 here, while the other enums in this method have 0, so a rotation of 0
    // counts as a set value.
    w.Int("Rotation", static_cast<int>(Rotation), 1);
    w.Bool("Transparent", Transparent, false);
    return w.Result();
}

void TLabelSettings::SetPropertiesString(const QString& aText) {
    TCustomSettings::SetPropertiesString(aText);
    const TPropertiesReader r(aText);
    MaxShow = static_cast<std::int32_t>(r.Int("MaxShow", 50, INT32_MIN, INT32_MAX));
    Margin = static_cast<std::int32_t>(r.Int("Margin", 0, INT32_MIN, INT32_MAX));
    Align = r.Enum("Align", TLabelShapeAlign::laTop, MaxOrdinal<TLabelShapeAlign>());
    LabelType = r.Enum("LabelType", TLabelShapeType::ltHint, MaxOrdinal<TLabelShapeType>());
    LabelProperty = r.Text("LabelProperty");
    ShowOnlyIf = r.Enum("ShowOnlyIf", TLabelShowOnly::lsoAll, MaxOrdinal<TLabelShowOnly>());
    // Has to follow the base call: whatever the base made of the text, this result stays, with
    // true when the key is missing.
    SetVisible(r.Bool("Visible", true));
    FontColor = r.Color("TextColor", 0xFFFFFFFF);
    FontSize = static_cast<std::int32_t>(r.Int("FontSize", 10, INT32_MIN, INT32_MAX));
    FontFamily = r.Text("FontFamily");
    FontBold = r.Bool("FontBold", false);
    FontItalic = r.Bool("FontItalic", false);
    ShadowText = r.Bool("ShadowText", false);
    ShadowTextOffset = r.Byte("ShadowTextOffset", 0);
    Style = r.Enum("Style", TLabelShapeStyle::lsRectangle, MaxOrdinal<TLabelShapeStyle>());
    ColorType = r.Enum("ColorType", TLabelShapeColorType::lcColor, MaxOrdinal<TLabelShapeColorType>());
    Scale = r.Bool("Scale", false);
    Rotation = r.Enum("Rotation", TLabelShapeRotation::lsrNoRotation, MaxOrdinal<TLabelShapeRotation>());
    Transparent = r.Bool("Transparent", false);
}

void TLabelSettings::DoCopyFrom(const TBaseSettings& aSource) {
    TCustomSettings::DoCopyFrom(aSource);
    // Unchecked cast: the caller must pass a TLabelSettings, or the reads below are undefined
    // behaviour.
    const auto& s = static_cast<const TLabelSettings&>(aSource);
    MaxShow = s.MaxShow;
    Margin = s.Margin;
    MaxWidth = s.MaxWidth;
    Align = s.Align;
    ShowOnlyIf = s.ShowOnlyIf;
    LabelType = s.LabelType;
    LabelProperty = s.LabelProperty;
    FontColor = s.FontColor;
    FontSize = s.FontSize;
    FontFamily = s.FontFamily;
    ShadowText = s.ShadowText;
    FontBold = s.FontBold;
    FontItalic = s.FontItalic;
    ShadowTextOffset = s.ShadowTextOffset;
    Style = s.Style;
    ColorType = s.ColorType;
    Scale = s.Scale;
    Transparent = s.Transparent;
    Rotation = s.Rotation;
}

// The mirror of DoCopyFrom, with the same demand on the type of the target. A field added to one
// list belongs in the other as well, or the result depends on which side does the copying.
void TLabelSettings::DoCopyTo(TBaseSettings& aTarget) const {
    TCustomSettings::DoCopyTo(aTarget);
    auto& t = static_cast<TLabelSettings&>(aTarget);
    t.MaxShow = MaxShow;
    t.Margin = Margin;
    t.MaxWidth = MaxWidth;
    t.Align = Align;
    t.ShowOnlyIf = ShowOnlyIf;
    t.LabelType = LabelType;
    t.LabelProperty = LabelProperty;
    t.FontColor = FontColor;
    t.FontSize = FontSize;
    t.FontFamily = FontFamily;
    t.ShadowText = ShadowText;
    t.FontBold = FontBold;
    t.FontItalic = FontItalic;
    t.ShadowTextOffset = ShadowTextOffset;
    t.Style = Style;
    t.ColorType = ColorType;
    t.Scale = Scale;
    t.Transparent = Transparent;
    t.Rotation = Rotation;
}

// Overwrites the shape's style value by value, so it can be called again after the settings
// change. The font family is the exception: a shape that was given a family earlier keeps it when
// the new settings name none.
void TLabelSettings::AssignLabel(TLabelShape& aLabel) const {
    const TLabelShapeValues v = LabelShapeValues(*this);
    // The enum setters of the shape take plain integers, so the ordinals of the settings' enums
    // must match the numbers the shape expects; the compiler cannot check this.
    aLabel.setAlign(static_cast<int>(v.Align));
    aLabel.BorderSize = v.BorderSize;
    aLabel.BorderColor = v.BorderColor;
    aLabel.Color = v.Color;
    aLabel.FontColor = v.FontColor;
    aLabel.FontBold = v.FontBold;
    aLabel.FontItalic = v.FontItalic;
    aLabel.FontSize = v.FontSize;
    // A layer that names no family leaves the labels in the user's font.
    if (!v.FontFamily.isEmpty())
        aLabel.FontFamily = v.FontFamily;
    aLabel.ShadowText = v.ShadowText;
    aLabel.ShadowTextOffset = v.ShadowTextOffset;
    aLabel.setLabelType(static_cast<int>(v.LabelType));
    aLabel.LabelProperty = v.LabelProperty;
    aLabel.setShowOnlyIf(static_cast<int>(v.ShowOnlyIf));
    aLabel.Visible = v.Visible;
    aLabel.Margin = v.Margin;
    aLabel.MaxWidth = v.MaxWidth;
    aLabel.MaxShow = v.MaxShow;
    aLabel.setColorType(static_cast<int>(v.ColorType));
    aLabel.setStyle(static_cast<int>(v.Style));
    aLabel.setRotation(static_cast<int>(v.Rotation));
    aLabel.Transparent = v.Transparent;
    // The component's label Scale is a size factor of its own; the flag has no counterpart.
    aLabel.MaxZoom = v.MaxZoom;
    aLabel.MinZoom = v.MinZoom;
}

void TLabelSettings::AssignGroup(TECShapes* aGroup) const {
    if (!aGroup)
        return;
    // Markers and points of interest have label shapes of their own, so each needs its own call;
    // leaving one out would keep its former style. A null group has already returned above.
    AssignLabel(aGroup->Markers().Labels());
    AssignLabel(aGroup->Pois().Labels());
}
