/*
 * Recolours pictures, measures their visible part, computes fitted rectangles and decodes picture
 * files under size limits. The functions share no state; each works on what the caller passes in.
 * The pixel loops first bring the picture to ARGB32, so a scan line can be read as an array of
 * QRgb values. LoadUserPicture judges the header first, then asks for a smaller decode, and scales
 * afterwards only if the result is still too large.
 */
#include "uMarkerBitmapUtils.h"

#include "uLogging.h"

#include <QImageReader>

#include <algorithm>

void ChangeColor(QImage* aBitmap, TAlphaColor aFromColor, TAlphaColor aToColor) {
    if (!aBitmap || aBitmap->isNull())
        return;
    if (aBitmap->format() != QImage::Format_ARGB32)
        *aBitmap = aBitmap->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < aBitmap->height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(aBitmap->scanLine(y));
        for (int x = 0; x < aBitmap->width(); ++x) {
            const TAlphaColor pixel = line[x];
            // The whole value is compared, not just the alpha: with aFromColor 0 a pixel of
            // 0x00FFFFFF is invisible, yet it is recoloured too.
            if (aFromColor == 0 ? pixel != 0 : pixel == aFromColor)
                line[x] = aToColor;
        }
    }
}

void RemoveAntiAliassing(QImage* aBitmap) {
    ChangeColor(aBitmap, 0, 0xFF000000);
}

QRect NonTransparentBounds(const QImage& aBitmap) {
    if (aBitmap.width() <= 0 || aBitmap.height() <= 0)
        return QRect();
    const QImage image = aBitmap.convertToFormat(QImage::Format_ARGB32);
    // The bounds start inverted, so the first visible pixel sets all four; right still being -1
    // afterwards means there was none.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return image.rect();
    return QRect(QPoint(left, top), QPoint(right, bottom)); // right and bottom inclusive
}

QRectF FitRect(const QRectF& aSource, const QRectF& aDest) {
    // An empty source would divide by zero below; it becomes a point at the centre of aDest.
    if (aSource.width() <= 0 || aSource.height() <= 0)
        return QRectF(aDest.center(), QSizeF(0, 0));
    // The smaller ratio wins so that both sides fit: 100 x 50 into 150 x 150 gives min(1.5, 3) =
    // 1.5, thus 150 x 75 with 37.5 left above and below.
    const float scale = std::min(static_cast<float>(aDest.width() / aSource.width()),
                                 static_cast<float>(aDest.height() / aSource.height()));
    const double width = aSource.width() * scale, height = aSource.height() * scale;
    const double left = aDest.left() + (aDest.width() - width) / 2;
    const double top = aDest.top() + (aDest.height() - height) / 2;
    return QRectF(left, top, width, height);
}

bool LoadUserPicture(const QString& aFilename, QImage& aImage) {
    QImageReader reader(aFilename);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // Qt's own limit is 256 MB; a marker picture never needs a tenth of it.
    reader.setAllocationLimit(64);
    const QSize size = reader.size();
    // A format that does not tell its size up front skips these checks; the allocation limit and
    // the scaling after reading still hold.
    if (size.isValid()) {
        // Multiplied in 64 bits, because 50000 x 50000 is 2,500,000,000 and would overflow a
        // 32-bit int.
        if (std::int64_t(size.width()) * size.height() > cMaxUserPicturePixels) {
            LogWarning(QStringLiteral("LoadUserPicture: %1 claims %2 x %3 pixels and is not read")
                           .arg(aFilename)
                           .arg(size.width())
                           .arg(size.height()));
            return false;
        }
        // The longer side becomes 2048 and the other follows: 4096 x 1024 is decoded as 2048 x
        // 512.
        if (size.width() > cMaxUserPictureSide || size.height() > cMaxUserPictureSide)
            reader.setScaledSize(size.scaled(cMaxUserPictureSide, cMaxUserPictureSide, Qt::KeepAspectRatio));
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    // Formats that cannot decode at a smaller size are scaled after reading.
    if (image.width() > cMaxUserPictureSide || image.height() > cMaxUserPictureSide)
        image = image.scaled(cMaxUserPictureSide, cMaxUserPictureSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    aImage = image.convertToFormat(QImage::Format_ARGB32);
    return true;
}
