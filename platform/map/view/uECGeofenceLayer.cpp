/*
 * Paints each geofence with a positive radius as a filled circle, sizing it by projecting both the
 * centre and a point on its rim, so the disc follows the map's current scale.
 */
#include "uECGeofenceLayer.h"

#include "uECGeofence.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>

void TECGeofenceLayer::PaintMap(QPainter& aPainter, const TECNativeMap& aMap) {
    if (fFences.Count() == 0)
        return;
    aPainter.save();
    aPainter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < fFences.Count(); ++i) {
        const TECGeofenceCircle* fence = fFences.At(i);
        if (fence->Radius() <= 0)
            continue;
        const QPointF centre = aMap.LatLngToXY(fence->Latitude(), fence->Longitude());
        // Mercator keeps shapes locally, so the radius measured northwards is the radius.
        const TLatLng rim = PointAtDistanceBearing(fence->Latitude(), fence->Longitude(), fence->Radius(), 0);
        const double pixels = QLineF(centre, aMap.LatLngToXY(rim.Latitude, rim.Longitude)).length();
        QColor fill = QColor::fromRgba(fence->Color);
        // Opacity is a percentage that scales the colour's own alpha: an opaque colour at 40 fills
        // with alpha 0.4, and 150 counts as 100.
        fill.setAlphaF(fill.alphaF() * std::clamp(fence->Opacity, 0, 100) / 100.0);
        aPainter.setPen(QPen(QColor::fromRgba(fence->Color), 1));
        aPainter.setBrush(fill);
        aPainter.drawEllipse(centre, pixels, pixels);
    }
    aPainter.restore();
}
