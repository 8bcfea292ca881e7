#pragma once

// "AIS overzicht": the floating window with every live AIS target. On the left a searchable,
// filterable (moving only, pinned only) and sortable (A-Z, by distance) list with its total;
// on the right a card with the selected target. Only one list window exists at a time.
//
// Contract:
// - While open the window is a listener of the AIS registry (Subscribe) and keeps itself
//   current from its reports; an item or the card drops its target when the registry reports
//   the target's deletion, so nothing here reads a freed target. Unsubscribe (by the chart
//   view when the window closes) ends all reports; the destructor unsubscribes too.
// - A changed distance alone never moves an item; a changed name re-sorts the list.
// - Main thread only.

#include "uAISManager.h"
#include "uAISRegistryLink.h"
#include "uFrameFloatCustom.h"

#include <memory>
#include <unordered_map>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TAISTargetCard;

struct TAISList_Options {
    bool fSelectAfterUpdate = false;
    bool fSelectAfterAdd = false;
    bool fNonMovingTargetsHidden = false;
    bool fShowPinnedOnly = false;
};

class TFrameFloat_AISTargets : public TFrameFloatCustom, public IAISListener {
public:
    // The list's own orders (inside the class: the settings pages have an order type of that name).
    enum class TSortOrder { soAZ, soDistance };

    TFrameFloat_AISTargets(QWidget* aOwner, const QString& aName, const QString& aIniFilename);
    ~TFrameFloat_AISTargets() override;

    bool MultipleInstancesAllowed() const override { return false; }
    void SetDefaultDimensions() override;
    void UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) override;
    void UpdateLanguage() override;

    // The registry's live targets (not owned); setting them rebuilds the list.
    TAISTargets* Targets() const { return fTargets; }
    void SetTargets(TAISTargets* aTargets);
    const TAISList_Options& ListOptions() const { return fOptions; }
    TAISTarget* CurrTarget() const { return fCurrTarget; }
    TSortOrder SortOrder() const { return fSortOrder; }

    bool NonMovingTargetsHidden() const { return fOptions.fNonMovingTargetsHidden; }
    void SetNonMovingTargetsHidden(bool aValue);
    void SetShowPinnedOnly(bool aValue);
    void SetSelectAfterUpdate(bool aValue) { fOptions.fSelectAfterUpdate = aValue; }
    void SetSelectAfterAdd(bool aValue) { fOptions.fSelectAfterAdd = aValue; }

    void Display();
    // Selects the target's item (when it has one) and shows it on the card.
    void DisplayTarget(TAISTarget* aTarget);
    // Shows a target on the card, or clears the card for none.
    void DisplayCard(TAISTarget* aTarget);
    void Sort(TSortOrder aOrder);
    bool FilterAllows(const TAISTarget* aTarget) const;
    // The item of a target, null when it has none.
    QListWidgetItem* ItemOf(const TAISTarget* aTarget) const;

    void Subscribe(TAISManager* aManager) { fRegistry.Subscribe(aManager); }
    void Unsubscribe() { fRegistry.Unsubscribe(); }
    bool Subscribed() const { return fRegistry.Subscribed(); }

    void DoBeforeTargetDelete(TObject* Sender, TAISTarget* aTarget) override;
    void DoTargetAdded(TObject* Sender, TAISTarget* aTarget) override;
    void DoTargetUpdated(TObject* Sender, TAISTarget* aTarget) override;
    void DoTargetLifespan(TObject* Sender, TAISTarget* aTarget) override;
    void DoDeleteAllTargets() override;

    // Raised by the pin button with the card's target.
    TAISTargetEvent OnPinTarget;
    // The map centres on the target's marker (show-on-map button, and after a pin).
    TAISTargetEvent OnShowOnMap;

    QStackedWidget* tcList = nullptr;
    QWidget* tiList = nullptr;
    QWidget* tiNoContent = nullptr;
    QLineEdit* edSearch = nullptr;
    QToolButton* btnFilter = nullptr;
    QListWidget* lbTargets = nullptr;
    QWidget* layoutTotalTargets = nullptr;
    QLabel* lblTotalTargets = nullptr;
    TAISTargetCard* Card = nullptr;
    QFrame* popupFilter = nullptr;
    QCheckBox* cbMovingOnly = nullptr;
    QCheckBox* cbPinnedOnly = nullptr;
    QRadioButton* rbSortAZ = nullptr;
    QRadioButton* rbSortDistance = nullptr;

    // The two items in sort order: negative, 0 or positive.
    int SortCompare(const QListWidgetItem* aItem1, const QListWidgetItem* aItem2) const;
    void ForceSort();
    // Puts aItems in the order SortCompare gives them, equal ones as they were.
    void SortItems(std::vector<QListWidgetItem*>& aItems) const;
    void OpenFilterPopup();

private:
    void CreateControls();
    void CreateFilterPopup();
    void AddItem(TAISTarget* aTarget);
    void UpdateItem(QListWidgetItem* aItem);
    void RemoveItem(const TAISTarget* aTarget);
    void ApplyFilter();
    void ApplyFilter(QListWidgetItem* aItem);
    void UpdateTotalTargets();
    void ShowCorrectTab();
    void ShowOnMap();
    void MoreInfoClick(int aTag);
    void cbMovingOnlyChange();
    static TAISTarget* TargetOf(const QListWidgetItem* aItem);

    TAISTargets* fTargets = nullptr;
    TAISTarget* fCurrTarget = nullptr;
    TAISList_Options fOptions;
    TSortOrder fSortOrder = TSortOrder::soAZ;
    std::unordered_map<const TAISTarget*, QListWidgetItem*> fItems;
    bool fSelecting = false; // the selection moves by code, not by the user
    // Read on every report of every target: kept here instead of looked up each time.
    QString fSearchText;
    QString fDetailText;
    QString fDetailDistanceText;
    TAISRegistryLink fRegistry{this};
};
