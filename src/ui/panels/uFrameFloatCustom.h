#pragma once

// Floating windows: small cards that float over the chart inside the chart view's map-controls
// layer (AIS lists, anchor watch, man overboard, note collections, the terminal …). The base
// gives the title bar with its buttons, eight resize handles, the minimised and full-size
// heights, an auto-close timer and the layout kept in one ini section per window class.
//
// Contract:
// - The window starts a move or resize (OnStartMoveSize) and is told when it ends
//   (FinalizeMove, which saves the layout); the host follows the mouse, using ApplyMoveSize
//   for the geometry so that the minimum size holds.
// - Close only reports the wish to close (OnClose); the host hides and frees the window.
// - A stored layout that lies off the visible area (the parent, else every screen) is moved
//   back onto it; a stored size below the minimum is raised to it. Ini errors are logged,
//   never raised.
// - Main thread only.

#include "uGeoPoint.h" // TNotifyEvent
#include "uUnitsAndFormats.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;
class QMenu;
class THTMLText;

enum class TFrameFloatMoveType {
    ffmtMove,
    ffmtBottomRight,
    ffmtBottomLeft,
    ffmtBottom,
    ffmtLeft,
    ffmtRight,
    ffmtTopLeft,
    ffmtTopRight,
    ffmtTop
};

enum class TDisplayOption {
    doCanMove,
    doCanResize,
    doCanMinimize,
    doHasMoreMenu,
    doHasInfoMenu,
    doAutoClose,
    doAutoCloseDuration
};

using TStartMoveSizeEvent =
    std::function<void(TObject* Sender, float X, float Y, TFrameFloatMoveType aMoveType)>;
using TRequestUnitsAndFormatsEvent =
    std::function<void(TObject* Sender, TUnitsAndFormatsRec& aUnitsAndFormatsRec)>;
using TDisplayOptionEvent = std::function<void(TObject* Sender, TDisplayOption aOption)>;

class TDisplayOptions : public TObject {
public:
    bool CanMove() const { return fCanMove; }
    bool CanResize() const { return fCanResize; }
    bool CanMinimize() const { return fCanMinimize; }
    bool HasMoreMenu() const { return fHasMoreMenu; }
    bool HasInfoMenu() const { return fHasInfoMenu; }
    bool AutoClose() const { return fAutoClose; }
    std::uint32_t AutoCloseDurationMSec() const { return fAutoCloseDurationMSec; }

    // These five always report, also an unchanged value: the window re-applies its buttons.
    void SetCanMove(bool aValue);
    void SetCanResize(bool aValue);
    void SetCanMinimize(bool aValue);
    void SetHasMoreMenu(bool aValue);
    void SetHasInfoMenu(bool aValue);
    // These two report only a change.
    void SetAutoClose(bool aValue);
    void SetAutoCloseDurationMSec(std::uint32_t aValue);

    TDisplayOptionEvent OnChange;

private:
    void Changed(TDisplayOption aOption);

    bool fCanMove = false;
    bool fCanResize = false;
    bool fCanMinimize = false;
    bool fHasMoreMenu = false;
    bool fHasInfoMenu = false;
    bool fAutoClose = false;
    std::uint32_t fAutoCloseDurationMSec = 0;
};

class TFrameFloatCustom : public QFrame, public TObject {
public:
    // Builds the window; call AfterConstruction (or use Create) before showing it.
    TFrameFloatCustom(QWidget* aOwner, const QString& aName, const QString& aIniFilename);
    ~TFrameFloatCustom() override;

    // Constructs a window class the way the chart view's window factory does.
    template <typename T>
    static T* Create(QWidget* aOwner, const QString& aName, const QString& aIniFilename) {
        auto* frame = new T(aOwner, aName, aIniFilename);
        frame->AfterConstruction();
        return frame;
    }

    // Default dimensions, then the stored layout, then the minimised or full-size height.
    void AfterConstruction();

    void Close();
    virtual void SetDefaultDimensions();
    virtual void SetMinimized();
    virtual void SetMaximized();
    void UpdateHeight();
    virtual void DoInfoClick();
    virtual bool MultipleInstancesAllowed() const = 0;
    virtual void UpdateLanguage();
    virtual void UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats);
    virtual void InitializeMove() {}
    virtual void FinalizeMove();

    void LoadProperties();
    void SaveProperties();

    TDisplayOptions& Options() { return *fOptions; }
    const TUnitsAndFormatsRec& Settings() const { return fSettings; }
    void SetSettings(const TUnitsAndFormatsRec& aValue) { fSettings = aValue; }
    float MinWidth() const { return fMinWidth; }
    float MinHeight() const { return fMinHeight; }
    bool HasStoredPosition() const { return fHasStoredPosition; }
    bool Minimized() const { return fMinimized; }
    QString IniSection() const { return fIniSection; }

    TNotifyEvent OnClose;
    TStartMoveSizeEvent OnStartMoveSize;
    TRequestUnitsAndFormatsEvent OnRequestUnitsAndFormats;

    // Controls, for descendants (and what a user clicks).
    QFrame* rectBackground = nullptr;
    QFrame* rectTitle = nullptr;
    QLabel* lblTitle = nullptr;
    QWidget* layoutButtons = nullptr;
    QToolButton* btnFrameMore = nullptr;
    QToolButton* btnFrameInfo = nullptr;
    QToolButton* btnFrameSize = nullptr;
    QToolButton* btnClose = nullptr;
    int btnFrameSizeImage = 1; // 0 "maximize" (shown while minimised), 1 "minimize"
    QStackedWidget* tcMain = nullptr;
    QWidget* tiFullSize = nullptr;
    QWidget* tiMinimized = nullptr;
    QMenu* PopupFrameMore = nullptr;
    QFrame* PopupFrameInfo = nullptr;
    THTMLText* lblFrameInfo = nullptr;
    QWidget* layoutSizeBottomRight = nullptr;
    QWidget* layoutSizeBottomLeft = nullptr;
    QWidget* layoutSizeBottom = nullptr;
    QWidget* layoutSizeLeft = nullptr;
    QWidget* layoutSizeRight = nullptr;
    QWidget* layoutSizeTopLeft = nullptr;
    QWidget* layoutSizeTopRight = nullptr;
    QWidget* layoutSizeTop = nullptr;
    QTimer timerAutoClose;

protected:
    void resizeEvent(QResizeEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void changeEvent(QEvent* aEvent) override;

    bool fMinimized = false;
    TUnitsAndFormatsRec fSettings;
    double fDefMaxHeight = 500;
    double fDefMinHeight = 200;
    float fMinWidth = 200;
    float fMinHeight = 300;
    double fDefPsnX = 100;
    double fDefPsnY = 100;

private:
    void DoOptionChange(TDisplayOption aOption);
    void PlaceHandles();
    void ResizeButtonBar();
    void BringOntoVisibleArea();
    void SizeButtonClick();
    std::vector<QWidget*> Handles() const;

    QString fIniFilename;
    QString fIniSection;
    bool fHasStoredPosition = false;
    std::unique_ptr<TDisplayOptions> fOptions;
};

// The geometry a move or resize gives: aStart is the window's geometry when the mouse went
// down and aDelta how far the mouse has moved since. Width and height never go below the
// window's minimum; the edge opposite the handle stays where it was.
QRect ApplyMoveSize(const TFrameFloatCustom& aFrame, TFrameFloatMoveType aMoveType, const QRect& aStart,
                    const QPoint& aDelta);

// The registry of open floating windows (not owning). Queries match a window of the class or
// of a descendant, in list order.
class TFloatingFrameList {
public:
    void Add(TFrameFloatCustom* aFrame) { fItems.emplace_back(aFrame); }
    int Count() const { return static_cast<int>(Alive().size()); }

    template <typename T> T* InstanceOf() const {
        for (TFrameFloatCustom* frame : Alive())
            if (auto* match = dynamic_cast<T*>(frame))
                return match;
        return nullptr;
    }
    template <typename T> bool HasInstance() const { return InstanceOf<T>() != nullptr; }
    template <typename T> bool FrameVisible() const {
        T* frame = InstanceOf<T>();
        return frame && frame->isVisible();
    }
    template <typename T> int CountOf() const {
        int count = 0;
        for (TFrameFloatCustom* frame : Alive())
            count += dynamic_cast<T*>(frame) ? 1 : 0;
        return count;
    }
    template <typename T> void HideFrames() {
        for (TFrameFloatCustom* frame : Alive())
            if (dynamic_cast<T*>(frame))
                frame->setVisible(false);
    }
    template <typename T> void RemoveInstance() {
        for (auto it = fItems.begin(); it != fItems.end(); ++it)
            if (*it && dynamic_cast<T*>(it->data())) {
                fItems.erase(it);
                return;
            }
    }
    void Remove(TFrameFloatCustom* aFrame);
    // The open windows, in list order.
    std::vector<TFrameFloatCustom*> Frames() const { return Alive(); }
    void UpdateLanguage();
    void UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats);

private:
    // A window freed by its owner drops out of the list by itself.
    std::vector<TFrameFloatCustom*> Alive() const;
    std::vector<QPointer<TFrameFloatCustom>> fItems;
};
