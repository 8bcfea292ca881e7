/*
 * Copies style settings into plain structs with no call to the chart component; the one value
 * worked out is the cluster width.
 */
#include "uMapStyleValues.h"

TGroupStyleValues GroupStyleValues(const TBaseSettings& s) {
    return {s.MinZoom(), s.MaxZoom(), s.Opacity(), s.Visible()};
}

TClusterManagerValues ClusterManagerValues(const TClusterSettings& s) {
    // Filled by position, so the order must follow the struct: here MaxZoom comes before MinZoom,
    // the reverse of TGroupStyleValues, and a swap of the two would still compile. The cast is
    // needed because the conditional yields an int, which braces refuse to narrow.
    return {s.Color,
            s.TextColor,
            s.BorderColor,
            s.BorderSize,
            s.Opacity,
            s.FontSize,
            s.FillClusterList,
            s.MaxZoom(),
            s.MinZoom(),
            s.MaxPixelDistance,
            static_cast<std::uint8_t>(s.Clickable ? s.WidthHeight : 0),
            s.DrawWhenMoving,
            s.Proportional,
            s.Clickable,
            s.ZoomWhenClicked};
}

TLabelShapeValues LabelShapeValues(const TLabelSettings& s) {
    return {s.Align,
            s.BorderSize,
            s.BorderColor,
            s.Color,
            s.FontColor,
            s.FontBold,
            s.FontItalic,
            s.FontSize,
            s.FontFamily,
            s.ShadowText,
            s.ShadowTextOffset,
            s.LabelType,
            s.LabelProperty,
            s.ShowOnlyIf,
            s.Visible(),
            s.Margin,
            s.MaxWidth,
            s.MaxShow,
            s.ColorType,
            s.Style,
            s.Rotation,
            s.Transparent,
            s.Scale,
            s.MaxZoom(),
            s.MinZoom()};
}
