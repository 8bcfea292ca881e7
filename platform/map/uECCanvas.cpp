/*
 * Carries out the canvas's drawing operations on the painter it was given. Pen, brush, font and
 * rotation stay set in the painter until changed or restored, whereas DrawBitmap and the two text
 * drawing calls put back what they alter.
 */
#include "uECCanvas.h"

#include <QFontMetricsF>

void TECCanvas::Pen(std::uint32_t aColor, double aWidth, Qt::PenStyle aStyle) {
    QPen pen(QColor::fromRgba(aColor), aWidth, aStyle);
    fPainter.setPen(pen);
}

void TECCanvas::Brush(std::uint32_t aColor) {
    fPainter.setBrush(QColor::fromRgba(aColor));
}

// Read from the last call back: a point is moved so that aCentre is the origin, turned, and moved
// back, so aCentre itself stays in place.
void TECCanvas::SetRotation(double aDegrees, const QPointF& aCentre) {
    fPainter.translate(aCentre);
    fPainter.rotate(aDegrees);
    fPainter.translate(-aCentre);
}

// Qt counts arcs in sixteenths of a degree: 90 becomes 1440.
void TECCanvas::Arc(const QRectF& aRect, double aStartDeg, double aSpanDeg) {
    fPainter.drawArc(aRect, static_cast<int>(aStartDeg * 16), static_cast<int>(aSpanDeg * 16));
}

void TECCanvas::DrawBitmap(const QRectF& aRect, const QImage& aImage, int aOpacityPercent) {
    const double before = fPainter.opacity();
    // Multiplied, so a caller's opacity of 0.5 with 50 percent draws at 0.25.
    fPainter.setOpacity(before * aOpacityPercent / 100.0);
    fPainter.drawImage(aRect, aImage);
    fPainter.setOpacity(before);
}

void TECCanvas::Font(int aPointSize, bool aBold, const QString& aFamily) {
    QFont font = fPainter.font();
    if (!aFamily.isEmpty())
        font.setFamily(aFamily);
    font.setPointSize(aPointSize > 0 ? aPointSize : 9);
    font.setBold(aBold);
    fPainter.setFont(font);
}

double TECCanvas::TextWidth(const QString& aText) const {
    return QFontMetricsF(fPainter.font()).horizontalAdvance(aText);
}

double TECCanvas::TextHeight() const {
    return QFontMetricsF(fPainter.font()).height();
}

void TECCanvas::TextOut(const QPointF& aAt, const QString& aText) {
    fPainter.save();
    fPainter.setPen(QColor::fromRgba(fFontColor));
    fPainter.drawText(aAt, aText);
    fPainter.restore();
}

void TECCanvas::LevelText(const QRectF& aRect, const QString& aText) {
    fPainter.save();
    SetRotation(-fView.RotationAngle(), aRect.center());
    fPainter.setPen(QColor::fromRgba(fFontColor));
    fPainter.drawText(aRect, Qt::AlignCenter, aText);
    fPainter.restore();
}
