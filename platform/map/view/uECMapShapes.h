#pragma once

// The shape groups of one map: made by name and owned here, drawn as one paint layer of the
// map (groups in ZIndex order), and the mouse on them: a press on a shape belongs to the
// shape (the map neither pans nor reports a map click for it), a release on the same shape
// without a drag is its click, a long press raises only the long press. Shape events run the
// shape's own handler first, then the map-level one.
//
// A press on a draggable shape (or, while one is set, with a drag shape) followed by a move
// drags that shape instead of panning the map: OnShapeDrag of the map, then of the shape, may
// refuse the drag when it starts; every step moves the shape along with the mouse and raises
// the shape's OnShapeMove; the release raises its OnShapeDragEnd and no click. Markers and
// POIs take the new position, lines and polygons move all their points.
//
// The hint of the shape under the mouse (clickable or not) shows as the map's tooltip, after
// the usual delay, while the shape's and its group's ShowHint are on (and the list's labels do not already
// show the hint). Fading POIs are stepped by a timer that runs only while one of them was
// drawn in the last paint and the map is shown.

#include "uECNativeMap.h"
#include "uECShapesPainter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>

class TECMapShapes : public QObject, public TECMapPaintLayer {
    Q_OBJECT
public:
    using TMapShapeEvent = std::function<void(TECNativeMap* Sender, TECShape* aShape)>;
    using TMapClusterEvent = std::function<void(TECNativeMap* Sender, TECCluster* aCluster)>;
    using TMapLoadShapes = std::function<void(TECNativeMap* Sender, const QString& aShapeType, int aIndex,
                                              int aMax, bool& aCancel)>;
    using TMapShapeDragEvent = std::function<void(TECNativeMap* Sender, TECShape* aShape, bool& aCancel)>;
    // One pulse of a fading POI takes this long.
    static constexpr int cFadePeriodMs = 1500;

    explicit TECMapShapes(TECNativeMap* aMap);
    ~TECMapShapes() override;

    TECNativeMap* Map() const { return fMap; }
    // The group of that name, made empty when there is none; "" is the default group.
    TECShapes* Group(const QString& aName);
    TECShapes* FindGroup(const QString& aName) const;
    std::vector<TECShapes*> Groups() const; // in drawing order
    void RemoveGroup(const QString& aName);
    void Clear(); // every group's shapes except those of protected groups
    // While held (holds count), a change of a group asks the map for no paint; the last release
    // asks for one when a group changed meanwhile. A load that fills a group in many small
    // steps holds them between the paints it wants, so that the chart is drawn at a pace of its
    // own rather than after every step. Anything else that changes the map (the user moving it,
    // tiles arriving) is painted as always, with the groups as they are.
    void HoldGroupPaints() { ++fGroupPaintHolds; }
    void ReleaseGroupPaints();
    bool GroupPaintsHeld() const { return fGroupPaintHolds > 0; }
    // The groups whose Serialize is on to a file and back (see uECShapesFile.h); false with the
    // reason in aError when nothing was written or read.
    bool SaveToFile(const QString& aFileName, QString* aError = nullptr) const;
    bool LoadFromFile(const QString& aFileName, QString* aError = nullptr);

    // Line editing, one line at a time: the line gets its handles; nullptr ends editing.
    void EditLine(TECShapeLine* aLine);
    TECShapeLine* EditedLine() const;
    // From the edited line's last point to the mouse, drawn while editing; the program styles it.
    TECShapeLine* ShadowLine() { return fShadow; }
    TECShapes& ShadowGroup() { return *fShadowGroup; }

    // The topmost clickable shape or cluster under a control pixel (aClickableOnly off: the
    // topmost shown one, clickable or not).
    TECShapeHit HitTest(const QPointF& aControlPixel, bool aClickableOnly = true);

    // The shape a held button drags even when it is not draggable itself (a long press can
    // set it); nullptr clears it. Not owned: a removed shape stops being the drag shape.
    TECShape* DragShape() const { return fDragShape.lock().get(); }
    void SetDragShape(TECShape* aShape);
    TECShape* DraggedShape() const { return fDragging.get(); } // while a drag runs
    // The hint text the tooltip shows for a shape; empty when it shows none.
    static QString HintOf(const TECShape* aShape);
    bool FadeRunning() const { return fFadeTimer.isActive(); }

    int ZIndex() const override { return 0; }
    void PaintMap(QPainter& aPainter, const TECNativeMap& aMap) override;
    // Called after each group's paint with the group, the nanoseconds it took and the markers it
    // drew, while one is installed (diagnostics); without one a paint costs one atomic read.
    using TGroupPaintTimer = void (*)(const TECShapes& aGroup, std::int64_t aElapsedNs, int aDrawnMarkers);
    static void SetGroupPaintTimer(TGroupPaintTimer aTimer) { fGroupPaintTimer.store(aTimer); }
    int DrawnMarkers() const { return fDrawnMarkers; } // in the last paint
    int DrawnClusters() const { return fDrawnClusters; }
    int WholeOrders() const { return fPainter.WholeOrders(); } // see TECShapesPainter

    TMapShapeEvent OnShapeClick, OnShapeDblClick, OnShapeMouseDown, OnShapeRightClick, OnShapeMouseOver,
        OnShapeMouseOut, OnShapeLongPress;
    TMapClusterEvent OnClusterClick;
    TECNativeMap::TMapPositionEvent OnEditMapClick;
    TMapLoadShapes OnLoadShapes;
    TMapShapeDragEvent OnShapeDrag;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void Wire(TECShapes& aGroup);
    void SetHover(const TECShapeHit& aHit);
    void LongPress();
    bool StartDrag();
    void DragStep(const QPointF& aControlPixel);
    void EndDrag();
    QPointF WorldAt(const QPointF& aControlPixel) const;
    bool ShowHint(QEvent* aEvent);
    void FadeTick();
    // Frees a group let go of: a small one at once, a large one a few hundred shapes at a time
    // over the next turns of the event loop (freeing tens of thousands of markers in one go
    // would hold up the window as long).
    void FreeLater(std::unique_ptr<TECShapes> aGroup);
    void FreeStep();
    bool EditMouse(QEvent* aEvent);
    void UpdateShadow(const QPointF& aControlPixel);
    int NearestSegment(const TECShapeLine& aLine, const QPointF& aMapPixel) const;

    QPointer<TECNativeMap> fMap;
    std::map<QString, std::unique_ptr<TECShapes>> fGroups;
    int fGroupPaintHolds = 0;
    bool fGroupPaintPending = false; // a group changed while the paints were held
    TECShapesPainter fPainter;
    int fDrawnMarkers = 0;
    int fDrawnClusters = 0;
    // The shape under a pressed button, held so that removing it meanwhile frees nothing early.
    std::shared_ptr<TECShape> fPressed;
    TClusterRef fPressedCluster;
    QPointF fPressPos;
    bool fPressMoved = false;
    bool fLongPressed = false;
    std::weak_ptr<TECShape> fHover;
    TClusterRef fHoverCluster;
    QTimer fLongPressTimer;
    std::weak_ptr<TECShape> fEdited;
    int fDragHandle = -1;
    bool fHandleMoved = false;
    bool fEditDblClickRelease = false; // the edited line took a double-click: its release is no click
    std::unique_ptr<TECShapes> fShadowGroup;
    static inline std::atomic<TGroupPaintTimer> fGroupPaintTimer{nullptr};
    TECShapeLine* fShadow = nullptr;
    std::weak_ptr<TECShape> fDragShape;
    std::shared_ptr<TECShape> fDragging; // held while the drag runs
    bool fDragRefused = false;           // asked once per press
    QPointF fDragLastWorld;              // the mouse where the last step ended, world units
    QTimer fFadeTimer;
    std::deque<std::unique_ptr<TECShapes>> fFreeing; // let go of, being freed
    QTimer fFreeTimer;
    QElapsedTimer fFadeClock;
};
