/*
 * Cuts an ordered list of points into consecutive legs and tells where a position lies beside
 * them. DetermineLegs rebuilds the legs, TLegs::Calculate stores their lengths and total, and
 * position queries go to the first leg that PerpendicularLeg accepts. Legs hold plain pointers to
 * waypoints and to their TLegs, so list changes other than additions drop the legs and the
 * intended leg. An addition leaves the old legs standing until DetermineLegs runs again.
 */
#include "uRoutePoints.h"

#include "TPUMar1.h"
#include "uAviationFormulary.h"

// The results are stored, so moving a waypoint does not show in them until this runs again.
void TLeg::Calculate() {
    if (fWptA == nullptr || fWptB == nullptr) {
        fCourse = fCourseInv = fDistance = 0;
        return;
    }
    fCourse = LOXODROOMKOERS(fWptA->Lat(), fWptA->Lng(), fWptB->Lat(), fWptB->Lng());
    fCourseInv = CourseInverse(fCourse);
    fDistance = LOXODROOMVERHEID(fWptA->Lat(), fWptA->Lng(), fWptB->Lat(), fWptB->Lng());
}

double TLeg::DistanceToA(double aLat, double aLng) const {
    return fWptA ? LOXODROOMVERHEID(fWptA->Lat(), fWptA->Lng(), aLat, aLng) : 0;
}

double TLeg::DistanceToB(double aLat, double aLng) const {
    return fWptB ? LOXODROOMVERHEID(fWptB->Lat(), fWptB->Lng(), aLat, aLng) : 0;
}

bool TLeg::IsFirst() const {
    return fParentList != nullptr && fParentList->IndexOf(this) == 0;
}

bool TLeg::IsLast() const {
    // The count test matters for an empty list: IndexOf gives -1 there and Count() - 1 is -1 too,
    // which would otherwise match.
    return fParentList != nullptr && fParentList->Count() > 0 &&
           fParentList->IndexOf(this) == fParentList->Count() - 1;
}

TLeg* TLeg::Next() const {
    if (fParentList == nullptr)
        return nullptr;
    const int i = fParentList->IndexOf(this);
    // IndexOf gives -1 for a leg outside the list; without the i >= 0 test, -1 + 1 = 0 would
    // return the first leg.
    return i >= 0 && i + 1 < fParentList->Count() ? fParentList->Items(i + 1) : nullptr;
}

TLeg* TLeg::Previous() const {
    if (fParentList == nullptr)
        return nullptr;
    const int i = fParentList->IndexOf(this);
    // One test covers both the first leg (0) and a leg that is not in the list (-1).
    return i > 0 ? fParentList->Items(i - 1) : nullptr;
}

double TLeg::XTE(const TGeoPoint& aPosition) const {
    if (fWptA == nullptr || fWptB == nullptr)
        return 0;
    return XTD2(fWptA->Lat(), fWptA->Lng(), fWptB->Lat(), fWptB->Lng(), aPosition.Lat(), aPosition.Lng());
}

double TLeg::ATD(const TGeoPoint& aPosition) const {
    if (fWptA == nullptr || fWptB == nullptr)
        return 0;
    return ATD2(fWptA->Lat(), fWptA->Lng(), fWptB->Lat(), fWptB->Lng(), aPosition.Lat(), aPosition.Lng());
}

bool TLeg::Perpendicular(const TGeoPoint& aPosition) const {
    const double atd = ATD(aPosition);
    // Relies on the length stored by Calculate. With a length of 5, distances 0 and 5 are
    // accepted, -0.1 and 5.1 are not.
    return atd >= 0 && atd <= fDistance;
}

TLeg* TLegs::AddLeg(TWaypoint* aStart, TWaypoint* aEnd) {
    // The list owns the leg. The returned pointer survives later additions, as growing the vector
    // moves only the unique_ptr, but it does not survive Clear. The total length leaves the new
    // leg out until Calculate.
    fItems.push_back(std::make_unique<TLeg>(this, aStart, aEnd));
    return fItems.back().get();
}

void TLegs::Calculate() {
    fDistance = 0;
    for (const auto& leg : fItems) {
        leg->Calculate();
        fDistance += leg->Distance();
    }
}

int TLegs::IndexOf(const TLeg* aLeg) const {
    for (size_t i = 0; i < fItems.size(); ++i) {
        if (fItems[i].get() == aLeg)
            return static_cast<int>(i);
    }
    return -1;
}

TLeg* TLegs::PerpendicularLeg(const TGeoPoint& aPosition) const {
    for (const auto& leg : fItems) {
        if (leg->Perpendicular(aPosition))
            return leg.get();
    }
    return nullptr;
}

double TLegs::XTE(const TGeoPoint& aPosition) const {
    const TLeg* leg = PerpendicularLeg(aPosition);
    // A position exactly on the line gives 0 as well; PerpendicularLeg tells the two cases apart.
    return leg ? leg->XTE(aPosition) : 0;
}

double TLegs::ATD(const TGeoPoint& aPosition) const {
    const TLeg* leg = PerpendicularLeg(aPosition);
    return leg ? leg->ATD(aPosition) : 0;
}

TRoutePoints::TRoutePoints(bool aOwnsObjects) : TWaypoints(aOwnsObjects), fLegs(std::make_unique<TLegs>()) {}

TRoutePoints::~TRoutePoints() {
    // The legs point into the list, so they go first.
    fIntendedLeg = nullptr;
    fLegs.reset();
}

void TRoutePoints::Notify(TWaypoint* aWpt, TListNotification aAction) {
    // A point that leaves the list can no longer be the one the boat heads for, and the legs
    // would keep pointing at it: they go until the next DetermineLegs (the length stays).
    if (aAction != TListNotification::lnAdded) {
        if (aWpt == fIntendedRoutepoint)
            fIntendedRoutepoint = nullptr;
        fIntendedLeg = nullptr;
        if (fLegs)
            fLegs->Clear();
    }
    TWaypoints::Notify(aWpt, aAction);
}

void TRoutePoints::DetermineLegs() {
    if (!fLegs)
        return;
    fIntendedLeg = nullptr;
    fLegs->Clear();
    // Four points give three legs; with one point or none the loop adds nothing and the total
    // becomes 0.
    for (int i = 0; i + 1 < Count(); ++i)
        fLegs->AddLeg(Items(i), Items(i + 1));
    fLegs->Calculate();
    // Clear destroyed the leg that was intended before, so it is looked up again among the new
    // ones.
    SetIntendedLeg(fIntendedRoutepoint);
}

void TRoutePoints::LoadFromStream(TStream* aStream) {
    if (aStream == nullptr)
        return;
    // The identity is copied before loading, because the point itself may not outlive the
    // replacement of the list.
    const QUuid intended = fIntendedRoutepoint ? fIntendedRoutepoint->GUID() : QUuid();
    fIntendedRoutepoint = nullptr;
    fIntendedLeg = nullptr;
    fLegs->Clear();
    TWaypoints::LoadFromStream(aStream);
    if (!intended.isNull()) {
        for (TWaypoint* p : *this) {
            if (p->GUID() == intended) {
                fIntendedRoutepoint = p;
                break;
            }
        }
    }
    DetermineLegs();
}

void TRoutePoints::SetIntendedRoutepoint(TWaypoint* aPoint) {
    // The point is not owned and not checked against the list.
    fIntendedRoutepoint = aPoint;
    SetIntendedLeg(aPoint);
}

void TRoutePoints::SetIntendedLeg(TWaypoint* aPoint) {
    fIntendedLeg = nullptr;
    if (aPoint == nullptr || fLegs->Count() == 0)
        return;
    for (int i = 0; i < fLegs->Count(); ++i) {
        // Only start points are compared. Heading for the last of four points, which merely ends a
        // leg, therefore leaves the intended leg null.
        if (fLegs->Items(i)->WptA() == aPoint) {
            fIntendedLeg = fLegs->Items(i);
            return;
        }
    }
}
