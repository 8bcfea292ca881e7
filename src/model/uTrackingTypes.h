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

    // The position, and for a track point also time, speed and course (heading, XTE, ATD
    // and the parent list stay).
    void Assign(const TObject* aSrc) override;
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
    void SetSpeed(double aValue);
    void SetCourse(double aValue);
    void SetHeading(double aValue);
    void SetXTE(double aValue);
    void SetATD(double aValue);

    // The following / preceding point of the parent list, null at its end or without a
    // list. They leave the list's cursor on its last / first point, as playback expects.
    TTrackpoint* Next() const;
    TTrackpoint* Previous() const;
    // The hour-glitch repair of this point against its neighbours: 1 when its hour of day
    // was set back to that of the point before it, else 0.
    int CleanData();
    // The hour of day of the point's time (the time rounded to the millisecond).
    int Hour() const;
    // The point's time with another hour of day; date, minutes, seconds and ms stay.
    void SetHour(int aHour);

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
    // Minutes (whole seconds / 60) from the first to the last point; 0 for fewer than two.
    // Leaves the cursor on the last point.
    double GetDuration();
    double Duration() { return GetDuration(); }
    bool HasPoints() const { return !fItems.empty(); }
    void SetCursor(TTrackpoint* aPoint) { fCursor = aPoint; }
    // Cursor = point aIndex (returned), or null when out of range.
    TTrackpoint* SetCursorTo(int aIndex);
    // Index of the point in the list, -1 when it is not there.
    int IndexOf(const TTrackpoint* aPoint) const;
    // Repairs hour glitches of all points in order; the number of points repaired. Linear in
    // the number of points: whole tracks of a year are repaired in one pass.
    int CleanData();
    // The points as comma-separated lines with the gap to the next point and whether it is
    // far off the average gap; empty for fewer than two points.
    QString ClipboardText() const;
    // Puts ClipboardText on the clipboard; nothing for fewer than two points.
    void CopyToClipboard() const;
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

// Whether CurrHour is the hour after PrevHour (23 then 0 included).
bool IsExpectedHourChange(int PrevHour, int CurrHour);

// Raised for the point a playback has just reached.
using TTrackpointChangeEvent = std::function<void(TObject* Sender, TTrackpoint* aTrackpoint)>;
