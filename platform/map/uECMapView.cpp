/*
 * Holds the centre as a point of a world one unit wide and high, x wrapping around and y growing
 * southwards, and derives the conversions from it together with zoom, angle and size. World and
 * map pixels differ by the factor WorldPixels(fZoom); control pixels add a turn around the middle
 * of the control. Code that moves the centre goes through SetCenterWorld, which keeps it finite
 * and within the Mercator latitudes.
 */
#include "uECMapView.h"

#include "uECProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
double WrapUnit(double aU) {
    // fmod keeps the sign of its input: -0.25 stays -0.25 and becomes 0.75 below, while 1.25 gives
    // 0.25.
    double u = std::fmod(aU, 1.0);
    if (u < 0)
        u += 1.0;
    return u;
}
} // namespace

double TECMapView::Latitude() const {
    return WorldToLatLng(fCenter).Latitude;
}

double TECMapView::Longitude() const {
    return WorldToLatLng(fCenter).Longitude;
}

void TECMapView::SetCenter(double aLatitude, double aLongitude) {
    SetCenterWorld(LatLngToWorld(aLatitude, NormalizeLongitude(aLongitude)));
}

void TECMapView::SetCenterWorld(const QPointF& aWorld) {
    const QPointF limitN = LatLngToWorld(cMaxMercatorLatitude, 0);
    const QPointF limitS = LatLngToWorld(-cMaxMercatorLatitude, 0);
    // A NaN or infinite coordinate falls back to the middle of the world, because once stored it
    // would spoil each later conversion.
    const double u = std::isfinite(aWorld.x()) ? WrapUnit(aWorld.x()) : 0.5;
    const double v = std::isfinite(aWorld.y()) ? std::clamp(aWorld.y(), limitN.y(), limitS.y()) : 0.5;
    fCenter = {u, v};
}

void TECMapView::SetZoomF(double aZoom) {
    fZoom = ClampZoom(aZoom);
}

void TECMapView::SetZoomLimits(int aMinZoom, int aMaxZoom) {
    fMinZoom = std::clamp(aMinZoom, 0, 30);
    // The upper limit is clamped against the new lower one, so the lower wins: limits 12 and 5
    // become 12 and 12. The current zoom is fitted in last, when both are known.
    fMaxZoom = std::clamp(aMaxZoom, fMinZoom, 30);
    fZoom = ClampZoom(fZoom);
}

double TECMapView::ClampZoom(double aZoom) const {
    // A NaN or infinite request keeps the current zoom.
    if (!std::isfinite(aZoom))
        return fZoom;
    return std::clamp(aZoom, static_cast<double>(fMinZoom), static_cast<double>(fMaxZoom));
}

void TECMapView::ZoomAroundPixel(const QPointF& aPixel, double aZoom) {
    // The place under the pixel must be read before fZoom changes. The centre is then put back at
    // the same pixel distance in the new scale: if the scale doubles, a pixel 64 to the right
    // draws the centre 32 old pixels towards it. Near the latitude limits the clamp in
    // SetCenterWorld takes precedence and the place can shift.
    const QPointF world = XYToWorld(aPixel);
    fZoom = ClampZoom(aZoom);
    const double scale = WorldPixels(fZoom);
    const QPointF half(fSize.width() / 2.0, fSize.height() / 2.0);
    SetCenterWorld(world - (aPixel - half) / scale);
}

void TECMapView::SetRotationAngle(double aDegrees) {
    if (!std::isfinite(aDegrees))
        return;
    // 270 becomes -90 and -190 becomes 170; 180 and -180 both stay as they are.
    double a = std::fmod(aDegrees, 360.0);
    if (a > 180.0)
        a -= 360.0;
    else if (a < -180.0)
        a += 360.0;
    fAngle = a;
}

QPointF TECMapView::WorldToXY(const QPointF& aWorld) const {
    double du = aWorld.x() - fCenter.x();
    // With the centre at 0.98 and a point at 0.02, du is -0.96; the floor is -1, so du becomes
    // 0.04 and the point lands just right of the centre.
    du -= std::floor(du + 0.5); // nearest copy of the world
    const double scale = WorldPixels(fZoom);
    return {fSize.width() / 2.0 + du * scale, fSize.height() / 2.0 + (aWorld.y() - fCenter.y()) * scale};
}

QPointF TECMapView::XYToWorld(const QPointF& aPixel) const {
    const double scale = WorldPixels(fZoom);
    // x is left unwrapped and may lie below 0 or above 1; Bounds relies on this to measure the
    // width across the 180° meridian.
    return {fCenter.x() + (aPixel.x() - fSize.width() / 2.0) / scale,
            fCenter.y() + (aPixel.y() - fSize.height() / 2.0) / scale};
}

QPointF TECMapView::LatLngToXY(double aLatitude, double aLongitude) const {
    return WorldToXY(LatLngToWorld(aLatitude, aLongitude));
}

TLatLng TECMapView::XYToLatLng(double aX, double aY) const {
    return WorldToLatLng(XYToWorld({aX, aY}));
}

QPointF TECMapView::MapToControl(const QPointF& aMapPixel) const {
    // As y grows downwards, a positive angle turns clockwise: at 90° a point 10 pixels right of
    // the middle moves to 10 pixels below it. ControlToMap does the same with the angle negated,
    // so the two must change together.
    const double a = fAngle * std::numbers::pi / 180.0;
    const QPointF half(fSize.width() / 2.0, fSize.height() / 2.0);
    const QPointF d = aMapPixel - half;
    return half +
           QPointF(d.x() * std::cos(a) - d.y() * std::sin(a), d.x() * std::sin(a) + d.y() * std::cos(a));
}

QPointF TECMapView::ControlToMap(const QPointF& aControlPixel) const {
    const double a = -fAngle * std::numbers::pi / 180.0;
    const QPointF half(fSize.width() / 2.0, fSize.height() / 2.0);
    const QPointF d = aControlPixel - half;
    return half +
           QPointF(d.x() * std::cos(a) - d.y() * std::sin(a), d.x() * std::sin(a) + d.y() * std::cos(a));
}

void TECMapView::PanByControlPixels(const QPointF& aDelta) {
    const QPointF half(fSize.width() / 2.0, fSize.height() / 2.0);
    // Adding and removing half leaves only the drag vector, turned back into map axes. At 90° a
    // drag of (0, 10) becomes (10, 0), and the centre moves the opposite way so that the map
    // follows.
    const QPointF mapDelta = ControlToMap(half + aDelta) - half;
    SetCenterWorld(fCenter - mapDelta / WorldPixels(fZoom));
}

QRectF TECMapView::VisibleMapRect() const {
    const double a = fCoverTurned ? fAngle * std::numbers::pi / 180.0 : 0.0;
    const double w = fSize.width(), h = fSize.height();
    // For 400 x 200 at 90° the box is 200 x 400 with its corner at (100, -100), so the origin can
    // be negative.
    const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const double bw = w * c + h * s, bh = h * c + w * s;
    return {(w - bw) / 2.0, (h - bh) / 2.0, bw, bh};
}

void TECMapView::Bounds(double& aNELat, double& aNELng, double& aSWLat, double& aSWLng) const {
    const double w = fSize.width(), h = fSize.height();
    const QPointF corners[] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    double minU = 1e300, maxU = -1e300, minV = 1e300, maxV = -1e300;
    for (const QPointF& corner : corners) {
        const QPointF world = XYToWorld(ControlToMap(corner));
        minU = std::min(minU, world.x());
        maxU = std::max(maxU, world.x());
        minV = std::min(minV, world.y());
        maxV = std::max(maxV, world.y());
    }
    const TLatLng ne = WorldToLatLng({maxU, minV});
    const TLatLng sw = WorldToLatLng({minU, maxV});
    aNELat = ne.Latitude;
    aSWLat = sw.Latitude;
    if (maxU - minU >= 1.0) { // more than the whole world across
        aNELng = 180.0;
        aSWLng = -180.0;
    } else {
        aNELng = ne.Longitude;
        aSWLng = sw.Longitude;
    }
}

void TECMapView::FitBounds(double aNELat, double aNELng, double aSWLat, double aSWLng) {
    const QPointF ne = LatLngToWorld(aNELat, NormalizeLongitude(aNELng));
    const QPointF sw = LatLngToWorld(aSWLat, NormalizeLongitude(aSWLng));
    // West at 0.97 and east at 0.03 give -0.94, corrected to 0.06; the middle, 1.0, is wrapped by
    // SetCenterWorld.
    double width = ne.x() - sw.x();
    if (width < 0) // the box crosses 180°
        width += 1.0;
    const double height = std::abs(sw.y() - ne.y());
    SetCenterWorld({sw.x() + width / 2.0, (ne.y() + sw.y()) / 2.0});
    // Stays at the lowest level when the box fits at none; a box without extent gets the highest
    // if the control has a valid size.
    int zoom = fMinZoom;
    for (int z = fMaxZoom; z >= fMinZoom; --z) {
        const double scale = WorldPixels(z);
        if (width * scale <= fSize.width() && height * scale <= fSize.height()) {
            zoom = z;
            break;
        }
    }
    fZoom = zoom;
}
