#include "uChartSources.h"

#include "uDM_Language.h"
#include "uGeneralSettings.h"
#include "uGuardedCall.h"
#include "uLanguageUtils.h"
#include "uLogging.h"
#include "uOverlays.h"
#include "uSettingsObject.h"
#include "uTileServerHelpers.h"

#include <QDir>

// Shared by all instances and empty until someone sets it; while empty, SetTileServer gives no
// chart a local tile cache.
std::function<std::shared_ptr<TCustomTileCache>(TECNativeMap*)> TChartSources::AreaTileCacheFactory;

namespace {
// The tile threads name tiles through a copy that holds only the URL mask: the settings'
// overlay may change or go while they run, the copy only ever gets read.
std::shared_ptr<const TOverlay> AddressCopy(const TOverlay& aOverlay) {
    auto copy = std::make_shared<TOverlay>();
    copy->SetURLMask(aOverlay.URLMask());
    return copy;
}
} // namespace

TChartSources::TChartSources(TECNativeMap* aMap) : fMap(aMap) {}

void TChartSources::InitializeOverlays(TSettings* aSettings) {
    if (!aSettings)
        return;
    aSettings->LoadProperties(TSettingsGroups{TSettingsGroup::sgOverlays});
    fOverlays = aSettings->Overlays();
    if (!fOverlays)
        return;
    // A repeated call first takes down the layers of the previous load, otherwise every detail
    // overlay would be drawn twice.
    for (const auto& [overlay, layer] : fLayers)
        fMap->RemoveOverlayTileLayer(layer);
    fLayers.clear();

    // The last chosen chart wins, then the default one. If both are null, SetTileServer gets null
    // and the map is left without a base chart.
    TOverlay* base = fOverlays->GetLastTileserver();
    if (!base)
        base = fOverlays->GetDefaultTileserver();
    SetTileServer(base);

    for (const auto& item : fOverlays->Overlays()) {
        TOverlay* overlay = item.get();
        if (overlay->OverlayType() != TOverlayType::otOverlay)
            continue;
        // The callback runs on the tile threads: it works on a copy of the mask, never on
        // the settings object, which the main thread may change or free meanwhile.
        const std::shared_ptr<const TOverlay> addresses = AddressCopy(*overlay);
        // The callback holds a share of the address copy, so the copy lives as long as the layer
        // can still ask for tiles.
        TECOverlayTileLayer* layer = fMap->AddOverlayTileLayer(
            [addresses](int aX, int aY, int aZ) {
                QString address;
                addresses->GetTile(address, aX, aY, aZ);
                return address;
            },
            overlay->Name(), overlay->MaxZoom(), overlay->MinZoom(), TTileServer::tsOSM);
        layer->SetCustomHeader("Provider", overlay->Name().toUtf8());
        layer->SetVisible(overlay->Visible());
        layer->SetOpacity(overlay->Opacity());
        fLayers.emplace_back(overlay, layer);
    }
    UpdateMapCopyright();
    if (OnAfterLoadOverlays)
        OnAfterLoadOverlays();
}

// Null switches the base chart off and counts as success. False means the overlay's server type is
// unusable; that is found out before anything is changed, so the previous chart stays.
bool TChartSources::SetTileServer(TOverlay* aOverlay) {
    if (!aOverlay) {
        fMap->SetTileServer(TTileServer::tsNone);
        return true;
    }
    // Centre and zoom are read before the switch and set again at the end, after the zoom limits
    // and bounds, so whatever those steps do to the view does not last.
    const double lat = fMap->Latitude(), lng = fMap->Longitude();
    const double zoom = fMap->ZoomF();
    const TTileServer kind = TTileServerHelpers::ParseDef(aOverlay->TileServerType(), TTileServer::tsNone);
    if (kind == TTileServer::tsNone) {
        LogError(QStringLiteral("TFrameMap.SetTileServer: unable to use overlay '%1'").arg(aOverlay->Name()));
        return false;
    }
    // Each path from here on must reach EndUpdate, so do not add an early return in between.
    fMap->BeginUpdate();
    fMap->SetTileServer(kind);
    if (kind == TTileServer::tsOwnerDraw) {
        TTileServerInfo& info = fMap->TileServerInfo();
        info.Name = aOverlay->Name();
        info.MinZoom = aOverlay->MinZoom();
        info.MaxZoom = aOverlay->MaxZoom();
        // Assigned even when the overlay has no error picture, so that one set for an earlier
        // chart does not linger.
        info.ErrorTile = aOverlay->ErrorTile() ? *aOverlay->ErrorTile() : QImage();
        info.Copyright = aOverlay->Copyright();
        const std::shared_ptr<const TOverlay> addresses = AddressCopy(*aOverlay);
        info.GetTileFilename = [addresses](QString& aUrl, int aX, int aY, int aZ) {
            addresses->GetTile(aUrl, aX, aY, aZ);
        };
    }
    // The other branch sets an empty cache on purpose: the cache of the previous chart must not
    // serve tiles for this one.
    if (aOverlay->SupportsOfflineTiles() && AreaTileCacheFactory)
        fMap->SetLocalTileCache(AreaTileCacheFactory(fMap));
    else
        fMap->SetLocalTileCache(std::shared_ptr<TCustomTileCache>());
    fMap->SetMaxZoom(aOverlay->MaxZoom());
    fMap->SetMinZoom(aOverlay->MinZoom());

    const double ne = aOverlay->Bounds_NELat(), ee = aOverlay->Bounds_NELng(), sw = aOverlay->Bounds_SWLat(),
                 ww = aOverlay->Bounds_SWLng();
    // Four zeros mean that no bounds are given, and the whole world applies; a single non-zero
    // value is enough to use all four. The callback fires either way, while the map is still
    // inside its update and before the centre is restored.
    if (ne != 0 || ee != 0 || sw != 0 || ww != 0) {
        fMap->SetBoundingBox(ne, ee, sw, ww);
        if (OnChartBoundsChanged)
            OnChartBoundsChanged(ne, ee, sw, ww);
    } else {
        fMap->SetBoundingBox(cWorldNorth, 180, cWorldSouth, -180);
        if (OnChartBoundsChanged)
            OnChartBoundsChanged(cWorldNorth, 180, cWorldSouth, -180);
    }
    // x is longitude and y latitude, with north as the top, so the height is negative: north 53.6
    // and south 50.7 give -2.9, and isValid() is false for such a rectangle. Without bounds this
    // is a null rectangle at 0, 0, not the world.
    fSupportedArea = QRectF(QPointF(ww, ne), QPointF(ee, sw));
    UpdateMapCopyright();
    fMap->setCenter(lat, lng);
    fMap->SetZoomF(zoom);
    fMap->EndUpdate();
    Log(QStringLiteral("TileServer set to '%1'").arg(aOverlay->Name()));
    return true;
}

// Compares addresses, not names. Base charts have no layer here and give null.
TECOverlayTileLayer* TChartSources::LayerOf(const TOverlay* aOverlay) const {
    for (const auto& [overlay, layer] : fLayers)
        if (overlay == aOverlay)
            return layer;
    return nullptr;
}

void TChartSources::ShowOverlay(TOverlay* aOverlay) {
    if (!aOverlay)
        return;
    TECOverlayTileLayer* layer = LayerOf(aOverlay);
    if (!layer) {
        LogError(QStringLiteral("Overlay '%1' misses link to layer").arg(aOverlay->Name()));
        return;
    }
    // Copies the visibility the setting already has; it does not toggle, so calling it twice is
    // harmless.
    layer->SetVisible(aOverlay->Visible());
    fMap->Repaint();
    Log((aOverlay->Visible() ? QStringLiteral("Overlay '%1' made visible")
                             : QStringLiteral("Overlay '%1' hidden"))
            .arg(aOverlay->Name()));
    UpdateMapCopyright();
}

// The match is by name, so overlay names need to be distinct. After a switch to tsNone nothing is
// current, whatever name the server info still holds.
bool TChartSources::IsCurrentTileServer(const TOverlay* aOverlay) const {
    return aOverlay && fMap->TileServer() != TTileServer::tsNone &&
           aOverlay->Name() == fMap->TileServerInfo().Name;
}

TOverlay* TChartSources::GetCurrentTileServerOverlay() const {
    if (!fOverlays)
        return nullptr;
    for (const auto& overlay : fOverlays->Overlays())
        if (IsCurrentTileServer(overlay.get()))
            return overlay.get();
    return nullptr;
}

// The base chart's text comes first, then that of each visible detail overlay, skipping empty
// ones. With base "A" and visible overlays "B" and "" the result is "A | B"; with an empty base it
// is "B", without a leading separator.
QString TChartSources::MapCopyright() const {
    QString text = fMap->TileServer() != TTileServer::tsNone ? fMap->TileServerInfo().Copyright : QString();
    if (!fOverlays)
        return text;
    for (const auto& overlay : fOverlays->Overlays()) {
        if (overlay->OverlayType() != TOverlayType::otOverlay || !overlay->Visible() ||
            overlay->Copyright().isEmpty())
            continue;
        text = text.isEmpty() ? overlay->Copyright() : text + QStringLiteral(" | ") + overlay->Copyright();
    }
    return text;
}

void TChartSources::UpdateMapCopyright() {
    if (OnCopyrightChanged)
        OnCopyrightChanged(MapCopyright());
}

QString TChartSources::Description(const TOverlay* aOverlay) const {
    if (!aOverlay)
        return {};
    // Dutch is the fallback while the general settings do not exist yet.
    const TLanguage language = Settings && Settings->GeneralSettings()
                                   ? Settings->GeneralSettings()->Language()
                                   : TLanguage::lngDutch;
    return TLanguageHelper::GetFromString(aOverlay->Description(), language);
}

QString TChartSources::MapTypeHint(const TOverlay* aOverlay) const {
    if (!aOverlay)
        return {};
    // Filling both places in one call keeps a "%2" inside the display name from being replaced.
    return QStringLiteral("%1 - %2").arg(aOverlay->Displayname(), Description(aOverlay));
}

std::vector<TMapTypeEntry> TChartSources::MapTypeEntries() const {
    std::vector<TMapTypeEntry> entries;
    if (!fOverlays)
        return entries;
    auto add = [&](TOverlayType aType, const QString& aHeader) {
        // A header row opens each section and has no overlay. The rows after it carry plain
        // pointers into the settings, so the list must not outlive the overlays.
        entries.push_back({true, aHeader, {}, nullptr, false});
        for (const auto& overlay : fOverlays->Overlays())
            if (overlay->OverlayType() == aType)
                entries.push_back(
                    {false, overlay->Displayname(), Description(overlay.get()), overlay.get(),
                     aType == TOverlayType::otMap ? IsCurrentTileServer(overlay.get()) : overlay->Visible()});
    };
    // One chart and three details list only the details; one chart alone lists that chart; two
    // charts without details list both charts.
    const int maps = fOverlays->CountByType(TOverlayType::otMap);
    const int details = fOverlays->CountByType(TOverlayType::otOverlay);
    // A single chart is no choice, so it is listed only when nothing else would be: the
    // chooser then shows the one chart there is instead of opening empty.
    if (maps > 1 || (maps == 1 && details == 0))
        add(TOverlayType::otMap, InlineText(QStringLiteral("Type kaart")));
    if (details > 0)
        add(TOverlayType::otOverlay, InlineText(QStringLiteral("Details")));
    return entries;
}

// True tells the caller that the choice was carried out; picking the chart already shown returns
// false and leaves the cache alone.
bool TChartSources::PickMapType(TOverlay* aOverlay) {
    if (!aOverlay || !fOverlays)
        return false;
    if (aOverlay->OverlayType() == TOverlayType::otMap) {
        if (IsCurrentTileServer(aOverlay))
            return false;
        fMap->ClearCache();
        fOverlays->SetLastTileserver(aOverlay);
        return SetTileServer(aOverlay);
    }
    if (aOverlay->OverlayType() == TOverlayType::otOverlay) {
        // The settings notification of the change reaches ShowOverlay through the main window.
        aOverlay->SetVisible(!aOverlay->Visible());
        return true;
    }
    return false;
}

void TChartSources::PrepareLocalCache(bool aUseLocalCache, const QString& aFolder) {
    // Switches the folder cache off first, so it stays off when it is not wanted or the folder
    // does not exist. The folder is not created here.
    fMap->SetLocalCache(QString());
    if (aUseLocalCache && !aFolder.isEmpty() && QDir(aFolder).exists())
        fMap->SetLocalCache(aFolder);
}

void TChartSources::SetMaxDaysInCache(int aDays) {
    fMap->SetMaxDaysInCache(aDays);
}

bool TChartSources::ClearCache(const QString& aFolder) {
    fMap->ClearCache();
    // This test must stay ahead of the deletion: QDir takes an empty path as the current
    // directory, which would then be wiped.
    if (aFolder.isEmpty())
        return true;
    bool cleared = true;
    QDir dir(aFolder);
    // Deletes everything below the folder, so it must hold nothing but cached tiles. A folder that
    // does not exist is no error, and creation is tried even after a failed deletion.
    if (dir.exists() && !dir.removeRecursively()) {
        LogError(QStringLiteral("TFrameMap.ClearCache: unable to delete '%1'").arg(aFolder));
        cleared = false;
    }
    if (!QDir().mkpath(aFolder)) {
        LogError(QStringLiteral("TFrameMap.ClearCache: unable to create '%1'").arg(aFolder));
        cleared = false;
    }
    return cleared;
}

// First half of a reset: drops the base chart, then deactivates the map. ResetFinalize only
// activates it again, so a chart has to be set anew through SetTileServer or InitializeOverlays.
void TChartSources::ResetInitialize() {
    SetTileServer(nullptr);
    fMap->SetActive(false);
}

void TChartSources::ResetFinalize() {
    fMap->SetActive(true);
}
