/*
 * Painting helpers that set the opacity, pen, font or brush they need on the caller's painter and
 * leave them set, so drawing that follows must set its own state and not count on what was there
 * before.
 */
#include "uBarometerPaint.h"

#include "uBarometerTexts.h"

namespace BarometerPaint {

QColor Argb(QRgb aColor) {
    return QColor::fromRgba(aColor);
}

void Text(QPainter& aCanvas, const QRectF& aBox, const QString& aText, QRgb aColor, double aSize,
          Qt::Alignment aAlign, double aOpacity) {
    aCanvas.setOpacity(aOpacity);
    aCanvas.setPen(Argb(aColor));
    aCanvas.setFont(BarometerTexts::SymbolFont(aSize));
    aCanvas.drawText(aBox, static_cast<int>(aAlign) | Qt::TextSingleLine | Qt::TextDontClip, aText);
}

void Disc(QPainter& aCanvas, const QPointF& aCentre, double aRadius, QRgb aColor, double aOpacity) {
    aCanvas.setOpacity(aOpacity);
    aCanvas.setPen(Qt::NoPen);
    aCanvas.setBrush(Argb(aColor));
    aCanvas.drawEllipse(aCentre, aRadius, aRadius);
}
} // namespace BarometerPaint
