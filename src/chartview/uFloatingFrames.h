#pragma once

// The floating windows over the chart: the factory that makes or re-uses a window by class,
// the list of open windows, the close chain with its deferred freeing (never inside the
// window's own event), the placement rules and the dragging and resizing with the mouse over
// the map area. It knows the map only to place a window at a position.
//
// Main thread only.

#include "uFrameFloatCustom.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <typeindex>
#include <vector>

class QWidget;
class TECCluster;
class TECNativeMap;
class TECShape;
class TObject;

// How the floating windows make and close one floating-window class: its name prefix ("%s" becomes a
// new GUID), its display options and wiring, and the hooks of its close chain. The feature
// folders register their classes; a class without registration keeps its class name and the
// options it set itself.
struct TFloatFrameClass {
    QString NamePrefix;
    bool CanMove = true;
    bool CanResize = false;
    bool CanMinimize = false;
    bool AutoClose = false;
    bool HideOnClose = false; // only hidden and kept for the next open (the note collection)
    std::function<void(TFrameFloatCustom* aFrame)> Wire;
    // Asked before the window closes; a no keeps it open.
    std::function<void(TFrameFloatCustom* aFrame, std::function<void(bool)> aOnResult)> CloseQueryAsync;
    // Clean-up just before the window is hidden for good.
    std::function<void(TFrameFloatCustom* aFrame)> BeforeFinish;
    // Re-places a window that follows a map object (when the map moves).
    std::function<void(TFrameFloatCustom* aFrame)> RepositionAttached;
    // A window with a fixed place on the chart (man overboard, anchor watch, the AIS list)
    // takes it again when the map area changes size; others are only kept inside it.
    std::function<void(TFrameFloatCustom* aFrame)> PlaceOnResize;
    // The window's own close event goes here instead of the close chain.
    std::function<void(TFrameFloatCustom* aFrame)> OnClose;
    // A window that can be attached to a map position (a note): where that position is (false
    // when there is none), and the mark set when the user drops the window near it or far away.
    std::function<bool(TFrameFloatCustom* aFrame, double& aLat, double& aLng)> AttachPosition;
    std::function<void(TFrameFloatCustom* aFrame, bool aAttached)> SetAttached;
};

class TFloatingFrames : public QObject, public TFloatingFrameList {
    Q_OBJECT
public:
    static constexpr int cCloseFloatingFrameMs = 200;
    // Drop distances of an attachable window from its map position, in pixels.
    static constexpr int cAttachDistance = 30;
    static constexpr int cDetachDistance = 100;

    // Windows are made inside aParent; a drag follows the mouse over aMouseArea; aMap places a
    // window at a position.
    TFloatingFrames(QWidget* aParent, QWidget* aMouseArea, TECNativeMap* aMap);
    ~TFloatingFrames() override;

    static void RegisterFloatFrameClass(std::type_index aClass, TFloatFrameClass aInfo);
    template <typename T> T* FrameFloatFactory() {
        if (T* existing = InstanceOf<T>(); existing && !existing->MultipleInstancesAllowed()) {
            existing->setVisible(true);
            return existing;
        }
        auto* frame = new T(fParent, FloatFrameClassName(typeid(T)), FloatFrameIniFile());
        frame->AfterConstruction();
        SetupFloatFrame(frame, typeid(T));
        return frame;
    }
    const TFloatFrameClass* FloatFrameClassOf(const TFrameFloatCustom* aFrame) const;
    // The language, units and formats of the general settings, as the windows show them.
    static void DoRequestUnitsAndFormats(TObject* Sender, TUnitsAndFormatsRec& aRec);

    void DoCloseFrameFloat(TObject* Sender);
    void timerCloseFloatingFrameTimer();
    QTimer timerCloseFloatingFrame;

    void DoStartMoveSizeFrame(TObject* Sender, float X, float Y, TFrameFloatMoveType aMoveType);
    void layoutMainMouseMove(Qt::MouseButtons aButtons, float X, float Y);
    void layoutMainMouseUp(float X, float Y);
    // Where the windows float (the map area).
    QWidget* Area() const { return fParent; }
    // The window being dragged (null when none).
    TFrameFloatCustom* FloatingFrame() const { return fFloatingFrame; }

    // The bottom of the window's panels that stand over the top of the area (0 when none).
    std::function<int()> CoveredTop;
    // Room kept between a window and a control it was moved away from.
    static constexpr int cControlGap = 4;
    // What the controls over the chart take of the area, in its coordinates: every shown child
    // of the area but the chart and the floating windows (by its mouse mask where it has one:
    // the strips are as wide as the map but hold their buttons only), and the covered top.
    // Without aCoveredTop the band of the covered top is left out (its panels are not children
    // of the area).
    QRegion ControlsRegion(bool aCoveredTop = true) const;

    // Keeps a window inside the area (it touches no control check).
    void RePositionFloatFrame(TFrameFloatCustom* aFrame);
    // Keeps a window inside the area and, where it covers a control, moves it to the nearest
    // place that covers none (it stays put when there is no such place). Every placement below
    // ends here, and so does every layout of the area (PlaceOnResize).
    void PlaceClearOfControls(TFrameFloatCustom* aFrame);
    // Only the second half: for a window whose own rule gives its place (it is not clamped).
    void KeepClearOfControls(TFrameFloatCustom* aFrame);
    // Where a box at aAt goes to cover none of aControls (with cControlGap around them), moving
    // as little as it can inside aRoom less aMargins; where no such place is, the one that
    // covers least. Its own place when it covers nothing. The notification bar goes by it too.
    static QPoint NearestClearPlace(const QRect& aAt, const QRect& aRoom, const QMargins& aMargins,
                                    const QRegion& aControls);
    void PositionFloatFrame(TFrameFloatCustom* aFrame);
    void PositionFloatFrame(TFrameFloatCustom* aFrame, double aLat, double aLng, double aOffsetX = 0,
                            double aOffsetY = 0);
    void PositionFloatFrame(TFrameFloatCustom* aFrame, const TECCluster* aCluster);
    void PositionFloatFrame(TFrameFloatCustom* aFrame, const TECShape* aShape);
    void PositionFloatFrameXY(TFrameFloatCustom* aFrame, double aX, double aY);
    void PositionBottomCentre(TFrameFloatCustom* aFrame);
    // The windows that follow a map object move with the map.
    void RepositionAttached();
    // After the map area or its controls were laid out again: the windows with a fixed place
    // take it again, then every shown window is kept inside and clear of the controls.
    void PlaceOnResize();
    // Stops the close timer and lets go of the windows' signals (the host goes).
    void Shutdown();

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    static QString FloatFrameClassName(const std::type_info& aClass);
    static QString FloatFrameIniFile();
    void SetupFloatFrame(TFrameFloatCustom* aFrame, std::type_index aClass);
    void FinishFloatFrame(TFrameFloatCustom* aFrame);

    QWidget* fParent = nullptr;
    QWidget* fMouseArea = nullptr;
    TECNativeMap* fMap = nullptr;
    std::vector<QPointer<TFrameFloatCustom>> fFloatingFramesToClose;
    std::map<const TFrameFloatCustom*, std::type_index> fFloatFrameClasses;
    QPointer<TFrameFloatCustom> fFloatingFrame;
    QPointer<QWidget> fMovingControl;
    TFrameFloatMoveType fFloatingFrameMoveType = TFrameFloatMoveType::ffmtMove;
    QPointF fMoveStartPoint;
    QPointF fResizeStartPoint;
    QPointF fOrigDimensions;
};
