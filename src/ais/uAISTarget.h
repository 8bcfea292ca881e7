#pragma once

// One live AIS vessel with its last reports, and the owning list of them found by MMSI.

#include "uAISTypes.h"
#include "uGeoPoint.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TAISTarget;
class TAISTargets;

// One remembered report of a target.
struct TAISHistoryItem {
    double fLatitude = 0;
    double fCoG = 0;
    double fLongitude = 0;
    double fHeading = 0;
    double fSoG = 0;
    TDateTime fDateTime = 0;

    // Nothing for a null target.
    void CopyFrom(const TAISTarget* aTarget);
    void SetPosition(double aLat, double aLng) {
        fLatitude = aLat;
        fLongitude = aLng;
    }
};

// The last reports of a target, oldest first. Kept as a ring of values: every merged report
// adds one, and a heap object per report would be the main cost of a busy channel.
class TAISHistory {
public:
    static constexpr int cCapacity = 20;

    int Count() const { return fCount; }
    int Capacity() const { return cCapacity; }
    // 0 is the oldest item.
    const TAISHistoryItem& Items(int aIndex) const;
    // Drops the oldest item when full, then appends.
    void Enqueue(const TAISHistoryItem& aItem);
    void Clear() { fHead = fCount = 0; }

private:
    std::array<TAISHistoryItem, cCapacity> fItems{};
    int fHead = 0; // index of the oldest item
    int fCount = 0;
};

using TAISTargetEvent = std::function<void(TObject* Sender, TAISTarget* aTarget)>;

class TAISTarget : public TGeoPoint {
public:
    explicit TAISTarget(double aLat = 0, double aLng = 0);

    // Position, tags, history and every report field back to "nothing heard"; lifespan,
    // rate of turn, blue sign and distance stay.
    void Clear() override;
    // Position, and for a target all report fields (no history, selection, blue sign or
    // distance).
    void Assign(const TObject* aSrc) override;
    // All report fields but the position; the own history is emptied.
    void CopyFrom(const TAISTarget& aSource);
    // Merges one report: only what the report carries is taken.
    void CopyFrom(const TTarget& aRecord);
    void AddToHistory();
    // Recomputes the distance to the own ship; true when it changed. No own-ship position
    // (0, 0) or no position of the target: false, the distance stays.
    bool UpdateDistanceToShip(double aLat, double aLng);

    QString DisplayName() const;
    bool IsValidMMSI() const { return fMMSI >= 100000000 && fMMSI <= 999999999; }
    // Whether a real position was ever received. A target without one sits at 0, 0 only
    // because a point must hold some numbers: it is not to be drawn or measured from.
    bool HasPosition() const { return fAvailable.fLatitude && fAvailable.fLongitude; }

    const TAISHistory& History() const { return fHistory; }
    bool Selected() const { return fSelectedTarget; }
    void SetSelected(bool aValue);
    const TAvailable& Available() const { return fAvailable; }
    TAvailable& AvailableRef() { return fAvailable; }
    std::int32_t Lifespan() const { return fLifespan; }
    void SetLifespan(std::int32_t aValue) { fLifespan = aValue; }
    std::int32_t MMSI() const { return fMMSI; }
    void SetMMSI(std::int32_t aValue);
    TNavStatus NavStatus() const { return fNavStatus; }
    void SetNavStatus(TNavStatus aValue);
    double CoG() const { return fCoG; }
    void SetCoG(double aValue);
    double SoG() const { return fSoG; }
    void SetSoG(double aValue);
    double Heading() const { return fHeading; }
    void SetHeading(double aValue);
    double RoT() const { return fRoT; }
    void SetRoT(double aValue);
    // Heading when one was ever received, else the course.
    double Angle() const { return fAvailable.fHeading ? fHeading : fCoG; }
    TDateTime DateTimeUTC() const { return fDateTimeUTC; }
    void SetDateTimeUTC(TDateTime aValue) { fDateTimeUTC = aValue; }
    const QString& Destination() const { return fDestination; }
    void SetDestination(const QString& aValue) { fDestination = aValue; }
    const QString& Callsign() const { return fCallsign; }
    void SetCallsign(const QString& aValue) { fCallsign = aValue; }
    const QString& VesselName() const { return fVesselName; }
    void SetVesselName(const QString& aValue) { fVesselName = aValue; }
    std::int32_t IMOnumber() const { return fIMOnumber; }
    void SetIMOnumber(std::int32_t aValue) { fIMOnumber = aValue; }
    double DistanceToShip() const { return fDistanceToShip; }
    void SetDistanceToShip(double aValue) { fDistanceToShip = aValue; }
    bool BlueSign() const { return fBlueSign; }
    void SetBlueSign(bool aValue) { fBlueSign = aValue; }

private:
    friend class TAISTargets;
    void ClearReportFields();

    TAISTargets* fOwner = nullptr; // the list that indexes this target by MMSI
    TAISHistory fHistory;
    bool fSelectedTarget = false;
    TAvailable fAvailable;
    std::int32_t fLifespan = 0;
    std::int32_t fMMSI = -1;
    TNavStatus fNavStatus = TNavStatus::nsNotDefined;
    double fCoG = 0;
    double fSoG = 0;
    double fHeading = 0;
    TDateTime fDateTimeUTC = 0;
    QString fDestination;
    QString fCallsign;
    QString fVesselName;
    std::int32_t fIMOnumber = 0;
    double fRoT = 0;
    double fDistanceToShip = 0;
    bool fBlueSign = false;
};

// The live targets in arrival order, owned. Found by MMSI through an index, since every
// report looks its target up and a busy area holds thousands of them.
class TAISTargets : public TObject {
public:
    // The list always owns its targets; the flag is kept for the callers that pass one.
    explicit TAISTargets(bool aOwnsObjects = true);
    ~TAISTargets() override;
    TAISTargets(const TAISTargets&) = delete;
    TAISTargets& operator=(const TAISTargets&) = delete;

    int Count() const { return static_cast<int>(fItems.size()); }
    TAISTarget* Items(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)).get(); }
    TAISTarget* operator[](int aIndex) const { return Items(aIndex); }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

    // A new target at 0, 0 with the report merged into it, appended.
    TAISTarget* NewTarget(const TTarget& aRecord);
    // Appends and takes ownership; -1 for null.
    int AddTarget(std::unique_ptr<TAISTarget> aTarget);
    // The first target in list order with that MMSI, or null.
    TAISTarget* ByMMSI(std::int32_t aMMSI) const;
    // Frees the target at the index.
    void Delete(int aIndex);
    void Clear();

    std::int32_t TargetsSinceStartOfSession() const { return fTargetsSinceStartOfSession; }

private:
    friend class TAISTarget;
    void Index(TAISTarget* aTarget);
    void Unindex(TAISTarget* aTarget, std::int32_t aMMSI);

    std::vector<std::unique_ptr<TAISTarget>> fItems;
    std::unordered_map<std::int32_t, TAISTarget*> fByMMSI;
    std::int32_t fTargetsSinceStartOfSession = 0;
};

// A selection of targets handed between windows; owns nothing.
using TAISTargetsList = std::vector<TAISTarget*>;
