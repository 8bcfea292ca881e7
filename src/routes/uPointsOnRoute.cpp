/*
 * Turns the shapes found near a route into a list ordered by distance along it, then tracks the
 * ship past them. AddUnique fills the list, SortBy projects each point on a new route index, and
 * each UpdateFromFix projects the ship on that same index, so both positions are metres along one
 * line. Without a route index, fixes are ignored. The last accepted ship position is the state
 * that links one fix to the next.
 */
#include "uPointsOnRoute.h"

#include "uECShapes.h"
#include "uWaypoint.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {
constexpr double cMetresPerNM = 1852;
// A step back along the route of at most this much is GPS jitter, not the ship turning back.
constexpr double cJitterM = 50;
// After the first fix the ship is searched for only this many legs either side of its last one.
constexpr int cSearchWindowLegs = 60;
// Points of two scans of one route within this distance (along and beside) are the same point.
constexpr double cSamePointM = 1;
} // namespace

TPointOnRoute::TPointOnRoute(TECShape* aShape) {
    SetShape(aShape);
}

void TPointOnRoute::SetShape(TECShape* aValue) {
    fShape = aValue;
    // weak_from_this gives an empty reference, not an exception, for a shape that no shared
    // pointer owns; the raw pointer then stands alone.
    fShapeRef = aValue ? aValue->weak_from_this().lock() : nullptr;
}

double TPointOnRoute::GetLatitude() const {
    return fShape ? fShape->Latitude() : 0;
}

double TPointOnRoute::GetLongitude() const {
    return fShape ? fShape->Longitude() : 0;
}

void TPointOnRoute::CopyFrom(const TPointOnRoute* aPoint) {
    if (!aPoint)
        return;
    *this = *aPoint;
}

TPointOnRoute* TPointsOnRoute::AddUnique(TECShape* aShape) {
    // The set insert doubles as the duplicate test, so a shape is looked up only once.
    if (!fShapes.insert(aShape).second)
        return nullptr;
    fItems.push_back(std::make_unique<TPointOnRoute>(aShape));
    return fItems.back().get();
}

bool TPointsOnRoute::ContainsShape(const TECShape* aShape) const {
    return fShapes.count(aShape) != 0;
}

void TPointsOnRoute::SortBy(const TWaypoints* aWaypoints, const std::function<void()>& aProgressProc) {
    if (!aWaypoints || aWaypoints->Count() < 2)
        return;
    // Sorting starts progress afresh: ship position, next index and passed flags are all reset.
    // Progress from an earlier list must therefore be taken over after this call, not before.
    fRouteIndex = std::make_shared<const TRouteIndex>(aWaypoints);
    fOwnsRouteIndex = true;
    fHasShipFix = false;
    fLastShipS_M = 0;
    fLastShipSegIndex = -1;
    fLastFixTimeUTC = 0;
    fNextIndex = -1;
    for (auto& item : fItems) {
        const TRouteProjection pr = fRouteIndex->ProjectToRoute(item->GetLatitude(), item->GetLongitude());
        if (pr.Valid) {
            item->fRouteS_M = pr.S_M;
            item->fOffsetToRoute_M = pr.Offset_M;
            item->fSegIndex = pr.SegIndex;
            item->fDistance = pr.S_M / cMetresPerNM;
        } else {
            // A point that cannot be projected gets distance 0 and so sorts to the front; leg -1
            // and the huge offset tell it apart from a point at the departure.
            item->fRouteS_M = 0;
            item->fOffsetToRoute_M = std::numeric_limits<double>::max();
            item->fSegIndex = -1;
            item->fDistance = 0;
        }
        item->fRouteDistToShip_M = 0;
        item->fETA_Sec = -1;
        item->fPassed = false;
        item->fSkipped = false;
        item->fTimePassed = 0;
        if (aProgressProc)
            aProgressProc();
    }
    std::sort(fItems.begin(), fItems.end(),
              [](const std::unique_ptr<TPointOnRoute>& a, const std::unique_ptr<TPointOnRoute>& b) {
                  return a->fRouteS_M < b->fRouteS_M;
              });
}

void TPointsOnRoute::UpdateFromFix(TDateTime aDateTimeUTC, double aLat, double aLng, double aSpeedKnots,
                                   double /*aCourse*/, double /*aHeading*/) {
    if (!fRouteIndex)
        return;
    // The bounds stay -1 until a fix has been accepted. With the ship last on leg 100, legs 40 to
    // 160 are searched, cut off at the ends of the route; this keeps a fix from jumping to a
    // distant leg that happens to lie close by.
    int lo = -1, hi = -1;
    if (fLastShipSegIndex >= 0) {
        lo = std::max(0, fLastShipSegIndex - cSearchWindowLegs);
        hi = std::min(fRouteIndex->SegmentCount() - 1, fLastShipSegIndex + cSearchWindowLegs);
    }
    const TRouteProjection pr = fRouteIndex->ProjectToRoute(aLat, aLng, lo, hi);
    if (!pr.Valid)
        return;
    double s = pr.S_M;
    // Small steps back are held: after 5000 m, a fix at 4970 m counts as 5000 m, while one at 4900
    // m is taken as it is.
    if (fHasShipFix && s < fLastShipS_M && fLastShipS_M - s <= cJitterM)
        s = fLastShipS_M;
    double speedMS = aSpeedKnots * cMetresPerNM / 3600;
    if (speedMS < 0.1)
        speedMS = 0;

    for (auto& item : fItems) {
        item->fRouteDistToShip_M = item->fRouteS_M - s;
        // An ETA exists only for points ahead and from 0.5 knots up; otherwise it is -1. At 10
        // knots (5.144 m/s) a point 1852 m ahead gets 360 s.
        if (item->fRouteDistToShip_M > 0 && aSpeedKnots >= 0.5 && speedMS > 0) {
            const double eta = std::round(item->fRouteDistToShip_M / speedMS);
            // Very long times are capped, since converting a double beyond the int range is
            // undefined.
            item->fETA_Sec = eta >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(eta);
        } else {
            item->fETA_Sec = -1;
        }
    }
    for (auto& item : fItems) {
        if (item->fPassed)
            continue;
        if (fHasShipFix) {
            // A point is passed when it lies beyond the previous position and at or before the new
            // one.
            if (fLastShipS_M < item->fRouteS_M && s >= item->fRouteS_M) {
                item->fPassed = true;
                const double ds = s - fLastShipS_M;
                const double dt = aDateTimeUTC - fLastFixTimeUTC;
                if (ds > 0 && dt > 0) {
                    // The passing time is interpolated between the two fixes: going from 1000 m to
                    // 1200 m, a point at 1050 m gives f = 0.25, a quarter of the interval after
                    // the previous fix.
                    const double f = std::clamp((item->fRouteS_M - fLastShipS_M) / ds, 0.0, 1.0);
                    item->fTimePassed = fLastFixTimeUTC + dt * f;
                } else {
                    item->fTimePassed = aDateTimeUTC;
                }
            }
        } else if (item->fRouteS_M < s) {
            // On the first fix nobody saw the ship go by, so points behind it are marked skipped
            // and get no passing time.
            item->fPassed = true;
            item->fSkipped = true;
        }
    }
    // The stored position may change only after the loops above, which compare it with the new
    // one.
    fNextIndex = _FindNextIndex(s);
    fHasShipFix = true;
    fLastShipS_M = s;
    fLastShipSegIndex = pr.SegIndex;
    fLastFixTimeUTC = aDateTimeUTC;
}

void TPointsOnRoute::TakeOverProgressFrom(const TPointsOnRoute* aPrevious) {
    // An equal number of legs is the only test here that both lists belong to the same route.
    if (!aPrevious || aPrevious == this || !aPrevious->fHasShipFix || !fRouteIndex ||
        !aPrevious->fRouteIndex || fRouteIndex->SegmentCount() != aPrevious->fRouteIndex->SegmentCount())
        return;
    for (auto& item : fItems) {
        for (const auto& prev : aPrevious->fItems) {
            // Points are matched by place, not by shape, so a new scan may hold other shape
            // objects for the same spot.
            if (prev->fPassed && std::fabs(prev->fRouteS_M - item->fRouteS_M) <= cSamePointM &&
                std::fabs(prev->fOffsetToRoute_M - item->fOffsetToRoute_M) <= cSamePointM) {
                item->fPassed = true;
                item->fSkipped = prev->fSkipped;
                item->fTimePassed = prev->fTimePassed;
                break;
            }
        }
        // A point without a passed match but behind the ship counts as skipped, just as on a first
        // fix.
        if (!item->fPassed && item->fRouteS_M <= aPrevious->fLastShipS_M) {
            item->fPassed = true;
            item->fSkipped = true;
        }
    }
    fHasShipFix = true;
    fLastShipS_M = aPrevious->fLastShipS_M;
    fLastShipSegIndex = aPrevious->fLastShipSegIndex;
    fLastFixTimeUTC = aPrevious->fLastFixTimeUTC;
    fNextIndex = _FindNextIndex(fLastShipS_M);
}

void TPointsOnRoute::CopyFrom(const TPointsOnRoute* aSource) {
    if (aSource == this)
        return;
    Clear();
    if (!aSource)
        return;
    // The index is const, so sharing it is enough; only the points themselves are duplicated.
    fRouteIndex = aSource->fRouteIndex;
    fOwnsRouteIndex = false;
    for (const auto& item : aSource->fItems) {
        auto copy = std::make_unique<TPointOnRoute>();
        copy->CopyFrom(item.get());
        fShapes.insert(copy->fShape);
        fItems.push_back(std::move(copy));
    }
    fHasShipFix = aSource->fHasShipFix;
    fLastShipS_M = aSource->fLastShipS_M;
    fLastShipSegIndex = aSource->fLastShipSegIndex;
    fLastFixTimeUTC = aSource->fLastFixTimeUTC;
    fNextIndex = aSource->fNextIndex;
}

// Relies on the order made by SortBy: the first unpassed point not behind the ship is also the
// nearest one ahead. Returns -1 when none is left.
int TPointsOnRoute::_FindNextIndex(double aShipS_M) const {
    for (std::size_t i = 0; i < fItems.size(); ++i)
        if (!fItems[i]->fPassed && fItems[i]->fRouteS_M >= aShipS_M)
            return static_cast<int>(i);
    return -1;
}
