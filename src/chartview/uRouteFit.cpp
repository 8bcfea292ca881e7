#include "uRouteFit.h"

#include "uECMapView.h"
#include "uECNativeMap.h"
#include "uECProjection.h"
#include "uECShapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double cMinSafeSize = 10;

// The line's points relative to a world centre, each at the copy of the world nearest to
// it (as the map draws them): the box of the points in these units times the zoom's scale
// is their pixel box around the centre.
struct TRelativeBox {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    bool Empty = true;
};

TRelativeBox RelativeBoxOf(const TECShapeLine& aLine, const QPointF& aCenter) {
    TRelativeBox box;
    box.MinX = box.MinY = std::numeric_limits<double>::max();
    box.MaxX = box.MaxY = std::numeric_limits<double>::lowest();
    aLine.Lock();
    for (const TECLinePoint& p : aLine.PointsLocked()) {
        double du = p.WorldX - aCenter.x();
        du -= std::floor(du + 0.5);
        const double dv = p.WorldY - aCenter.y();
        box.MinX = std::min(box.MinX, du);
        box.MaxX = std::max(box.MaxX, du);
        box.MinY = std::min(box.MinY, dv);
        box.MaxY = std::max(box.MaxY, dv);
        box.Empty = false;
    }
    aLine.Unlock();
    return box;
}

QRectF PixelRect(const TRelativeBox& aBox, const TECMapView& aView) {
    if (aBox.Empty)
        return {};
    const double scale = WorldPixels(aView.ZoomF());
    const double cx = aView.Size().width() / 2.0, cy = aView.Size().height() / 2.0;
    return QRectF(QPointF(cx + aBox.MinX * scale, cy + aBox.MinY * scale),
                  QPointF(cx + aBox.MaxX * scale, cy + aBox.MaxY * scale));
}

// Pixel box of the four corners of the geographic bounds.
QRectF GeoBoundsRect(const TECMapView& aView, double aNELat, double aNELng, double aSWLat, double aSWLng) {
    const QPointF a = aView.LatLngToXY(aNELat, aNELng), b = aView.LatLngToXY(aSWLat, aSWLng),
                  c = aView.LatLngToXY(aNELat, aSWLng), d = aView.LatLngToXY(aSWLat, aNELng);
    const double left = std::min({a.x(), b.x(), c.x(), d.x()}),
                 right = std::max({a.x(), b.x(), c.x(), d.x()});
    const double top = std::min({a.y(), b.y(), c.y(), d.y()}),
                 bottom = std::max({a.y(), b.y(), c.y(), d.y()});
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool FitsInSafeRect(const QRectF& aBox, const QRectF& aSafe) {
    return aBox.left() >= aSafe.left() && aBox.top() >= aSafe.top() && aBox.right() <= aSafe.right() &&
           aBox.bottom() <= aSafe.bottom();
}

// Moves the centre so that the points' box is centred in the safe rectangle.
void ApplyCenterCorrection(TECMapView& aView, const TECShapeLine& aLine, const QRectF& aSafe) {
    const TRelativeBox relative = RelativeBoxOf(aLine, aView.CenterWorld());
    if (relative.Empty)
        return;
    const QRectF box = PixelRect(relative, aView);
    const double dx = aSafe.center().x() - box.center().x();
    const double dy = aSafe.center().y() - box.center().y();
    const double w = aView.Size().width(), h = aView.Size().height();
    const TLatLng at = aView.XYToLatLng(std::round(w / 2 - dx), std::round(h / 2 - dy));
    aView.SetCenter(at.Latitude, at.Longitude);
}

} // namespace

QRectF BuildSafeRect(const QSizeF& aMapSize, const QSizeF& aVisibleSize,
                     const TSafeViewportMargins& aMargins) {
    const double offsetX = (aMapSize.width() - aVisibleSize.width()) / 2;
    const double offsetY = (aMapSize.height() - aVisibleSize.height()) / 2;
    const double left = offsetX + aMargins.LeftObscured + aMargins.Left;
    const double top = offsetY + aMargins.Top;
    const double right = offsetX + aVisibleSize.width() - aMargins.Right;
    const double bottom = offsetY + aVisibleSize.height() - aMargins.Bottom;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool FitShapeLineInSafeViewport(TECNativeMap& aMap, const TECShapeLine& aLine, const QSizeF& aVisibleSize,
                                const TSafeViewportMargins& aMargins) {
    double neLat = 0, neLng = 0, swLat = 0, swLng = 0;
    aLine.GetBounds(neLat, neLng, swLat, swLng);
    if (neLat == 0 && neLng == 0 && swLat == 0 && swLng == 0)
        return false;
    TECMapView view = aMap.View();
    const QRectF safe = BuildSafeRect(view.Size(), aVisibleSize, aMargins);
    if (safe.width() <= cMinSafeSize || safe.height() <= cMinSafeSize)
        return false;

    view.SetCenter((neLat + swLat) / 2, (neLng + swLng) / 2);
    // The points' box around the centre grows with the zoom's scale only: measured once.
    const TRelativeBox box = RelativeBoxOf(aLine, view.CenterWorld());
    int zoom = view.MinZoom();
    // The largest zoom at which the box is no larger than the safe rectangle: the centre is
    // corrected afterwards, so the safe rectangle need not hold the view's centre.
    for (int z = view.MaxZoom(); z >= view.MinZoom(); --z) {
        view.SetZoomF(z);
        if (const QRectF pixels = PixelRect(box, view);
            pixels.width() <= safe.width() && pixels.height() <= safe.height()) {
            zoom = z;
            break;
        }
    }
    view.SetZoomF(zoom);
    ApplyCenterCorrection(view, aLine, safe);
    if (!FitsInSafeRect(GeoBoundsRect(view, neLat, neLng, swLat, swLng), safe) && zoom > view.MinZoom()) {
        --zoom;
        view.SetZoomF(zoom);
        ApplyCenterCorrection(view, aLine, safe);
    }
    aMap.SetZoom(zoom);
    aMap.setCenter(WorldToLatLng(view.CenterWorld()).Latitude, WorldToLatLng(view.CenterWorld()).Longitude);
    return true;
}
