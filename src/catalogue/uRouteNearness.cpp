#include "uRouteNearness.h"

#include "uFastGeo_Kestrava.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Degrees of latitude within reach of the near distance, and a little slack so that rounding
// never keeps a true candidate out of a box.
constexpr double cLatReach = cNearRouteNM / 60.0;
constexpr double cSlack = 1e-6;

// Degrees of longitude within reach at the given latitudes: the reach of the nearest degree of
// longitude shrinks with the cosine, so the widest reach is at the latitude farthest from the
// equator. Near the poles every longitude is within reach.
double LngReach(double aMaxAbsLat) {
    const double k = std::cos(std::min(aMaxAbsLat, 90.0) * M_PI / 180.0) * 60.0;
    if (k <= cNearRouteNM / 360.0)
        return 360.0;
    return cNearRouteNM / k;
}

} // namespace

// Two trees on one GEOS context: the route's segments (the last one the last point itself, as
// the loops take it) and the route's points. Items are indexes + 1, so none is a null pointer.
struct TRouteNearness::TIndex {
    GEOSContextHandle_t Context = nullptr;
    GEOSSTRtree* Segments = nullptr;
    GEOSSTRtree* Points = nullptr;
    std::vector<GEOSGeometry*> Boxes; // kept alive for the trees

    ~TIndex() {
        if (Segments)
            GEOSSTRtree_destroy_r(Context, Segments);
        if (Points)
            GEOSSTRtree_destroy_r(Context, Points);
        for (GEOSGeometry* g : Boxes)
            GEOSGeom_destroy_r(Context, g);
        if (Context)
            GEOS_finish_r(Context);
    }

    GEOSGeometry* Box(double aX1, double aY1, double aX2, double aY2) {
        GEOSGeometry* g = GEOSGeom_createRectangle_r(Context, std::min(aX1, aX2), std::min(aY1, aY2),
                                                     std::max(aX1, aX2), std::max(aY1, aY2));
        return g;
    }

    // The items of aTree whose boxes meet the box, in ascending order.
    std::vector<std::size_t> Query(GEOSSTRtree* aTree, double aX1, double aY1, double aX2, double aY2) {
        std::vector<std::size_t> found;
        GEOSGeometry* box = Box(aX1, aY1, aX2, aY2);
        if (box == nullptr)
            return found;
        GEOSSTRtree_query_r(
            Context, aTree, box,
            [](void* aItem, void* aFound) {
                static_cast<std::vector<std::size_t>*>(aFound)->push_back(
                    reinterpret_cast<std::uintptr_t>(aItem) - 1);
            },
            &found);
        GEOSGeom_destroy_r(Context, box);
        std::sort(found.begin(), found.end());
        return found;
    }
};

TRouteNearness::TRouteNearness(TPolygon aRoute)
    : fRoute(std::move(aRoute)), fIndex(std::make_unique<TIndex>()) {
    TIndex& ix = *fIndex;
    ix.Context = GEOS_init_r();
    ix.Segments = GEOSSTRtree_create_r(ix.Context, 10);
    ix.Points = GEOSSTRtree_create_r(ix.Context, 10);
    const std::size_t n = fRoute.size();
    ix.Boxes.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF& a = fRoute[i];
        const QPointF& b = fRoute[std::min(i + 1, n - 1)];
        void* item = reinterpret_cast<void*>(static_cast<std::uintptr_t>(i + 1));
        GEOSGeometry* segment = ix.Box(a.x(), a.y(), b.x(), b.y());
        GEOSGeometry* point = ix.Box(a.x(), a.y(), a.x(), a.y());
        if (segment) {
            ix.Boxes.push_back(segment);
            GEOSSTRtree_insert_r(ix.Context, ix.Segments, segment, item);
        }
        if (point) {
            ix.Boxes.push_back(point);
            GEOSSTRtree_insert_r(ix.Context, ix.Points, point, item);
        }
    }
}

TRouteNearness::~TRouteNearness() = default;

bool TRouteNearness::PositionNear(const QPointF& aPosition) const {
    if (fRoute.empty())
        return false;
    const double lat = aPosition.x(), lng = aPosition.y();
    const double latReach = cLatReach + cSlack;
    const double lngReach = LngReach(std::fabs(lat)) + cSlack;
    const std::size_t n = fRoute.size();
    for (std::size_t i :
         fIndex->Query(fIndex->Segments, lng - lngReach, lat - latReach, lng + lngReach, lat + latReach)) {
        const QPointF& a = fRoute[i];
        const QPointF& b = fRoute[std::min(i + 1, n - 1)];
        if (DistanceToSegmentNM(lat, lng, a.y(), a.x(), b.y(), b.x()) <= cNearRouteNM)
            return true;
    }
    return false;
}

bool TRouteNearness::LineNear(const TPolygon& aLine) const {
    if (fRoute.empty())
        return false;
    for (const QPointF& p : aLine)
        if (PositionNear(p))
            return true;
    const std::size_t m = aLine.size();
    // A route point near a segment of the line (X = longitude after the swap).
    for (std::size_t i = 0; i < m; ++i) {
        const QPointF a(aLine[i].y(), aLine[i].x());
        const QPointF b(aLine[std::min(i + 1, m - 1)].y(), aLine[std::min(i + 1, m - 1)].x());
        const double latReach = cLatReach + cSlack;
        const double maxAbsLat = std::max(std::fabs(a.y()), std::fabs(b.y())) + latReach;
        const double lngReach = LngReach(maxAbsLat) + cSlack;
        for (std::size_t j : fIndex->Query(
                 fIndex->Points, std::min(a.x(), b.x()) - lngReach, std::min(a.y(), b.y()) - latReach,
                 std::max(a.x(), b.x()) + lngReach, std::max(a.y(), b.y()) + latReach)) {
            const QPointF& r = fRoute[j];
            if (DistanceToSegmentNM(r.y(), r.x(), a.y(), a.x(), b.y(), b.x()) <= cNearRouteNM)
                return true;
        }
    }
    // A segment of the line crossing a segment of the route.
    const std::size_t n = fRoute.size();
    for (std::size_t i = 0; i + 1 < m; ++i) {
        const QPointF a(aLine[i].y(), aLine[i].x());
        const QPointF b(aLine[i + 1].y(), aLine[i + 1].x());
        for (std::size_t j :
             fIndex->Query(fIndex->Segments, std::min(a.x(), b.x()) - cSlack, std::min(a.y(), b.y()) - cSlack,
                           std::max(a.x(), b.x()) + cSlack, std::max(a.y(), b.y()) + cSlack)) {
            if (j + 1 >= n)
                continue; // the last point alone is no segment of the route here
            if (Intersect(a, b, fRoute[j], fRoute[j + 1]))
                return true;
        }
    }
    return false;
}

bool TRouteNearness::AnyPointInside(const TPolygon& aRing) const {
    if (fRoute.empty() || aRing.size() < 3)
        return false;
    double minLat = aRing[0].x(), maxLat = minLat, minLng = aRing[0].y(), maxLng = minLng;
    for (const QPointF& p : aRing) {
        minLat = std::min(minLat, p.x());
        maxLat = std::max(maxLat, p.x());
        minLng = std::min(minLng, p.y());
        maxLng = std::max(maxLng, p.y());
    }
    for (std::size_t j :
         fIndex->Query(fIndex->Points, minLng - cSlack, minLat - cSlack, maxLng + cSlack, maxLat + cSlack))
        if (::PointInPolygon(fRoute[j], aRing))
            return true;
    return false;
}
