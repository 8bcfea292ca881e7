#pragma once

// The base of the list pages whose rows are map layers that can each be shown on or hidden
// from the chart: a click on a row selects it and flips its layer's visibility, a check mark
// on the row shows that the layer is visible, and a header button shows or hides all rows at
// once. The batch pop-up's texts count the checked rows. Pages answer the visibility
// questions for their own objects. Main thread only.

#include "uFrameSettings_customlist.h"

class QToolButton;

// Row data of the layer lists, painted by the base's rows.
enum TLayerRowRole : int {
    cAccessoryCheckRole = Qt::UserRole + 40, // bool: the check mark at the right
    cLoadingRole,                            // bool: the loading mark
    cErrorRole,                              // bool: the error mark
    cInfoVisibleRole,                        // bool: the information button
    cInfoHintRole,                           // QString
    cErrorHintRole,                          // QString
    cStyleLookupRole,                        // QString: the row's style name
};

class TFrameSettings_CustomLayersList : public TFrameSettings_Customlist {
public:
    explicit TFrameSettings_CustomLayersList(QWidget* aOwner = nullptr);

    void Display() override;
    void UpdateControls() override;

    virtual QString GetItemsSelected_None();
    virtual QString GetItemsSelected_One();
    virtual QString GetItemsSelected_More();
    virtual QString GetDeleteItems_None();
    virtual QString GetDeleteItems_One();
    virtual QString GetDeleteItems_More();
    virtual bool SetItemTagObjectVisibility(QListWidgetItem* aItem, bool aVisible);
    virtual bool GetItemTagObjectVisibility(QListWidgetItem* aItem);
    virtual bool ToggleItemTagObjectVisibility(QListWidgetItem* aItem);
    virtual void ToggleItemVisibility(QListWidgetItem* aItem);

    // The rows that carry an object, and those of them whose object is visible.
    int ItemsCount() const;
    int ItemsSelectedCount();
    void ShowAllItems(bool aValue);
    static void SetAccessoryCheck(QListWidgetItem* aItem, bool aValue);
    static bool AccessoryCheck(const QListWidgetItem* aItem);

    void lbSettingsMouseDown(const QPoint& aViewportPos);
    void btnShowAllClick();
    void PopupListPopup();

    bool ShowAllEnabled() const { return fShowAllEnabled; }
    void SetShowAllEnabled(bool aValue) { fShowAllEnabled = aValue; }

    QToolButton* btnShowAll = nullptr;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void TranslateDesignTexts() override;

    bool fShowAllEnabled = true;
};
