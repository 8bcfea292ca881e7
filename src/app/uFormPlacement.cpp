/*
 * Moves a window rectangle, and shrinks it where needed, so that it lies inside one of the given
 * work areas. KeepOnDisplay compares the window with each area through OverlapArea, picks one and
 * clamps against it, working on TRectS copies. No state is kept between calls.
 */
#include "uFormPlacement.h"

#include <algorithm>
#include <cmath>

namespace {

struct TRectS {
    float Left = 0, Top = 0, Width = 0, Height = 0;
    float Right() const { return Left + Width; }
    float Bottom() const { return Top + Height; }
};

TRectS ToSingle(const QRectF& aRect) {
    return {float(aRect.left()), float(aRect.top()), float(aRect.width()), float(aRect.height())};
}

float OverlapArea(const TRectS& a, const TRectS& b) {
    const float w = std::min(a.Right(), b.Right()) - std::max(a.Left, b.Left);
    const float h = std::min(a.Bottom(), b.Bottom()) - std::max(a.Top, b.Top);
    return (w > 0 && h > 0) ? w * h : 0.0f;
}

} // namespace

QRect KeepOnDisplay(const QRectF& aWindow, const std::vector<QRectF>& aWorkAreas) {
    TRectS window = ToSingle(aWindow);
    if (aWorkAreas.empty())
        return aWindow.toRect();

    std::size_t best = 0;
    float bestArea = 0;
    for (std::size_t i = 0; i < aWorkAreas.size(); ++i) {
        const float area = OverlapArea(window, ToSingle(aWorkAreas[i]));
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    const float ownArea = std::max(window.Width, 0.0f) * std::max(window.Height, 0.0f);
    TRectS work;
    // A window of 1000 × 800 has an area of 800000, so an overlap below 160000 sends it to the
    // first display. The test on zero is needed for a window without area, where a fifth of
    // nothing would not be more than the overlap.
    if (bestArea <= 0 || bestArea < 0.2f * ownArea) {
        work = ToSingle(aWorkAreas.front());
        window.Width = std::min(window.Width, work.Width);
        window.Height = std::min(window.Height, work.Height);
        window.Left = work.Left + (work.Width - window.Width) / 2;
        window.Top = work.Top + (work.Height - window.Height) / 2;
    } else {
        work = ToSingle(aWorkAreas[best]);
    }
    // The size is cut before the position, so that the right and bottom limits cannot fall before
    // the left and top ones. On a work area from 0 to 1920, a window at 1500 with width 800 moves
    // to 1120.
    window.Width = std::min(window.Width, work.Width);
    window.Height = std::min(window.Height, work.Height);
    window.Left = std::max(window.Left, work.Left);
    window.Top = std::max(window.Top, work.Top);
    window.Left = std::min(window.Left, work.Right() - window.Width);
    window.Top = std::min(window.Top, work.Bottom() - window.Height);
    return QRect(int(std::lround(window.Left)), int(std::lround(window.Top)), int(std::lround(window.Width)),
                 int(std::lround(window.Height)));
}
