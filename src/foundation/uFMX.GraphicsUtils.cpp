/*
 * Makes a grey picture or a resized font as a new value and leaves the argument unchanged.
 */
#include "uFMX.GraphicsUtils.h"

#include <algorithm>
#include <cmath>

QImage ConvertToGrayscale(const QImage& aSourceBitmap) {
    if (aSourceBitmap.isNull())
        return QImage();
    const QImage source = aSourceBitmap.convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // nearbyint rounds halves to even in the default rounding mode.
            const int grey =
                int(std::nearbyint(0.3 * qRed(in[x]) + 0.59 * qGreen(in[x]) + 0.11 * qBlue(in[x])));
            // Pure green (0, 255, 0) gives 0.59 * 255 = 150.45, so all three channels become 150.
            out[x] = qRgba(grey, grey, grey, qAlpha(in[x]));
        }
    }
    return result;
}

QFont ScaledFont(const QFont& aFont, double aFactor) {
    QFont font = aFont;
    // A 13-pixel font times 1.5 gives 19.5, rounded to 20; times 0.01 it rounds to 0 and is raised
    // to 1.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * aFactor))));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * aFactor);
    return font;
}
