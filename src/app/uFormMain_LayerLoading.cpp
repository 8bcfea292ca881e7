/*
 * Places itself between the map frame's three loading events and the handlers that were there
 * before, and passes each event to the old handler first. A load runs from DoBeforeLoadLayers,
 * which sets the global load status and resets the progress, through DoAfterLoadLayer for the
 * arriving layers, to DoAfterLoadLayers, which clears the status. The side menu and the layer list
 * are asked for again at each event, so no pointer to either is kept between events.
 */
#include "uFormMain_LayerLoading.h"

#include "uFormMain_ServicePages.h"
#include "uFrameInitialize.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameSettings_layers.h"
#include "uGlobal.h"
#include "uLayers.h"
#include "uSideMenu.h"

#include <algorithm>

TFormMainLayerLoading::TFormMainLayerLoading(TFrameMap& aFrameMap, TMenuSource aMenu, TLayersSource aLayers)
    : fFrameMap(&aFrameMap), fMenu(std::move(aMenu)), fLayers(std::move(aLayers)) {
    TFrameMapLayers& layers = aFrameMap.DataLayers();
    // The old handlers must be saved before the assignments below overwrite them.
    fPreviousBefore = layers.OnBeforeLoadLayers;
    fPreviousAfterLayer = layers.OnAfterLoadLayer;
    fPreviousAfter = layers.OnAfterLoadLayers;
    layers.OnBeforeLoadLayers = [this](QObject* Sender) {
        if (fPreviousBefore)
            fPreviousBefore(Sender);
        DoBeforeLoadLayers();
    };
    layers.OnAfterLoadLayer = [this](QObject* Sender, TLayer* aLayer) {
        if (fPreviousAfterLayer)
            fPreviousAfterLayer(Sender, aLayer);
        DoAfterLoadLayer(aLayer);
    };
    layers.OnAfterLoadLayers = [this](QObject* Sender) {
        if (fPreviousAfter)
            fPreviousAfter(Sender);
        DoAfterLoadLayers();
    };
}

TFormMainLayerLoading::~TFormMainLayerLoading() {
    // The frame may have gone first, and the guarded pointer is then null. Otherwise the handlers
    // have to be put back, because the lambdas hold this object. Putting them back also drops a
    // handler that was chained on later, so such relays must go in reverse order of their
    // creation.
    if (!fFrameMap)
        return;
    TFrameMapLayers& layers = fFrameMap->DataLayers();
    layers.OnBeforeLoadLayers = fPreviousBefore;
    layers.OnAfterLoadLayer = fPreviousAfterLayer;
    layers.OnAfterLoadLayers = fPreviousAfter;
}

// Null when there is no menu, no current page or a page of another type, so callers update a page
// only while it is the current one.
template <class TPage> TPage* TFormMainLayerLoading::CurrentPage() const {
    TSideMenu* menu = fMenu ? fMenu() : nullptr;
    return menu ? dynamic_cast<TPage*>(menu->CurrSettings()) : nullptr;
}

int TFormMainLayerLoading::LayerCount() const {
    const TLayers* layers = fLayers ? fLayers() : nullptr;
    return layers ? layers->Count() : 0;
}

void TFormMainLayerLoading::DoBeforeLoadLayers() {
    // Set before the overlay and the pages are told, so code they run already sees that a load is
    // under way.
    gLayerLoadStatus = TLayerLoadStatus::llsAsync;
    TFrameInitialize::LayerLoaded(0, LayerCount());
    // The list was read anew for this load: the entries of the last one are of layers that have
    // gone, and the page lists each new layer once it is on the chart.
    if (auto* page = CurrentPage<TFrameSettings_layers>())
        page->Display();
    AboutPageLayerLoad(fMenu ? fMenu() : nullptr, true);
}

void TFormMainLayerLoading::DoAfterLoadLayer(TLayer* aLayer) {
    if (!aLayer)
        return;
    const TLayers* layers = fLayers ? fLayers() : nullptr;
    // Stays 0 for a layer that is not in the list. The third layer is found at offset 2 and gives
    // position 3.
    std::uint32_t position = 0;
    if (layers) {
        const std::vector<TLayer*>& list = layers->Layers();
        const auto at = std::find(list.begin(), list.end(), aLayer);
        if (at != list.end())
            position = static_cast<std::uint32_t>(at - list.begin()) + 1;
    }
    TFrameInitialize::LayerLoaded(position, LayerCount());
    if (auto* page = CurrentPage<TFrameSettings_layers>()) {
        // A layer gets its entry once it has its marker group: a layer that had none when the
        // page was filled is listed now.
        if (page->ItemByTagobject(aLayer))
            page->UpdateItem(aLayer);
        else
            page->Display();
    }
}

void TFormMainLayerLoading::DoAfterLoadLayers() {
    gLayerLoadStatus = TLayerLoadStatus::llsNone;
    AboutPageLayerLoad(fMenu ? fMenu() : nullptr, false);
}
