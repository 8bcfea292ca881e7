#pragma once

// Plane geometry tests on chart coordinates, used to match webshop products against a
// route and a supported area. Rectangles hold Left, Top, Right, Bottom as given (Top the
// northern, greater edge), so they are built with QRectF::setCoords and never normalised.

#include <QPointF>
#include <QRectF>

#include <vector>

// True when the two rectangles do not overlap; rectangles that only touch overlap.
bool IsOutside(const QRectF& aA, const QRectF& aB);
// True when aPoint (X = longitude, Y = latitude) lies inside the polygon, whose vertices
// hold X = latitude, Y = longitude as the catalogue keeps them. Fewer than 3 vertices: false.
bool PointInPolygon(const QPointF& aPoint, const std::vector<QPointF>& aPoly);
// True when segment Point1–Point2 and segment Point3–Point4 intersect; touching at an end
// point or overlapping along one line counts.
bool Intersect(const QPointF& aPoint1, const QPointF& aPoint2, const QPointF& aPoint3,
               const QPointF& aPoint4);
