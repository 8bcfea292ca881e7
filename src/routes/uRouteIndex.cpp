/*
 * Turns a route into legs on a flat plane in metres and finds the point of the route nearest to a
 * position. The constructor sets up the plane, projects the waypoints, measures the legs and then
 * files them in a grid; each of these steps needs the ones before it. A projection maps the
 * position onto the same plane and then either searches the grid in growing rings or walks a range
 * of legs. Both ways judge a leg through ConsiderLeg, which keeps the best one so far.
 */
#include "uRouteIndex.h"

#include "uObject.h"
#include "uWaypoint.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// A longitude difference brought into −180..180, so that neighbours across the 180°
// meridian are a few degrees apart and not almost 360.
double WrapDegrees(double aDelta) {
    // fmod leaves a value between -360 and 360 with the sign of the input, so a single correction
    // is enough. From 179 to -179 the difference is -358, which becomes 2.
    double d = std::fmod(aDelta, 360.0);
    if (d > 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    return d;
}
} // namespace

double TVec2D::Len() const {
    return std::sqrt(Len2());
}

void TLocalPlane::InitFromWaypoints(const TWaypoints* aWaypoints) {
    if (!aWaypoints || aWaypoints->Count() == 0)
        return;
    double minLat = 1e100, maxLat = -1e100, minLon = 1e100, maxLon = -1e100;
    // Longitudes are followed along the route: each one is its predecessor plus the short way
    // round to it. Away from the 180° meridian this is the longitude itself.
    double lon = aWaypoints->Items(0)->Longitude();
    double prevRaw = lon;
    for (const TWaypoint* w : *aWaypoints) {
        // The running longitude may leave the -180..180 range: 179 followed by -179 is kept as 179
        // and 181, which puts the centre at 180.
        lon += WrapDegrees(w->Longitude() - prevRaw);
        prevRaw = w->Longitude();
        minLat = std::min(minLat, w->Latitude());
        maxLat = std::max(maxLat, w->Latitude());
        minLon = std::min(minLon, lon);
        maxLon = std::max(maxLon, lon);
    }
    FLat0Rad = (minLat + maxLat) / 2 * cDegToRad;
    FLon0Rad = (minLon + maxLon) / 2 * cDegToRad;
    FCosLat0 = std::cos(FLat0Rad);
    // Close to a pole the cosine approaches zero, and all longitudes would fall onto one X; the
    // lower limit keeps them apart.
    if (std::fabs(FCosLat0) < 1e-6)
        FCosLat0 = 1e-6;
}

// The difference to the centre is wrapped again, so raw longitudes can be passed in. With the
// centre at 180, a longitude of -179 differs by -359, which becomes 1 degree east. At a central
// latitude of 60 that is about 55.6 km, half of what it is at the equator.
TVec2D TLocalPlane::ToLocalXY(double aLatitude, double aLongitude) const {
    const double dLonDeg = WrapDegrees(aLongitude - FLon0Rad / cDegToRad);
    return TVec2D{FCosLat0 * cEarthRadiusM * (dLonDeg * cDegToRad),
                  (aLatitude * cDegToRad - FLat0Rad) * cEarthRadiusM};
}

TRouteIndex::TRouteIndex(const TWaypoints* AWaypoints) {
    if (!AWaypoints || AWaypoints->Count() < 2)
        throw EQuillError(QStringLiteral("TRouteIndex: Waypoints must contain at least 2 points."));
    _InitLocalProjectionFromWaypoints(AWaypoints);
    const int n = AWaypoints->Count();
    FSegCount = n - 1;
    FPts.reserve(static_cast<std::size_t>(n));
    for (const TWaypoint* w : *AWaypoints)
        FPts.push_back(_ToLocalXY(w->Latitude(), w->Longitude()));
    FSegLenM.resize(static_cast<std::size_t>(FSegCount));
    FCumSM.resize(static_cast<std::size_t>(FSegCount));
    for (int i = 0; i < FSegCount; ++i) {
        const TWaypoint* a = AWaypoints->Items(i);
        const TWaypoint* b = AWaypoints->Items(i + 1);
        // The rhumb-line leg as the list keeps it (from b back to its predecessor), worked out
        // here from the two points so that it does not depend on b's parent list.
        FSegLenM[static_cast<std::size_t>(i)] = b->DistanceTo(a->Latitude(), a->Longitude()) * 1852;
        // Each entry is the distance at the start of its leg: legs of 1000, 500 and 700 m give 0,
        // 1000 and 1500. The route's full length is therefore the last entry plus the last leg.
        FCumSM[static_cast<std::size_t>(i)] =
            i == 0 ? 0 : FCumSM[static_cast<std::size_t>(i - 1)] + FSegLenM[static_cast<std::size_t>(i - 1)];
    }
    BuildGrid();
}

// Files every leg under each cell that its bounding box touches, not just those the line crosses:
// a diagonal leg spanning 3 by 3 cells is entered nine times. The entries lie in one array, cell
// after cell.
void TRouteIndex::BuildGrid() {
    for (const TVec2D& p : FPts)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return; // no grid: every projection tests all legs
    double minX = FPts[0].X, maxX = minX, minY = FPts[0].Y, maxY = minY;
    double planeLength = 0;
    for (std::size_t i = 0; i < FPts.size(); ++i) {
        minX = std::min(minX, FPts[i].X);
        maxX = std::max(maxX, FPts[i].X);
        minY = std::min(minY, FPts[i].Y);
        maxY = std::max(maxY, FPts[i].Y);
        if (i > 0)
            planeLength += (FPts[i] - FPts[i - 1]).Len();
    }
    const double width = maxX - minX, height = maxY - minY;
    // About one leg per cell; never more cells than a few per leg, nor a leg in very many cells.
    double cell = std::max({planeLength / FSegCount, std::max(width, height) / 1024, 1.0});
    const auto cellOf = [&](double aValue, double aOrigin) {
        return static_cast<int>(std::floor((aValue - aOrigin) / cell));
    };
    // For 10 legs these limits are 56 cells and 1184 entries.
    const long long maxCells = 4LL * FSegCount + 16;
    const long long maxEntries = 16LL * FSegCount + 1024;
    // Ends at the latest when the cells have grown so large that one holds the whole route: that
    // is one cell with one entry per leg, within both limits.
    for (;;) {
        const long long nx = cellOf(maxX, minX) + 1, ny = cellOf(maxY, minY) + 1;
        long long entries = 0;
        for (int i = 0; i < FSegCount && entries <= maxEntries; ++i) {
            const TVec2D a = FPts[static_cast<std::size_t>(i)], b = FPts[static_cast<std::size_t>(i) + 1];
            entries += static_cast<long long>(cellOf(std::max(a.X, b.X), minX) -
                                              cellOf(std::min(a.X, b.X), minX) + 1) *
                       (cellOf(std::max(a.Y, b.Y), minY) - cellOf(std::min(a.Y, b.Y), minY) + 1);
        }
        if (nx * ny <= maxCells && entries <= maxEntries) {
            fGrid.NX = static_cast<int>(nx);
            fGrid.NY = static_cast<int>(ny);
            break;
        }
        cell *= 1.5;
    }
    fGrid.X0 = minX;
    fGrid.Y0 = minY;
    fGrid.Cell = cell;
    const std::size_t cells = static_cast<std::size_t>(fGrid.NX) * static_cast<std::size_t>(fGrid.NY);
    std::vector<int> counts(cells + 1, 0);
    // cellOf refers to the cell size by reference, so from here on it works with the final size
    // found by the loop.
    const auto forEachCell = [&](int aLeg, const auto& aVisit) {
        const TVec2D a = FPts[static_cast<std::size_t>(aLeg)], b = FPts[static_cast<std::size_t>(aLeg) + 1];
        for (int y = cellOf(std::min(a.Y, b.Y), minY); y <= cellOf(std::max(a.Y, b.Y), minY); ++y)
            for (int x = cellOf(std::min(a.X, b.X), minX); x <= cellOf(std::max(a.X, b.X), minX); ++x)
                aVisit(static_cast<std::size_t>(y) * static_cast<std::size_t>(fGrid.NX) +
                       static_cast<std::size_t>(x));
    };
    // Counting one place to the right turns the sums into start offsets: cells with 2, 0 and 1
    // legs give 0, 2, 0, 1 and then 0, 2, 2, 3. Cell c owns the entries from offset c up to offset
    // c + 1.
    for (int i = 0; i < FSegCount; ++i)
        forEachCell(i, [&](std::size_t c) { ++counts[c + 1]; });
    for (std::size_t c = 0; c < cells; ++c)
        counts[c + 1] += counts[c];
    // Copied before the filling below, which uses counts as write positions and moves them on.
    fGrid.CellStart = counts;
    fGrid.Legs.resize(static_cast<std::size_t>(counts[cells]));
    for (int i = 0; i < FSegCount; ++i)
        forEachCell(i, [&](std::size_t c) { fGrid.Legs[static_cast<std::size_t>(counts[c]++)] = i; });
}

void TRouteIndex::ConsiderLeg(int i, const TVec2D& aP, double& aBest, TRouteProjection& aResult) const {
    const TVec2D a = FPts[static_cast<std::size_t>(i)];
    const TVec2D d = FPts[static_cast<std::size_t>(i) + 1] - a;
    const double len2 = d.Len2();
    // Skipping such a leg also avoids a division by zero. If all legs are like this, the result
    // stays invalid.
    if (len2 <= 0)
        return; // two equal waypoints
    // The clamp keeps the nearest point on the leg. For a leg from (0, 0) to (100, 0) and a
    // position at (30, 40), t is 0.3 and the distance 40.
    const double t = std::clamp((aP - a).Dot(d) / len2, 0.0, 1.0);
    const TVec2D q = a + d * t;
    const double r = (aP - q).Len();
    // The grid does not deliver legs in ascending order, so a tie has to be settled by index.
    // Meeting the same leg again through another cell changes nothing.
    if (r < aBest || (r == aBest && aResult.Valid && i < aResult.SegIndex)) {
        aBest = r;
        aResult.SegIndex = i;
        aResult.T = t;
        // The fraction comes from the plane but is applied to the measured leg length, so S_M
        // agrees with the cumulative distances.
        aResult.S_M = FCumSM[static_cast<std::size_t>(i)] + FSegLenM[static_cast<std::size_t>(i)] * t;
        // The sign of the cross product tells the side: a position north of an eastbound leg gives
        // a positive value, to port.
        aResult.Offset_M = d.X * (aP.Y - a.Y) - d.Y * (aP.X - a.X) < 0 ? -r : r;
        aResult.Valid = true;
    }
}

TRouteProjection TRouteIndex::ProjectThroughGrid(const TVec2D& aP) const {
    TRouteProjection result;
    double best = std::numeric_limits<double>::max();
    const TLegGrid& g = fGrid;
    const auto cellOf = [&g](double aValue, double aOrigin) {
        // The clamp keeps a very distant position within what the integer conversion can hold.
        return static_cast<long long>(std::floor(std::clamp((aValue - aOrigin) / g.Cell, -1e9, 1e9)));
    };
    const long long cx = cellOf(aP.X, g.X0), cy = cellOf(aP.Y, g.Y0);
    // How many cells a coordinate lies off the grid along one axis: for 10 cells, -3 and 12 both
    // give 3, and 5 gives 0.
    const auto outside = [](long long c, int n) { return c < 0 ? -c : c >= n ? c - n + 1 : 0; };
    // Rings closer than this cannot touch the grid. Adding the longer side reaches its farthest
    // cell from any starting position.
    const long long firstRing = std::max(outside(cx, g.NX), outside(cy, g.NY));
    const long long lastRing = firstRing + std::max(g.NX, g.NY);
    const auto visit = [&](long long x, long long y) {
        if (x < 0 || y < 0 || x >= g.NX || y >= g.NY)
            return;
        const std::size_t c =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(g.NX) + static_cast<std::size_t>(x);
        for (int k = g.CellStart[c]; k < g.CellStart[c + 1]; ++k)
            ConsiderLeg(g.Legs[static_cast<std::size_t>(k)], aP, best, result);
    };
    for (long long r = firstRing; r <= lastRing; ++r) {
        // Every leg not seen yet lies in this ring or beyond, at least (r − 1) cells away:
        // once that is farther than the best, no leg can come nearer or tie.
        if (result.Valid && static_cast<double>(r - 1) * g.Cell > best)
            break;
        const long long y0 = std::max(cy - r, 0LL), y1 = std::min(cy + r, static_cast<long long>(g.NY) - 1);
        const long long x0 = std::max(cx - r, 0LL), x1 = std::min(cx + r, static_cast<long long>(g.NX) - 1);
        for (long long y = y0; y <= y1; ++y) {
            // The top and bottom rows of a ring are walked in full, the rows between only at their
            // two ends, so no cell of an earlier ring is visited again.
            if (y == cy - r || y == cy + r) {
                for (long long x = x0; x <= x1; ++x)
                    visit(x, y);
            } else {
                visit(cx - r, y);
                if (r > 0)
                    visit(cx + r, y);
            }
        }
    }
    return result;
}

TRouteProjection TRouteIndex::ProjectToRoute(double ALat, double ALon, int ASegLo, int ASegHi) const {
    TRouteProjection result;
    if (FSegCount <= 0)
        return result;
    const TVec2D p = _ToLocalXY(ALat, ALon);
    // One negative bound is enough to ask for the whole route; the other is then ignored.
    const bool whole = ASegLo < 0 || ASegHi < 0;
    if (whole && fGrid.NX > 0 && std::isfinite(p.X) && std::isfinite(p.Y))
        return ProjectThroughGrid(p);
    // On a route of 5 legs, a request for 7..2 is clamped to 4..2 and then swapped to 2..4.
    int lo = whole ? 0 : std::clamp(ASegLo, 0, FSegCount - 1);
    int hi = whole ? FSegCount - 1 : std::clamp(ASegHi, 0, FSegCount - 1);
    if (hi < lo)
        std::swap(lo, hi);
    double best = std::numeric_limits<double>::max();
    for (int i = lo; i <= hi; ++i)
        ConsiderLeg(i, p, best, result);
    return result;
}
