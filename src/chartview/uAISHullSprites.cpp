/*
 * Draws ship hulls by copying small pictures instead of stroking each polygon anew. Draw builds a
 * key from the look, the angle on the screen and the painter's scale; on a miss PaintHull draws
 * that hull into a transparent image, Trim cuts the image to its drawn pixels, and fSprites keeps
 * the result. Every call then copies the kept picture with the painter's transform reset, because
 * turn and scale are already in its pixels.
 */
#include "uAISHullSprites.h"

#include <QPolygonF>

#include <cmath>

size_t qHash(const TAISHullSprites::TKey& aKey, size_t aSeed) {
    const THullShape& s = aKey.Shape;
    return qHashMulti(aSeed, s.Pen, s.Fill, s.Width, s.Height, s.PivotX, s.PivotY, s.Thickness, s.DotRadius,
                      s.Flag, aKey.Angle, aKey.Scale);
}

// Everything is measured from the pivot at (0, 0), so a caller can turn the painter around it. A
// 10 by 14 shape with its pivot at (5, 9) gets its tip at (0, -9) and its base at y = 5, from x =
// -5 to 5.
void TAISHullSprites::PaintHull(QPainter& aPainter, const THullShape& aShape) {
    const double top = -aShape.PivotY, bottom = aShape.Height - aShape.PivotY;
    const double left = -aShape.PivotX, right = aShape.Width - aShape.PivotX;
    const QColor pen = QColor::fromRgba(aShape.Pen);
    aPainter.setPen(QPen(pen, aShape.Thickness));
    if (aShape.Fill)
        aPainter.setBrush(QColor::fromRgba(aShape.Fill));
    else
        aPainter.setBrush(Qt::NoBrush);
    aPainter.drawPolygon(QPolygonF{QPointF(0, top), QPointF(right, bottom), QPointF(left, bottom)});
    // The pivot dot, 2r across inside the pen's width.
    const double dot = 2 * aShape.DotRadius + aShape.Thickness;
    aPainter.fillRect(QRectF(-dot / 2, -dot / 2, dot, dot), pen);
    if (aShape.Flag != 0) {
        aPainter.setPen(QPen(pen, 1));
        const double side = aShape.Flag * aShape.Width / 2;
        aPainter.drawPolyline(
            QPolygonF{QPointF(0, top), QPointF(0, top - aShape.Height), QPointF(side, top - aShape.Height)});
    }
}

void TAISHullSprites::Trim(TSprite& aSprite) {
    // Clear pixels change nothing when copied: keep only the box around the drawn ones, so
    // each copy blends no more than the hull covers.
    const QImage& image = aSprite.Image;
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
    }
    // No drawn pixel was found. The null image stays in the cache as the answer, and Draw copies
    // nothing for it.
    if (right < 0) {
        aSprite.Image = QImage();
        return;
    }
    aSprite.Image = image.copy(left, top, right - left + 1, bottom - top + 1);
    // The pivot moves with the cut: at (20, 20) it becomes (8, 5) when 12 columns and 15 rows go.
    aSprite.Pivot -= QPointF(left, top);
}

void TAISHullSprites::Draw(QPainter& aPainter, const QPointF& aPivot, int aAngle, const THullShape& aShape) {
    const QTransform& transform = aPainter.transform();
    const double painterTurn = std::atan2(transform.m12(), transform.m11()) * 180.0 / M_PI;
    const double painterScale = std::hypot(transform.m11(), transform.m12());
    // The remainder of a negative angle is negative, so it is lifted into 0 to 359: -10 and 350
    // then share one picture.
    int screenAngle = static_cast<int>(std::lround(aAngle + painterTurn)) % 360;
    if (screenAngle < 0)
        screenAngle += 360;
    const TKey key{aShape, screenAngle, static_cast<int>(std::lround(painterScale * 100))};
    auto found = fSprites.find(key);
    if (found == fSprites.end()) {
        // Clearing comes before the insert, so the iterator used below points to the new picture.
        if (fSprites.size() >= cMaxSprites)
            fSprites.clear();
        // Room for every point of the hull and the flag, whatever the turn.
        const double reach = std::hypot(std::max(aShape.PivotX, aShape.Width - aShape.PivotX),
                                        std::max(aShape.PivotY + (aShape.Flag ? aShape.Height : 0),
                                                 aShape.Height - aShape.PivotY)) +
                             aShape.Thickness + 2;
        const int side = static_cast<int>(std::ceil(2 * reach * painterScale)) + 2;
        // The integer division puts the pivot on a whole pixel, and Trim shifts it by whole
        // pixels, so the copy is not resampled.
        TSprite sprite{QImage(side, side, QImage::Format_ARGB32_Premultiplied), QPointF(side / 2, side / 2)};
        sprite.Image.fill(Qt::transparent);
        QPainter painter(&sprite.Image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(sprite.Pivot);
        painter.rotate(screenAngle);
        painter.scale(painterScale, painterScale);
        PaintHull(painter, aShape);
        painter.end();
        Trim(sprite);
        found = fSprites.insert(key, sprite);
    }
    if (found->Image.isNull())
        return;
    // Copied unturned and unscaled, its pivot on the pivot's whole device pixel.
    const QPointF device = transform.map(aPivot);
    aPainter.save();
    aPainter.resetTransform();
    aPainter.drawImage(
        QPointF(std::round(device.x()) - found->Pivot.x(), std::round(device.y()) - found->Pivot.y()),
        found->Image);
    aPainter.restore();
}
