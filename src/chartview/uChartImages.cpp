/*
 * Paints the chart's pictures in code with QPainter, each on a transparent square from Blank. The
 * private drawing functions run once, when a public function is first called, and function-local
 * statics keep the results until the program ends. Single pictures are returned by reference,
 * while named ones are looked up in a map and returned as images sharing the stored pixels.
 */
#include "uChartImages.h"

#include <QPainter>
#include <QPainterPath>

#include <map>

namespace {

QImage Blank(int aSize) {
    QImage image(aSize, aSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill noise would show around the
    // drawing.
    image.fill(Qt::transparent);
    return image;
}

QImage DrawTarget() {
    QImage image = Blank(32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The white ring goes under the red one as an outline: it covers radius 7.5 to 12.5, the red
    // 8.5 to 11.5, which leaves one white pixel on either side.
    painter.setPen(QPen(QColor(255, 255, 255), 5));
    painter.drawEllipse(QPointF(16, 16), 10, 10);
    painter.setPen(QPen(QColor(220, 0, 0), 3));
    painter.drawEllipse(QPointF(16, 16), 10, 10);
    // The four arms cross the ring and have their inner ends 6 pixels from the centre, so the
    // marked position itself stays uncovered.
    painter.drawLine(QPointF(16, 1), QPointF(16, 10));
    painter.drawLine(QPointF(16, 22), QPointF(16, 31));
    painter.drawLine(QPointF(1, 16), QPointF(10, 16));
    painter.drawLine(QPointF(22, 16), QPointF(31, 16));
    return image;
}

QImage DrawCircle() {
    QImage image = Blank(24);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    painter.setBrush(QColor(230, 0, 0));
    painter.drawEllipse(QPointF(12, 12), 9, 9);
    return image;
}

// A hull seen from above, bow up, so that the marker's angle turns it to the course.
QImage DrawBoat(QColor aColour) {
    QImage image = Blank(32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath hull;
    hull.moveTo(16, 2);
    hull.cubicTo(25, 10, 24, 22, 22, 30);
    hull.lineTo(10, 30);
    // Mirrors the starboard curve about x = 16 (25 becomes 7, 24 becomes 8), so change both curves
    // together or the hull turns lopsided.
    hull.cubicTo(8, 22, 7, 10, 16, 2);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(aColour);
    painter.drawPath(hull);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(16, 19), 3, 3);
    return image;
}

QImage DrawMeasureIcon() {
    QImage image = Blank(28);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    painter.setBrush(QColor(250, 220, 90));
    painter.drawRect(QRectF(2.5, 15.5, 23, 9));
    // Ticks stand at x = 5, 9, 13, 17 and 21. The remainder by 8 is 5 for 5, 13 and 21, which get
    // the long tick down to y 21; 9 and 17 leave 1 and get the short one.
    for (int x = 5; x < 25; x += 4)
        painter.drawLine(QPointF(x + 0.5, 15.5), QPointF(x + 0.5, x % 8 == 5 ? 21 : 19));
    painter.setPen(QPen(QColor(200, 0, 200), 2));
    painter.drawLine(QPointF(4, 8), QPointF(24, 8));
    painter.drawLine(QPointF(4, 8), QPointF(8, 4));
    painter.drawLine(QPointF(4, 8), QPointF(8, 12));
    painter.drawLine(QPointF(24, 8), QPointF(20, 4));
    painter.drawLine(QPointF(24, 8), QPointF(20, 12));
    return image;
}

// A recorder's button: a red dot in a dark ring.
QImage DrawTripRecordIcon() {
    QImage image = Blank(28);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 2));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(14, 14), 12, 12);
    // Without this the dot would get the dark outline of the ring as well.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 0, 0));
    painter.drawEllipse(QPointF(14, 14), 7, 7);
    return image;
}

} // namespace

const QImage& TripRecordIconImage() {
    static const QImage image = DrawTripRecordIcon();
    return image;
}

const QImage& MeasureIconImage() {
    static const QImage image = DrawMeasureIcon();
    return image;
}

const QImage& MarkerTargetImage() {
    static const QImage image = DrawTarget();
    return image;
}

QImage BoatImage(const QString& aName) {
    // The first call draws all four pictures, whichever name it asks for; later calls only look
    // up. Names must match exactly, including case.
    static const std::map<QString, QImage> images = {
        {QStringLiteral("Circle"), DrawCircle()},
        {QStringLiteral("boat_orange"), DrawBoat(QColor(255, 140, 0))},
        {QStringLiteral("boat_blue"), DrawBoat(QColor(20, 90, 220))},
        {QStringLiteral("boat_green"), DrawBoat(QColor(20, 170, 60))},
    };
    const auto it = images.find(aName);
    return it == images.end() ? QImage() : it->second;
}

namespace {

QImage DrawRouteStart() {
    QImage image = Blank(32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 20, 20), 2));
    painter.drawLine(QPointF(15, 30), QPointF(15, 3));
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(QColor(0x1E, 0x5A, 0xDC));
    painter.drawPolygon(QPolygonF({QPointF(16, 3), QPointF(30, 8), QPointF(16, 14)}));
    painter.setBrush(QColor(0x1E, 0x5A, 0xDC));
    // The disc marks the foot of the pole. With its outline it reaches 29 + 2.5 + 0.5 = 32,
    // exactly the lower edge of the picture, so a larger one would be cut off.
    painter.drawEllipse(QPointF(15, 29), 2.5, 2.5);
    return image;
}

QImage DrawRouteFinish() {
    QImage image = Blank(32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 20, 20), 2));
    painter.drawLine(QPointF(3, 30), QPointF(3, 3));
    const QRectF flag(4, 3, 24, 14);
    painter.fillRect(flag, Qt::white);
    // The flag is 4 by 2 cells of 6 by 7 pixels. Blue goes where row plus column is even, so
    // columns 0 and 2 above, 1 and 3 below; the rest keeps the white ground painted before.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            if ((row + col) % 2 == 0)
                painter.fillRect(QRectF(4 + col * 6, 3 + row * 7, 6, 7), QColor(0x1E, 0x5A, 0xDC));
    painter.setPen(QPen(QColor(0x1E, 0x5A, 0xDC), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(flag);
    return image;
}

QImage DrawRouteVia() {
    QImage image = Blank(32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pin;
    pin.moveTo(15, 30);
    pin.cubicTo(QPointF(8, 20), QPointF(6, 15), QPointF(6, 11));
    // Starts at the left side (6, 11) and, as Qt counts positive angles anticlockwise, the
    // negative sweep runs over the top to (24, 11). A positive sweep would pass underneath and
    // spoil the pin's head.
    pin.arcTo(QRectF(6, 2, 18, 18), 180, -180);
    pin.cubicTo(QPointF(24, 15), QPointF(22, 20), QPointF(15, 30));
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(QColor(20, 20, 20));
    painter.drawPath(pin);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(15, 11), 3.5, 3.5);
    return image;
}

} // namespace

QImage RoutePointImage(const QString& aName) {
    static const std::map<QString, QImage> images{
        {QStringLiteral("wpt start 32x32 blue"), DrawRouteStart()},
        {QStringLiteral("wpt finish 32x32 blue"), DrawRouteFinish()},
        {QStringLiteral("wpt2 via 32x32 black"), DrawRouteVia()},
    };
    const auto it = images.find(aName);
    return it == images.end() ? QImage() : it->second;
}
