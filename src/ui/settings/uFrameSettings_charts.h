#pragma once

// The settings page "Kaarten": the background maps, of which one is the default tile server,
// and the overlays drawn over it, each switched on or off and reordered by dragging rows. In
// expert mode each row has an information button that opens a pop-up with the overlay's name,
// description and address mask (any key or token in it masked). Main thread only.

#include "uFrameSettings_custom.h"

#include <QListWidget>

class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TOverlay;
class TOverlays;

// Where the chart keeps the map layers of the overlays: the position of an overlay's layer in
// the map component's layer order (-1 without a layer) and moving a layer to a position. The
// chart view implements it over its own layers.
class TOverlayLayerOrder {
public:
    virtual ~TOverlayLayerOrder() = default;
    virtual int LayerIndex(const TOverlay* aOverlay) const = 0;
    virtual void MoveLayer(const TOverlay* aOverlay, int aIndex) = 0;
};

// A list of overlay rows; a dropped row is offered to the page before the list moves it.
class TOverlayListBox : public QListWidget {
public:
    using TDragChange = std::function<void(QListWidgetItem* aSource, QListWidgetItem* aDest, bool& aAllow)>;
    explicit TOverlayListBox(QWidget* aParent = nullptr);
    // What a drop of aSource on aDest does: asks OnDragChange, then moves the row.
    void DropRow(QListWidgetItem* aSource, QListWidgetItem* aDest);
    TDragChange OnDragChange;

protected:
    void dropEvent(QDropEvent* aEvent) override;
};

enum TOverlayRowRole : int {
    cOverlayRole = Qt::UserRole + 80, // TOverlay* as quintptr
    cOverlayDetailRole,
    cOverlayCheckRole,
    cOverlayInfoVisibleRole,
};

class TFrameSettings_Charts : public TFrameSettings_Custom {
public:
    explicit TFrameSettings_Charts(QWidget* aOwner = nullptr);
    ~TFrameSettings_Charts() override;

    static TFrameSettings_Charts* Edit(QWidget* aOwner, TOverlays* aOverlays);
    // Makes the page known to the settings factory for the chart-source page type.
    static void Register();

    TOverlays* Overlays() const { return fOverlays; }
    void SetOverlays(TOverlays* aValue);
    void SetLayerOrder(TOverlayLayerOrder* aValue) { fLayerOrder = aValue; }
    void Display() override;
    void SetExpertModus(bool aValue) override;
    void InternalOSMIsActive();
    bool InternalOSMActive() const { return fInternalOSMIsActive; }

    void FillBackgrounds();
    void FillOverlays();
    void UnCheckBackgrounds();
    void lbTileServersItemClick(QListWidgetItem* aItem);
    void lbOverlaysItemClick(QListWidgetItem* aItem);
    void btnAllowDragItemsClick();
    void btnAbortOSMClick();
    void lbSettingsDragChange(QListWidgetItem* aSourceItem, QListWidgetItem* aDestItem, bool& aAllow);
    void DoInfoClick(QListWidgetItem* aItem);
    bool DragMode() const { return fDragMode; }

    static TOverlay* OverlayOf(const QListWidgetItem* aItem);
    // The overlay's address mask with the values of key, token, secret, signature and password
    // parameters (and a password in the address) replaced by asterisks.
    static QString MaskedURL(const QString& aURLMask);

    static constexpr int cRowHeight = 60;
    static constexpr int cDesignedBackgroundsHeight = 250;

    QStackedWidget* tcMain = nullptr;
    QWidget* tiMain = nullptr;
    QWidget* tiMainNoContent = nullptr;
    QLabel* Label1 = nullptr;
    QWidget* layoutBackgrounds = nullptr;
    QLabel* lblBackgroundsTitle = nullptr;
    QStackedWidget* tcBackgrounds = nullptr;
    QWidget* tiBackgrounds = nullptr;
    QWidget* tiBackgroundsNoContent = nullptr;
    QWidget* tiBackgroundsOSM = nullptr;
    QListWidget* lbTileServers = nullptr;
    QLabel* lblBackgroundsNoContent = nullptr;
    QLabel* lblBackgroundsOSM = nullptr;
    QPushButton* btnAbortOSM = nullptr;
    QWidget* layoutOverlays = nullptr;
    QLabel* lblOverlaysTitle_A = nullptr;
    QLabel* lblOverlaysTitle_B = nullptr;
    QStackedWidget* tcOverlays = nullptr;
    QWidget* tiOverlays = nullptr;
    QWidget* tiOverlaysNoContent = nullptr;
    QLabel* lblOverlaysNoContent = nullptr;
    TOverlayListBox* lbOverlays = nullptr;
    QToolButton* btnAllowDragItems = nullptr;
    QFrame* popupOverlayInfo = nullptr;
    QLabel* lblOverlayName = nullptr;
    QLabel* lblOverlayDesc = nullptr;
    QLabel* lblOverlayURL = nullptr;

protected:
    void TranslateDesignTexts() override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    QListWidgetItem* AddRow(QListWidget* aList, TOverlay* aOverlay, bool aChecked);
    // The information button's box in a row of aList (viewport coordinates).
    static QRect InfoRect(const QRect& aRow);

    TOverlays* fOverlays = nullptr;            // not owned
    TOverlayLayerOrder* fLayerOrder = nullptr; // not owned
    bool fInternalOSMIsActive = false;
    bool fDragMode = false;
    int fFilling = 0;
};
