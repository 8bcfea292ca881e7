#pragma once

// The shape groups of one map: made by name and owned here, drawn as one paint layer of the
// map (groups in ZIndex order), and the mouse on them: a press on a shape belongs to the
// shape (the map neither pans nor reports a map click for it), a release on the same shape
// without a drag is its click, a long press raises only the long press. Shape events run the
// shape's own handler first, then the map-level one.

#include "uECNativeMap.h"
#include "uECShapesPainter.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <map>
#include <memory>

class TECMapShapes : public QObject, public TECMapPaintLayer {
    Q_OBJECT
public:
    using TMapShapeEvent = std::function<void(TECNativeMap* Sender, TECShape* aShape)>;
    using TMapClusterEvent = std::function<void(TECNativeMap* Sender, TECCluster* aCluster)>;
    using TMapLoadShapes = std::function<void(TECNativeMap* Sender, const QString& aShapeType, int aIndex,
                                              int aMax, bool& aCancel)>;

    explicit TECMapShapes(TECNativeMap* aMap);
    ~TECMapShapes() override;

    TECNativeMap* Map() const { return fMap; }
    // The group of that name, made empty when there is none; "" is the default group.
    TECShapes* Group(const QString& aName);
    TECShapes* FindGroup(const QString& aName) const;
    std::vector<TECShapes*> Groups() const; // in drawing order
    void RemoveGroup(const QString& aName);
    void Clear(); // every group's shapes except those of protected groups

    // Line editing, one line at a time: the line gets its handles; nullptr ends editing.
    void EditLine(TECShapeLine* aLine);
    TECShapeLine* EditedLine() const;
    // From the edited line's last point to the mouse, drawn while editing; the program styles it.
    TECShapeLine* ShadowLine() { return fShadow; }
    TECShapes& ShadowGroup() { return *fShadowGroup; }

    // The topmost clickable shape or cluster under a control pixel.
    TECShapeHit HitTest(const QPointF& aControlPixel);

    int ZIndex() const override { return 0; }
    void PaintMap(QPainter& aPainter, const TECNativeMap& aMap) override;
    int DrawnMarkers() const { return fDrawnMarkers; } // in the last paint
    int DrawnClusters() const { return fDrawnClusters; }

    TMapShapeEvent OnShapeClick, OnShapeDblClick, OnShapeMouseDown, OnShapeRightClick, OnShapeMouseOver,
        OnShapeMouseOut, OnShapeLongPress;
    TMapClusterEvent OnClusterClick;
    TECNativeMap::TMapPositionEvent OnEditMapClick;
    TMapLoadShapes OnLoadShapes;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void Wire(TECShapes& aGroup);
    void SetHover(const TECShapeHit& aHit);
    void LongPress();
    bool EditMouse(QEvent* aEvent);
    void UpdateShadow(const QPointF& aControlPixel);
    int NearestSegment(const TECShapeLine& aLine, const QPointF& aMapPixel) const;

    QPointer<TECNativeMap> fMap;
    std::map<QString, std::unique_ptr<TECShapes>> fGroups;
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
    std::unique_ptr<TECShapes> fShadowGroup;
    TECShapeLine* fShadow = nullptr;
};
