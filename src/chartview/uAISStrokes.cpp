#include "uAISStrokes.h"

#include <QVarLengthArray>

#include <cmath>

namespace AISStrokes {

namespace {

// The raster engine strokes a point as a line 1/63 pixel long; with a two-pixel square pen
// that is a square from (x − 1, y − 1) to (x + 1 + 1/63, y + 1), of which the pixels whose
// centres fall inside are set.
constexpr double cPointLength = 1.0 / 63.0;
// Closer than this to a pixel edge, rounding inside the engine decides: leave it the plain way.
constexpr double cEdgeMargin = 1e-3;

bool NearWhole(double aValue) {
    const double fraction = aValue - std::floor(aValue);
    return fraction < cEdgeMargin || fraction > 1 - cEdgeMargin;
}

bool FillableDots(const QPainter& aPainter) {
    const QPen& pen = aPainter.pen();
    return pen.style() == Qt::SolidLine && pen.capStyle() == Qt::SquareCap && !pen.isCosmetic() &&
           pen.widthF() == 2 && pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 255 &&
           !aPainter.testRenderHint(QPainter::Antialiasing) &&
           aPainter.transform().type() <= QTransform::TxTranslate &&
           aPainter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

} // namespace

void DrawDots(QPainter& aPainter, const QPolygonF& aDots) {
    if (aDots.isEmpty())
        return;
    if (!FillableDots(aPainter)) {
        aPainter.drawPoints(aDots);
        return;
    }
    const QTransform transform = aPainter.transform();
    const QColor colour = aPainter.pen().color();
    QPolygonF plain;
    QVarLengthArray<QRect, 32> squares;
    squares.reserve(aDots.size());
    for (const QPointF& dot : aDots) {
        const QPointF device = transform.map(dot);
        const double x = device.x() + 0.5, y = device.y() + 0.5;
        if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e6 || std::abs(y) > 1e6 ||
            NearWhole(x) || NearWhole(x + cPointLength) || NearWhole(y)) {
            plain << dot;
            continue;
        }
        const int left = static_cast<int>(std::floor(x)) - 1;
        const int right = static_cast<int>(std::ceil(x + cPointLength)) - 1;
        const int top = static_cast<int>(std::floor(y)) - 1;
        squares.append(QRect(QPoint(left, top), QPoint(right, top + 1)));
    }
    if (!squares.isEmpty()) {
        aPainter.save();
        aPainter.resetTransform();
        for (const QRect& square : squares)
            aPainter.fillRect(square, colour);
        aPainter.restore();
    }
    if (!plain.isEmpty())
        aPainter.drawPoints(plain);
}

} // namespace AISStrokes
