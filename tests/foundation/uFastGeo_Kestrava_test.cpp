// Rectangle overlap, point-in-polygon and segment intersection on chart coordinates.
#include "uFastGeo_Kestrava.h"

#include <gtest/gtest.h>

namespace {
// Checks three geometry predicates against tables of hand-picked cases, each run in a loop whose
// trace names the failing row. A small helper stores rectangle corners exactly as given, so a
// rectangle with its northern edge as top gets a negative height in Qt's terms. The rectangle and
// segment predicates are called with their arguments in both orders, because the answer must not
// depend on which shape comes first. The polygon predicate takes its point and its vertices in
// opposite axis orders.
QRectF Rect(double aLeft, double aTop, double aRight, double aBottom) {
    QRectF r;
    r.setCoords(aLeft, aTop, aRight, aBottom);
    return r;
}
} // namespace

TEST(uFastGeo_Kestrava, IsOutside) {
    const QRectF a = Rect(4, 53, 5, 52); // Top is the northern edge
    // Edges belong to the rectangle: b starting at x = 5 touches a's east edge and is not outside,
    // while b starting at 5.01 is.
    struct TCase {
        const char* what;
        QRectF b;
        bool outside;
    } cases[] = {
        {"overlapping", Rect(4.5, 53.5, 5.5, 52.5), false},
        {"inside", Rect(4.2, 52.8, 4.4, 52.2), false},
        {"sharing the east edge", Rect(5, 53, 6, 52), false},
        {"sharing the north edge", Rect(4, 54, 5, 53), false},
        {"east of it", Rect(5.01, 53, 6, 52), true},
        {"west of it", Rect(3, 53, 3.99, 52), true},
        {"north of it", Rect(4, 54, 5, 53.01), true},
        {"south of it", Rect(4, 51.99, 5, 51), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsOutside(a, c.b), c.outside);
        EXPECT_EQ(IsOutside(c.b, a), c.outside);
    }
}

TEST(uFastGeo_Kestrava, PointInPolygonExchangesTheVertexAxes) {
    // A square around (lon 4.5, lat 52.5), stored as X = latitude, Y = longitude, and a
    // triangle that is not symmetric in the two axes.
    const std::vector<QPointF> square{{52, 4}, {53, 4}, {53, 5}, {52, 5}};
    // The sloping side runs from lat 50, lon 10 to lat 51, lon 0, so at lon 8 the inside ends at
    // 50 + (10 - 8) / 10 = 50.2. Latitude 50.1 is therefore in and 50.5 is out.
    const std::vector<QPointF> triangle{{50, 0}, {50, 10}, {51, 0}}; // lat 50..51, lon 0..10
    struct TCase {
        const char* what;
        const std::vector<QPointF>& poly;
        QPointF point; // X = longitude, Y = latitude
        bool inside;
    } cases[] = {
        {"centre of the square", square, {4.5, 52.5}, true},
        {"east of the square", square, {5.5, 52.5}, false},
        {"inside the long triangle", triangle, {8, 50.1}, true},
        {"the same point with axes swapped", triangle, {50.1, 8}, false},
        {"above the triangle's slope", triangle, {8, 50.5}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PointInPolygon(c.point, c.poly), c.inside);
    }
    // Fewer than three vertices enclose nothing. The point here is the exact middle of the
    // two-vertex line and still does not count as inside.
    EXPECT_FALSE(PointInPolygon({4.5, 52.5}, {{52, 4}, {53, 5}}));
    EXPECT_FALSE(PointInPolygon({4.5, 52.5}, {}));
}

TEST(uFastGeo_Kestrava, SegmentIntersection) {
    // Touching counts as intersecting, including a segment shrunk to one point. In the "would
    // cross if longer" row the lines y = x and x + y = 3 meet at (1.5, 1.5), which is past the end
    // of both segments.
    struct TCase {
        const char* what;
        QPointF p1, p2, p3, p4;
        bool intersect;
    } cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"parallel apart", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false},
        {"touching at an end", {0, 0}, {1, 1}, {1, 1}, {2, 0}, true},
        {"end on the other's middle", {0, 0}, {2, 0}, {1, 0}, {1, 5}, true},
        {"overlapping on one line", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true},
        {"on one line, apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
        {"would cross if longer", {0, 0}, {1, 1}, {3, 0}, {2, 1}, false},
        {"one segment a point on the other", {0, 0}, {2, 2}, {1, 1}, {1, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Intersect(c.p1, c.p2, c.p3, c.p4), c.intersect);
        EXPECT_EQ(Intersect(c.p3, c.p4, c.p1, c.p2), c.intersect);
    }
}
