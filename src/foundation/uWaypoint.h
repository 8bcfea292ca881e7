#pragma once

#include "uGeoPoint.h"
#include "uMaritimeConverters.h"

#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

// Where a waypoint came from; stored as its ordinal.
enum class TWaypointSource : std::uint8_t { wsNone = 0, wsGPS = 1, wsDatabase = 2, wsMap = 3 };

class TWaypoints;

// A named route point that remembers its origin and the list that holds it.
class TWaypoint : public TGeoPoint {
public:
    explicit TWaypoint(double aLat = 0, double aLng = 0);

    void Assign(const TObject* aSrc) override;
    void Clear() override;
    // The position form, then name, renamed flag and source ordinal.
    void ToStream(TStream* aStream) const override;
    void LoadFromStream(TStream* aStream) override;
    // The position object's JSON with "Name" added last; source and renamed flag stay out.
    void FromJSON(const QString& aJSON) override;

    QString GetName() const { return fName; }
    QString Name() const { return fName; }
    void SetName(const QString& aValue);
    TWaypointSource Source() const { return fSource; }
    void SetSource(TWaypointSource aValue);
    bool UserRenamed() const { return fUserRenamed; }
    void SetUserRenamed(bool aValue) { fUserRenamed = aValue; }
    TWaypoints* ParentList() const { return fParentList; }

    // Empty without a position; the name when there is one; otherwise the position text.
    QString DisplayName(TMask aFormatLat, TMask aFormatLng, TLanguage aLanguage) const;
    QString DisplayName() const { return DisplayName(TMask::DDMMmm, TMask::DDDMMmm, TLanguage::lngEnglish); }
    // Refreshes the automatic name by origin: GPS and map points get their position text
    // unless the user renamed them, database points get " (*)" appended once. Stored
    // directly: no change mark, no event.
    void UpdateName(TMask aFormatLat, TMask aFormatLng, TLanguage aLanguage);
    void SetParentList(TWaypoints* aValue) { fParentList = aValue; }

    // Place in the parent list (by identity); without a list: −1, false, null.
    int Index() const;
    bool IsFirst() const;
    bool IsLast() const;
    TWaypoint* Next() const;
    TWaypoint* Previous() const;
    bool HasNext() const { return Next() != nullptr; }
    bool HasPrevious() const { return Previous() != nullptr; }

    // Rhumb-line legs to the neighbours and along the list (nautical miles, degrees); 0
    // without a list or without the neighbour.
    double GetDistanceToNextWpt() const;
    double GetBearingToNextWpt() const;
    double GetDistanceToPrevWpt() const;
    double GetBearingToPrevWpt() const;
    double GetDistanceToFirstWpt() const;
    double GetDistanceToLastWpt() const;
    double DistanceToNextWpt() const { return GetDistanceToNextWpt(); }
    double BearingToNextWpt() const { return GetBearingToNextWpt(); }
    double DistanceToPrevWpt() const { return GetDistanceToPrevWpt(); }
    double BearingToPrevWpt() const { return GetBearingToPrevWpt(); }
    double DistanceToFirstWpt() const { return GetDistanceToFirstWpt(); }
    double DistanceToLastWpt() const { return GetDistanceToLastWpt(); }

protected:
    QString JSONMembers() const override;

private:
    // First, so that they fill the word the position object's small fields end in.
    TWaypointSource fSource = TWaypointSource::wsNone;
    bool fUserRenamed = false;
    QString fName;
    TWaypoints* fParentList = nullptr;
};
// A long route holds hundreds of thousands of these: one stays within a heap block of 128 bytes.
static_assert(sizeof(TWaypoint) <= 120);

enum class TListNotification { lnAdded, lnExtracted, lnDeleted };

// The list of waypoints of a route or a track; frees its waypoints when it owns them.
class TWaypoints : public TObject {
public:
    explicit TWaypoints(bool aOwnsObjects = true);
    TWaypoints(const TWaypoints&) = delete;
    TWaypoints& operator=(const TWaypoints&) = delete;
    ~TWaypoints() override;

    // The list itself: every change passes Notify, which marks the list changed.
    int Count() const { return static_cast<int>(fItems.size()); }
    TWaypoint* Items(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)); }
    TWaypoint* operator[](int aIndex) const { return Items(aIndex); }
    TWaypoint* First() const { return fItems.empty() ? nullptr : fItems.front(); }
    TWaypoint* Last() const { return fItems.empty() ? nullptr : fItems.back(); }
    int IndexOf(const TWaypoint* aWpt) const;
    // Takes the waypoint (and, when the list owns its items, its ownership).
    int Add(TWaypoint* aWpt);
    void Insert(int aIndex, TWaypoint* aWpt);
    // Removes and, when owned, frees.
    void Delete(int aIndex);
    int Remove(TWaypoint* aWpt);
    // Removes without freeing; the caller owns the result.
    TWaypoint* Extract(TWaypoint* aWpt);
    void Clear();
    bool OwnsObjects() const { return fOwnsObjects; }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

    // New waypoints at the given position, kept unrounded; null for an index outside 0..Count.
    TWaypoint* InsertWpt(int aIndex, double aLat, double aLng);
    TWaypoint* InsertWpt(double aLat, double aLng) { return InsertWpt(0, aLat, aLng); }
    TWaypoint* AppendWpt(double aLat, double aLng) { return InsertWpt(Count(), aLat, aLng); }
    // The first waypoint at exactly this position; null when none.
    TWaypoint* ByLocation(double aLat, double aLng) const;

    // Latitude, longitude of each waypoint in turn.
    std::vector<double> AsArray() const;
    // X = longitude, Y = latitude, in single precision.
    QPolygonF AsPointFArray() const;
    // "lat1,lng1,lat2,lng2,…" in general format with "." as decimal separator.
    QString AsStrings() const;
    // Replaces the list by the comma text form: one waypoint per pair of items; a pair
    // that does not convert is logged and gives a waypoint without a position; an odd
    // number of items leaves the list empty.
    void LoadFromString(const QString& aValue);

    // Total rhumb-line length in nautical miles.
    double Distance() const;
    // Left = least longitude, Right = greatest, Top = greatest latitude, Bottom = least,
    // in single precision; the all-zero rectangle for an empty list.
    QRectF GetBounds() const;
    QRectF Bounds() const { return GetBounds(); }
    // (Top, Left), (Top, Right), (Bottom, Right), (Bottom, Left), (Top, Left) as lat/lng pairs.
    std::vector<double> GetBoundsArray() const;
    std::vector<double> BoundsArray() const { return GetBoundsArray(); }
    bool IsEmpty() const { return fItems.empty(); }
    bool IsMinimal() const { return fItems.size() == 2; }
    bool IsValid() const;

    // True when the list or any of its waypoints changed.
    bool GetHasChanged() const;
    bool HasChanged() const { return GetHasChanged(); }
    // Sets the list's own flag only.
    void SetHasChanged(bool aValue) { fHasChanged = aValue; }

    // Count, then each waypoint's form (which clears its change flag). Nothing without a stream.
    virtual void ToStream(TStream* aStream);
    void SaveToStream(TStream* aStream);
    // Replaces the list from the stream; the waypoints read before a damaged entry stay.
    virtual void LoadFromStream(TStream* aStream);
    // Replaces the list by a copy of aList made through a memory stream (GUIDs kept).
    void CopyFrom(TWaypoints* aList);

    void Select(TWaypoint* aWpt);
    void SelectAll();
    void UnselectAll();
    TWaypoint* Selected() const;

    TObject* Parent() const { return fParent; }
    void SetParent(TObject* aValue) { fParent = aValue; }
    TObject* TagObject() const { return fTagObject; }
    void SetTagObject(TObject* aValue) { fTagObject = aValue; }

protected:
    virtual void Notify(TWaypoint* aWpt, TListNotification aAction);

private:
    std::vector<TWaypoint*> fItems;
    bool fOwnsObjects;
    bool fHasChanged = false;
    TObject* fParent = nullptr;
    TObject* fTagObject = nullptr;
};
