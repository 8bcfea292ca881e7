#include "uFastGeo_Kestrava.h"

#include <algorithm>

namespace {
// Sign of the turn p→q→r: > 0 counter-clockwise, < 0 clockwise, 0 collinear.
double Orientation(double aPx, double aPy, double aQx, double aQy, double aRx, double aRy) {
    return (aQx - aPx) * (aRy - aPy) - (aQy - aPy) * (aRx - aPx);
}

// r lies within the bounding box of segment p–q (used once r is known to be collinear).
bool WithinBox(double aPx, double aPy, double aQx, double aQy, double aRx, double aRy) {
    return std::min(aPx, aQx) <= aRx && aRx <= std::max(aPx, aQx) && std::min(aPy, aQy) <= aRy &&
           aRy <= std::max(aPy, aQy);
}

int Sign(double aV) {
    return (aV > 0) - (aV < 0);
}
} // namespace

bool IsOutside(const QRectF& aA, const QRectF& aB) {
    if (aB.left() > aA.right())
        return true;
    if (aA.bottom() > aB.top())
        return true;
    if (aA.left() > aB.right())
        return true;
    if (aB.bottom() > aA.top())
        return true;
    return false;
}

bool PointInPolygon(const QPointF& aPoint, const std::vector<QPointF>& aPoly) {
    const std::size_t n = aPoly.size();
    if (n < 3)
        return false;
    const double px = aPoint.x(), py = aPoint.y();
    // Crossing-number test on the exchanged vertices (x = longitude, y = latitude).
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = aPoly[i].y(), yi = aPoly[i].x();
        const double xj = aPoly[j].y(), yj = aPoly[j].x();
        if ((yi <= py && py < yj) || (yj <= py && py < yi)) {
            if (px - xi < (xj - xi) * (py - yi) / (yj - yi))
                inside = !inside;
        }
    }
    return inside;
}

bool Intersect(const QPointF& aPoint1, const QPointF& aPoint2, const QPointF& aPoint3,
               const QPointF& aPoint4) {
    const double x1 = aPoint1.x(), y1 = aPoint1.y(), x2 = aPoint2.x(), y2 = aPoint2.y();
    const double x3 = aPoint3.x(), y3 = aPoint3.y(), x4 = aPoint4.x(), y4 = aPoint4.y();
    const int o1 = Sign(Orientation(x1, y1, x2, y2, x3, y3));
    const int o2 = Sign(Orientation(x1, y1, x2, y2, x4, y4));
    const int o3 = Sign(Orientation(x3, y3, x4, y4, x1, y1));
    const int o4 = Sign(Orientation(x3, y3, x4, y4, x2, y2));
    if (o1 != o2 && o3 != o4 && o1 * o2 <= 0 && o3 * o4 <= 0)
        return true;
    // Collinear cases: an end point of one segment lying on the other.
    return (o1 == 0 && WithinBox(x1, y1, x2, y2, x3, y3)) || (o2 == 0 && WithinBox(x1, y1, x2, y2, x4, y4)) ||
           (o3 == 0 && WithinBox(x3, y3, x4, y4, x1, y1)) || (o4 == 0 && WithinBox(x3, y3, x4, y4, x2, y2));
}
