/*
 * Builds a polygon around a route path with GEOS and answers whether points lie in it. The
 * constructor drops repeated points, buffers the path, prepares the result for fast queries and
 * copies its rings into plain vectors. Contains asks the prepared geometry, while ContainsNaive
 * walks the copied rings and needs no GEOS call. Failures in GEOS surface as exceptions, with the
 * library's own message going to the log.
 */
#include "uRouteCorridor.h"

#include "uLogging.h"
#include "uObject.h"

#include <geos_c.h>

#include <QString>

#include <algorithm>

namespace {
void GeosMessage(const char* aMessage, void* /*aUserData*/) {
    Log(QStringLiteral("GEOS: %1").arg(QString::fromUtf8(aMessage)), TLogLevel::llWarning);
}

// The exception names only the step that failed; the detail from GEOS is logged separately by
// GeosMessage.
[[noreturn]] void RaiseGeos(const char* aWhat) {
    throw EQuillError(QStringLiteral("TRouteCorridor: %1 failed").arg(QString::fromLatin1(aWhat)));
}

// −1 outside, 0 on the border, 1 inside; crossing number with an exact on-segment test.
int PointInRing(const std::vector<TVec2D>& aRing, const TVec2D& aPt) {
    const std::size_t n = aRing.size();
    if (n < 3)
        return -1;
    bool inside = false;
    // Each pass takes the edge from point j to point i, starting with the one that closes the
    // ring. If the ring already repeats its first point at the end, that edge has no length and
    // changes nothing.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const TVec2D& a = aRing[i];
        const TVec2D& b = aRing[j];
        const double cross = (b.X - a.X) * (aPt.Y - a.Y) - (b.Y - a.Y) * (aPt.X - a.X);
        // A zero cross product means the point is on the edge's infinite line; the box test then
        // limits it to the edge itself.
        if (cross == 0 && aPt.X >= std::min(a.X, b.X) && aPt.X <= std::max(a.X, b.X) &&
            aPt.Y >= std::min(a.Y, b.Y) && aPt.Y <= std::max(a.Y, b.Y))
            return 0;
        // Comparing with > on both ends counts a shared corner once and skips horizontal edges, so
        // the division below never has a zero divisor. In a square from 0,0 to 10,10 the point 5,5
        // has only the edge at x = 10 to its right: one crossing, so inside.
        if ((a.Y > aPt.Y) != (b.Y > aPt.Y)) {
            const double x = a.X + (aPt.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y);
            if (aPt.X < x)
                inside = !inside;
        }
    }
    return inside ? 1 : -1;
}
} // namespace

TGeosContext::TGeosContext() : fHandle(GEOS_init_r()) {
    if (!fHandle)
        throw EQuillError(QStringLiteral("TGeosContext: GEOS could not be initialised"));
    // Notices are dropped; only errors are logged.
    GEOSContext_setNoticeMessageHandler_r(fHandle, nullptr, nullptr);
    GEOSContext_setErrorMessageHandler_r(fHandle, &GeosMessage, nullptr);
}

TGeosContext::~TGeosContext() {
    GEOS_finish_r(fHandle);
}

TRouteCorridor::TRouteCorridor(const TGeosContext& aContext, const std::vector<TVec2D>& aPath,
                               double aHalfWidthM)
    : fContext(aContext.Handle()), fHalfWidthM(aHalfWidthM) {
    // Written as a negated comparison so that a NaN width is refused too. The corridor then stays
    // empty and Contains answers false.
    if (aPath.empty() || !(aHalfWidthM > 0))
        return;
    fRect = {aPath[0].X, aPath[0].Y, aPath[0].X, aPath[0].Y};
    // Repeated points (waypoints that round to the same metre) carry no direction.
    std::vector<TVec2D> path;
    path.reserve(aPath.size());
    for (const TVec2D& p : aPath) {
        fRect.Left = std::min(fRect.Left, p.X);
        fRect.Right = std::max(fRect.Right, p.X);
        fRect.Bottom = std::min(fRect.Bottom, p.Y);
        fRect.Top = std::max(fRect.Top, p.Y);
        // Only neighbours are compared, so a route that returns to an earlier spot keeps both
        // visits.
        if (path.empty() || path.back().X != p.X || path.back().Y != p.Y)
            path.push_back(p);
    }
    fRect.Left -= aHalfWidthM;
    fRect.Right += aHalfWidthM;
    fRect.Bottom -= aHalfWidthM;
    fRect.Top += aHalfWidthM;

    GEOSGeometry* line = nullptr;
    if (path.size() == 1) {
        // A route that is one spot: the square around it, as a square end on both sides.
        line = GEOSGeom_createPointFromXY_r(fContext, path[0].X, path[0].Y);
    } else {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(fContext, static_cast<unsigned>(path.size()), 2);
        if (!seq)
            RaiseGeos("GEOSCoordSeq_create_r");
        for (std::size_t i = 0; i < path.size(); ++i)
            GEOSCoordSeq_setXY_r(fContext, seq, static_cast<unsigned>(i), path[i].X, path[i].Y);
        line = GEOSGeom_createLineString_r(fContext, seq); // takes the sequence
    }
    if (!line)
        RaiseGeos("creating the route path");
    // The buffer is a new geometry, so the path can be destroyed straight after, before the result
    // is checked.
    fGeometry =
        GEOSBufferWithStyle_r(fContext, line, aHalfWidthM, 8, GEOSBUF_CAP_SQUARE, GEOSBUF_JOIN_BEVEL, 2.0);
    GEOSGeom_destroy_r(fContext, line);
    if (!fGeometry)
        RaiseGeos("GEOSBufferWithStyle_r");
    if (GEOSisEmpty_r(fContext, fGeometry) == 1)
        return;
    fPrepared = GEOSPrepare_r(fContext, fGeometry);
    // A constructor that throws gets no destructor call, so the buffer has to be freed here.
    if (!fPrepared) {
        GEOSGeom_destroy_r(fContext, fGeometry);
        fGeometry = nullptr;
        RaiseGeos("GEOSPrepare_r");
    }
    ReadPolygons();
}

TRouteCorridor::~TRouteCorridor() {
    // The prepared geometry refers to fGeometry, so it must go first.
    if (fPrepared)
        GEOSPreparedGeom_destroy_r(fContext, fPrepared);
    if (fGeometry)
        GEOSGeom_destroy_r(fContext, fGeometry);
}

// Copies the buffer into fPolygons. The geometries and sequences read here remain owned by
// fGeometry and must not be destroyed.
void TRouteCorridor::ReadPolygons() {
    auto readRing = [this](const GEOSGeometry* aRing) {
        TRing ring;
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(fContext, aRing);
        unsigned size = 0;
        if (!seq || !GEOSCoordSeq_getSize_r(fContext, seq, &size))
            RaiseGeos("reading a corridor ring");
        ring.resize(size);
        for (unsigned i = 0; i < size; ++i)
            GEOSCoordSeq_getXY_r(fContext, seq, i, &ring[i].X, &ring[i].Y);
        return ring;
    };
    // A buffer may be one polygon or several; a single one reports one part, so the same loop
    // serves both. Holes arise where the route loops around an area wider than the corridor
    // covers.
    const int parts = GEOSGetNumGeometries_r(fContext, fGeometry);
    for (int i = 0; i < parts; ++i) {
        const GEOSGeometry* poly = GEOSGetGeometryN_r(fContext, fGeometry, i);
        if (!poly || GEOSGeomTypeId_r(fContext, poly) != GEOS_POLYGON || GEOSisEmpty_r(fContext, poly) == 1)
            continue;
        TPolygon p;
        p.Shell = readRing(GEOSGetExteriorRing_r(fContext, poly));
        const int holes = GEOSGetNumInteriorRings_r(fContext, poly);
        for (int h = 0; h < holes; ++h)
            p.Holes.push_back(readRing(GEOSGetInteriorRingN_r(fContext, poly, h)));
        fPolygons.push_back(std::move(p));
    }
}

bool TRouteCorridor::Contains(const TVec2D& aPt) const {
    if (!fPrepared)
        return false;
    GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(fContext, aPt.X, aPt.Y);
    if (!pt)
        RaiseGeos("GEOSGeom_createPointFromXY_r");
    // Intersects of a point is inside-or-on: the border counts as inside.
    const char hit = GEOSPreparedIntersects_r(fContext, fPrepared, pt);
    // Freed before the result is examined, so the point does not leak when the next step raises.
    GEOSGeom_destroy_r(fContext, pt);
    // GEOS predicates return 0, 1 or, after an exception, 2.
    if (hit == 2)
        RaiseGeos("GEOSPreparedIntersects_r");
    return hit == 1;
}

bool TRouteCorridor::ContainsNaive(const TVec2D& aPt) const {
    for (const TPolygon& poly : fPolygons) {
        const int shell = PointInRing(poly.Shell, aPt);
        if (shell < 0)
            continue;
        if (shell == 0)
            return true;
        bool inHole = false;
        for (const TRing& hole : poly.Holes) {
            const int h = PointInRing(hole, aPt);
            // The rim of a hole is still border of the corridor, so it counts as inside, as in
            // Contains.
            if (h == 0)
                return true;
            if (h > 0) {
                inHole = true;
                break;
            }
        }
        // A point in a hole is not rejected yet: another polygon may lie within that hole, so the
        // search goes on.
        if (!inHole)
            return true;
    }
    return false;
}
