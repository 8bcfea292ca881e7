#pragma once

// The recorded fixes of a track: one point per fix with its time, speed, course, heading and
// its place beside the followed route, and the owning list of them in recording order with a
// cursor (the latest point) and the distance travelled along them.

#include "uDateTime.h"
#include "uGeoPoint.h"
#include "uStreamUtils.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TTrackpoints;

class TTrackpoint : public TGeoPoint {
public:
    // A point with a new GUID and altitude 0, stamped with the local clock; XTE and ATD 0.
    TTrackpoint(double aLat = 0, double aLng = 0, double aSpeed = 0, double aCourse = 0, double aHeading = 0);
    // A point to be read from a stream: no GUID and no clock reading (a time-zone look-up),
    // as the stream gives both.
    explicit TTrackpoint(TForLoading aTag) : TGeoPoint(aTag) {}

    // The position record, then date-time UTC, speed, course, heading, XTE and ATD.
    void ToStream(TStream* aStream) const override;
    void LoadFromStream(TStream* aStream) override;
    // LoadFromStream from one record of cMinRecordSize bytes in memory.
    void LoadFromRecord(const char* aRecord);

    // The smallest record a stream can hold: the braced GUID text and nine doubles.
    static constexpr qint64 cMinRecordSize = 4 + 38 * 2 + 9 * 8;

    TTrackpoints* ParentList() const { return fParentList; }
    void SetParentList(TTrackpoints* aValue) { fParentList = aValue; }
    TDateTime DateTimeUTC() const { return fDateTimeUTC; }
    double Speed() const { return fSpeed; }
    double Course() const { return fCourse; }
    double Heading() const { return fHeading; }
    double XTE() const { return fXTE; }
    double ATD() const { return fATD; }
    // Assign a differing value (a NaN on either side differs) and mark the point changed.
    void SetDateTimeUTC(TDateTime aValue);
    void SetXTE(double aValue);
    void SetATD(double aValue);

private:
    TTrackpoints* fParentList = nullptr; // not owned
    TDateTime fDateTimeUTC = 0;
    double fSpeed = 0;
    double fCourse = 0;
    double fHeading = 0;
    double fXTE = 0;
    double fATD = 0;
};

class TTrackpoints : public TObject {
public:
    explicit TTrackpoints(bool aOwnsObjects = true);
    TTrackpoints(const TTrackpoints&) = delete;
    TTrackpoints& operator=(const TTrackpoints&) = delete;
    ~TTrackpoints() override;

    int Count() const { return static_cast<int>(fItems.size()); }
    TTrackpoint* Items(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)); }
    TTrackpoint* operator[](int aIndex) const { return Items(aIndex); }
    bool IsEmpty() const { return fItems.empty(); }
    // The first point, which also becomes the cursor; raises std::out_of_range when empty.
    TTrackpoint* First();
    // The last point, which also becomes the cursor; raises std::out_of_range when empty.
    TTrackpoint* Last();
    // The latest added (or last loaded) point; null when there is none.
    TTrackpoint* Cursor() const { return fCursor; }
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

    // Appends (taking ownership when the list owns its points), makes the point the cursor
    // and adds the rhumb-line distance from the previously added point.
    void AddPoint(TTrackpoint* aPoint);
    // Frees all points, forgets the previous point and zeroes the distance; the cursor is
    // left alone, as the recorder expects.
    void ClearPoints();
    // Sum of the rhumb-line distances between consecutive points; stored and returned.
    double CalcDistanceTraveled();
    double DistanceTraveled() const { return fDistanceTraveled; }
    void SetDistanceTraveled(double aValue) { fDistanceTraveled = aValue; }

    // The count as a 32-bit integer, then every point's record (clearing its change flag).
    virtual void ToStream(TStream* aStream);
    void SaveToStream(TStream* aStream);
    // Replaces the list from the stream. The stored count is checked against what the
    // stream still holds before anything is read, so a damaged count raises EReadError.
    virtual void LoadFromStream(TStream* aStream);

    bool GetHasChanged() const;
    bool HasChanged() const { return GetHasChanged(); }
    void SetHasChanged(bool aValue) { fHasChanged = aValue; }
    bool RecordingEnabled() const { return fRecordingEnabled; }
    void SetRecordingEnabled(bool aValue) { fRecordingEnabled = aValue; }
    bool OwnsObjects() const { return fOwnsObjects; }

private:
    void FreeAll();

    std::vector<TTrackpoint*> fItems;
    bool fOwnsObjects = true;
    TTrackpoint* fCursor = nullptr;
    // Latitude, longitude and altitude of the previously added point; all 0 = none.
    double fPrevLat = 0;
    double fPrevLng = 0;
    double fPrevAlt = 0;
    double fDistanceTraveled = 0;
    bool fHasChanged = false;
    bool fRecordingEnabled = false;
};

// Raised for the point a playback has just reached.
using TTrackpointChangeEvent = std::function<void(TObject* Sender, TTrackpoint* aTrackpoint)>;
