/*
 * Draws each button picture in code with QPainter. The public functions pass their shape to Drawn,
 * which prepares a transparent canvas and a shared pen and wraps the result in an icon; a new icon
 * is drawn on each call.
 */
#include "uAISIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

const QColor cInk(0x42, 0x4F, 0x78);

QIcon Drawn(const std::function<void(QPainter&)>& aDraw) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(cInk, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    aDraw(p);
    return QIcon(pixmap);
}

} // namespace

QIcon AISPinIcon() {
    return Drawn([](QPainter& p) {
        p.setBrush(cInk);
        p.drawEllipse(QRectF(9, 3, 14, 14));
        p.drawLine(QPointF(16, 17), QPointF(16, 29));
    });
}

QIcon AISShowOnMapIcon() {
    return Drawn([](QPainter& p) {
        p.drawEllipse(QRectF(7, 7, 18, 18));
        p.drawLine(QPointF(16, 2), QPointF(16, 10));
        p.drawLine(QPointF(16, 22), QPointF(16, 30));
        p.drawLine(QPointF(2, 16), QPointF(10, 16));
        p.drawLine(QPointF(22, 16), QPointF(30, 16));
    });
}

QIcon AISCopyIcon() {
    return Drawn([](QPainter& p) {
        p.drawRoundedRect(QRectF(4, 4, 16, 18), 2, 2);
        // The white fill hides the part of the first sheet under the second, x 12 to 20 and y 10
        // to 22, so the second appears to lie in front.
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(12, 10, 16, 18), 2, 2);
    });
}

QIcon AISPrevIcon() {
    return Drawn([](QPainter& p) {
        p.setBrush(cInk);
        const QPointF arrow[] = {{22, 5}, {22, 27}, {8, 16}};
        p.drawPolygon(arrow, 3);
    });
}

QIcon AISNextIcon() {
    return Drawn([](QPainter& p) {
        p.setBrush(cInk);
        // Mirror image of the arrow in AISPrevIcon around x = 16: 22 becomes 10 and the tip moves
        // from 8 to 24.
        const QPointF arrow[] = {{10, 5}, {10, 27}, {24, 16}};
        p.drawPolygon(arrow, 3);
    });
}

QIcon AISFilterIcon() {
    return Drawn([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(cInk);
        const QPointF funnel[] = {{3, 4}, {29, 4}, {19, 16}, {19, 28}, {13, 24}, {13, 16}};
        p.drawPolygon(funnel, 6);
    });
}
