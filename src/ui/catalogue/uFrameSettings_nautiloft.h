#pragma once

// The page that lists the webshop catalogue: one row per product that passes the page's
// filters (name, promotion line, a check mark for a product shown on the map), a header with
// the last update, the number of products and a refresh button, a search box whose filter
// button opens the filter panel in a popup, and a no-content tab from which the catalogue can
// be fetched. The main window opens it as a settings page (Edit); the route and track pages
// embed it with their own filters. The owner wires the events that show and hide products on
// the map.
//
// The page holds one view of the catalogue from SetNautiloft on, so the facade never swaps
// the catalogue under its rows; it lets go only while a swap it started itself runs. Main
// thread only.

#include "uFrameSettings_customlist.h"
#include "uNautiloft.h"
#include "uNautiloftFilters.h"

#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QToolButton;
class TFrameNautiloftFilter;

class TFrameSettings_Nautiloft : public TFrameSettings_Customlist {
public:
    static constexpr int cMinPopupHeight = 400;

    explicit TFrameSettings_Nautiloft(QWidget* aOwner = nullptr);
    ~TFrameSettings_Nautiloft() override;

    // The settings factory's entry: the page on aOwner (also its parent), without edit and
    // more buttons, showing the facade's catalogue.
    static TFrameSettings_Nautiloft* Edit(QWidget* aOwner, TNautiloft* aNautiloft);

    TNautiloft* Nautiloft() const { return fNautiloft; }
    void SetNautiloft(TNautiloft* aNautiloft);
    // The owner closes for good: the page's view ends and the facade no longer reaches it.
    void Detach();
    const std::vector<TCustomFilter*>& Filters() const { return fFilters; }
    void SetFilters(const std::vector<TCustomFilter*>& aFilters);
    // Whether every listed product's shape goes to the map at each fill.
    bool ApplyFilter() const { return fApplyFilter; }
    void SetApplyFilter(bool aValue) { fApplyFilter = aValue; }

    void Display() override;
    void Refresh() { FillCatalog(); }
    void UpdateLanguage() override;
    int SortCompare(const QListWidgetItem* aItem1, const QListWidgetItem* aItem2) const override;
    void DoAfterSort() override;

    using TFrameSettings_Customlist::SelectItem;
    // The check marks, as the owner shows and hides products on the map.
    void SelectItem(TCatalogItem* aCatalogItem);
    void UnselectItem(TCatalogItem* aCatalogItem);
    void UnselectItems();
    bool HasCheckMark(const TCatalogItem* aCatalogItem) const;

    // Handlers.
    void btnUpdateCatalogClick() { UpdateCatalog(); }
    void btnFetchCatalogClick() { UpdateCatalog(); }
    void btnFilterCloseClick();
    void btnApplyFilterClick();
    void lbSettingsItemClick(QListWidgetItem* aItem);
    void DoFilterClick();
    // Asks whether the webshop can be reached and, once it says so, starts the update; when
    // it cannot, the page warns that there is no internet. The page never waits for the answer.
    void UpdateCatalog();
    // A question of UpdateCatalog has not been answered yet.
    bool AvailabilityPending() const { return fAvailabilityContext != nullptr; }

    TFrameNautiloftFilter* FrameNautiloftFilter() const { return fFrameNautiloftFilter; }

    TCatalogItemEvent OnShowProductOnMap;
    TCatalogItemEvent OnHideProductOnMap;
    TCatalogItemEvent OnShowShapeOnMap;
    TNotifyEvent OnHideShapesOnMap;
    TNotifyEvent OnBeforeNewCatalog;
    TNotifyEvent OnAfterNewCatalog;

    // Controls added to the base.
    QWidget* layoutCatalogTop = nullptr;
    QWidget* layoutRefresh = nullptr;
    QToolButton* btnUpdateCatalog = nullptr;
    QWidget* layoutText = nullptr;
    QLabel* lblLastUpdate = nullptr;
    QLabel* lblItemCount = nullptr;
    QLabel* imgNautiloft = nullptr;
    QAction* btnFilter = nullptr; // the search box's filter button
    QLabel* Image1 = nullptr;
    QWidget* layoutButton = nullptr;
    QPushButton* btnFetchCatalog = nullptr;
    QFrame* PopupFilter = nullptr;
    QFrame* calloutFilter = nullptr;
    QWidget* layoutAreaFilter = nullptr;
    QToolButton* btnFilterClose = nullptr;
    QLabel* lblFilterCaption = nullptr;
    QWidget* layoutFilter = nullptr;

protected:
    void TranslateDesignTexts() override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    // The facade's event handlers this page installs, recognisable when the page goes.
    struct TPageHandler {
        QPointer<TFrameSettings_Nautiloft> Page;
        void (TFrameSettings_Nautiloft::*Method)();
        void operator()(TObject*) const {
            if (Page)
                (Page.data()->*Method)();
        }
    };

    void GotoNoContent(const QString& aMessage);
    void FillCatalog();
    bool HasOtherViewers() const;
    void ShowSearchBox();
    void SetSearchBoxActive(bool aActive);
    void MarkItem(QListWidgetItem* aItem, bool aChecked);
    void DoBeforeUpdate();
    void DoBeforeNewCatalog();
    void DoAfterNewCatalog();
    void DoAfterUpdate();
    void ReleaseFacadeHandlers();
    void AvailabilityAnswered(bool aAvailable);

    TFrameNautiloftFilter* fFrameNautiloftFilter = nullptr;
    TNautiloft* fNautiloft = nullptr;
    bool fApplyFilter = false;
    bool fKeepMapItems = false;
    bool fViewReleased = false;
    bool fHoldsView = false;
    std::vector<TCustomFilter*> fFilters;
    bool fDisplaying = false;
    QString fBackupCatalogItemID;
    // The context of the availability question under way (null when none is): it goes with
    // the page or the facade, and its answer with it.
    std::unique_ptr<QObject> fAvailabilityContext;
};
