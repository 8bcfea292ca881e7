#pragma once

// The text labels the chart draws beside the markers and points of interest of a layer's
// group: which text, where, how and in which zoom range. Filled from the "LabelSettings"
// block of the layer header. Its keys are looked up in the whole header; "FontFamily" has no
// "Label" prefix, so a layer-wide "FontFamily" line earlier in the header gives the labels
// their font. An empty family leaves the labels in the user's own font.

#include "uBaseSettings.h"
#include "uMapStyleTypes.h"

class TLabelShape;

class TLabelSettings : public TCustomSettings {
public:
    TLabelSettings(); // visible from the start

    std::int32_t MaxShow = 50;
    std::int32_t Margin = 0;
    std::int32_t MaxWidth = 0;
    TLabelShapeAlign Align = TLabelShapeAlign::laTop;
    TLabelShowOnly ShowOnlyIf = TLabelShowOnly::lsoAll;
    TLabelShapeType LabelType = TLabelShapeType::ltHint;
    QString LabelProperty; // a marker property key, for labels of type ltProperty
    QString LabelMask;     // in no text form
    TAlphaColor FontColor = 0xFFFFFFFF;
    std::int32_t FontSize = 10;
    QString FontFamily;
    bool ShadowText = false;
    bool StrokeText = false; // in no text form
    bool FontBold = false;
    bool FontItalic = false;
    TAlphaColor ShadowColor = 0; // in no text form
    std::int32_t ShadowSize = 0; // in no text form
    std::uint8_t ShadowTextOffset = 0;
    TLabelShapeStyle Style = TLabelShapeStyle::lsRectangle;
    TLabelShapeColorType ColorType = TLabelShapeColorType::lcColor;
    bool Scale = false;
    bool Transparent = false;
    TLabelShapeRotation Rotation = TLabelShapeRotation::lsrNoRotation;

    // The "LabelSettings" block: an empty line, the word, then one "Key=value" line per value,
    // every line ending in CR LF.
    QString GetToText() const override;
    // Reads the block's keys from any text (letter case of keys ignored); a missing or
    // unreadable value takes the block's default, which for Color is $FF000000.
    void SetToText(const QString& aText) override;

    // Styles the label shapes of the group's markers and of its points of interest; the
    // group's own zoom range, opacity and visibility stay as they are.
    void AssignGroup(TECShapes* aGroup) const override;
    // The same values onto one label shape.
    void AssignLabel(TLabelShape& aLabel) const;

    QString GetPropertiesString() const override;
    void SetPropertiesString(const QString& aText) override;

protected:
    void DoCopyFrom(const TBaseSettings& aSource) override;
    void DoCopyTo(TBaseSettings& aTarget) const override;
};
