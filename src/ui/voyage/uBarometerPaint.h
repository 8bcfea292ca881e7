#pragma once

// Small painting steps shared by the barometer's drawings: colours written #AARRGGBB, texts in
// the symbol font without clipping, filled discs.

#include <QColor>
#include <QPainter>
#include <QString>

namespace BarometerPaint {
QColor Argb(QRgb aColor);
// One line of text in aBox, in the symbol font at aSize pixels.
void Text(QPainter& aCanvas, const QRectF& aBox, const QString& aText, QRgb aColor, double aSize,
          Qt::Alignment aAlign, double aOpacity);
void Disc(QPainter& aCanvas, const QPointF& aCentre, double aRadius, QRgb aColor, double aOpacity);
} // namespace BarometerPaint
