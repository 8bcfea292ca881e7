#pragma once

// Circle geofences of a map and the watching of shapes against them.
//
// Contract:
// - Main thread only.
// - A fence has an id that stays its own for its whole life and is never given to another
//   fence, so the id a caller keeps survives the deletion of other fences; Delete takes it.
// - Which shapes a fence watches: a fence with a tracked item watches that shape only; one
//   without watches every shape whose position changes after the fence was made.
// - Tests run when a shape's position is given (ShapeMoved) and when a fence moves, changes
//   radius or is pointed at another tracked item; nothing is tested when a fence is made.
// - Enter and leave are edge-triggered per (fence, shape): entering raises OnEnterGeofence
//   once, staying inside raises nothing, leaving raises OnLeaveGeofence once. A shape is
//   inside when its great-circle distance to the centre is at most the radius.
// - A shape that goes away must be forgotten (ForgetShape) before it is freed: the list keeps
//   its address to recognise it, and raises no event for it afterwards. Deleting a fence
//   raises no leave events either.
// - Handlers may add, move or delete fences and report further positions; events already due
//   for a fence that was deleted meanwhile are not raised.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class QObject;
class TObject;
class TECShapeMarker;
class TECGeofences;

class TECGeofenceCircle {
public:
    int Id() const { return fId; }
    double Latitude() const { return fLatitude; }
    double Longitude() const { return fLongitude; }
    void SetCenter(double aLatitude, double aLongitude);
    double Radius() const { return fRadius; } // metres
    void SetRadius(double aMetres);           // a negative radius counts as 0
    TECShapeMarker* TrackedItem() const { return fTrackedItem; }
    void SetTrackedItem(TECShapeMarker* aShape);
    bool Contains(double aLatitude, double aLongitude) const;

    // How the map draws it: a filled translucent circle.
    QString Name;
    quint32 Color = 0xFF0000FF;
    quint32 HoverColor = 0xFF0000FF;
    int Opacity = 25; // percent
    bool Hint = true;
    bool Click = true;
    TObject* Item = nullptr; // free slot, not owned

private:
    friend class TECGeofences;
    TECGeofenceCircle(TECGeofences& aOwner, int aId, quint64 aMadeAt)
        : fOwner(aOwner), fId(aId), fMadeAt(aMadeAt) {}
    TECGeofences& fOwner;
    int fId;
    quint64 fMadeAt; // the list's position-change count when the fence was made
    double fLatitude = 0;
    double fLongitude = 0;
    double fRadius = 0;
    TECShapeMarker* fTrackedItem = nullptr;
};

class TECGeofences {
public:
    using TGeofenceEvent =
        std::function<void(QObject* Sender, TECGeofenceCircle* aGeofence, TECShapeMarker* aShape)>;

    // aSender: the map, given to the events as Sender.
    explicit TECGeofences(QObject* aSender = nullptr) : fSender(aSender) {}
    TECGeofences(const TECGeofences&) = delete;
    TECGeofences& operator=(const TECGeofences&) = delete;

    TECGeofenceCircle* AddCircle(double aLatitude, double aLongitude, double aRadiusMetres,
                                 const QString& aName);
    // False when no fence has that id (any more).
    bool Delete(int aId);
    void Clear();
    TECGeofenceCircle* ById(int aId) const;
    int Count() const { return static_cast<int>(fFences.size()); }
    TECGeofenceCircle* At(int aIndex) const; // in the order made, for drawing

    // A shape's new position.
    void ShapeMoved(TECShapeMarker* aShape, double aLatitude, double aLongitude);
    void ForgetShape(const TECShapeMarker* aShape);
    bool IsInside(int aId, const TECShapeMarker* aShape) const;

    TGeofenceEvent OnEnterGeofence;
    TGeofenceEvent OnLeaveGeofence;
    // A fence was added, deleted, moved or resized: what is drawn changed.
    std::function<void()> OnChanged;

private:
    friend class TECGeofenceCircle;
    struct TKnown {
        double Latitude;
        double Longitude;
        quint64 MovedAt;
    };
    struct TDue {
        int Id;
        TECShapeMarker* Shape;
        bool Enter;
    };
    bool Watches(const TECGeofenceCircle& aFence, TECShapeMarker* aShape, const TKnown& aKnown) const;
    void Test(TECGeofenceCircle& aFence, TECShapeMarker* aShape, const TKnown& aKnown,
              std::vector<TDue>& aDue);
    void Retest(TECGeofenceCircle& aFence);
    void Raise(const std::vector<TDue>& aDue);
    void Changed() {
        if (OnChanged)
            OnChanged();
    }

    QObject* fSender;
    std::vector<std::unique_ptr<TECGeofenceCircle>> fFences;
    int fLastId = 0;
    quint64 fMoves = 0;
    std::map<TECShapeMarker*, TKnown> fKnown;
    std::set<std::pair<int, const TECShapeMarker*>> fInside;
};
