/*
 * Paints small status pictures into square pixmaps at the size the caller asks for. Each of the
 * three picture functions starts from a transparent square, picks its shape by an index or a flag
 * and returns the result; nothing is cached, so every call paints anew. Coordinates are mostly
 * fractions of the side, which lets one set of numbers serve different sizes.
 */
#include "uPanelImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// A new QPixmap has undefined contents, so it is filled before anything is painted; whatever the
// shapes leave uncovered stays see-through.
QPixmap Blank(int aSize) {
    QPixmap pixmap(aSize, aSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

// An index other than 1 or 2 gives a fully transparent picture of the requested size, not a null
// one.
QPixmap StateImage(int aIndex, int aSize) {
    QPixmap pixmap = Blank(aSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = aSize;
    if (aIndex == 1) {
        // The inset of one pixel leaves room for the antialiased edge. At size 32 the corners are
        // (16, 1), (31, 30) and (1, 30).
        const QPolygonF triangle({QPointF(s / 2, 1), QPointF(s - 1, s - 2), QPointF(1, s - 2)});
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF0, 0x8C, 0x00));
        painter.drawPolygon(triangle);
        painter.setPen(QPen(Qt::white, s / 10));
        painter.drawLine(QPointF(s / 2, s * 0.35), QPointF(s / 2, s * 0.65));
        painter.drawPoint(QPointF(s / 2, s * 0.8));
    } else if (aIndex == 2) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xD0, 0x21, 0x21));
        painter.drawEllipse(QRectF(1, 1, s - 2, s - 2));
        painter.setPen(QPen(Qt::white, s / 10));
        painter.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
        painter.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
    }
    return pixmap;
}

QPixmap ConnectivityImage(int aIndex, int aSize) {
    QPixmap pixmap = Blank(aSize);
    if (aIndex != 5)
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = aSize;
    // A globe, struck through: the program works with what is on this computer.
    painter.setPen(QPen(QColor(0x42, 0x4F, 0x78), s / 14));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
    painter.drawEllipse(QRectF(s * 0.35, s * 0.15, s * 0.3, s * 0.7));
    painter.drawLine(QPointF(s * 0.15, s / 2), QPointF(s * 0.85, s / 2));
    // Painted last so that the bar lies over the globe.
    painter.setPen(QPen(QColor(0xD0, 0x21, 0x21), s / 10));
    painter.drawLine(QPointF(s * 0.1, s * 0.9), QPointF(s * 0.9, s * 0.1));
    return pixmap;
}

QPixmap BoolImage(bool aValue, int aSize) {
    QPixmap pixmap = Blank(aSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = aSize;
    if (aValue) {
        painter.setPen(QPen(QColor(0x2E, 0x9E, 0x4F), s / 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // At size 16 the tick runs through (2.4, 8.8), (6.4, 12.8) and (13.6, 3.2).
        painter.drawPolyline(
            QPolygonF({QPointF(s * 0.15, s * 0.55), QPointF(s * 0.4, s * 0.8), QPointF(s * 0.85, s * 0.2)}));
    } else {
        painter.setPen(QPen(QColor(0xD0, 0x21, 0x21), s / 6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(s * 0.2, s * 0.2), QPointF(s * 0.8, s * 0.8));
        painter.drawLine(QPointF(s * 0.8, s * 0.2), QPointF(s * 0.2, s * 0.8));
    }
    return pixmap;
}
