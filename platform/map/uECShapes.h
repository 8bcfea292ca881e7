#pragma once

// Shape groups of the chart component: a named group (TECShapes) holds four lists of shapes
// (markers, points of interest, lines, polygons) that the chart draws together, with a free
// data slot for the object that styles the group (the layer's group settings, a note
// collection, the notices). This library holds the shapes' data only; the chart control
// draws them (TECShapesLayer in the view library).
//
// Threads. All changes are made on the main thread. Other threads (route scans, summaries)
// may read a group's lists, the positions and the property texts at any time:
//  - each group guards its lists with a read-write lock: Count and getMarker(i) take it for
//    the read, and ReadSnapshot() copies a list under it into shared pointers, which keep the
//    shapes alive however long the reader needs them (a removed shape is freed when its last
//    holder lets go, never under a reader);
//  - a shape's position and property text sit behind the shape's own small lock;
//  - a change asked from another thread is not made there: it is queued to the main thread,
//    which makes it if the shape still exists, and logged once per kind of change.
// A line's points may also be rebuilt by the routing thread between Lock and Unlock; painting
// only try-locks a line and skips it while it is locked or not Ready.

#include "uECMapTypes.h"
#include "uECPropertyValue.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <type_traits>
#include <vector>

class QObject;
class TObject; // the data and item slots hold any object of the program; never freed here
class TECShapes;
class TECShapeList;
class TECCanvas;
class TECClusterManager;

enum class TECShapeKind { skMarker, skPOI, skLine, skPolygone };

class TECShape;
using TOnShapeEvent = std::function<void(TECShape* aShape)>;
// Around drawing a shape: the box in control pixels (position − anchor × scale, size × scale).
using TOnDrawShape = std::function<void(TECCanvas& aCanvas, QRectF& aRect, TECShape* aShape)>;
using TOnOwnerDraw = std::function<void(TECCanvas& aCanvas, const QRectF& aRect, TECShape* aShape)>;

// A shape's draw hook: a TOnDrawShape that counts its assignments. Hooks are set as plain
// fields, with no change notice to the group; the painter keeps a short drawing record for each
// marker without hooks and draws from it without reading the marker, so it must learn when any
// hook was set or cleared after the record was made. One count for the whole program does: a
// hook set anywhere has every record made again, and hooks are set seldom (when a layer loads).
class TECDrawHook {
public:
    TECDrawHook() = default;
    TECDrawHook(const TECDrawHook&) = delete;
    TECDrawHook& operator=(const TECDrawHook& aOther) { return Set(aOther.fHook); }
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, TECDrawHook>) TECDrawHook& operator=(F&& aHook) {
        return Set(TOnDrawShape(std::forward<F>(aHook)));
    }
    explicit operator bool() const { return static_cast<bool>(fHook); }
    operator const TOnDrawShape&() const { return fHook; }
    void operator()(TECCanvas& aCanvas, QRectF& aRect, TECShape* aShape) const {
        fHook(aCanvas, aRect, aShape);
    }
    // Grows whenever a draw hook of any shape is assigned.
    static std::uint64_t Assignments() { return sAssignments.load(std::memory_order_relaxed); }

private:
    TECDrawHook& Set(TOnDrawShape aHook) {
        fHook = std::move(aHook);
        sAssignments.fetch_add(1, std::memory_order_relaxed);
        return *this;
    }
    TOnDrawShape fHook;
    static inline std::atomic<std::uint64_t> sAssignments{0};
};
// While the user drags a shape; Sender is the map control, aCancel refuses the step (or the drag).
using TOnShapeDragEvent = std::function<void(QObject* Sender, TECShape* aItem, bool& aCancel)>;

// True on the thread of the application object (or when there is none yet).
bool IsShapesMainThread();

class TECShape : public std::enable_shared_from_this<TECShape> {
public:
    TECShape(const TECShape&) = delete;
    TECShape& operator=(const TECShape&) = delete;
    virtual ~TECShape() = default;

    TECShapeKind Kind() const { return fKind; }
    QString ClassName() const;
    int Id() const { return fId; }
    TECShapes* getGroup() const { return fGroup.load(); }

    QString Name() const { return fName; }
    void SetName(const QString& aValue) {
        fName = aValue;
        Changed();
    }
    QString Description() const { return fDescription; }
    void SetDescription(const QString& aValue) {
        fDescription = aValue;
        Changed();
    }
    QString Hint() const { return fHint; }
    void SetHint(const QString& aValue) { fHint = aValue; }
    // The hint shows as a tooltip while this is on and the group's ShowHint is on.
    bool ShowHint() const { return fShowHint; }
    void SetShowHint(bool aValue) { fShowHint = aValue; }

    // Position of markers and POIs; readable from any thread.
    double Latitude() const;
    double Longitude() const;
    TLatLng Position() const;
    void SetPosition(double aLatitude, double aLongitude);
    // The position in world units (see uECProjection.h), main thread.
    double WorldX() const { return fWorldX; }
    double WorldY() const { return fWorldY; }

    bool Visible() const { return fVisible; }
    void SetVisible(bool aValue);
    bool Clickable() const { return fClickable; }
    void SetClickable(bool aValue) { fClickable = aValue; }
    bool Draggable() const { return fDraggable; }
    void SetDraggable(bool aValue) { fDraggable = aValue; }
    int Opacity() const { return fOpacity; }
    void SetOpacity(int aPercent);
    int ZIndex() const { return fZIndex; }
    void SetZIndex(int aValue);
    void BringToFront();
    double Scale() const { return fScale; }
    void SetScale(double aValue) {
        fScale = aValue > 0 ? aValue : 1;
        Changed();
    }
    bool Selected() const { return fSelected; }
    void SetSelected(bool aValue) {
        fSelected = aValue;
        Changed();
    }
    bool Hover() const { return fHover; } // the mouse is over the shape
    void SetHover(bool aValue) { fHover = aValue; }
    bool EnabledHover() const { return fEnabledHover; }
    void SetEnabledHover(bool aValue) { fEnabledHover = aValue; }

    std::uint32_t Color() const { return fColor; }
    void SetColor(std::uint32_t aValue) {
        fColor = aValue;
        Changed();
    }
    std::uint32_t HoverColor() const { return fHoverColor; }
    void SetHoverColor(std::uint32_t aValue) { fHoverColor = aValue; }
    std::uint32_t BorderColor() const { return fBorderColor; }
    void SetBorderColor(std::uint32_t aValue) {
        fBorderColor = aValue;
        Changed();
    }
    int BorderSize() const { return fBorderSize; }
    void SetBorderSize(int aValue) {
        fBorderSize = aValue;
        Changed();
    }
    std::uint32_t HoverBorderColor() const { return fHoverBorderColor; }
    void SetHoverBorderColor(std::uint32_t aValue) { fHoverBorderColor = aValue; }
    // The colours hover returns to.
    void SaveState() {
        fSavedColor = fColor;
        fSavedBorderColor = fBorderColor;
    }

    TObject* getItem() const { return fItem; }
    void setItem(TObject* aValue) { fItem = aValue; }
    TObject* TagObject() const { return fTagObject; }
    void SetTagObject(TObject* aValue) { fTagObject = aValue; }
    std::int64_t Tag() const { return fTag; }
    void SetTag(std::int64_t aValue) { fTag = aValue; }

    // Property text; readable from any thread. An empty value falls back to the group's
    // default property of that key.
    QString getProperty(const QString& aKey) const;
    void setProperty(const QString& aKey, const QString& aValue);
    QString getProperties() const;
    void setProperties(const QString& aText);

    void Update() { Changed(); }
    void Remove(); // from its group and the map; the object lives on while someone holds it
    // The group's Changes() value when the shape joined it (0: not in a group yet); grows along
    // each list, which only ever appends.
    std::uint64_t AddedAt() const { return fAddedAt; }
    std::weak_ptr<TECShape> WeakRef() { return weak_from_this(); }

    TOnShapeEvent OnShapeClick, OnShapeDblClick, OnShapeRightClick, OnShapeMouseOver, OnShapeMouseOut,
        OnShapeMouseDown, OnShapeMouseUp, OnShapeLongPress;
    TECDrawHook OnShapeBeforeDraw, OnShapeAfterDraw;
    // Dragging by the user (see TECMapShapes): OnShapeDrag once when a drag starts (cancel
    // refuses it), OnShapeMove after every step with the shape at its new place (cancel puts
    // it back where the step began), OnShapeDragEnd with the shape as Sender on release.
    TOnShapeDragEvent OnShapeDrag, OnShapeMove;
    TOnShapeEvent OnShapeDragEnd;

protected:
    TECShape(TECShapeKind aKind, TECShapes* aGroup);
    void Changed(bool aStructural = false);
    void StorePosition(double aLatitude, double aLongitude); // no thread check, no notice
    // On the main thread: true, go on. Elsewhere: queues aRetry (run only if the shape still
    // exists), logs aWhere once and returns false.
    bool OnMainThread(const char* aWhere, std::function<void(TECShape&)> aRetry);

    friend class TECShapeList;
    friend class TECShapes;

private:
    TECShapeKind fKind;
    int fId;
    std::atomic<TECShapes*> fGroup; // cleared when the shape leaves its group
    QString fName, fDescription, fHint;
    mutable std::mutex fLock; // position and property text against reader threads
    double fLatitude = 0, fLongitude = 0;
    double fWorldX = 0.5, fWorldY = 0.5;
    TPropertyValue fProperties;
    bool fVisible = true, fClickable = true, fDraggable = false, fSelected = false, fHover = false,
         fEnabledHover = true, fShowHint = true;
    int fOpacity = 100;
    int fZIndex = 0;
    double fScale = 1;
    std::uint32_t fColor = cDefaultShapeColor, fHoverColor = 0xFFFFA500, fBorderColor = 0xFF000000,
                  fHoverBorderColor = 0xFFFFFFFF, fSavedColor = cDefaultShapeColor,
                  fSavedBorderColor = 0xFF000000;
    int fBorderSize = 1;
    TObject* fItem = nullptr;
    TObject* fTagObject = nullptr;
    std::int64_t fTag = 0;
    std::uint64_t fAddedAt = 0;
};

class TECShapeMarker : public TECShape {
public:
    TECShapeMarker(TECShapes* aGroup, double aLatitude, double aLongitude);
    // The stand-alone form the model's tests use: a marker outside any group.
    TECShapeMarker(double aLatitude, double aLongitude) : TECShapeMarker(nullptr, aLatitude, aLongitude) {}

    // The picture; an owned one is freed with the marker or when replaced, a shared one never
    // (QImage shares its pixels, so both come down to holding a copy).
    const QImage& Graphic() const { return fGraphic; }
    void SetGraphic(const QImage& aImage, bool aOwns = true);
    bool OwnsGraphic() const { return fOwnsGraphic; }
    int Width() const { return fWidth; }
    void setWidth(int aValue) {
        fWidth = aValue;
        Changed();
    }
    int Height() const { return fHeight; }
    void setHeight(int aValue) {
        fHeight = aValue;
        Changed();
    }
    // Pixel of the picture on the position; −1 or −7777 mean "not set": the centre.
    int XAnchor() const { return fXAnchor; }
    void setXAnchor(int aValue) {
        fXAnchor = aValue;
        Changed();
    }
    int YAnchor() const { return fYAnchor; }
    void setYAnchor(int aValue) {
        fYAnchor = aValue;
        Changed();
    }
    double AnchorX() const; // resolved, in picture pixels
    double AnchorY() const;
    QRect HitBox() const { return fHitBox; } // empty: the whole picture box
    void SetHitBox(const QRect& aValue) { fHitBox = aValue; }
    TECStyleIcon StyleIcon() const { return fStyleIcon; }
    void setStyleIcon(TECStyleIcon aValue) {
        fStyleIcon = aValue;
        Changed();
    }
    int Angle() const { return fAngle; }
    void setAngle(int aDegrees) {
        fAngle = aDegrees;
        Changed();
    }
    bool Rotation() const { return fRotation; }
    void SetRotation(bool aValue) {
        fRotation = aValue;
        Changed();
    }
    bool Clusterable() const { return fClusterable; }
    void SetClusterable(bool aValue) {
        fClusterable = aValue;
        Changed(true);
    }

    int IconId = -1, HoverIconId = -1;
    QString FileName;
    bool FontBold = false, FontItalic = false;
    int FontSize = 10;
    QString FontFamily;
    bool Focusable = true;
    double Altitude = -9999;
    QString Address;
    bool FitBounds = false;
    double BoundNorth = 0, BoundSouth = 0, BoundEast = 0, BoundWest = 0;
    double Time = 0;
    TOnOwnerDraw OnOwnerDraw;
    std::uint64_t ClusterStamp = 0; // the cluster build that took this marker in

private:
    QImage fGraphic;
    bool fOwnsGraphic = true;
    int fWidth = 16, fHeight = 16, fXAnchor = -1, fYAnchor = -1;
    QRect fHitBox;
    TECStyleIcon fStyleIcon = TECStyleIcon::si3D;
    int fAngle = 0;
    bool fRotation = false;
    bool fClusterable = true;
};

class TECShapePOI : public TECShape {
public:
    TECShapePOI(TECShapes* aGroup, double aLatitude, double aLongitude);
    TPOIShape POIShape() const { return fShape; }
    void SetPOIShape(TPOIShape aValue) {
        fShape = aValue;
        Changed();
    }
    int Width() const { return fWidth; }
    void setWidth(int aValue) {
        fWidth = aValue;
        Changed();
    }
    int Height() const { return fHeight; }
    void setHeight(int aValue) {
        fHeight = aValue;
        Changed();
    }
    bool UnitPixel() const { return fUnitPixel; } // off: width and height are metres
    void SetUnitPixel(bool aValue) {
        fUnitPixel = aValue;
        Changed();
    }
    TPenStyle PenStyle() const { return fPenStyle; }
    void SetPenStyle(TPenStyle aValue) {
        fPenStyle = aValue;
        Changed();
    }
    int Angle() const { return fAngle; }
    void setAngle(int aDegrees) {
        fAngle = aDegrees;
        Changed();
    }
    QString Text; // poiText
    int FontSize = 10;
    QString FontFamily;
    bool FontBold = false, FontItalic = false;
    TOnOwnerDraw OnOwnerDraw;
    int BoundPoint = -1; // the line point this handle moves (line editing)

    // A repeating pulse: the POI is drawn growing from aStartSize to aMaxSize pixels while its
    // opacity falls from aStartOpacity (percent) to nothing, then starts again. The map steps it
    // while the POI is shown and leaves it still while it is not.
    void StartFade(int aStartSize, int aMaxSize, int aStartOpacity);
    void StopFade();
    bool Fading() const { return fFading; }
    int FadeStartSize() const { return fFadeStart; }
    int FadeMaxSize() const { return fFadeMax; }
    int FadeStartOpacity() const { return fFadeOpacity; }
    double FadePhase() const { return fFadePhase; } // 0 … 1 through one pulse
    void AdvanceFade(double aFraction);             // by a part of one pulse; wraps
    double FadeSize() const { return fFadeStart + (fFadeMax - fFadeStart) * fFadePhase; }
    double FadeOpacity() const { return fFadeOpacity * (1 - fFadePhase) / 100.0; } // 0 … 1

private:
    bool fFading = false;
    int fFadeStart = 4, fFadeMax = 100, fFadeOpacity = 90;
    double fFadePhase = 0;
    TPOIShape fShape = TPOIShape::poiEllipse;
    int fWidth = 10, fHeight = 10;
    bool fUnitPixel = true;
    TPenStyle fPenStyle = TPenStyle::psSolid;
    int fAngle = 0;
};

struct TECLinePoint {
    double Latitude = 0, Longitude = 0, Altitude = -9999;
    double WorldX = 0.5, WorldY = 0.5; // kept so that painting a long line needs no projection
};

// Lines and polygons: a point list guarded by the line's own lock (Lock/Unlock), which the
// routing thread holds while it rebuilds a route; painting try-locks it.
class TECShapeLine : public TECShape {
public:
    TECShapeLine(TECShapes* aGroup, TECShapeKind aKind = TECShapeKind::skLine);
    ~TECShapeLine() override;

    void Lock() const { fPointsLock.lock(); }
    void Unlock() const { fPointsLock.unlock(); }
    bool TryLock() const { return fPointsLock.try_lock(); }
    bool Ready() const { return fReady.load(); }
    void SetReady(bool aValue) {
        fReady.store(aValue);
        Changed();
    }
    void BeginUpdate() { ++fUpdates; }
    void EndUpdate();
    bool IsUpdating() const { return fUpdates.load() > 0; }

    int Count() const;
    TECLinePoint Point(int aIndex) const;                                    // zeros when out of range
    void Add(double aLatitude, double aLongitude, double aAltitude = -9999); // O(1) amortised
    void Insert(int aIndex, double aLatitude, double aLongitude, double aAltitude = -9999);
    void Delete(int aIndex);
    void MovePoint(int aIndex, double aLatitude, double aLongitude);
    // Every point (and handle) moved by the same distance in world units: the whole line dragged.
    void MoveBy(double aWorldDX, double aWorldDY);
    void Clear();
    // The points as they are, for painting under TryLock (no copy of the list itself).
    const std::vector<TECLinePoint>& PointsLocked() const { return fPoints; }
    // Grows with every change of the points other than an Add at the end (read it under the
    // lock too): what was worked out from the first points still holds while it stays.
    std::uint64_t PointsStampLocked() const { return fPointsStamp; }
    // North-east and south-west corners of the points; all zero when empty.
    void GetBounds(double& aNELat, double& aNELng, double& aSWLat, double& aSWLng) const;
    double LengthKm() const;

    int Weight() const { return fWeight; }
    void SetWeight(int aValue) {
        fWeight = aValue;
        Changed();
    }
    TPenStyle PenStyle() const { return fPenStyle; }
    void SetPenStyle(TPenStyle aValue) {
        fPenStyle = aValue;
        Changed();
    }
    std::vector<double> DashPattern; // psUserStyle: lengths in line widths
    TECLineType LineType = TECLineType::ltStraight;
    bool ShowDirection = false; // arrows along the line
    bool ShowText = false;

    // Polygons.
    std::uint32_t FillColor = cDefaultShapeColor;
    int FillOpacity = 50;
    TBrushStyle BrushStyle = TBrushStyle::bsSolid;

    // The markers and POIs that belong to the line (end markers, course arrow).
    TECShapes& Shapes();

    int HoveredSegment = -1;
    TPathChange LastPathChange = TPathChange::pcNone;
    int LastPathIndex = -1;
    TOnShapeEvent OnShapePathChange;

    // Editing with handles: a POI in the line's own group per point, bound to its index.
    // Switching on asks OnCreatePoint for every point (the answer may restyle the handle
    // given, or put one of its own in the group); no answer gives a round handle.
    using TOnCreatePoint = std::function<void(TECShapeLine* Sender, TECShapes* aGroup, TECShapePOI*& aPoint,
                                              double aLatitude, double aLongitude, int aIndex)>;
    using TOnEditPoint = std::function<void(TECShapeLine* Sender, int aIndex, double aLatitude,
                                            double aLongitude, bool& aCancel)>;
    bool Editable() const { return fEditable; }
    void SetEditable(bool aValue);
    TECShapePOI* Handle(int aIndex) const; // the handle of a point while editing
    // The user's edits (the map's mouse handling calls these).
    void EditInsertAfter(int aSegment, double aLatitude, double aLongitude); // double click on a segment
    void EditDeletePoint(int aIndex);                                        // double click on a point
    bool EditDragPoint(int aIndex, double aLatitude, double aLongitude, bool aEnd);
    TOnCreatePoint OnCreatePoint;
    TOnEditPoint OnEditDblClick, OnEditDrag, OnEditDragEnd;
    TOnShapeEvent OnEditableChange;
    bool HasShapes() const { return fShapes != nullptr; }

private:
    void PathChanged(TPathChange aChange, int aIndex);
    void AskHandle(int aIndex);
    void RenumberHandles();

    bool fEditable = false;
    std::vector<TECShapePOI*> fHandles; // in the line's own group, by point index

    mutable std::recursive_mutex fPointsLock;
    std::vector<TECLinePoint> fPoints;
    std::uint64_t fPointsStamp = 0;
    std::atomic<bool> fReady{true};
    std::atomic<int> fUpdates{0};
    int fWeight = 3;
    TPenStyle fPenStyle = TPenStyle::psSolid;
    std::unique_ptr<TECShapes> fShapes;
};

using TECShapePolygone = TECShapeLine;
using TECShapeArray = std::vector<std::shared_ptr<TECShape>>;

// The label drawn beside each shape of one list.
class TLabelShape {
public:
    TLabelShapeAlign Align = TLabelShapeAlign::laRight;
    TLabelShapeType LabelType = TLabelShapeType::ltDescription;
    QString LabelProperty;
    TLabelShowOnly ShowOnlyIf = TLabelShowOnly::lsoAll;
    TLabelShapeStyle Style = TLabelShapeStyle::lsRectangle;
    TLabelShapeColorType ColorType = TLabelShapeColorType::lcColor;
    TLabelShapeRotation Rotation = TLabelShapeRotation::lsrNoRotation;
    std::uint32_t Color = 0xFFFFFFFF, BorderColor = 0xFF000000, FontColor = 0xFF000000;
    int BorderSize = 1;
    bool FontBold = false, FontItalic = false;
    int FontSize = 9;
    QString FontFamily;
    bool ShadowText = false;
    int ShadowTextOffset = 1;
    int Margin = 2, MaxWidth = 0, MaxShow = 0; // 0: no limit
    bool Transparent = false;
    double Scale = 1;
    bool Visible = false;
    int MinZoom = 0, MaxZoom = 30;

    // Enumerations come from stored ordinals: out of range is clamped.
    void setAlign(int aOrdinal) {
        Align = EnumFromOrdinal<TLabelShapeAlign, TLabelShapeAlign::laCenter>(aOrdinal);
    }
    void setLabelType(int aOrdinal) {
        LabelType = EnumFromOrdinal<TLabelShapeType, TLabelShapeType::ltIndexOf>(aOrdinal);
    }
    void setShowOnlyIf(int aOrdinal) {
        ShowOnlyIf = EnumFromOrdinal<TLabelShowOnly, TLabelShowOnly::lsoEdited>(aOrdinal);
    }
    void setStyle(int aOrdinal) {
        Style = EnumFromOrdinal<TLabelShapeStyle, TLabelShapeStyle::lsTransparent>(aOrdinal);
    }
    void setColorType(int aOrdinal) {
        ColorType = EnumFromOrdinal<TLabelShapeColorType, TLabelShapeColorType::lcContrasting>(aOrdinal);
    }
    void setRotation(int aOrdinal) {
        Rotation = EnumFromOrdinal<TLabelShapeRotation, TLabelShapeRotation::lsrHideRotation>(aOrdinal);
    }
    // The text for one shape (index: its place in the list).
    QString TextOf(const TECShape& aShape, int aIndex) const;
};

// One line of the marker text form read into plain values. Reading needs no shape and no
// main thread, so a large marker text can be read on a worker and only turned into markers
// on the main thread (TECShapeList::AddMarkers).
struct TECMarkerRecord {
    QString Name, Description, Properties, Address, Hint, FileName, FontFamily;
    double Latitude = -1, Longitude = -1, Altitude = -9999, Scale = 1, Time = 0;
    double BoundNorth = -1, BoundSouth = -1, BoundEast = -1, BoundWest = -1;
    int Width = 16, Height = 16, ZIndex = 0, Opacity = 100, Angle = 0, XAnchor = -7777, YAnchor = -7777;
    int IconId = -1, HoverIconId = -1, FontSize = 10;
    std::int64_t Tag = 0;
    std::uint32_t Color = cDefaultShapeColor, HoverColor = 0;
    bool HasHoverColor = false, Clickable = true, Draggable = false, Visible = true, Rotation = false,
         Focusable = true, FitBounds = false, Clusterable = true, FontBold = false, EnabledHover = true;
    TECStyleIcon StyleIcon = TECStyleIcon::si3D;
};
// Any thread; an unreadable line gives the defaults of the form. aWhole (when given) tells
// whether the line was one whole marker: of the entry form throughout, ended by its ";", and
// with a position that reads as two reals.
TECMarkerRecord ReadMarkerRecord(const QString& aLine, bool* aWhole = nullptr);
void ApplyMarkerRecord(TECShapeMarker& aMarker, const TECMarkerRecord& aRecord);

// One list of a group: shapes of one kind, owned through shared pointers, in the order added.
class TECShapeList {
public:
    TECShapeList(TECShapes* aGroup, TECShapeKind aKind) : fGroup(aGroup), fKind(aKind) {}
    TECShapeList(const TECShapeList&) = delete;
    TECShapeList& operator=(const TECShapeList&) = delete;

    int Count() const;                // any thread
    TECShape* Item(int aIndex) const; // any thread; the pointer stays valid on the main thread
    std::shared_ptr<TECShape> ItemRef(int aIndex) const; // any thread, keeps the shape alive
    TECShapeMarker* getMarker(int aIndex) const;
    TECShapePOI* getPoi(int aIndex) const;
    TECShapeLine* getLine(int aIndex) const;
    TECShapeArray ReadSnapshot() const;          // any thread
    TECShapeArray ReadSnapshot(int aFrom) const; // the shapes from aFrom on; any thread
    int IndexOf(const TECShape* aShape) const;

    // Main thread.
    TECShapeMarker* Add(double aLatitude, double aLongitude);
    TECShapePOI* AddPoi(double aLatitude, double aLongitude);
    TECShapeLine* AddLine();
    void Delete(int aIndex);
    bool Remove(const TECShape* aShape);
    void Clear();

    bool Visible() const { return fVisible; }
    void SetVisible(bool aValue);
    int MinZoom() const { return fMinZoom; } // narrows the group's range where set
    int MaxZoom() const { return fMaxZoom; }
    void SetMinZoom(int aValue) { fMinZoom = aValue; }
    void SetMaxZoom(int aValue) { fMaxZoom = aValue; }
    TLabelShape& Labels() { return fLabels; }
    const TLabelShape& Labels() const { return fLabels; }
    TECShapeKind Kind() const { return fKind; }

    // The marker text form (markers only): reading gives one line per marker; assigning
    // appends one marker per line.
    QString ToTxt() const;
    void SetToTxt(const QString& aText);
    // Appends one marker per record, in one update bracket, raising the group's OnLoadShapes
    // for each with the index aFirstIndex + 1 onwards out of aMax. False when the hook
    // cancelled (the markers made so far stay) or the group went away meanwhile.
    bool AddMarkers(const TECMarkerRecord* aRecords, int aCount, int aFirstIndex, int aMax);

private:
    friend class TECShapes;
    friend class TECShape;
    TECShape* Append(std::shared_ptr<TECShape> aShape);

    TECShapes* fGroup;
    TECShapeKind fKind;
    std::vector<std::shared_ptr<TECShape>> fItems;
    bool fVisible = true;
    int fMinZoom = 0, fMaxZoom = 30;
    TLabelShape fLabels;
};

// OnLoadShapes: once per marker made from a marker text.
using TOnLoadShapes =
    std::function<void(TECShapes* Sender, const QString& aShapeType, int aIndex, int aMax, bool& aCancel)>;
using TOnGetScale = void (*)(TECShape* aShape, double& aScale);

class TECShapes {
public:
    explicit TECShapes(const QString& aName = QString());
    TECShapes(const TECShapes&) = delete;
    TECShapes& operator=(const TECShapes&) = delete;
    ~TECShapes();

    const QString& Name() const { return fName; }
    TObject* Data() const { return fData; }
    void SetData(TObject* aData) { fData = aData; }

    TECShapeList& Markers() { return fMarkers; }
    const TECShapeList& Markers() const { return fMarkers; }
    TECShapeList& Pois() { return fPois; }
    const TECShapeList& Pois() const { return fPois; }
    TECShapeList& Lines() { return fLines; }
    const TECShapeList& Lines() const { return fLines; }
    TECShapeList& Polygones() { return fPolygones; }
    const TECShapeList& Polygones() const { return fPolygones; }
    TECShapeList& ListOf(TECShapeKind aKind);
    TECShapePolygone* AddPolygone();

    void Clear(); // all shapes of the group, protected or not
    // For a group the map has let go of: the first call forgets its clusters and counts the group
    // as gone for whoever holds its alive token; each call frees up to aCount of its shapes, the
    // last ones first, and tells no one. False once the group holds no shape. A large group is
    // freed so in steps, each short, instead of all at once when it is deleted.
    bool FreeSomeShapes(int aCount);
    bool Protected() const { return fProtected; }
    void SetProtected(bool aValue) { fProtected = aValue; }

    void BeginUpdate();
    void EndUpdate(bool aForce = false); // aForce: close every open bracket (on errors)
    bool IsUpdating() const { return fUpdates > 0; }

    bool getVisible() const { return fVisible; }
    void setVisible(bool aValue);
    int MinZoom() const { return fMinZoom; }
    int MaxZoom() const { return fMaxZoom; }
    void setMinZoom(int aValue) {
        fMinZoom = aValue;
        Changed(true);
    }
    void setMaxZoom(int aValue) {
        fMaxZoom = aValue;
        Changed(true);
    }
    int Opacity() const { return fOpacity; }
    void setOpacity(int aPercent);
    bool Clickable() const { return fClickable; }
    void SetClickable(bool aValue) { fClickable = aValue; }
    bool Clusterable() const { return fClusterable; }
    void setClusterable(bool aValue);
    TECClusterManager& ClusterManager();
    int ZIndex() const { return fZIndex; }
    void SetZIndex(int aValue) {
        fZIndex = aValue;
        Changed();
    }
    bool DontScaleToZoom = false, Serialize = true, ShowHint = true;
    TOnGetScale OnGetScale = nullptr;
    TPropertyValue& DefaultProperties() { return fDefaults; }
    QString DefaultProperty(const QString& aKey) const;
    TECShape* FrontShape() const { return fFront; }
    void ClearFrontShape() { fFront = nullptr; }

    // Is a shape of this group drawn at aZoom (group, list, shape visible, zoom in range)?
    bool ShowsAt(const TECShapeList& aList, double aZoom) const;
    double DrawnScale(TECShape& aShape) const; // the shape's scale × OnGetScale

    // Styling entry points: one pass over the markers without a redraw per marker.
    void ForEachMarker(const std::function<void(TECShapeMarker&)>& aStyle);

    // Told (main thread) when something to draw changed; the map sets it to its repaint.
    std::function<void()> OnChange;
    // Told (main thread) after OnChange when the outer update bracket closed with changes
    // inside: a batch of shapes is in place, and the map makes ready their drawing then.
    std::function<void()> OnUpdated;
    TOnLoadShapes OnLoadShapes;
    // Grows on every change of the lists or of positions; the clusters rebuild on it.
    std::uint64_t Revision() const { return fRevision; }
    // Grows on every change told by the group or its shapes, whatever it touched (a colour,
    // an opacity, a picture as well as the lists); what is kept for drawing is made again on it.
    std::uint64_t Changes() const { return fChanges; }
    // For what is made from the group and kept (drawing orders, clusters), so that a batch of
    // added shapes costs only what it adds. Mark() gives the Changes() value of the group as
    // it is now, noting that something was made from it. TouchedSince(aMark) then tells how
    // much of that needs making again: the shapes whose AddedAt() is at least the value
    // returned (those added since the mark, and maybe some that were there and changed since);
    // 0: everything (a shape left or the group as a whole changed); ~0: nothing was touched.
    // aStructural: only changes that Revision grows on count.
    std::uint64_t Mark() const {
        fMarked = fChanges;
        return fChanges;
    }
    std::uint64_t TouchedSince(std::uint64_t aMark, bool aStructural) const {
        return fTouches[aStructural ? 1 : 0].Since(aMark);
    }

    std::shared_mutex& ListLock() const { return fListLock; }
    // Alive while the group is; queued calls hold a weak reference to it.
    std::weak_ptr<int> AliveToken() const { return fAlive; }

private:
    friend class TECShape;
    friend class TECShapeList;
    friend class TECShapeLine;
    // aAdded: the AddedAt() of the one shape the change is about; 0 for the group as a whole.
    void Changed(bool aStructural = false, std::uint64_t aAdded = 0);

    // The changes that touched shapes already there, as pairs of the Changes() value after the
    // change and the AddedAt() of the shape it touched; a later change that touched a shape
    // added no later drops the earlier one, so the AddedAt() values rise along the list, and
    // the first pair after a mark holds the lowest AddedAt() touched since.
    struct TTouches {
        struct TTouch {
            std::uint64_t At, Added;
        };
        std::vector<TTouch> Entries;
        void Note(std::uint64_t aAt, std::uint64_t aAdded, std::uint64_t aMarked);
        std::uint64_t Since(std::uint64_t aMark) const;
    };
    TTouches fTouches[2]; // any change, structural changes
    mutable std::uint64_t fMarked = 0;

    QString fName;
    TObject* fData = nullptr; // not owned
    mutable std::shared_mutex fListLock;
    TECShapeList fMarkers, fPois, fLines, fPolygones;
    bool fProtected = false;
    int fUpdates = 0;
    bool fChangedInside = false;
    bool fVisible = true;
    int fMinZoom = 0, fMaxZoom = 30;
    int fOpacity = 100;
    bool fClickable = true;
    bool fClusterable = false;
    int fZIndex = 0;
    TPropertyValue fDefaults;
    TECShape* fFront = nullptr;
    std::uint64_t fRevision = 0;
    std::uint64_t fChanges = 0;
    std::unique_ptr<TECClusterManager> fClusters;
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
};
