#pragma once

// Text measuring, polygon bounds and hit test for the chart-area catalogue, pictures from
// the program's resources, cropping a picture to its content and the image list of the
// marker settings. Control sizes with margins need widgets and live in the user-interface
// layer (uFMX.GraphicUtilities_Controls in src/ui/common), so this unit runs without a display.

#include "uFMX.Base64Utils.h"

#include <QFont>
#include <QImage>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

// A list of named pictures: source items hold the pictures, each destination shows one
// layer cut from a source.
class TImageList {
public:
    struct TSourceItem {
        QString Name;
        QImage Bitmap; // the scale-1 picture
    };
    struct TLayer {
        QString Name; // the source it is cut from
        QRect SourceRect;
    };
    struct TDestinationItem {
        std::vector<TLayer> Layers;
        QImage Rendered; // the scale-1 picture of the destination, made on first use
    };

    TSourceItem& AddSource(const QString& aName);
    TDestinationItem& AddDestination();
    int SourceCount() const { return int(fSource.size()); }
    const TSourceItem& Source(int aIndex) const { return *fSource.at(std::size_t(aIndex)); }
    int DestinationCount() const { return int(fDestination.size()); }
    const TSourceItem* SourceByName(const QString& aName) const;
    // The picture of the destination whose first layer is named aName; owned by the list.
    const QImage* Bitmap(const QString& aName);

private:
    std::vector<std::unique_ptr<TSourceItem>> fSource;
    std::vector<std::unique_ptr<TDestinationItem>> fDestination;
};

qreal GetTextWidth(const QString& aStr, const QFont& aFont);
// Left = least X, Right = greatest X, Top = least Y, Bottom = greatest Y; all zero for no points.
QRectF PolyBounds(const QPolygonF& aPoints);
// Crossing-number test; an edge counts when P.Y lies in [lower Y, upper Y) of the edge and
// the edge meets that height right of P.X.
bool PointInPoly(const QPointF& aP, const QPolygonF& aPoints);

// Resources are looked up as ":/<name>" (a name that starts with ":" is taken as it is).
void LoadBitmapFromResource(QImage* aBitmap, const QString& aResourceName);
std::unique_ptr<QImage> GetBitmapFromResource(const QString& aResourceName);

// The smallest rectangle holding every pixel whose colour differs from aBackColor; the
// whole picture when none differs.
void CalcCloseCropBMP(const QImage& aBitmap, TAlphaColor aBackColor, QRect& aCropRect);
// Cuts aBitmap down to aRect, one to one (parts of aRect outside the picture are transparent).
void CropBitmap(QImage& aBitmap, const QRect& aRect);
// Adds the picture as "Source<n>" with a destination of the same name; the list's picture,
// or null for a null or empty picture or on error.
const QImage* LoadToImageList(TImageList* aImageList, const QImage* aBitmap);
