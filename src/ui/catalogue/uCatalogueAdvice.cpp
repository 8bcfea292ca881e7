/*
 * Builds the catalogue page on the owner's tab and holds a view on the catalogue while a facade is
 * attached. The filters ask for the route points through a callback each time they need them, so a
 * changed route calls for no more than Refresh. SetNautiloft pairs BeginView with EndView through
 * fViewed; a null facade, Close and the destructor share one teardown. TCatalogueAdvicePage
 * forwards to the object MakeAdvice creates, and before that its calls do nothing or return null,
 * so events have to be set afterwards.
 */
#include "uCatalogueAdvice.h"

#include "uFrameSettings_nautiloft.h"
#include "uNautiloft.h"
#include "uNautiloftTags.h"
#include "uWaypoint.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TCatalogueAdvice::TCatalogueAdvice(QWidget* aTab, QAbstractButton* aBackButton, const QString& aOwnerName,
                                   std::function<const TWaypoints*()> aRoutePoints)
    : fRoutePoints(std::move(aRoutePoints)), fAreaFilter(std::make_unique<TAreaFilter>()),
      fLineFilter(std::make_unique<TLineFilter>()), fCategoryFilter(std::make_unique<TCategoryFilter>()) {
    auto* layout = qobject_cast<QVBoxLayout*>(aTab->layout());
    if (!layout) {
        layout = new QVBoxLayout(aTab);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    fPage = new TFrameSettings_Nautiloft(aTab);
    layout->addWidget(fPage, 1);
    fPage->imgNautiloft->hide();
    if (aBackButton) {
        if (auto* top = qobject_cast<QBoxLayout*>(fPage->layoutCatalogTop->layout())) {
            aBackButton->setParent(fPage->layoutCatalogTop);
            top->insertWidget(0, aBackButton);
            // Qt hides a widget when setParent moves it, so the button must be shown again.
            aBackButton->show();
        }
    }

    // What lies along the route: within its bounds, near its line.
    fAreaFilter->SetName(aOwnerName + QStringLiteral(" fAreaFilter"));
    fAreaFilter->SetEditable(false);
    fAreaFilter->SetActive(true);
    // Capturing this is valid because the filter belongs to this object. A missing callback, null
    // or empty points all leave aBounds empty.
    fAreaFilter->OnRequestBoundsArray = [this](TObject*, std::vector<QRectF>& aBounds) {
        aBounds.clear();
        if (const TWaypoints* points = fRoutePoints ? fRoutePoints() : nullptr; points && !points->IsEmpty())
            aBounds.push_back(points->GetBounds());
    };
    fLineFilter->SetName(aOwnerName + QStringLiteral(" fLineFilter"));
    fLineFilter->SetActive(true);
    fLineFilter->OnRequestLine = [this](TObject*, TPolygon& aLine) {
        aLine.clear();
        if (const TWaypoints* points = fRoutePoints ? fRoutePoints() : nullptr) {
            const QPolygonF line = points->AsPointFArray();
            aLine.assign(line.begin(), line.end());
        }
    };
    fCategoryFilter->SetName(aOwnerName + QStringLiteral(" fCategoryFilter"));
}

// The page is a child of the tab, so Qt may have destroyed it already; the QPointer is then null,
// and Close and the delete both pass over it.
TCatalogueAdvice::~TCatalogueAdvice() {
    Close();
    // The page lists with the filters: it goes before them.
    delete fPage.data();
}

TFrameSettings_Nautiloft* TCatalogueAdvice::Page() const {
    return fPage.data();
}

void TCatalogueAdvice::SetNautiloft(TNautiloft* aValue) {
    // A facade that goes takes its catalogue along: the views on it end first and it no
    // longer reaches the list.
    if (!aValue) {
        Close();
        return;
    }
    // Attaching catalogue A twice keeps the one view; attaching B after A ends the view on A here
    // and begins one on B below.
    if (fViewed && aValue->Catalog() != fViewed)
        EndView();
    fNautiloft = aValue;
    if (fNautiloft->Catalog() && !fViewed) {
        fViewed = fNautiloft->Catalog();
        fViewed->BeginView();
    }
    if (!fPage)
        return;
    fPage->SetNautiloft(fNautiloft);
    if (fNautiloft->Catalog())
        fCategoryFilter->SetCategories(&fNautiloft->Catalog()->ProductTags().Categories());
    // The categories are set before this call, so the page receives a category filter that is
    // already filled. It gets plain pointers, and ownership stays here.
    fPage->SetFilters({fAreaFilter.get(), fLineFilter.get(), fCategoryFilter.get()});
}

// Clearing fViewed makes a second call harmless, as when the destructor follows an earlier Close.
void TCatalogueAdvice::EndView() {
    if (fViewed)
        fViewed->EndView();
    fViewed = nullptr;
}

void TCatalogueAdvice::Close() {
    EndView();
    if (fPage)
        fPage->Detach();
    fNautiloft = nullptr;
}

void TCatalogueAdvice::Refresh() {
    if (fPage)
        fPage->Refresh();
}

// TCatalogueAdvicePage -----------------------------------------------------------------------

TCatalogueAdvicePage::~TCatalogueAdvicePage() = default;

// A second call builds the new list before the assignment destroys the old one; events set on the
// old page are not carried over.
void TCatalogueAdvicePage::MakeAdvice(QWidget* aTab, QAbstractButton* aBackButton, const QString& aOwnerName,
                                      std::function<const TWaypoints*()> aRoutePoints) {
    fAdvice = std::make_unique<TCatalogueAdvice>(aTab, aBackButton, aOwnerName, std::move(aRoutePoints));
}

TNautiloft* TCatalogueAdvicePage::Nautiloft() const {
    return fAdvice ? fAdvice->Nautiloft() : nullptr;
}

// A facade passed before MakeAdvice is not remembered and has to be passed again.
void TCatalogueAdvicePage::SetNautiloft(TNautiloft* aValue) {
    if (fAdvice)
        fAdvice->SetNautiloft(aValue);
}

TFrameSettings_Nautiloft* TCatalogueAdvicePage::FrameNautiloft() const {
    return fAdvice ? fAdvice->Page() : nullptr;
}

void TCatalogueAdvicePage::SelectNautiloftItem(TCatalogItem* aItem) {
    if (TFrameSettings_Nautiloft* page = FrameNautiloft())
        page->SelectItem(aItem);
}
void TCatalogueAdvicePage::UnselectNautiloftItem(TCatalogItem* aItem) {
    if (TFrameSettings_Nautiloft* page = FrameNautiloft())
        page->UnselectItem(aItem);
}
void TCatalogueAdvicePage::UnselectNautiloftItems() {
    if (TFrameSettings_Nautiloft* page = FrameNautiloft())
        page->UnselectItems();
}

// Both arguments must deduce the same TEvent, so an event of another type does not compile.
// Without a page the value is dropped, not kept for later.
template <typename TEvent>
void TCatalogueAdvicePage::SetListEvent(TEvent TFrameSettings_Nautiloft::*aEvent, TEvent aValue) {
    if (TFrameSettings_Nautiloft* page = FrameNautiloft())
        page->*aEvent = std::move(aValue);
}

void TCatalogueAdvicePage::SetShowProductOnMap(TCatalogItemEvent aEvent) {
    SetListEvent(&TFrameSettings_Nautiloft::OnShowProductOnMap, std::move(aEvent));
}
void TCatalogueAdvicePage::SetHideProductOnMap(TCatalogItemEvent aEvent) {
    SetListEvent(&TFrameSettings_Nautiloft::OnHideProductOnMap, std::move(aEvent));
}
void TCatalogueAdvicePage::SetShowShapeOnMap(TCatalogItemEvent aEvent) {
    SetListEvent(&TFrameSettings_Nautiloft::OnShowShapeOnMap, std::move(aEvent));
}
void TCatalogueAdvicePage::SetHideShapesOnMap(TNotifyEvent aEvent) {
    SetListEvent(&TFrameSettings_Nautiloft::OnHideShapesOnMap, std::move(aEvent));
}
void TCatalogueAdvicePage::SetBeforeNewCatalog(TNotifyEvent aEvent) {
    SetListEvent(&TFrameSettings_Nautiloft::OnBeforeNewCatalog, std::move(aEvent));
}
void TCatalogueAdvicePage::SetAfterNewCatalog(TNotifyEvent aEvent) {
    SetListEvent(&TFrameSettings_Nautiloft::OnAfterNewCatalog, std::move(aEvent));
}
