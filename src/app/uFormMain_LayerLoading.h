#pragma once

// The main window's handlers of the map frame's data-layer loading, bound for the window's
// life whichever way a load starts (the start-up, an update's reload, "/LAYERS LOAD"):
// - the start-up overlay, when one is shown, counts the layers: 0 of the list's number when the
//   load starts, then the loaded layer's place in the list (counted from 1) as each one arrives,
//   in list order whatever the order of loading;
// - the data-layers page, while it is the side bar's page, shows each layer as it arrives; a
//   load starts from a fresh list, so the page first lets go of the entries of the last one;
// - the about page, while it is shown, holds its update button until the load ends;
// - gLayerLoadStatus tells the rest of the program that a load runs.
//
// Main thread only.

#include <QPointer>

#include <functional>

class QObject;
class TFrameMap;
class TLayer;
class TLayers;
class TSideMenu;

class TFormMainLayerLoading {
public:
    using TMenuSource = std::function<TSideMenu*()>;
    using TLayersSource = std::function<TLayers*()>;

    // Chains onto the frame's layer-loading events (an earlier handler still runs first).
    TFormMainLayerLoading(TFrameMap& aFrameMap, TMenuSource aMenu, TLayersSource aLayers);
    ~TFormMainLayerLoading();
    TFormMainLayerLoading(const TFormMainLayerLoading&) = delete;
    TFormMainLayerLoading& operator=(const TFormMainLayerLoading&) = delete;

    void DoBeforeLoadLayers();
    void DoAfterLoadLayer(TLayer* aLayer);
    void DoAfterLoadLayers();

private:
    template <class TPage> TPage* CurrentPage() const;
    int LayerCount() const;

    QPointer<TFrameMap> fFrameMap;
    TMenuSource fMenu;
    TLayersSource fLayers;
    // The frame's handlers before this relay chained onto them; given back when it goes.
    std::function<void(QObject*)> fPreviousBefore, fPreviousAfter;
    std::function<void(QObject*, TLayer*)> fPreviousAfterLayer;
};
