#pragma once

// Quick forms of the two strokes every AIS symbol repeats on each paint, drawing the same
// pixels as the plain QPainter calls they stand for:
//   DrawDots   — as QPainter::drawPoints with the painter's pen. A two-pixel square pen
//                without smoothing on an unturned painter gives each dot a square of whole
//                pixels; those are filled directly instead of stroked (the raster engine
//                strokes each point as a tiny line). Any other pen or turn, and any dot
//                lying on a pixel edge, goes the plain way.
//   DrawDashed — as QPainter::drawLine with the painter's solid pen set to Qt::DashLine: the dash
//                pattern is laid out here and the dashes are stroked as solid lines in one
//                call (the raster engine's dasher costs more than the strokes).
// Main thread, on the painter of the paint under way.

#include <QPainter>
#include <QPointF>
#include <QPolygonF>

namespace AISStrokes {

void DrawDots(QPainter& aPainter, const QPolygonF& aDots);
void DrawDashed(QPainter& aPainter, const QPointF& aFrom, const QPointF& aTo);

} // namespace AISStrokes
