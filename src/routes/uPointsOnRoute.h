#pragma once

// The objects found along a route, in route order, and the ship's progress along them.
//
// Contract:
//  - SortBy measures every point against the route (a fresh route index that the list
//    keeps) and sorts the list by distance along the route; a route of fewer than two
//    waypoints leaves the list as it is.
//  - UpdateFromFix applies one ship fix: each point's distance ahead of the ship and its ETA
//    at the current speed, and whether (and when) the ship passed it. A passed point never
//    becomes unpassed. After the first fix only the ship's last leg ± 60 legs are searched.
//  - A list is used by one thread at a time: the scan thread fills and sorts it, then hands
//    it over; from then on only the main thread touches it.
//  - A point keeps its shape alive (when the shape lives in a map group, which holds its
//    shapes through shared pointers), so a marker removed from the chart while the list is
//    shown is still safe to read. The route index is shared by a list and its copies.

#include "uDateTime.h"
#include "uObject.h"
#include "uRouteIndex.h"

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class TECShape;
class TWaypoint;
class TWaypoints;

class TPointOnRoute : public TObject {
public:
    TPointOnRoute() = default;
    explicit TPointOnRoute(TECShape* aShape);

    TECShape* Shape() const { return fShape; }
    void SetShape(TECShape* aValue);
    bool Passed() const { return fPassed; }
    void SetPassed(bool aValue) { fPassed = aValue; }
    TDateTime TimePassed() const { return fTimePassed; }
    void SetTimePassed(TDateTime aValue) { fTimePassed = aValue; }
    bool Skipped() const { return fSkipped; }
    void SetSkipped(bool aValue) { fSkipped = aValue; }
    TWaypoint* NearestWpt() const { return fNearestWpt; }
    void SetNearestWpt(TWaypoint* aValue) { fNearestWpt = aValue; }
    double DistanceToWpt() const { return fDistanceToWpt; }
    void SetDistanceToWpt(double aValue) { fDistanceToWpt = aValue; }
    double BearingToWpt() const { return fBearingToWpt; }
    void SetBearingToWpt(double aValue) { fBearingToWpt = aValue; }
    double PrevDistanceToShip() const { return fPrevDistanceToShip; }
    void SetPrevDistanceToShip(double aValue) { fPrevDistanceToShip = aValue; }
    // Along the route from the first waypoint, nautical miles.
    double DistanceToPointOfDeparture() const { return fDistance; }
    void SetDistance(double aValue) { fDistance = aValue; }
    double RouteS_M() const { return fRouteS_M; }
    void SetRouteS_M(double aValue) { fRouteS_M = aValue; }
    double OffsetToRoute_M() const { return fOffsetToRoute_M; }
    void SetOffsetToRoute_M(double aValue) { fOffsetToRoute_M = aValue; }
    int SegIndex() const { return fSegIndex; }
    void SetSegIndex(int aValue) { fSegIndex = aValue; }
    double RouteDistToShip_M() const { return fRouteDistToShip_M; }
    void SetRouteDistToShip_M(double aValue) { fRouteDistToShip_M = aValue; }
    int ETA_Sec() const { return fETA_Sec; }
    void SetETA_Sec(int aValue) { fETA_Sec = aValue; }

    // The shape's position; 0 without a shape.
    double GetLatitude() const;
    double GetLongitude() const;

    // Every field, the shape reference included; nothing for a null point.
    void CopyFrom(const TPointOnRoute* aPoint);

private:
    friend class TPointsOnRoute;

    TECShape* fShape = nullptr;
    std::shared_ptr<TECShape> fShapeRef; // keeps a grouped shape alive; empty for a loose one
    double fRouteS_M = 0;
    double fOffsetToRoute_M = 0;
    int fSegIndex = 0;
    double fRouteDistToShip_M = 0;
    int fETA_Sec = -1;
    TWaypoint* fNearestWpt = nullptr;
    double fDistanceToWpt = 0;
    double fBearingToWpt = 0;
    double fDistance = 0;
    double fPrevDistanceToShip = 0;
    TDateTime fTimePassed = 0;
    bool fPassed = false;
    bool fSkipped = false;
};

class TPointsOnRoute : public TObject {
public:
    TPointsOnRoute() = default;
    TPointsOnRoute(const TPointsOnRoute&) = delete;
    TPointsOnRoute& operator=(const TPointsOnRoute&) = delete;

    int Count() const { return static_cast<int>(fItems.size()); }
    TPointOnRoute* Items(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)).get(); }
    TPointOnRoute* operator[](int aIndex) const { return Items(aIndex); }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }
    void Clear() {
        fItems.clear();
        fShapes.clear();
    }

    const TRouteIndex* RouteIndex() const { return fRouteIndex.get(); }
    bool OwnsRouteIndex() const { return fOwnsRouteIndex; }
    bool HasShipFix() const { return fHasShipFix; }
    int NextIndex() const { return fNextIndex; }
    double LastShipS_M() const { return fLastShipS_M; }
    int LastShipSegIndex() const { return fLastShipSegIndex; }
    TDateTime LastFixTimeUTC() const { return fLastFixTimeUTC; }

    // A new point for aShape, or null (and nothing added) when the list holds it already.
    TPointOnRoute* AddUnique(TECShape* aShape);
    bool ContainsShape(const TECShape* aShape) const;
    // Measures every point against the route and sorts by distance along it. aProgressProc,
    // when given, is called once per point.
    void SortBy(const TWaypoints* aWaypoints, const std::function<void()>& aProgressProc = {});
    // Course and heading are accepted for the callers' sake and not used.
    void UpdateFromFix(TDateTime aDateTimeUTC, double aLat, double aLng, double aSpeedKnots, double aCourse,
                       double aHeading);
    // Carries the passing state of an earlier list of the same route over to this one.
    void TakeOverProgressFrom(const TPointsOnRoute* aPrevious);
    // This list becomes a copy of aSource, sharing its route index.
    void CopyFrom(const TPointsOnRoute* aSource);

private:
    int _FindNextIndex(double aShipS_M) const;

    std::vector<std::unique_ptr<TPointOnRoute>> fItems;
    std::shared_ptr<const TRouteIndex> fRouteIndex;
    bool fOwnsRouteIndex = false;
    bool fHasShipFix = false;
    double fLastShipS_M = 0;
    int fLastShipSegIndex = -1;
    TDateTime fLastFixTimeUTC = 0;
    int fNextIndex = -1;
    // Shapes already listed, so AddUnique stays cheap on long lists.
    std::unordered_set<const TECShape*> fShapes;
};

// How a route panel or the active-track page asks the chart view for a scan along a route.
using TRequestPointsOnRouteEvent = std::function<void(TObject* Sender, TWaypoints* aWaypoints)>;
