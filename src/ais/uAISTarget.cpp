/*
 * Merges received reports into vessel targets and keeps the owning list's MMSI index in step when
 * a target's number changes. A first report goes through NewTarget, which merges it into a fresh
 * target and then files that target; a later one can be merged straight into the target that
 * ByMMSI finds. Each merge of a report ends by recording the resulting state in the target's
 * history ring. Target and list share the fOwner link: the list sets it on entry and clears it
 * before freeing, and while it is set a change of MMSI re-files the target.
 */
#include "uAISTarget.h"

#include <algorithm>

// ---- TAISHistoryItem / TAISHistory -----------------------------------------------------

void TAISHistoryItem::CopyFrom(const TAISTarget* aTarget) {
    if (!aTarget)
        return;
    // These are the target's merged values, not those of the last report alone: after a report
    // without a position the item repeats the position known before.
    fLatitude = aTarget->Latitude();
    fLongitude = aTarget->Longitude();
    fCoG = aTarget->CoG();
    fSoG = aTarget->SoG();
    fHeading = aTarget->Heading();
    fDateTime = aTarget->DateTimeUTC();
}

const TAISHistoryItem& TAISHistory::Items(int aIndex) const {
    if (aIndex < 0 || aIndex >= fCount)
        throw std::out_of_range("List index out of bounds");
    // The index wraps round the ring: with the oldest item in slot 3 of 20, index 18 is slot (3 +
    // 18) % 20 = 1.
    return fItems[static_cast<std::size_t>((fHead + aIndex) % cCapacity)];
}

void TAISHistory::Enqueue(const TAISHistoryItem& aItem) {
    if (fCount == cCapacity) {
        // In a full ring the slot after the newest item is the oldest one's, so it is overwritten
        // and fHead moves on; from slot 19 it goes back to 0. fCount stays at 20.
        fItems[static_cast<std::size_t>(fHead)] = aItem;
        fHead = (fHead + 1) % cCapacity;
        return;
    }
    fItems[static_cast<std::size_t>((fHead + fCount) % cCapacity)] = aItem;
    ++fCount;
}

// ---- TAISTarget ------------------------------------------------------------------------

TAISTarget::TAISTarget(double aLat, double aLng) : TGeoPoint(aLat, aLng) {
    fDateTimeUTC = NowUTC();
}

void TAISTarget::ClearReportFields() {
    fHistory.Clear();
    fSelectedTarget = false;
    // Goes through the setter so that an owned target also moves in the list's index, from its old
    // number to -1.
    SetMMSI(-1);
    fNavStatus = TNavStatus::nsNotDefined;
    fCoG = fSoG = fHeading = 0;
    fAvailable.fLatitude = fAvailable.fLongitude = false;
    fAvailable.fCoG = fAvailable.fSoG = fAvailable.fHeading = fAvailable.fBlueSign = false;
    fDateTimeUTC = NowUTC();
    fIMOnumber = 0;
    fCallsign.clear();
    fVesselName.clear();
    fDestination.clear();
}

void TAISTarget::Clear() {
    TGeoPoint::Clear();
    ClearReportFields();
    SetHasChanged();
}

void TAISTarget::Assign(const TObject* aSrc) {
    TGeoPoint::Assign(aSrc);
    // The cast gives null for a source that is no target; then only the base class part is
    // assigned.
    if (const auto* src = dynamic_cast<const TAISTarget*>(aSrc)) {
        SetMMSI(src->fMMSI);
        fLifespan = src->fLifespan;
        fNavStatus = src->fNavStatus;
        fCoG = src->fCoG;
        fSoG = src->fSoG;
        fHeading = src->fHeading;
        fRoT = src->fRoT;
        fAvailable = src->fAvailable;
        fDateTimeUTC = src->fDateTimeUTC;
        fIMOnumber = src->fIMOnumber;
        fCallsign = src->fCallsign;
        fVesselName = src->fVesselName;
        fDestination = src->fDestination;
    }
    SetHasChanged();
}

void TAISTarget::CopyFrom(const TAISTarget& aSource) {
    fHistory.Clear();
    fSelectedTarget = aSource.fSelectedTarget;
    fAvailable = aSource.fAvailable;
    fLifespan = aSource.fLifespan;
    SetMMSI(aSource.fMMSI);
    fNavStatus = aSource.fNavStatus;
    fCoG = aSource.fCoG;
    fSoG = aSource.fSoG;
    fHeading = aSource.fHeading;
    fDateTimeUTC = aSource.fDateTimeUTC;
    fDestination = aSource.fDestination;
    fCallsign = aSource.fCallsign;
    fVesselName = aSource.fVesselName;
    fIMOnumber = aSource.fIMOnumber;
    fRoT = aSource.fRoT;
    fBlueSign = aSource.fBlueSign;
    SetHasChanged();
}

// The fields are written directly and not through their setters, so SetHasChanged runs once here
// for the whole report. A value the report lacks keeps its earlier content, and a flag in
// fAvailable, once raised, is not lowered by a later report without that value.
void TAISTarget::CopyFrom(const TTarget& aRecord) {
    if (aRecord.CarriesNavStatus())
        fNavStatus = aRecord.NavStatus;
    fDateTimeUTC = aRecord.DateTimeUTC;
    if (aRecord.mmsi != 0)
        SetMMSI(aRecord.mmsi);
    if (aRecord.IMONumber != 0)
        fIMOnumber = aRecord.IMONumber;
    if (!aRecord.fCallSign.isEmpty())
        fCallsign = aRecord.fCallSign;
    if (!aRecord.fVesselName.isEmpty())
        fVesselName = aRecord.fVesselName;
    if (!aRecord.Destination.isEmpty())
        fDestination = aRecord.Destination;
    // A position is taken only whole: half of one (the other coordinate "not available")
    // would put the vessel on the equator or the prime meridian.
    if (aRecord.latavail && aRecord.longavail) {
        SetPosition(aRecord.lat, aRecord.long_);
        fAvailable.fLatitude = true;
        fAvailable.fLongitude = true;
    }
    if (aRecord.courseavail) {
        fCoG = aRecord.course;
        fAvailable.fCoG = true;
    }
    if (aRecord.speedavail) {
        fSoG = aRecord.speed;
        fAvailable.fSoG = true;
    }
    if (aRecord.headingavail) {
        fHeading = aRecord.heading;
        fAvailable.fHeading = true;
    }
    if (aRecord.rotavail) {
        fRoT = aRecord.RoT;
        fAvailable.fRoT = true;
    }
    if (aRecord.bluesignavailable) {
        fBlueSign = aRecord.bluesign;
        fAvailable.fBlueSign = true;
    }
    // Has to follow all the merging above, because the history item is read back from this target.
    AddToHistory();
    SetHasChanged();
}

void TAISTarget::AddToHistory() {
    TAISHistoryItem item;
    item.CopyFrom(this);
    fHistory.Enqueue(item);
}

bool TAISTarget::UpdateDistanceToShip(double aLat, double aLng) {
    if (aLat == 0 && aLng == 0)
        return false;
    if (!HasPosition())
        return false;
    const double d = DistanceTo(aLat, aLng);
    // An unmoved ship and target give the same number again, so an exact comparison is enough to
    // tell that nothing changed.
    if (d == fDistanceToShip)
        return false;
    fDistanceToShip = d;
    return true;
}

QString TAISTarget::DisplayName() const {
    return fVesselName.isEmpty() ? QString::number(fMMSI) : fVesselName;
}

// Like the setters below that call SetHasChanged, it returns early on an equal value, so setting
// the same value again does not mark the target as changed.
void TAISTarget::SetSelected(bool aValue) {
    if (aValue == fSelectedTarget)
        return;
    fSelectedTarget = aValue;
    SetHasChanged();
}

void TAISTarget::SetMMSI(std::int32_t aValue) {
    if (aValue == fMMSI)
        return;
    // Index files a target under its current MMSI, so fMMSI has to change before that call, while
    // Unindex needs the old number to find the former entry. A target outside a list has no index
    // to mend.
    const std::int32_t old = fMMSI;
    fMMSI = aValue;
    if (fOwner) {
        fOwner->Unindex(this, old);
        fOwner->Index(this);
    }
}

void TAISTarget::SetNavStatus(TNavStatus aValue) {
    if (aValue == fNavStatus)
        return;
    fNavStatus = aValue;
    SetHasChanged();
}

void TAISTarget::SetCoG(double aValue) {
    if (aValue == fCoG)
        return;
    fCoG = aValue;
    SetHasChanged();
}

void TAISTarget::SetSoG(double aValue) {
    if (aValue == fSoG)
        return;
    fSoG = aValue;
    SetHasChanged();
}

void TAISTarget::SetHeading(double aValue) {
    if (aValue == fHeading)
        return;
    fHeading = aValue;
    SetHasChanged();
}

void TAISTarget::SetRoT(double aValue) {
    if (aValue == fRoT)
        return;
    fRoT = aValue;
    SetHasChanged();
}

// ---- TAISTargets -----------------------------------------------------------------------

TAISTargets::TAISTargets(bool) {}

TAISTargets::~TAISTargets() {
    Clear();
}

TAISTarget* TAISTargets::NewTarget(const TTarget& aRecord) {
    auto target = std::make_unique<TAISTarget>(0, 0);
    // The merge skips an MMSI of 0, which would leave the new target at -1 where no later
    // report of that sender finds it: each one would make yet another target.
    target->SetMMSI(aRecord.mmsi);
    target->CopyFrom(aRecord);
    // Taken before the move, which leaves the local pointer empty; from then on the list owns the
    // object.
    TAISTarget* raw = target.get();
    AddTarget(std::move(target));
    return raw;
}

int TAISTargets::AddTarget(std::unique_ptr<TAISTarget> aTarget) {
    if (!aTarget)
        return -1;
    aTarget->fOwner = this;
    fItems.push_back(std::move(aTarget));
    // Has to follow push_back: when the MMSI is already indexed, Index walks fItems to see which
    // of the two targets comes first.
    Index(fItems.back().get());
    // Counts additions only; Delete and Clear do not lower it.
    ++fTargetsSinceStartOfSession;
    return Count() - 1;
}

// The pointer is borrowed and stays good until Delete or Clear frees the target. Growth of the
// list moves only the owning pointers, not the targets.
TAISTarget* TAISTargets::ByMMSI(std::int32_t aMMSI) const {
    const auto it = fByMMSI.find(aMMSI);
    return it == fByMMSI.end() ? nullptr : it->second;
}

void TAISTargets::Delete(int aIndex) {
    const auto i = static_cast<std::size_t>(aIndex);
    if (aIndex < 0 || i >= fItems.size())
        throw std::out_of_range("List index out of bounds");
    TAISTarget* target = fItems[i].get();
    // Has to come before the erase, since Unindex compares this pointer and the target's MMSI is
    // still read here.
    Unindex(target, target->MMSI());
    target->fOwner = nullptr;
    fItems.erase(fItems.begin() + aIndex);
}

void TAISTargets::Clear() {
    for (auto& t : fItems)
        t->fOwner = nullptr;
    fItems.clear();
    fByMMSI.clear();
}

void TAISTargets::Index(TAISTarget* aTarget) {
    // The index holds the first target of an MMSI in list order; a later one with the same
    // MMSI (only possible through AddTarget) waits behind it.
    auto [it, inserted] = fByMMSI.try_emplace(aTarget->MMSI(), aTarget);
    if (inserted || it->second == aTarget)
        return;
    // Whichever target the walk meets first wins. If the target at position 0 takes the MMSI
    // already indexed for position 2, it is met first and replaces that entry; the other way round
    // the entry stays.
    for (const auto& t : fItems) {
        if (t.get() == it->second)
            return; // the indexed one comes first
        if (t.get() == aTarget) {
            it->second = aTarget;
            return;
        }
    }
}

void TAISTargets::Unindex(TAISTarget* aTarget, std::int32_t aMMSI) {
    const auto it = fByMMSI.find(aMMSI);
    // A target waiting behind another of the same MMSI is not the indexed one, so the entry stays
    // as it is.
    if (it == fByMMSI.end() || it->second != aTarget)
        return;
    fByMMSI.erase(it);
    // Another target with the same MMSI takes its place.
    for (const auto& t : fItems)
        if (t.get() != aTarget && t->MMSI() == aMMSI) {
            // The walk runs in list order, so the earliest remaining target takes over, as ByMMSI
            // promises.
            fByMMSI.emplace(aMMSI, t.get());
            return;
        }
}
