// The map frame's side of the search bar: it places the bar at the top left of the chart, gives
// it the program's search engine and history, opens what a chosen result points at and moves
// the chart to a typed position.

#include "uFrameMap.h"
#include "uFrameMapNautiloft.h"
#include "uFrameSearchbar.h"
#include "uNautiloftTypes.h"

#include "uChartViewGlobals.h"
#include "uGeneralSettings.h"
#include "uLogging.h"
#include "uMyShip.h"
#include "uNotes.h"
#include "uSettingsObject.h"
#include "uWaypoint.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>

#include <algorithm>

void TFrameMap::CreateSearchbar() {
    fSearchBar = new TFrameSearchbar(layoutMapControls);
    TFrameSearchbar& bar = *fSearchBar;
    bar.move(8, 8);
    bar.SetSearchEngine(SearchEngine);
    if (Settings && Settings->GeneralSettings())
        bar.SetSearchHistory(Settings->GeneralSettings()->SearchHistory());
    bar.OnItemClick = [this](QObject*, TSearchResult* aResult) {
        if (aResult)
            DisplayDetails(*aResult);
    };
    bar.OnLocateOnMap = [this](QObject*, double aLat, double aLng) { LocateOnMap(aLat, aLng); };
    bar.OnRouteBtnClick = [this](QObject*, TSearchResult* aResult) {
        DoRouteClick(nullptr, aResult ? static_cast<TECShapeMarker*>(aResult->Marker()) : nullptr);
    };
    // OnHomePortBtnClick is bound by the route requests, which start the route to the home harbour.
    bar.OnRunCommand = [this](const QString& aCommand) {
        if (OnRunCommand)
            OnRunCommand(aCommand);
    };
    // The ship settings always hold a home-harbour point; one without a position is no harbour.
    bar.OnQueryHomeHarbour = [] {
        const TWaypoint* home =
            Settings && Settings->MyShip() ? Settings->MyShip()->HomeHarbourPoint() : nullptr;
        return home && !home->IsEmpty();
    };
    ResizeSearchbar();
    bar.show();
    bar.raise();
}

void TFrameMap::ResizeSearchbar() {
    if (!fSearchBar)
        return;
    const int width = std::clamp(layoutMapControls->width() / 2 - fSearchBar->x(), 300, 450);
    fSearchBar->resize(width, fSearchBar->height());
    fSearchBar->ResizeResults();
    fSearchBar->raise();
    if (OnSearchbarResized)
        OnSearchbarResized(this);
}

void TFrameMap::EmptySearchbar() {
    if (fSearchBar)
        fSearchBar->EmptySearchbar();
}

void TFrameMap::StoreSearchHistory() {
    if (fSearchBar && Settings && Settings->GeneralSettings())
        Settings->GeneralSettings()->SetSearchHistory(fSearchBar->GetSearchHistory());
}

void TFrameMap::actShowSearchbarExecute() {
    if (!fSearchBar)
        return;
    if (!InfoPaneCollapsed())
        ShowInfoPane(false, false, true, {});
    fSearchBar->editSearch->setFocus();
}

void TFrameMap::DisplayDetails(TSearchResult& aSearchResult) {
    if (TECShape* shape = aSearchResult.Marker()) {
        auto* marker = dynamic_cast<TECShapeMarker*>(shape);
        if (!marker)
            return;
        switch (gMapModus) {
        case TMapModus::mmNone:
        case TMapModus::mmEditRoute:
            DisplayDetails(marker);
            LocateMarker(marker);
            break;
        case TMapModus::mmUseRoute:
            DisplayDetails(marker);
            break;
        default:
            break;
        }
        return;
    }
    // A product of the webshop: on the chart with its card.
    if (auto* item = dynamic_cast<TCatalogItem*>(aSearchResult.TagObject.Object)) {
        fNautiloftItems->NLF_ShowCatalogItem(item);
        return;
    }
    // A note: centre on it. Its page is the notes feature's.
    if (auto* note = dynamic_cast<TNote*>(aSearchResult.TagObject.Object)) {
        if (note->Latitude() != 0 || note->Longitude() != 0)
            LocateOnMap(note->Latitude(), note->Longitude());
    }
}
