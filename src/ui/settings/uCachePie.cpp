#include "uCachePie.h"

#include <QPainter>

TCachePie::TCachePie(QWidget* aParent) : QWidget(aParent) {
    setMinimumSize(90, 90);
}

void TCachePie::SetSweep(double aDegrees) {
    fSweep = qBound(0.0, aDegrees, 360.0);
    update();
}

void TCachePie::SetPieColor(const QColor& aValue) {
    fPieColor = aValue;
    update();
}

void TCachePie::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height()) - 4;
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cCircleColor);
    painter.drawEllipse(circle);
    if (fSweep <= 0)
        return;
    painter.setPen(QPen(fPieColor.darker(110), 2));
    painter.setBrush(fPieColor);
    if (fSweep >= 360)
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    else
        // Qt counts counter-clockwise from three o'clock in sixteenths of a degree.
        painter.drawPie(circle.adjusted(1, 1, -1, -1), 90 * 16, -int(fSweep * 16));
}
