#include "uRouteIndex.h"

#include "uObject.h"
#include "uWaypoint.h"

#include <algorithm>
#include <cmath>

namespace {
// A longitude difference brought into −180..180, so that neighbours across the 180°
// meridian are a few degrees apart and not almost 360.
double WrapDegrees(double aDelta) {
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
    if (std::fabs(FCosLat0) < 1e-6)
        FCosLat0 = 1e-6;
}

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
        FCumSM[static_cast<std::size_t>(i)] =
            i == 0 ? 0 : FCumSM[static_cast<std::size_t>(i - 1)] + FSegLenM[static_cast<std::size_t>(i - 1)];
    }
}

TRouteProjection TRouteIndex::ProjectToRoute(double ALat, double ALon, int ASegLo, int ASegHi) const {
    TRouteProjection result;
    if (FSegCount <= 0)
        return result;
    const TVec2D p = _ToLocalXY(ALat, ALon);
    int lo = 0, hi = FSegCount - 1;
    if (ASegLo >= 0 && ASegHi >= 0) {
        lo = std::clamp(ASegLo, 0, FSegCount - 1);
        hi = std::clamp(ASegHi, 0, FSegCount - 1);
        if (hi < lo)
            std::swap(lo, hi);
    }
    double best = std::numeric_limits<double>::max();
    for (int i = lo; i <= hi; ++i) {
        const TVec2D a = FPts[static_cast<std::size_t>(i)];
        const TVec2D d = FPts[static_cast<std::size_t>(i) + 1] - a;
        const double len2 = d.Len2();
        if (len2 <= 0)
            continue;
        const double t = std::clamp((p - a).Dot(d) / len2, 0.0, 1.0);
        const TVec2D q = a + d * t;
        const double r = (p - q).Len();
        if (r < best) {
            best = r;
            result.SegIndex = i;
            result.T = t;
            result.S_M = FCumSM[static_cast<std::size_t>(i)] + FSegLenM[static_cast<std::size_t>(i)] * t;
            result.Offset_M = d.X * (p.Y - a.Y) - d.Y * (p.X - a.X) < 0 ? -r : r;
            result.Valid = true;
        }
    }
    return result;
}
