#pragma once

// Fitting a line into the part of the map that the user really sees: the map control may be
// larger than the layout that shows it (room for turning) and a side menu may cover its left
// part, so the line is fitted into a "safe" rectangle of map pixels, not into the control.
//
// The zoom is searched from the map's maximum down to its minimum; the first level at which
// the box of the line's points lies inside the safe rectangle is taken, else the minimum.
// The line's centre is then moved to the middle of the safe rectangle. Main thread only.

#include <QRectF>
#include <QSizeF>

class TECNativeMap;
class TECShapeLine;

struct TSafeViewportMargins {
    int LeftObscured = 0; // covered by the side menu
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// The safe rectangle in map-control pixels for a map of aMapSize shown centred in a layout
// of aVisibleSize.
QRectF BuildSafeRect(const QSizeF& aMapSize, const QSizeF& aVisibleSize,
                     const TSafeViewportMargins& aMargins);

// Zooms and centres aMap so that aLine fits in the safe rectangle. Nothing happens (false)
// when the line has no bounds (all corners 0) or the safe rectangle is 10 px or less wide or
// high.
bool FitShapeLineInSafeViewport(TECNativeMap& aMap, const TECShapeLine& aLine, const QSizeF& aVisibleSize,
                                const TSafeViewportMargins& aMargins);
