/*
 * Keeps lists of named pictures and offers helpers for text width, polygons, resource pictures and
 * cropping. A picture enters a list through LoadToImageList, which adds a source and a destination
 * whose single layer names that source. Bitmap goes the other way, from the destination's first
 * layer by name to the source, and cuts the picture on first request. The resource and cropping
 * functions stand apart from the lists and work on the caller's own picture.
 */
#include "uFMX.GraphicUtilities.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

// The list holds each item through its own pointer, so the returned reference survives later
// additions: growing the vector moves the pointers, not the items.
TImageList::TSourceItem& TImageList::AddSource(const QString& aName) {
    fSource.push_back(std::make_unique<TSourceItem>());
    fSource.back()->Name = aName;
    return *fSource.back();
}

TImageList::TDestinationItem& TImageList::AddDestination() {
    fDestination.push_back(std::make_unique<TDestinationItem>());
    return *fDestination.back();
}

const TImageList::TSourceItem* TImageList::SourceByName(const QString& aName) const {
    for (const auto& item : fSource)
        if (item->Name.compare(aName, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

// Names match without regard to case and the first matching destination wins. The cut is kept in
// Rendered, so a later change to the source picture or the layer's rectangle does not show until
// Rendered is made null again. A layer that names no source gives null.
const QImage* TImageList::Bitmap(const QString& aName) {
    for (const auto& destination : fDestination) {
        if (destination->Layers.empty() ||
            destination->Layers.front().Name.compare(aName, Qt::CaseInsensitive) != 0)
            continue;
        if (destination->Rendered.isNull()) {
            const TLayer& layer = destination->Layers.front();
            const TSourceItem* source = SourceByName(layer.Name);
            if (!source)
                return nullptr;
            destination->Rendered = source->Bitmap.copy(layer.SourceRect);
        }
        return &destination->Rendered;
    }
    return nullptr;
}

qreal GetTextWidth(const QString& aStr, const QFont& aFont) {
    return QFontMetricsF(aFont).horizontalAdvance(aStr);
}

QRectF PolyBounds(const QPolygonF& aPoints) {
    if (aPoints.isEmpty())
        return QRectF(0, 0, 0, 0);
    // The bounds start at the first point rather than at zero, or a polygon away from the origin
    // would be stretched to reach it.
    qreal left = aPoints[0].x(), right = left, top = aPoints[0].y(), bottom = top;
    for (const QPointF& p : aPoints) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool PointInPoly(const QPointF& aP, const QPolygonF& aPoints) {
    bool inside = false;
    const qsizetype n = aPoints.size();
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const QPointF& a = aPoints[i];
        const QPointF& b = aPoints[j];
        // The half-open range counts a corner shared by a rising pair of edges once, not twice. It
        // also leaves out level edges, so the division below cannot be by zero. In the square
        // (0,0) (4,0) (4,4) (0,4), the point (1,2) has only the edge at x = 4 to its right: one
        // flip, inside.
        const bool spans = (a.y() <= aP.y() && aP.y() < b.y()) || (b.y() <= aP.y() && aP.y() < a.y());
        if (spans && aP.x() < (b.x() - a.x()) * (aP.y() - a.y()) / (b.y() - a.y()) + a.x())
            inside = !inside;
    }
    return inside;
}

void LoadBitmapFromResource(QImage* aBitmap, const QString& aResourceName) {
    if (!aBitmap || aResourceName.isEmpty())
        return;
    QFile resource(aResourceName.startsWith(QLatin1Char(':')) ? aResourceName
                                                              : QStringLiteral(":/") + aResourceName);
    if (!resource.open(QIODevice::ReadOnly))
        return;
    QImage image;
    // The caller's picture is replaced only after a successful decode; a missing or unreadable
    // resource leaves it as it was.
    if (image.loadFromData(resource.readAll()))
        *aBitmap = image;
}

std::unique_ptr<QImage> GetBitmapFromResource(const QString& aResourceName) {
    auto image = std::make_unique<QImage>();
    LoadBitmapFromResource(image.get(), aResourceName);
    if (image->isNull())
        return nullptr;
    return image;
}

void CalcCloseCropBMP(const QImage& aBitmap, TAlphaColor aBackColor, QRect& aCropRect) {
    // Format_ARGB32 makes every pixel one QRgb with colour not premultiplied, so the comparison
    // below is exact and includes alpha.
    const QImage image = aBitmap.convertToFormat(QImage::Format_ARGB32);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == aBackColor)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // right is still -1 only when no pixel differed. Otherwise both edges are inclusive, hence the
    // + 1: columns 2 to 5 give a width of 5 - 2 + 1 = 4.
    if (right < 0)
        aCropRect = QRect(0, 0, image.width(), image.height());
    else
        aCropRect = QRect(left, top, right - left + 1, bottom - top + 1);
}

void CropBitmap(QImage& aBitmap, const QRect& aRect) {
    // The copy covers the whole new picture: drawing into one pixel less than its size
    // would scale the content by (size - 1) / size and blur the crop.
    QImage cropped(std::max(0, aRect.width()), std::max(0, aRect.height()),
                   QImage::Format_ARGB32_Premultiplied);
    cropped.fill(Qt::transparent);
    if (!cropped.isNull() && !aBitmap.isNull()) {
        QPainter painter(&cropped);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), aBitmap, aRect);
    }
    aBitmap = cropped;
}

const QImage* LoadToImageList(TImageList* aImageList, const QImage* aBitmap) {
    if (!aImageList || !aBitmap || aBitmap->isNull() || aBitmap->width() == 0 || aBitmap->height() == 0)
        return nullptr;
    // Through PNG, as a stored picture would come in.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage loaded;
    if (!aBitmap->save(&buffer, "PNG") || !loaded.loadFromData(png))
        return nullptr;
    TImageList::TSourceItem& source = aImageList->AddSource(QString());
    // The count already includes the new item, so the first picture in an empty list becomes
    // Source1.
    source.Name = QStringLiteral("Source%1").arg(aImageList->SourceCount());
    source.Bitmap = loaded;
    TImageList::TDestinationItem& destination = aImageList->AddDestination();
    destination.Layers.push_back({source.Name, QRect(0, 0, loaded.width(), loaded.height())});
    return aImageList->Bitmap(source.Name);
}
