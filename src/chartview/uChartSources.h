#pragma once

// The charts the map frame shows: one base chart (a tile server of the overlay definitions,
// served first from the downloaded chart areas when it supports offline tiles) and over it
// the transparent overlay layers in list order, each at its own opacity. Also the copyright
// line, the map-type chooser's list and the file tile cache.
//
// Main thread only. The overlay definitions belong to the settings; this object keeps which
// map layer shows which overlay and forgets a layer when InitializeOverlays builds anew.

#include "uECNativeMap.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TOverlay;
class TOverlays;
class TSettings;

// One line of the map-type chooser: a group header, or an overlay to pick or toggle.
struct TMapTypeEntry {
    bool Header = false;
    QString Text;
    QString Detail;
    TOverlay* Overlay = nullptr;
    bool Checked = false;
};

class TChartSources {
public:
    static constexpr double cWorldNorth = 85.05112878;
    static constexpr double cWorldSouth = -85.05112878;

    explicit TChartSources(TECNativeMap* aMap);

    // The tile cache of the downloaded chart areas for a map; installed by the offline-areas
    // subsystem. Without it, offline-capable charts are served by the file cache and the
    // server only.
    static std::function<std::shared_ptr<TCustomTileCache>(TECNativeMap* aMap)> AreaTileCacheFactory;

    // Reloads the overlay group from the ini file, sets the base chart (last used, else
    // default) and builds one map layer per overlay of kind otOverlay.
    void InitializeOverlays(TSettings* aSettings);
    // Makes aOverlay the base chart; null removes it. An unusable overlay changes nothing.
    bool SetTileServer(TOverlay* aOverlay);
    void ShowOverlay(TOverlay* aOverlay);
    bool IsCurrentTileServer(const TOverlay* aOverlay) const;
    TOverlay* GetCurrentTileServerOverlay() const;
    TECOverlayTileLayer* LayerOf(const TOverlay* aOverlay) const;

    // The copyright of the base chart and of every visible overlay, joined by " | ".
    QString MapCopyright() const;
    // The chooser: "Type kaart" with the base charts (when there are several, or when there
    // is one and no overlay), "Details" with the overlays (when there are any).
    std::vector<TMapTypeEntry> MapTypeEntries() const;
    // A chooser pick: another base chart becomes the base (and the last used); an overlay is
    // switched on or off. True when something changed.
    bool PickMapType(TOverlay* aOverlay);
    // "Display name - description" in the UI language, for the chooser button's hint.
    QString MapTypeHint(const TOverlay* aOverlay) const;
    QString Description(const TOverlay* aOverlay) const;

    void PrepareLocalCache(bool aUseLocalCache, const QString& aFolder);
    void SetMaxDaysInCache(int aDays);
    // False when the cache folder could not be emptied and made again (logged).
    bool ClearCache(const QString& aFolder);
    void ResetInitialize();
    void ResetFinalize();

    // The base chart's area (left = SW longitude, top = NE latitude, …), zeros for the world.
    QRectF SupportedArea() const { return fSupportedArea; }
    TOverlays* Overlays() const { return fOverlays; }
    void SetOverlays(TOverlays* aOverlays) { fOverlays = aOverlays; }

    // The chart's bounds changed (NE lat, NE lng, SW lat, SW lng): for the boat-data filter.
    std::function<void(double, double, double, double)> OnChartBoundsChanged;
    std::function<void(const QString&)> OnCopyrightChanged;
    std::function<void()> OnAfterLoadOverlays;

private:
    void UpdateMapCopyright();

    TECNativeMap* fMap;
    TOverlays* fOverlays = nullptr;
    std::vector<std::pair<const TOverlay*, TECOverlayTileLayer*>> fLayers;
    QRectF fSupportedArea;
};
