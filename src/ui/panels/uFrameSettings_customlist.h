#pragma once

// The base of the settings pages whose content is one list of documents or layers: a header
// with check mode ("Wijzig"/"Klaar"), sorting and a pop-up of batch actions, a search box
// that appears when the rows do not all fit, a select-all box with its counter, a tab for the
// empty list and an orange warning strip. Subclasses fill the list in Display, one item per
// object with the object as the item's tag object, and give items their look in
// SelectItemStyle/UnSelectItemStyle.
//
// The page keeps its own notion of the selected item (the one with the selected look), apart
// from the list widget's current item. The search re-count and the batch delete run later on
// the main thread; both find out first whether the page still exists, so closing a page with
// either queued runs nothing on it. Main thread only.

#include "uFrameSettings_custom.h"
#include "uSortOrders.h"

#include <QListWidget>
#include <QListWidgetItem>

#include <cstdint>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TFrameSettings_Customlist;

// A row of a list page, carrying its object. Rows order themselves by the page's SortCompare.
class TSettingsListItem : public QListWidgetItem {
public:
    TSettingsListItem(TFrameSettings_Customlist* aPage, const QString& aText, TObject* aTagObject);

    TObject* TagObject() const { return fTagObject; }
    void SetTagObject(TObject* aValue) { fTagObject = aValue; }
    bool operator<(const QListWidgetItem& aOther) const override;

private:
    TFrameSettings_Customlist* fPage;
    TObject* fTagObject;
};

// The width of a header button for a caption aCaptionWidth pixels wide: room for the caption
// and its padding, never below 50.
int HeaderButtonWidth(int aCaptionWidth);

class TFrameSettings_Customlist : public TFrameSettings_Custom {
public:
    static constexpr int cRowHeight = 60;

    explicit TFrameSettings_Customlist(QWidget* aOwner = nullptr);
    ~TFrameSettings_Customlist() override;

    bool IsListPage() const override { return true; }
    void Display() override;
    void UpdateLanguage() override;
    void UpdateHeaderButtonWidths() override;

    void ShowWarning(const QString& aWarning);
    void HideWarning();
    void EnableFunctions(bool aValue);

    bool SortEnabled() const { return fSortEnabled; }
    void SetSortEnabled(bool aValue) { fSortEnabled = aValue; }
    bool EditEnabled() const { return fEditEnabled; }
    void SetEditEnabled(bool aValue) { fEditEnabled = aValue; }
    bool MoreEnabled() const { return fMoreEnabled; }
    void SetMoreEnabled(bool aValue) { fMoreEnabled = aValue; }
    // The order kept in the sort button's tag.
    TSortOrder SortOrder() const { return fSortOrder; }
    bool CheckMode() const { return fShowCheckboxes; }
    QListWidgetItem* SelectedItem() const { return fSelectedItem; }

    // For subclasses and the main window.
    virtual void lbSettingsChange(TObject* Sender);
    virtual void UpdateControls();
    virtual void EditStart();
    virtual void EditStop();
    virtual int SortCompare(const QListWidgetItem* aItem1, const QListWidgetItem* aItem2) const;
    virtual void DoAfterSort() {}
    virtual bool CanDeleteItem(QListWidgetItem* aItem);
    virtual void DeleteCheckedItems() {}
    virtual void UpdateTotals() {}
    virtual int DeleteTagObject(TObject* aObject);
    virtual void SelectItemStyle(QListWidgetItem* aItem);
    virtual void UnSelectItemStyle(QListWidgetItem* aItem);

    // A new row for aTagObject at the end of the list, in the normal look (with a check box in
    // check mode).
    TSettingsListItem* AddItem(const QString& aText, TObject* aTagObject);
    // Empties the list and forgets the rows that carried the selected look.
    void ClearList();
    // What a list page's Display does: the header buttons, then inside one list update the
    // rows aAddItems adds (through AddItem) sorted in aOrder, the tab for an empty or filled
    // list and the search box when the rows do not fit; then aActive's row is selected.
    void DisplayList(TSortOrder aOrder, const std::function<void()>& aAddItems,
                     const TObject* aActive = nullptr);
    static TObject* TagObjectOf(const QListWidgetItem* aItem);
    bool DeleteItem(QListWidgetItem* aItem);
    QListWidgetItem* ItemByTagobject(const TObject* aObject) const;
    QListWidgetItem* SelectItemByTagObject(const TObject* aObject);
    bool ItemInList(const QListWidgetItem* aItem) const;
    int CheckedItemsCount() const;
    void CheckAllItems(bool aValue);
    int ItemsVisible() const;
    bool FitsListbox(const QListWidget* aList) const;
    void SetActiveTab();
    void Sort(TSortOrder aOrder);
    void DoSortList(QObject* aSender);
    void SelectItem(QListWidgetItem* aItem);
    // Re-counts the checked rows into the select-all box and the counter.
    virtual void UpdateSelected();
    void ShowCheckboxes(bool aValue);
    void SetSelectionHint(bool aValue);
    void ListPopup_Show();
    void ListPopup_Hide();

    // The list's begin/end-update bracket: check changes inside it are not counted one by one.
    void BeginListUpdate();
    void EndListUpdate();
    bool ListUpdating() const { return fListUpdating > 0; }

    // Handlers bound to the controls.
    void btnEditClick();
    void btnMoreClick() { ListPopup_Show(); }
    void btnSortClick();
    void popupSortPopup();
    void cbSelectionChange();
    void lbSettingsChangeCheck();
    void lbSettingsMouseDown(const QPoint& aViewportPos);
    void lbSettingsResize();
    void btnSelectionDeleteClick();
    void SearchBoxChangeTracking();

    QStackedWidget* TabControl = nullptr;
    QWidget* tiList = nullptr;
    QListWidget* lbSettings = nullptr;
    QLineEdit* SearchBox = nullptr;
    QWidget* lbSettingsHeader = nullptr;
    QToolButton* btnEdit = nullptr;
    QToolButton* btnMore = nullptr;
    QCheckBox* cbSelection = nullptr;
    QToolButton* btnSort = nullptr;
    QLabel* lblSelected = nullptr;
    QWidget* tiNoContent = nullptr;
    QLabel* lblNoContent = nullptr;
    QFrame* PopupList = nullptr;
    QFrame* coList = nullptr;
    QLabel* lblPopupTitle = nullptr;
    QPushButton* btnSelectionDelete = nullptr;
    QMenu* popupSort = nullptr;
    QAction* itemSort_AZ = nullptr;
    QAction* itemSort_ZA = nullptr;
    QFrame* rectWarning = nullptr;
    QLabel* lblWarning = nullptr;

protected:
    void TranslateDesignTexts() override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void FilterBySearchText();
    void ShowItemCheckBox(QListWidgetItem* aItem, bool aShow);

    bool fShowCheckboxes = false;
    // Whether the rows carry check boxes now; set by EditStart after it has cleared the
    // selected look.
    bool fListShowsCheckboxes = false;
    bool fSortEnabled = true;
    bool fEditEnabled = true;
    bool fMoreEnabled = true;
    bool FUpdatingSelection = false;
    QListWidgetItem* fSelectedItem = nullptr;     // not owned
    QListWidgetItem* fPrevSelectedItem = nullptr; // not owned
    TSortOrder fSortOrder = TSortOrder::soAZ;
    int fListUpdating = 0;
    // The latest queued re-count; an older one that comes round finds itself outdated.
    std::uint64_t fRecountTicket = 0;
};
