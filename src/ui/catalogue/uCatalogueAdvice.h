#pragma once

// The webshop catalogue under a route or a track: the catalogue page on the owner's advice tab,
// its picture hidden and the owner's back button in its top bar, listing the products that lie
// along the route: an area filter on the bounds of the route points, a line filter on the route
// itself and a category filter with the catalogue's categories. The owner (the route or the
// track page) holds a view of the catalogue from SetNautiloft until Close, so the catalogue is
// not replaced under its list; the chart view binds the page's events and keeps its check marks
// in step with the products on the chart. Main thread only.

#include "uGeoPoint.h" // TNotifyEvent
#include "uNautiloftFilters.h"
#include "uNautiloftTypes.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAbstractButton;
class QWidget;
class TFrameSettings_Nautiloft;
class TNautiloft;
class TWaypoints;

class TCatalogueAdvice {
public:
    // aOwnerName names the filters ("<owner> fAreaFilter", ...); aRoutePoints gives the route
    // points the filters follow (null or empty: nothing lies along the route).
    TCatalogueAdvice(QWidget* aTab, QAbstractButton* aBackButton, const QString& aOwnerName,
                     std::function<const TWaypoints*()> aRoutePoints);
    ~TCatalogueAdvice();
    TCatalogueAdvice(const TCatalogueAdvice&) = delete;
    TCatalogueAdvice& operator=(const TCatalogueAdvice&) = delete;

    TFrameSettings_Nautiloft* Page() const;
    TNautiloft* Nautiloft() const { return fNautiloft; }
    // Attaches the facade once: begins the owner's view, copies the catalogue's categories and
    // hands the page its filters (area, line, category).
    void SetNautiloft(TNautiloft* aValue);
    // The owner closes: its view of the catalogue and its list's end, and the facade no longer
    // reaches the list (a closed page may linger until the chart view frees it).
    void Close();
    // Lists the products anew, for the route as it is now.
    void Refresh();

private:
    void EndView();

    QPointer<TFrameSettings_Nautiloft> fPage;
    TNautiloft* fNautiloft = nullptr;
    TCatalogItems* fViewed = nullptr; // the catalogue the owner's view is on
    std::function<const TWaypoints*()> fRoutePoints;
    std::unique_ptr<TAreaFilter> fAreaFilter;
    std::unique_ptr<TLineFilter> fLineFilter;
    std::unique_ptr<TCategoryFilter> fCategoryFilter;
};

// What the route and the track page offer of their catalogue list: the facade, the check marks
// the chart view keeps in step and the page's six events the chart view binds. The page makes
// its list with MakeAdvice once its advice tab exists.
class TCatalogueAdvicePage {
public:
    virtual ~TCatalogueAdvicePage();

    TNautiloft* Nautiloft() const;
    virtual void SetNautiloft(TNautiloft* aValue);
    TFrameSettings_Nautiloft* FrameNautiloft() const;
    void SelectNautiloftItem(TCatalogItem* aItem);
    void UnselectNautiloftItem(TCatalogItem* aItem);
    void UnselectNautiloftItems();
    void SetShowProductOnMap(TCatalogItemEvent aEvent);
    void SetHideProductOnMap(TCatalogItemEvent aEvent);
    void SetShowShapeOnMap(TCatalogItemEvent aEvent);
    void SetHideShapesOnMap(TNotifyEvent aEvent);
    void SetBeforeNewCatalog(TNotifyEvent aEvent);
    void SetAfterNewCatalog(TNotifyEvent aEvent);

protected:
    void MakeAdvice(QWidget* aTab, QAbstractButton* aBackButton, const QString& aOwnerName,
                    std::function<const TWaypoints*()> aRoutePoints);
    TCatalogueAdvice* Advice() const { return fAdvice.get(); }

private:
    // Sets one of the list's events, while the list is there.
    template <typename TEvent> void SetListEvent(TEvent TFrameSettings_Nautiloft::*aEvent, TEvent aValue);

    std::unique_ptr<TCatalogueAdvice> fAdvice;
};
