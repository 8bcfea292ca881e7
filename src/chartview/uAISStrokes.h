#pragma once

// A quick form of the trail dots every AIS symbol repeats on each paint, drawing the same
// pixels as the plain QPainter call it stands for:
//   DrawDots — as QPainter::drawPoints with the painter's pen. A two-pixel square pen without
//              smoothing on an unturned painter gives each dot a square of whole pixels; those
//              are filled directly instead of stroked (the raster engine strokes each point as
//              a tiny line). Any other pen or turn, and any dot lying on a pixel edge, goes the
//              plain way.
// Main thread, on the painter of the paint under way.

#include <QPainter>
#include <QPolygonF>

namespace AISStrokes {

void DrawDots(QPainter& aPainter, const QPolygonF& aDots);

} // namespace AISStrokes
