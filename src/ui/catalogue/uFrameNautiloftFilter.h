#pragma once

// The filter panel of the catalogue list: a check box for the area filter ("products in the
// visible chart area") and a check list of the category filter's values, grouped under their
// categories' headers (a click on a header opens or closes its group). Only editable filters
// are shown; clearing clears every filter handed over, shown or not. Main thread only.

#include "uNautiloftFilters.h"

#include <QFrame>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;

class TFrameNautiloftFilter : public QFrame, public TObject {
public:
    static constexpr int cHeaderHeight = 30;
    static constexpr int cValueHeight = 20;
    // The part of a value entry, from its left edge, that holds its check box.
    static constexpr int cCheckBoxWidth = 22;

    explicit TFrameNautiloftFilter(QWidget* aOwner = nullptr);
    ~TFrameNautiloftFilter() override;

    void SetFilters(const std::vector<TCustomFilter*>& aFilters);
    void Display();
    void ClearFilters();
    void UpdateFilterCounters();
    int GetMaxHeight() const;
    bool HasCategoryFiltersChecked() const;
    void UpdateClearFilterButton();
    // Checks exactly the value entries whose value is in aValues.
    void SetFilter(const QStringList& aValues);
    void UpdateLanguage();

    TAreaFilter* AreaFilter() const { return fAreaFilter; }
    TCategoryFilter* CategoryFilter() const { return fCategoryFilter; }

    // Handlers.
    void btnClearFilterClick() { ClearFilters(); }
    void cbAreaFilterChange();
    void lbCategoryFilterChangeCheck(QListWidgetItem* aItem);
    void lbCategoryFilterItemClick(QListWidgetItem* aItem);
    void DoHeaderClick(QListWidgetItem* aHeader);

    // The filters changed (the page refills its list).
    std::function<void(TObject* Sender)> OnFilter;

    QFrame* rectTop = nullptr;
    QLabel* lblCaption = nullptr;
    QToolButton* btnClearFilter = nullptr;
    QWidget* layoutAreaFilter = nullptr;
    QCheckBox* cbAreaFilter = nullptr;
    QLabel* lblFilterArea = nullptr;
    QWidget* layoutCategoryFilter = nullptr;
    QFrame* rectCategories = nullptr;
    QLabel* lblCategories = nullptr;
    QListWidget* lbCategoryFilter = nullptr;

private:
    void DisplayAreaFilter(TAreaFilter* aFilter);
    void DisplayCategoryFilter(TCategoryFilter* aFilter);
    void StyleGroupHeader(QListWidgetItem* aHeader);
    static bool IsHeader(const QListWidgetItem* aItem);
    static TProductTag* TagOf(const QListWidgetItem* aItem);
    void DoFilter();

    bool fClearingFilter = false;
    bool fUpdating = false;
    std::vector<TCustomFilter*> fFilters;
    TAreaFilter* fAreaFilter = nullptr;
    TCategoryFilter* fCategoryFilter = nullptr;
};
