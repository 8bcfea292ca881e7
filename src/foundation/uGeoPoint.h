#pragma once

#include "uComponentStream.h"
#include "uObject.h"
#include "uStreamUtils.h"

#include <QString>
#include <QUuid>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

using TNotifyEvent = std::function<void(TObject* aSender)>;

// The event slot of a position object: a TNotifyEvent as seen by its users (assigned from a
// handler or nullptr, tested, called, handed out as a TNotifyEvent), kept as one pointer to a
// shared handler. A route or a track holds hundreds of thousands of points, most with no
// handler and the rest with one handler shared by all of them: a copy of the slot costs a
// count, not a copy of the handler.
class TGeoPointEvent {
public:
    TGeoPointEvent() = default;
    TGeoPointEvent(std::nullptr_t) {}
    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, TGeoPointEvent> && std::is_constructible_v<TNotifyEvent, F>)
        TGeoPointEvent(F&& aHandler) {
        TNotifyEvent handler(std::forward<F>(aHandler));
        if (handler)
            fShared = new TShared{1, std::move(handler)};
    }
    TGeoPointEvent(const TGeoPointEvent& aOther) : fShared(aOther.fShared) {
        if (fShared)
            fShared->Refs.fetch_add(1, std::memory_order_relaxed);
    }
    TGeoPointEvent(TGeoPointEvent&& aOther) noexcept : fShared(std::exchange(aOther.fShared, nullptr)) {}
    TGeoPointEvent& operator=(TGeoPointEvent aOther) noexcept {
        std::swap(fShared, aOther.fShared);
        return *this;
    }
    ~TGeoPointEvent() {
        if (fShared && fShared->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete fShared;
    }

    explicit operator bool() const { return fShared != nullptr; }
    void operator()(TObject* aSender) const { fShared->Handler(aSender); }
    operator TNotifyEvent() const { return fShared ? fShared->Handler : TNotifyEvent(); }

private:
    struct TShared {
        std::atomic<int> Refs;
        TNotifyEvent Handler;
    };
    TShared* fShared = nullptr;
};

// A plain pair of coordinates in degrees.
struct TGeoPointF {
    double Lat = 0;
    double Lng = 0;

    // Equal within the default tolerance |a − b| ≤ max(min(|a|, |b|) × 1e-12, 1e-12).
    bool Equals(double aLat, double aLng) const;
    bool IsZero() const { return Equals(0, 0); }
    void Zero() { Lat = Lng = 0; }
};
using TGeoArray = std::vector<TGeoPointF>;

// The position object every geographic object of the program builds on: an identity, a
// position in degrees (north and east positive) with an altitude, free tag slots, a
// selection mark and a change flag with its events.
//
// Positions set through the setters are rounded to 6 decimals (about 0.1 m), so that what
// the user edits compares equal to what the files hold; construction, assignment and
// loading keep values exactly as given so that nothing read from a file is ever altered.
class TGeoPoint : public TObject {
public:
    // Stores the position unrounded and gives the point a new GUID. A subclass clears its
    // own fields in its own constructor (the base constructor cannot reach them).
    explicit TGeoPoint(double aLat = 0, double aLng = 0);
    // A point about to be read from a stream: no GUID is made (the stream gives it), so that
    // loading a million points costs no million GUIDs.
    struct TForLoading {};
    explicit TGeoPoint(TForLoading);
    TGeoPoint(const TGeoPoint&) = delete;
    TGeoPoint& operator=(const TGeoPoint&) = delete;
    ~TGeoPoint() override = default;

    // Copies latitude, longitude and altitude exactly when aSrc is a position; identity,
    // tags, selection, change flag and events stay. Anything else is ignored.
    virtual void Assign(const TObject* aSrc);
    // Position, altitude and tags to 0/empty; identity, change flag and events stay.
    virtual void Clear();

    // The binary form: GUID, latitude, longitude, altitude. Nothing without a stream.
    virtual void ToStream(TStream* aStream) const;
    // ToStream, then the change flag is cleared.
    void SaveToStream(TStream* aStream);
    // Reads the binary form exactly as stored and clears the change flag.
    virtual void LoadFromStream(TStream* aStream);
    // The size of the binary form: the GUID as its 38-character braced text, three doubles.
    static constexpr qint64 cStoredSize = 4 + 38 * 2 + 3 * 8;
    // LoadFromStream from cStoredSize bytes in memory, without a stream's cost per field (a
    // long track holds a million points). Raises EReadError when the GUID text is not 38
    // characters long and EConvertError when it is no GUID.
    void LoadFromRecord(const char* aRecord);
    // The tagged-value form used by notices.
    virtual void Write(TWriter* aWriter) const;
    virtual void Read(TReader* aReader);
    // Compact JSON {"GUID","Latitude","Longitude","Altitude"}; bad input to FromJSON is
    // ignored (a bad GUID is logged), never raised.
    virtual void FromJSON(const QString& aJSON);
    virtual QString ToJSON() const;

    const QUuid& GUID() const { return fGUID; }
    void SetGUID(const QUuid& aValue);
    double Latitude() const { return fLatitude; }
    double Longitude() const { return fLongitude; }
    double Lat() const { return fLatitude; }
    double Lng() const { return fLongitude; }
    // The coordinates in radians once a setter has placed them; 0 before.
    double LatR() const { return fLatRSet ? fLatitude * cDegToRad : 0; }
    double LngR() const { return fLngRSet ? fLongitude * cDegToRad : 0; }
    double Altitude() const { return fAltitude; }
    void SetLatitude(double aValue);
    void SetLongitude(double aValue);
    void SetPosition(double aLat, double aLng);
    void SetAltitude(double aValue);

    const QString& TagString() const;
    void SetTagString(const QString& aValue);
    TObject* TagObject() const { return fTags ? fTags->Object : nullptr; }
    void SetTagObject(TObject* aValue);
    int TagInt() const { return fTags ? fTags->Int : 0; }
    void SetTagInt(int aValue);
    bool TagBool() const { return fTags && fTags->Bool; }
    void SetTagBool(bool aValue);
    bool Selected() const { return fSelected; }
    void SetSelected(bool aValue) { fSelected = aValue; }
    void Select() { SetSelected(true); }
    void UnSelect() { SetSelected(false); }

    bool HasChanged() const { return GetHasChanged(); }
    bool GetHasChanged() const { return fHasChanged; }
    // Marks the point changed and raises OnHasChanged, except inside an update bracket.
    void SetHasChanged();
    void BeginUpdate() { fUpdating = true; }
    void EndUpdate() { fUpdating = false; }

    bool IsEmpty() const;
    bool NoPositionAvailable() const { return IsEmpty(); }
    bool IsValid() const;
    bool EqualPosition(const TGeoPoint& aPt) const;
    bool EqualPosition(double aLat, double aLng) const;
    bool EqualPosition(double aLat, double aLng, double aAlt) const;
    // Rhumb-line distance (nautical miles) and course (degrees) to the given position.
    double DistanceTo(double aLat, double aLng) const;
    double BearingTo(double aLat, double aLng) const;

    TGeoPointEvent OnHasChanged;
    TGeoPointEvent OnPositionChanged;

    // aValue × 1 000 000 rounded to an integer with halves to even, × 0.000001.
    static double RoundTo6(double aValue);

protected:
    // The JSON members without the braces, so subclasses can add theirs after them.
    virtual QString JSONMembers() const;
    // Quotes and escapes a text for JSON: characters below 32 and above 127 as \u sequences.
    static QString JSONQuote(const QString& aValue);
    // A number in general format with up to 15 significant digits; integral values get ".0".
    static QString JSONNumber(double aValue);

private:
    void ApplyLatitude(double aValue);
    void ApplyLongitude(double aValue);

    static constexpr double cDegToRad = 0.017453292519943295;

    // The free tag slots, which few points use: kept apart, made when one is first set.
    struct TTags {
        TObject* Object = nullptr;
        QString String;
        int Int = 0;
        bool Bool = false;
    };
    TTags& Tags();

    // A route or a track holds hundreds of thousands of points: a point's size decides their
    // memory. The radians are worked out from the degrees when asked for, the tags live apart,
    // and the small fields come last, where a subclass's own small fields can share their word.
    QUuid fGUID;
    double fLatitude = 0;
    double fLongitude = 0;
    double fAltitude = 0;
    std::unique_ptr<TTags> fTags;
    bool fSelected = false;
    bool fHasChanged = false;
    bool fUpdating = false;
    bool fLatRSet = false;
    bool fLngRSet = false;
};
