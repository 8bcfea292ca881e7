#pragma once

// The route points that a track follows, cut into legs from point i (A, the start) to point
// i + 1 (B, the end), with the point the boat is heading for and the leg that starts there,
// and the cross-track error and along-track distance of a position beside the line.

#include "uGeoPoint.h"
#include "uWaypoint.h"

#include <memory>
#include <vector>

class TLegs;

class TLeg : public TObject {
public:
    TLeg(TLegs* aParentList, TWaypoint* aWptA, TWaypoint* aWptB)
        : fParentList(aParentList), fWptB(aWptB), fWptA(aWptA) {}

    // Rhumb-line course, reverse course and length from A to B; all 0 without both points.
    void Calculate();
    double DistanceToA(double aLat, double aLng) const;
    double DistanceToB(double aLat, double aLng) const;
    bool IsFirst() const;
    bool IsLast() const;
    TLeg* Next() const;
    TLeg* Previous() const;
    // Signed great-circle cross-track distance (nautical miles): positive to port of A → B.
    double XTE(const TGeoPoint& aPosition) const;
    // Great-circle distance from A to the foot of the position on A → B.
    double ATD(const TGeoPoint& aPosition) const;
    // The foot of the position lies on the leg (bounds included).
    bool Perpendicular(const TGeoPoint& aPosition) const;

    TLegs* ParentList() const { return fParentList; }
    TWaypoint* WptA() const { return fWptA; }
    TWaypoint* WptB() const { return fWptB; }
    double Distance() const { return fDistance; }
    double Course() const { return fCourse; }
    double CourseInv() const { return fCourseInv; }

private:
    TLegs* fParentList = nullptr; // not owned
    TWaypoint* fWptB = nullptr;   // not owned
    TWaypoint* fWptA = nullptr;   // not owned
    double fCourseInv = 0;
    double fCourse = 0;
    double fDistance = 0;
};

class TLegs : public TObject {
public:
    TLeg* AddLeg(TWaypoint* aStart, TWaypoint* aEnd);
    void Calculate();
    void Clear() { fItems.clear(); }
    // The first leg, in list order, beside which the position lies; null when none.
    TLeg* PerpendicularLeg(const TGeoPoint& aPosition) const;
    // Those of PerpendicularLeg, 0 without one; the ATD counts from the start of that leg.
    double XTE(const TGeoPoint& aPosition) const;
    double ATD(const TGeoPoint& aPosition) const;

    int Count() const { return static_cast<int>(fItems.size()); }
    TLeg* Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)).get(); }
    int IndexOf(const TLeg* aLeg) const;
    double Distance() const { return fDistance; }

private:
    std::vector<std::unique_ptr<TLeg>> fItems;
    double fDistance = 0;
};

class TRoutePoints : public TWaypoints {
public:
    explicit TRoutePoints(bool aOwnsObjects = true);
    ~TRoutePoints() override;

    // Rebuilds the legs from the points. The intended route point stays when it is still one
    // of the points, and the intended leg follows it.
    void DetermineLegs();
    // Replaces the points from the stream and rebuilds the legs. The intended route point
    // carries over to the loaded point with the same identity, when there is one.
    void LoadFromStream(TStream* aStream) override;
    // The legs' length as of the last DetermineLegs.
    double Distance() const { return fLegs->Distance(); }

    TWaypoint* IntendedRoutepoint() const { return fIntendedRoutepoint; }
    void SetIntendedRoutepoint(TWaypoint* aPoint);
    void SetIntendedLeg(TWaypoint* aPoint);
    TLeg* IntendedLeg() const { return fIntendedLeg; }
    TLegs* Legs() const { return fLegs.get(); }

    // Those of the legs: the first leg beside the position, not the intended one.
    double XTE(const TGeoPoint& aPosition) const { return fLegs->XTE(aPosition); }
    double ATD(const TGeoPoint& aPosition) const { return fLegs->ATD(aPosition); }

protected:
    void Notify(TWaypoint* aWpt, TListNotification aAction) override;

private:
    std::unique_ptr<TLegs> fLegs;
    TLeg* fIntendedLeg = nullptr;
    TWaypoint* fIntendedRoutepoint = nullptr;
};
