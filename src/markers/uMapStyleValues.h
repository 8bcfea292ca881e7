#pragma once

// The values a layer's styles hand to the chart component, in the order the component is
// to receive them: the group's zoom range, opacity and visibility; the cluster manager's
// settings; the label shapes' settings. Worked out here, without the component, so the
// rules (a cluster that cannot be clicked gets no width, labels leave the group's own
// range alone) hold wherever the component applies them.

#include "uClusterSettings.h"
#include "uLabelSettings.h"

struct TGroupStyleValues {
    std::uint8_t MinZoom, MaxZoom, Opacity;
    bool Visible;
};

struct TClusterManagerValues {
    TAlphaColor Color, TextColor, BorderColor;
    std::int32_t BorderSize;
    std::uint8_t Opacity;
    std::int32_t FontSize;
    bool FillClusterList;
    std::uint8_t MaxZoom, MinZoom, MaxPixelDistance;
    std::uint8_t WidthHeight; // 0 when the clusters cannot be clicked
    bool DrawWhenMoving, Proportional, Clickable, ZoomWhenClicked;
};

// For the label shape of the group's markers and of its points of interest alike. Visible
// is the style's own flag; the group settings' LabelsVisible decides in the end.
struct TLabelShapeValues {
    TLabelShapeAlign Align;
    std::int32_t BorderSize;
    TAlphaColor BorderColor, Color, FontColor;
    bool FontBold, FontItalic;
    std::int32_t FontSize;
    QString FontFamily; // empty: the user's font stays
    bool ShadowText;
    std::uint8_t ShadowTextOffset;
    TLabelShapeType LabelType;
    QString LabelProperty;
    TLabelShowOnly ShowOnlyIf;
    bool Visible;
    std::int32_t Margin, MaxWidth, MaxShow;
    TLabelShapeColorType ColorType;
    TLabelShapeStyle Style;
    TLabelShapeRotation Rotation;
    bool Transparent, Scale;
    std::uint8_t MaxZoom, MinZoom; // set in this order
};

TGroupStyleValues GroupStyleValues(const TBaseSettings& aSettings);
TClusterManagerValues ClusterManagerValues(const TClusterSettings& aSettings);
TLabelShapeValues LabelShapeValues(const TLabelSettings& aSettings);
