/*
 * Keeps map shapes in groups of four lists (markers, POIs, lines, polygones) and tells the group's
 * owner when something has changed. A setter alters its shape and calls Changed(), which goes on
 * to the group; the group counts the change, notes how early in adding order it reaches, and calls
 * OnChange at once or when an update ends. Other threads read through locks and snapshots, and
 * many changes they ask for are posted to the main thread. The lists hold shapes by shared_ptr; a
 * shape leaving its list loses its pointer to the group.
 */
#include "uECShapes.h"

#include "uECCluster.h"
#include "uECProjection.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <mutex>

namespace {

// One counter for the shapes of all groups, so an id is not shared between groups; atomic because
// shapes may be made on several threads.
std::atomic<int> gNextShapeId{1};

// Calls posted from worker threads wait in a mailbox under a standard mutex, and the event
// posted for each only says "take the next one": the hand-over of the call's data is then
// ordered by a lock a thread checker sees, not only by the event queue's own lock, and the
// event is made and freed by Qt alone.
class TShapesMailbox : public QObject {
public:
    void Post(std::function<void()> aCall) {
        {
            std::lock_guard guard(fLock);
            fCalls.push_back(std::move(aCall));
        }
        // Posted after the call is stored: an event that came first could find the mailbox empty
        // and return, leaving the call to wait for some later event.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

protected:
    void customEvent(QEvent*) override;

private:
    std::mutex fLock;
    std::deque<std::function<void()>> fCalls;
};

// Guards gMailbox and gMailboxApp, which any thread may fill in through PostToMain().
std::mutex gMailboxLock;
// A QPointer, so it turns null by itself when the application deletes the mailbox with its other
// children; the next post then makes a new one.
QPointer<TShapesMailbox> gMailbox;
QPointer<QCoreApplication> gMailboxApp;

// Takes one call for each event, from the front, so calls run in the order they were stored.
void TShapesMailbox::customEvent(QEvent*) {
    {
        // Orders this thread after whichever thread made the mailbox.
        std::lock_guard created(gMailboxLock);
    }
    {
        std::function<void()> call;
        {
            std::lock_guard guard(fLock);
            if (fCalls.empty())
                return;
            call = std::move(fCalls.front());
            fCalls.pop_front();
        }
        // Run with fLock released: the call may itself post another one, and Post() takes the same
        // lock, which is not recursive.
        call();
    }
}

// Runs aCall on the main thread at its next turn; dropped when there is no application.
void PostToMain(std::function<void()> aCall) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    TShapesMailbox* box = nullptr;
    {
        std::lock_guard guard(gMailboxLock);
        if (!gMailbox || gMailboxApp != app) {
            // A child of the application: it lives on the main thread and goes with it.
            auto* made = new TShapesMailbox;
            // The move must come before setParent(): Qt does not move an object that has a parent,
            // and a parent and its child must live on the same thread.
            made->moveToThread(app->thread());
            made->setParent(app);
            gMailbox = made;
            gMailboxApp = app;
        }
        box = gMailbox;
    }
    box->Post(std::move(aCall));
}

// Warns once for each name over the life of the program, so a worker changing thousands of shapes
// does not flood the log. The set is shared by all threads, hence the lock.
void WarnOnce(const char* aWhere) {
    static QMutex lock;
    static QSet<QByteArray> told;
    QMutexLocker guard(&lock);
    if (told.contains(aWhere))
        return;
    told.insert(aWhere);
    qWarning("%s called from a worker thread: the change was passed to the main thread", aWhere);
}

} // namespace

// Without an application there is no main thread to post to, so every thread counts as the main
// one and changes are made directly.
bool IsShapesMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// ---- TECShape ----

TECShape::TECShape(TECShapeKind aKind, TECShapes* aGroup)
    : fKind(aKind), fId(gNextShapeId++), fGroup(aGroup) {}

QString TECShape::ClassName() const {
    switch (fKind) {
    case TECShapeKind::skMarker:
        return QStringLiteral("TECShapeMarker");
    case TECShapeKind::skPOI:
        return QStringLiteral("TECShapePOI");
    case TECShapeKind::skLine:
        return QStringLiteral("TECShapeLine");
    case TECShapeKind::skPolygone:
        return QStringLiteral("TECShapePolygone");
    }
    return {};
}

// True tells the caller to go on with the change. False means the change has been posted as aRetry
// and the caller must return at once. Only a weak pointer waits in the mailbox, so a shape freed
// in the meantime simply drops its change, while one still there is held until aRetry is done.
bool TECShape::OnMainThread(const char* aWhere, std::function<void(TECShape&)> aRetry) {
    if (IsShapesMainThread())
        return true;
    WarnOnce(aWhere);
    std::weak_ptr<TECShape> weak = weak_from_this();
    PostToMain([weak, retry = std::move(aRetry)] {
        if (std::shared_ptr<TECShape> shape = weak.lock())
            retry(*shape);
    });
    return false;
}

// Passes on fAddedAt, the shape's place in adding order, from which the group works out how much
// of what was made from it is out of date. A shape that has left its group reports nothing.
void TECShape::Changed(bool aStructural) {
    if (TECShapes* group = fGroup.load())
        group->Changed(aStructural, fAddedAt);
}

double TECShape::Latitude() const {
    std::lock_guard guard(fLock);
    return fLatitude;
}

double TECShape::Longitude() const {
    std::lock_guard guard(fLock);
    return fLongitude;
}

// Both values are read under one lock. Calling Latitude() and then Longitude() could fall on
// either side of a move and give a point where the shape never was.
TLatLng TECShape::Position() const {
    std::lock_guard guard(fLock);
    return {fLatitude, fLongitude};
}

// Stores degrees and world coordinates together, so a reader holding the lock never sees one
// without the other. The projection is worked out before the lock is taken. No notice is sent:
// that is left to the caller.
void TECShape::StorePosition(double aLatitude, double aLongitude) {
    const QPointF world = LatLngToWorld(aLatitude, aLongitude);
    std::lock_guard guard(fLock);
    fLatitude = aLatitude;
    fLongitude = aLongitude;
    fWorldX = world.x();
    fWorldY = world.y();
}

void TECShape::SetPosition(double aLatitude, double aLongitude) {
    if (!OnMainThread("TECShape.SetPosition", [aLatitude, aLongitude](TECShape& aShape) {
            aShape.SetPosition(aLatitude, aLongitude);
        }))
        return;
    if (fLatitude == aLatitude && fLongitude == aLongitude) // only this thread writes them
        return;
    // Reached only for a real move, since an equal position would otherwise raise the group's
    // revision for nothing.
    StorePosition(aLatitude, aLongitude);
    Changed(true);
}

void TECShape::SetVisible(bool aValue) {
    if (!OnMainThread("TECShape.SetVisible", [aValue](TECShape& aShape) { aShape.SetVisible(aValue); }))
        return;
    if (fVisible == aValue)
        return;
    fVisible = aValue;
    Changed(true);
}

// Out of range values are clamped, so 150 becomes 100. The change is not structural: fRevision
// stays as it is.
void TECShape::SetOpacity(int aPercent) {
    fOpacity = std::clamp(aPercent, 0, 100);
    Changed();
}

void TECShape::SetZIndex(int aValue) {
    fZIndex = aValue;
    Changed(true); // the drawing order is rebuilt
}

void TECShape::BringToFront() {
    TECShapes* group = fGroup.load();
    if (!group)
        return;
    // Looks for the highest index in all four lists of the group. With shapes at 0, 3 and 3, the
    // one at 0 goes to 4; one of those at 3 goes to 4 as well, since it shares its index. Calling
    // again for a shape that is already fFront and not exceeded leaves its number alone.
    int top = fZIndex;
    for (const TECShapeList* list : {&group->fMarkers, &group->fPois, &group->fLines, &group->fPolygones})
        for (const auto& shape : list->fItems)
            top = std::max(top, shape->fZIndex);
    if (top > fZIndex || group->fFront != this)
        fZIndex = top == fZIndex && group->fFront == this ? fZIndex : top + 1;
    group->fFront = this;
    Changed(true);
}

// An empty value counts as not set, so the group's default shows through, and a shape cannot hide
// a default by storing an empty text. The shape's lock is released before DefaultProperty() takes
// the group's list lock, so the two are not nested here.
QString TECShape::getProperty(const QString& aKey) const {
    QString value;
    {
        std::lock_guard guard(fLock);
        value = fProperties.getProperty(aKey);
    }
    if (value.isEmpty())
        if (const TECShapes* group = fGroup.load())
            return group->DefaultProperty(aKey);
    return value;
}

void TECShape::setProperty(const QString& aKey, const QString& aValue) {
    if (!OnMainThread("TECShape.setProperty",
                      [aKey, aValue](TECShape& aShape) { aShape.setProperty(aKey, aValue); }))
        return;
    bool changed = false;
    {
        std::lock_guard guard(fLock);
        changed = fProperties.setProperty(aKey, aValue);
    }
    // Sent after the lock is released, because the notice can run OnChange, and a handler reading
    // this shape's properties needs that lock.
    if (changed)
        Changed();
}

QString TECShape::getProperties() const {
    std::lock_guard guard(fLock);
    return fProperties.Properties();
}

void TECShape::setProperties(const QString& aText) {
    if (!OnMainThread("TECShape.setProperties", [aText](TECShape& aShape) { aShape.setProperties(aText); }))
        return;
    {
        std::lock_guard guard(fLock);
        fProperties.setProperties(aText);
    }
    // Sent on every call, unlike in setProperty(), which first asks whether the value differs.
    Changed();
}

void TECShape::Remove() {
    if (!OnMainThread("TECShape.Remove", [](TECShape& aShape) { aShape.Remove(); }))
        return;
    // The list may hold the last reference, so the shape can be gone when this returns; nothing
    // may touch it afterwards.
    if (TECShapes* group = fGroup.load())
        group->ListOf(fKind).Remove(this);
}

// ---- markers and POIs ----

TECShapeMarker::TECShapeMarker(TECShapes* aGroup, double aLatitude, double aLongitude)
    : TECShape(TECShapeKind::skMarker, aGroup) {
    // SetPosition() would not do here: weak_from_this() does not work yet inside a constructor,
    // and the list sends the notice itself when it appends the shape.
    StorePosition(aLatitude, aLongitude);
}

void TECShapeMarker::SetGraphic(const QImage& aImage, bool aOwns) {
    fGraphic = aImage;
    fOwnsGraphic = aOwns;
    Changed();
}

double TECShapeMarker::AnchorX() const {
    // Either of the two special values puts the anchor in the middle: a width of 32 gives 16. Any
    // other value is used as it is.
    return fXAnchor == -1 || fXAnchor == -7777 ? fWidth / 2.0 : fXAnchor;
}

double TECShapeMarker::AnchorY() const {
    return fYAnchor == -1 || fYAnchor == -7777 ? fHeight / 2.0 : fYAnchor;
}

TECShapePOI::TECShapePOI(TECShapes* aGroup, double aLatitude, double aLongitude)
    : TECShape(TECShapeKind::skPOI, aGroup) {
    StorePosition(aLatitude, aLongitude);
}

void TECShapePOI::StartFade(int aStartSize, int aMaxSize, int aStartOpacity) {
    fFadeStart = std::max(0, aStartSize);
    // Compared with the start size already clamped, so the maximum is never below it: 20 and 10
    // give 20 and 20.
    fFadeMax = std::max(fFadeStart, aMaxSize);
    fFadeOpacity = std::clamp(aStartOpacity, 0, 100);
    fFadePhase = 0;
    fFading = true;
    Changed();
}

void TECShapePOI::StopFade() {
    if (!fFading)
        return;
    fFading = false;
    fFadePhase = 0;
    Changed();
}

void TECShapePOI::AdvanceFade(double aFraction) {
    if (!fFading || !(aFraction > 0))
        return;
    // The phase wraps round within 0 to 1, with 1 itself excluded: 0.9 advanced by 0.3 gives 0.2.
    // The test above lets neither a negative step nor NaN reach it.
    fFadePhase = std::fmod(fFadePhase + aFraction, 1.0);
    Changed();
}

// ---- lines ----

TECShapeLine::TECShapeLine(TECShapes* aGroup, TECShapeKind aKind) : TECShape(aKind, aGroup) {}

// Defined here because deleting the group that fShapes holds needs the complete type of TECShapes.
TECShapeLine::~TECShapeLine() = default;

// Made at first use, so a line that is never edited carries no group of its own. It takes the
// line's name as it is at that moment.
TECShapes& TECShapeLine::Shapes() {
    if (!fShapes)
        fShapes = std::make_unique<TECShapes>(Name());
    return *fShapes;
}

void TECShapeLine::SetEditable(bool aValue) {
    if (fEditable == aValue)
        return;
    fEditable = aValue;
    for (TECShapePOI* handle : fHandles)
        Shapes().Pois().Remove(handle);
    fHandles.clear();
    if (fEditable) {
        const int count = Count();
        // The slots must exist before AskHandle() runs, since it reads and writes them by index;
        // fHandles then runs parallel to the points.
        fHandles.assign(static_cast<std::size_t>(count), nullptr);
        for (int i = 0; i < count; ++i)
            AskHandle(i);
    }
    if (OnEditableChange)
        OnEditableChange(this);
    Changed(true);
}

TECShapePOI* TECShapeLine::Handle(int aIndex) const {
    return aIndex >= 0 && aIndex < static_cast<int>(fHandles.size())
               ? fHandles[static_cast<std::size_t>(aIndex)]
               : nullptr;
}

// Offers the slot's handle to OnCreatePoint, which may put a POI of its own in its place. When the
// result is null or belongs to another group, a default one is made: 10 by 10, white, with a
// border in the line's colour. Whichever it is gets the point's position and index and is stored
// in the slot.
void TECShapeLine::AskHandle(int aIndex) {
    const TECLinePoint p = Point(aIndex);
    TECShapePOI* handle = fHandles[static_cast<std::size_t>(aIndex)];
    if (OnCreatePoint)
        OnCreatePoint(this, &Shapes(), handle, p.Latitude, p.Longitude, aIndex);
    TECShapePOI* old = fHandles[static_cast<std::size_t>(aIndex)];
    if (old && old != handle) // the program answered with a handle of its own
        Shapes().Pois().Remove(old);
    if (!handle || handle->getGroup() != &Shapes()) {
        handle = Shapes().Pois().AddPoi(p.Latitude, p.Longitude);
        handle->setWidth(10);
        handle->setHeight(10);
        handle->SetColor(0xFFFFFFFF);
        handle->SetBorderColor(Color());
        handle->SetBorderSize(2);
    }
    handle->SetPosition(p.Latitude, p.Longitude);
    handle->BoundPoint = aIndex;
    fHandles[static_cast<std::size_t>(aIndex)] = handle;
}

// BoundPoint must equal the slot's index, and an insertion or removal shifts every slot after it.
// Insert() calls this while the new slot is still null, hence the test.
void TECShapeLine::RenumberHandles() {
    for (std::size_t i = 0; i < fHandles.size(); ++i)
        if (fHandles[i])
            fHandles[i]->BoundPoint = static_cast<int>(i);
}

// The event gets the index the new point would have, before that point exists. A double click on
// segment 0, between points 0 and 1, therefore reports 1, and the old point 1 becomes 2.
void TECShapeLine::EditInsertAfter(int aSegment, double aLatitude, double aLongitude) {
    bool cancel = false;
    if (OnEditDblClick)
        OnEditDblClick(this, aSegment + 1, aLatitude, aLongitude, cancel);
    if (cancel)
        return;
    Insert(aSegment + 1, aLatitude, aLongitude);
}

void TECShapeLine::EditDeletePoint(int aIndex) {
    const TECLinePoint p = Point(aIndex);
    bool cancel = false;
    if (OnEditDblClick)
        OnEditDblClick(this, aIndex, p.Latitude, p.Longitude, cancel);
    if (!cancel)
        Delete(aIndex);
}

// Asks the handler first and moves the point only if it did not cancel. The result says whether
// the move went ahead.
bool TECShapeLine::EditDragPoint(int aIndex, double aLatitude, double aLongitude, bool aEnd) {
    bool cancel = false;
    const TOnEditPoint& event = aEnd ? OnEditDragEnd : OnEditDrag;
    if (event)
        event(this, aIndex, aLatitude, aLongitude, cancel);
    if (cancel)
        return false;
    MovePoint(aIndex, aLatitude, aLongitude);
    return true;
}

// Add() and Clear() hold their notice back while an update is open; the one sent when the count
// reaches zero stands for them all. A call without an open update does nothing.
void TECShapeLine::EndUpdate() {
    if (fUpdates.load() > 0 && --fUpdates == 0)
        Changed(true);
}

void TECShapeLine::PathChanged(TPathChange aChange, int aIndex) {
    // Stored before any notice goes out, so that a handler can read what happened and at which
    // index.
    LastPathChange = aChange;
    LastPathIndex = aIndex;
    Changed(true);
    if (OnShapePathChange && Ready() && !IsUpdating() && IsShapesMainThread())
        OnShapePathChange(this);
}

int TECShapeLine::Count() const {
    std::lock_guard guard(fPointsLock);
    return static_cast<int>(fPoints.size());
}

// Returns a copy made under the lock, which stays good when another thread changes the points. An
// index out of range gives a default point.
TECLinePoint TECShapeLine::Point(int aIndex) const {
    std::lock_guard guard(fPointsLock);
    if (aIndex < 0 || aIndex >= static_cast<int>(fPoints.size()))
        return {};
    return fPoints[static_cast<std::size_t>(aIndex)];
}

namespace {
TECLinePoint MakePoint(double aLatitude, double aLongitude, double aAltitude) {
    const QPointF world = LatLngToWorld(aLatitude, aLongitude);
    return {aLatitude, aLongitude, aAltitude, world.x(), world.y()};
}
} // namespace

void TECShapeLine::Add(double aLatitude, double aLongitude, double aAltitude) {
    {
        std::lock_guard guard(fPointsLock);
        fPoints.push_back(MakePoint(aLatitude, aLongitude, aAltitude));
    }
    // On another thread the point is stored but no handle is made and no notice sent; EndUpdate()
    // can send one, since the group passes it to the main thread. fPointsStamp stays as it was
    // because the existing points keep their places, whereas Insert(), Delete(), MovePoint(),
    // MoveBy() and Clear() raise it.
    if (!IsShapesMainThread())
        return;
    if (fEditable) {
        fHandles.push_back(nullptr);
        AskHandle(static_cast<int>(fHandles.size()) - 1);
    }
    if (!IsUpdating())
        Changed(true);
}

void TECShapeLine::Insert(int aIndex, double aLatitude, double aLongitude, double aAltitude) {
    int at = 0;
    {
        std::lock_guard guard(fPointsLock);
        // An index below 0 inserts at the start and one past the end appends. The clamped value is
        // kept for the handles and the notice, which need the place really used.
        at = std::clamp(aIndex, 0, static_cast<int>(fPoints.size()));
        fPoints.insert(fPoints.begin() + at, MakePoint(aLatitude, aLongitude, aAltitude));
        ++fPointsStamp;
    }
    if (!IsShapesMainThread())
        return;
    if (fEditable) {
        // An empty slot goes in first, so that renumbering already counts it and AskHandle() finds
        // it at its index.
        fHandles.insert(fHandles.begin() + at, nullptr);
        RenumberHandles();
        AskHandle(at);
    }
    PathChanged(TPathChange::pcAdd, at);
}

void TECShapeLine::Delete(int aIndex) {
    {
        std::lock_guard guard(fPointsLock);
        if (aIndex < 0 || aIndex >= static_cast<int>(fPoints.size()))
            return;
        fPoints.erase(fPoints.begin() + aIndex);
        ++fPointsStamp;
    }
    if (!IsShapesMainThread())
        return;
    if (fEditable && aIndex < static_cast<int>(fHandles.size())) {
        // The handle leaves its list before its slot is erased, as the slot holds the only pointer
        // by which to find it here.
        if (TECShapePOI* handle = fHandles[static_cast<std::size_t>(aIndex)])
            Shapes().Pois().Remove(handle);
        fHandles.erase(fHandles.begin() + aIndex);
        RenumberHandles();
    }
    PathChanged(TPathChange::pcDelete, aIndex);
}

void TECShapeLine::MovePoint(int aIndex, double aLatitude, double aLongitude) {
    {
        std::lock_guard guard(fPointsLock);
        if (aIndex < 0 || aIndex >= static_cast<int>(fPoints.size()))
            return;
        // A move carries only latitude and longitude, so the altitude is taken over from the old
        // point.
        const double altitude = fPoints[static_cast<std::size_t>(aIndex)].Altitude;
        fPoints[static_cast<std::size_t>(aIndex)] = MakePoint(aLatitude, aLongitude, altitude);
        ++fPointsStamp;
    }
    if (!IsShapesMainThread())
        return;
    if (TECShapePOI* handle = Handle(aIndex))
        handle->SetPosition(aLatitude, aLongitude);
    PathChanged(TPathChange::pcMove, aIndex);
}

void TECShapeLine::MoveBy(double aWorldDX, double aWorldDY) {
    if (!IsShapesMainThread())
        return; // only the user's drag moves a whole line
    std::vector<TLatLng> moved;
    {
        std::lock_guard guard(fPointsLock);
        moved.reserve(fPoints.size());
        ++fPointsStamp;
        for (TECLinePoint& p : fPoints) {
            // The shift is made in world coordinates, so every point moves by the same distance on
            // the map, which equal steps in degrees would not give. MakePoint() then derives the
            // world position again from the degrees, so the two agree.
            const TLatLng at = WorldToLatLng(QPointF(p.WorldX + aWorldDX, p.WorldY + aWorldDY));
            p = MakePoint(at.Latitude, at.Longitude, p.Altitude);
            moved.push_back(at);
        }
    }
    // The handles follow after the lock is released: SetPosition() sends notices, and a handler
    // may read the line's points.
    for (std::size_t i = 0; i < moved.size(); ++i)
        if (TECShapePOI* handle = Handle(static_cast<int>(i)))
            handle->SetPosition(moved[i].Latitude, moved[i].Longitude);
    Changed(true);
}

void TECShapeLine::Clear() {
    {
        std::lock_guard guard(fPointsLock);
        fPoints.clear();
        ++fPointsStamp;
    }
    if (fShapes && IsShapesMainThread()) {
        // Empties the line's whole group, including shapes the program put there. The handle
        // pointers must be dropped with it, as the POIs they point to may be freed.
        fShapes->Clear();
        fHandles.clear();
    }
    if (IsShapesMainThread() && !IsUpdating())
        Changed(true);
}

void TECShapeLine::GetBounds(double& aNELat, double& aNELng, double& aSWLat, double& aSWLng) const {
    std::lock_guard guard(fPointsLock);
    // An empty line gives four zeros. Otherwise points (1, 5) and (3, 2) give a north-east corner
    // of (3, 5) and a south-west corner of (1, 2).
    aNELat = aNELng = aSWLat = aSWLng = 0;
    if (fPoints.empty())
        return;
    aNELat = aSWLat = fPoints.front().Latitude;
    aNELng = aSWLng = fPoints.front().Longitude;
    for (const TECLinePoint& p : fPoints) {
        aNELat = std::max(aNELat, p.Latitude);
        aSWLat = std::min(aSWLat, p.Latitude);
        aNELng = std::max(aNELng, p.Longitude);
        aSWLng = std::min(aSWLng, p.Longitude);
    }
}

// Adds up the distances between neighbouring points, so fewer than two points give 0. The closing
// edge from the last point to the first is not counted.
double TECShapeLine::LengthKm() const {
    std::lock_guard guard(fPointsLock);
    double km = 0;
    for (std::size_t i = 1; i < fPoints.size(); ++i)
        km += DistanceKm(fPoints[i - 1].Latitude, fPoints[i - 1].Longitude, fPoints[i].Latitude,
                         fPoints[i].Longitude);
    return km;
}

// ---- labels ----

QString TLabelShape::TextOf(const TECShape& aShape, int aIndex) const {
    switch (LabelType) {
    case TLabelShapeType::ltHint:
        return aShape.Hint();
    case TLabelShapeType::ltDescription:
        return aShape.Description();
    case TLabelShapeType::ltProperty:
        return aShape.getProperty(LabelProperty);
    case TLabelShapeType::ltPosition: {
        const TLatLng p = aShape.Position();
        return QStringLiteral("%1, %2").arg(p.Latitude, 0, 'f', 5).arg(p.Longitude, 0, 'f', 5);
    }
    case TLabelShapeType::ltMask:
        return aShape.Name();
    case TLabelShapeType::ltIndexOf:
        return QString::number(aIndex);
    }
    return {};
}

// ---- lists ----

int TECShapeList::Count() const {
    std::shared_lock guard(fGroup->fListLock);
    return static_cast<int>(fItems.size());
}

// The shared_ptr keeps the shape alive after the lock is released, even if it is removed
// meanwhile. The bare pointer from Item() gives no such hold.
std::shared_ptr<TECShape> TECShapeList::ItemRef(int aIndex) const {
    std::shared_lock guard(fGroup->fListLock);
    if (aIndex < 0 || aIndex >= static_cast<int>(fItems.size()))
        return nullptr;
    return fItems[static_cast<std::size_t>(aIndex)];
}

TECShape* TECShapeList::Item(int aIndex) const {
    std::shared_lock guard(fGroup->fListLock);
    if (aIndex < 0 || aIndex >= static_cast<int>(fItems.size()))
        return nullptr;
    return fItems[static_cast<std::size_t>(aIndex)].get();
}

TECShapeMarker* TECShapeList::getMarker(int aIndex) const {
    return fKind == TECShapeKind::skMarker ? static_cast<TECShapeMarker*>(Item(aIndex)) : nullptr;
}

TECShapePOI* TECShapeList::getPoi(int aIndex) const {
    return fKind == TECShapeKind::skPOI ? static_cast<TECShapePOI*>(Item(aIndex)) : nullptr;
}

TECShapeLine* TECShapeList::getLine(int aIndex) const {
    return fKind == TECShapeKind::skLine || fKind == TECShapeKind::skPolygone
               ? static_cast<TECShapeLine*>(Item(aIndex))
               : nullptr;
}

// Copies the references, so a reader can walk the shapes without the lock and those removed
// meanwhile live until the copy goes.
TECShapeArray TECShapeList::ReadSnapshot() const {
    std::shared_lock guard(fGroup->fListLock);
    return fItems;
}

TECShapeArray TECShapeList::ReadSnapshot(int aFrom) const {
    std::shared_lock guard(fGroup->fListLock);
    // With five shapes, a start of 3 gives the last two, 9 gives none and a negative one gives
    // all.
    const auto from = static_cast<std::size_t>(std::clamp<qsizetype>(aFrom, 0, std::ssize(fItems)));
    return TECShapeArray(fItems.begin() + static_cast<std::ptrdiff_t>(from), fItems.end());
}

// Compares addresses only, one by one, so the time grows with the list; null gives -1.
int TECShapeList::IndexOf(const TECShape* aShape) const {
    std::shared_lock guard(fGroup->fListLock);
    for (std::size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].get() == aShape)
            return static_cast<int>(i);
    return -1;
}

TECShape* TECShapeList::Append(std::shared_ptr<TECShape> aShape) {
    TECShape* shape = aShape.get();
    {
        std::unique_lock guard(fGroup->fListLock);
        fItems.push_back(std::move(aShape));
    }
    // An addition touches no shape that was there: it is no entry of the group's touches.
    shape->fAddedAt = fGroup->fChanges + 1;
    // Changed() raises fChanges before comparing. With fChanges at 7 the new shape is stamped 8,
    // the counter becomes 8, and the match marks this as the shape's own addition.
    fGroup->Changed(true, shape->fAddedAt);
    return shape;
}

TECShapeMarker* TECShapeList::Add(double aLatitude, double aLongitude) {
    if (fKind == TECShapeKind::skPOI)
        return nullptr;
    return static_cast<TECShapeMarker*>(
        Append(std::make_shared<TECShapeMarker>(fGroup, aLatitude, aLongitude)));
}

TECShapePOI* TECShapeList::AddPoi(double aLatitude, double aLongitude) {
    return static_cast<TECShapePOI*>(Append(std::make_shared<TECShapePOI>(fGroup, aLatitude, aLongitude)));
}

TECShapeLine* TECShapeList::AddLine() {
    return static_cast<TECShapeLine*>(Append(std::make_shared<TECShapeLine>(fGroup, fKind)));
}

void TECShapeList::Delete(int aIndex) {
    std::shared_ptr<TECShape> gone; // freed after the lock, and only if no reader holds it
    {
        std::unique_lock guard(fGroup->fListLock);
        if (aIndex < 0 || aIndex >= static_cast<int>(fItems.size()))
            return;
        gone = std::move(fItems[static_cast<std::size_t>(aIndex)]);
        fItems.erase(fItems.begin() + aIndex);
    }
    // Someone may still hold the shape; without a group its later changes are no longer reported
    // here.
    gone->fGroup.store(nullptr);
    // fFront is a bare pointer and must not outlive the shape it names.
    if (fGroup->fFront == gone.get())
        fGroup->fFront = nullptr;
    fGroup->Changed(true);
}

bool TECShapeList::Remove(const TECShape* aShape) {
    const int index = IndexOf(aShape);
    if (index < 0)
        return false;
    Delete(index);
    return true;
}

void TECShapeList::Clear() {
    std::vector<std::shared_ptr<TECShape>> gone;
    {
        std::unique_lock guard(fGroup->fListLock);
        // Swapped out so that the shapes are freed after the lock is released, as in Delete().
        gone.swap(fItems);
    }
    for (const auto& shape : gone)
        shape->fGroup.store(nullptr);
    fGroup->fFront = nullptr;
    fGroup->Changed(true);
}

void TECShapeList::SetVisible(bool aValue) {
    if (fVisible == aValue) // nothing to draw again (a layer's load ends by showing what shows)
        return;
    fVisible = aValue;
    fGroup->Changed(true);
}

// ---- groups ----

TECShapes::TECShapes(const QString& aName)
    : fName(aName), fMarkers(this, TECShapeKind::skMarker), fPois(this, TECShapeKind::skPOI),
      fLines(this, TECShapeKind::skLine), fPolygones(this, TECShapeKind::skPolygone) {}

TECShapes::~TECShapes() {
    // Comes first: calls still waiting in the mailbox hold a bare pointer to this group and run
    // only while this token lives. Shapes held elsewhere then lose their group pointer, which
    // would otherwise dangle.
    fAlive.reset();
    OnChange = nullptr;
    OnUpdated = nullptr;
    for (TECShapeList* list : {&fMarkers, &fPois, &fLines, &fPolygones})
        for (const auto& shape : list->fItems)
            shape->fGroup.store(nullptr);
}

TECShapeList& TECShapes::ListOf(TECShapeKind aKind) {
    switch (aKind) {
    case TECShapeKind::skMarker:
        return fMarkers;
    case TECShapeKind::skPOI:
        return fPois;
    case TECShapeKind::skLine:
        return fLines;
    case TECShapeKind::skPolygone:
        return fPolygones;
    }
    return fMarkers;
}

TECShapePolygone* TECShapes::AddPolygone() {
    return fPolygones.AddLine();
}

// Keeps Added rising along with At: a touch of an earlier shape covers later entries with the same
// or a higher stamp, so they go. With entries 10/3 and 12/8 and a mark at 11, a touch 15/5 drops
// 12/8 and leaves 10/3 and 15/5.
void TECShapes::TTouches::Note(std::uint64_t aAt, std::uint64_t aAdded, std::uint64_t aMarked) {
    while (!Entries.empty() && Entries.back().Added >= aAdded)
        Entries.pop_back();
    // Nothing was made from the group since the last entry: no mark lies between the two, so
    // one entry with the lower shape stands for both.
    if (!Entries.empty() && Entries.back().At > aMarked) {
        Entries.back().At = aAt;
        return;
    }
    Entries.push_back({aAt, aAdded});
    constexpr std::size_t cMost = 64;
    if (Entries.size() > cMost) { // the oldest two as one, on the safe side: more is made again
        Entries[1].Added = Entries[0].Added;
        Entries.erase(Entries.begin());
    }
}

// Gives the lowest stamp touched after aMark. As both numbers rise, the first entry past the mark
// is enough: with 10/3 and 15/5, a mark of 9 gives 3 and a mark of 11 gives 5. The largest 64-bit
// value means nothing was touched.
std::uint64_t TECShapes::TTouches::Since(std::uint64_t aMark) const {
    const auto after =
        std::upper_bound(Entries.begin(), Entries.end(), aMark,
                         [](std::uint64_t aValue, const TTouch& aTouch) { return aValue < aTouch.At; });
    return after == Entries.end() ? ~0ull : after->Added;
}

void TECShapes::Changed(bool aStructural, std::uint64_t aAdded) {
    if (!IsShapesMainThread()) {
        // A line rebuilt by the routing thread: the repaint is asked for on the main thread.
        std::weak_ptr<int> alive = fAlive;
        PostToMain([this, alive, aStructural, aAdded] {
            if (alive.lock())
                Changed(aStructural, aAdded);
        });
        return;
    }
    ++fChanges;
    if (aStructural)
        ++fRevision;
    if (aAdded != fChanges) { // not the addition of that shape itself
        // The first record takes every such change, the second only structural ones, so work that
        // depends on structure alone is not called out of date by a new opacity.
        fTouches[0].Note(fChanges, aAdded, fMarked);
        if (aStructural)
            fTouches[1].Note(fChanges, aAdded, fMarked);
    }
    // The counters and touches above are kept up during an update too; only the notice waits, and
    // many changes end in a single OnChange.
    if (fUpdates > 0) {
        fChangedInside = true;
        return;
    }
    if (OnChange)
        OnChange();
}

void TECShapes::Clear() {
    if (!IsShapesMainThread()) {
        WarnOnce("TECShapes.Clear");
        std::weak_ptr<int> alive = fAlive;
        PostToMain([this, alive] {
            if (alive.lock())
                Clear();
        });
        return;
    }
    // Each list reports its own clearing; the update turns the four notices into one.
    BeginUpdate();
    for (TECShapeList* list : {&fMarkers, &fPois, &fLines, &fPolygones})
        list->Clear();
    EndUpdate();
}

// Frees at most aCount shapes and returns whether any are left, so a large group can be taken down
// in slices. With 30 polygones and 200 lines, a count of 100 takes all 30 and then 70 lines. From
// the first call on, posted changes are dropped, and no notice is sent for what goes.
bool TECShapes::FreeSomeShapes(int aCount) {
    fAlive.reset();
    fClusters.reset(); // it holds every marker as well
    fFront = nullptr;
    for (TECShapeList* list : {&fPolygones, &fLines, &fPois, &fMarkers}) {
        if (aCount <= 0)
            break;
        std::vector<std::shared_ptr<TECShape>> gone; // freed after the lock
        {
            std::unique_lock guard(fListLock);
            // Taken from the end, so that no remaining shape has to be shifted.
            const auto count = std::min(list->fItems.size(), static_cast<std::size_t>(aCount));
            const auto from = list->fItems.end() - static_cast<std::ptrdiff_t>(count);
            gone.assign(std::make_move_iterator(from), std::make_move_iterator(list->fItems.end()));
            list->fItems.erase(from, list->fItems.end());
        }
        for (const auto& shape : gone)
            shape->fGroup.store(nullptr);
        aCount -= static_cast<int>(gone.size());
    }
    std::shared_lock guard(fListLock);
    return !(fMarkers.fItems.empty() && fPois.fItems.empty() && fLines.fItems.empty() &&
             fPolygones.fItems.empty());
}

void TECShapes::BeginUpdate() {
    ++fUpdates;
}

// Updates nest, and only the outermost end sends the notice; aForce closes all levels at once. The
// flag is cleared before the handler runs, so an update opened inside OnChange starts afresh. If
// nothing changed, neither handler is called.
void TECShapes::EndUpdate(bool aForce) {
    if (fUpdates == 0)
        return;
    fUpdates = aForce ? 0 : fUpdates - 1;
    if (fUpdates == 0 && fChangedInside) {
        fChangedInside = false;
        if (OnChange)
            OnChange();
        if (OnUpdated && IsShapesMainThread())
            OnUpdated();
    }
}

void TECShapes::setVisible(bool aValue) {
    if (!IsShapesMainThread()) {
        // The notices switched from a scan thread reach here through the program's handler.
        WarnOnce("TECShapes.setVisible");
        std::weak_ptr<int> alive = fAlive;
        PostToMain([this, alive, aValue] {
            if (alive.lock())
                setVisible(aValue);
        });
        return;
    }
    if (fVisible == aValue)
        return;
    fVisible = aValue;
    Changed(true);
}

void TECShapes::setOpacity(int aPercent) {
    fOpacity = std::clamp(aPercent, 0, 100);
    Changed();
}

void TECShapes::setClusterable(bool aValue) {
    fClusterable = aValue;
    // Called only to have the manager made, so it exists before the notice goes out.
    ClusterManager();
    Changed(true);
}

TECClusterManager& TECShapes::ClusterManager() {
    if (!fClusters)
        fClusters = std::make_unique<TECClusterManager>(this);
    return *fClusters;
}

QString TECShapes::DefaultProperty(const QString& aKey) const {
    // The list lock guards the defaults as well, since getProperty() may get here from any thread.
    std::shared_lock guard(fListLock);
    return fDefaults.getProperty(aKey);
}

bool TECShapes::ShowsAt(const TECShapeList& aList, double aZoom) const {
    if (!fVisible || !aList.Visible())
        return false;
    // The narrower range wins: a group shown from 3 to 18 and a list from 10 to 20 show together
    // from 10 to 18.
    const int minZoom = std::max(fMinZoom, aList.MinZoom());
    const int maxZoom = std::min(fMaxZoom, aList.MaxZoom());
    // Limits are whole levels, so 18.7 still counts as 18. The small addition makes a zoom that
    // rounding left just under 12 count as 12.
    const double zoom = std::floor(aZoom + 1e-9);
    return zoom >= minZoom && zoom <= maxZoom;
}

double TECShapes::DrawnScale(TECShape& aShape) const {
    double scale = aShape.Scale();
    // The handler gets the shape's own scale and may replace it; the result is returned for this
    // call and not stored in the shape.
    if (OnGetScale)
        OnGetScale(&aShape, scale);
    return scale;
}

// Runs aStyle on each marker inside one update, so all its changes give one notice. The loop goes
// over the list itself, not a copy, so aStyle must not add or remove markers of this group.
void TECShapes::ForEachMarker(const std::function<void(TECShapeMarker&)>& aStyle) {
    BeginUpdate();
    for (const auto& shape : fMarkers.fItems)
        aStyle(static_cast<TECShapeMarker&>(*shape));
    EndUpdate();
}
