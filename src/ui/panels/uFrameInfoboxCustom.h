#pragma once

// The map info box: a small card beside a clicked marker (or cluster) on the chart with a
// title, a short description, buttons for more information, inspection, copying and closing,
// and, for several markers, a row to step through them. It hides itself after a time that
// grows with the amount of text. The box is a frame on the chart view's map-controls layer.
//
// The box never owns what it shows: it keeps the displayed shapes of a cluster for as long
// as it shows them, and the current item only weakly, so a marker removed from the map while
// the box is open makes the box show nothing rather than touch freed memory.

#include "uECShapes.h"
#include "uGeoPoint.h" // TNotifyEvent

#include <QFrame>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class TECNativeMap;

struct TOptions {
    bool fHasMore = false;
    bool fHasClose = true;
    bool fHasInfo = false;
    bool fHasNavigation = false;
    bool fHasCopyToClipboard = false;
    bool fAutoHide = true;
};

using TOnShapeMouseEvent = std::function<void(TObject* aSender, TECShape* aShape)>;

// Replaces every CR LF, then every CR, then every LF by "<br>".
QString CleanLineBreaks(const QString& aValue);
// The length of the longest piece of the text split at "<br>" (0 for an empty text).
int GetMaxLineLength(const QString& aValue);

// The route button of an info box: "+" adds the marker to the route being made (picture 2), the
// arrow asks for a route to it (picture 1); aImageIndex takes the picture's index.
void SetRouteButtonAddMode(QToolButton* aButton, int& aImageIndex, bool aAddToRoute);
// Enables the route button; disabled, it shows the arrow again.
void EnableRouteButton(QToolButton* aButton, int& aImageIndex, bool aEnabled);

class TFrameInfoboxCustom : public QFrame, public TObject {
public:
    explicit TFrameInfoboxCustom(QWidget* aOwner);
    ~TFrameInfoboxCustom() override;

    const TOptions& Options() const { return fOptions; }
    void SetHasMore(bool aValue) { fOptions.fHasMore = aValue; }
    void SetHasClose(bool aValue) { fOptions.fHasClose = aValue; }
    void SetHasInfo(bool aValue) { fOptions.fHasInfo = aValue; }
    void SetHasNavigation(bool aValue) { fOptions.fHasNavigation = aValue; }
    void SetHasCopyToClipboard(bool aValue) { fOptions.fHasCopyToClipboard = aValue; }
    void SetAutoHide(bool aValue) { fOptions.fAutoHide = aValue; }

    void SetMap(TECNativeMap* aMap) { fMap = aMap; }
    TECShape* Item() const { return fItem.lock().get(); }
    int ItemCount() const { return fItemCount; }
    int CurrArrayItem() const { return fCurrArrayItem; }

    void ShowInfo(const std::shared_ptr<TECShape>& aShape);
    void ShowInfo(const TECShapeArray& aShapes);
    // The shapes of a list, copied into an array; a null list does nothing.
    void ShowInfo(const TECShapeList* aList);
    void DisplayItem(const std::shared_ptr<TECShape>& aItem);
    void HideBox();
    void SetPosition();
    void MovePosition();
    void MoveTo(int aX, int aY);
    void MakeVisible();
    virtual void UpdateLanguage();
    void UpdateUnitsAndFormats();
    void CopyToClipboard(const QVariant& aValue);

    // Where the box's top-left corner goes relative to the item's point (aX, aY) so that the
    // box stays inside its parent with an 8-pixel margin at the left and top.
    virtual void DetermineOffset(int aX, int aY, int& aOffsetX, int& aOffsetY) const;
    static void DetermineOffsetIn(int aX, int aY, int aWidth, int aHeight, int aParentWidth,
                                  int aParentHeight, int& aOffsetX, int& aOffsetY);

    TOnShapeMouseEvent OnMoreClick;
    TNotifyEvent OnClose;

    QFrame* rectInfoBox = nullptr;
    QWidget* layoutTop = nullptr;
    QFrame* rectTop = nullptr;
    QLabel* lblTitle = nullptr;
    QWidget* layoutNavigation = nullptr;
    QToolButton* btnPrevItem = nullptr;
    QToolButton* btnNextItem = nullptr;
    QLabel* lblNavigation = nullptr;
    QWidget* layoutButtons = nullptr;
    QToolButton* btnCopyToClipboard = nullptr;
    QToolButton* btnMore = nullptr;
    QToolButton* btnInfo = nullptr;
    QToolButton* btnClose = nullptr;
    QVBoxLayout* layoutBody = nullptr; // descendants put their content here
    QTimer Timer;

protected:
    // Fills the box for the current item; returns the number of characters shown.
    virtual int _DisplayContent() { return 0; }
    virtual void ShowInfoEx() {}
    virtual QVariant GetClipboardContent() const { return QVariant(); }
    void changeEvent(QEvent* aEvent) override;

    std::shared_ptr<TECShape> CurrentItem() const { return fItem.lock(); }
    void SetTitleBarColor(const QColor& aColour);
    void SetTitle(const QString& aText);

private:
    void FitButtonBar();
    void FitTitle();
    void UpdateNavigation();
    void NextItem();
    void PrevItem();

    TOptions fOptions;
    TECNativeMap* fMap = nullptr;
    std::weak_ptr<TECShape> fItem;
    TECShapeArray fArray;
    int fItemCount = 0;
    int fCurrArrayItem = -1;
    bool fIsArray = false;
    bool fPlaced = false;
};
