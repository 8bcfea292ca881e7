// The map frame's side of the data layers: it makes the layer machinery on its map, gives it the
// program's language and test mode, and routes its messages to the one notification bar.

#include "uAISListener_Map.h"
#include "uDlgTestLayers.h"
#include "uFrameMap.h"
#include "uFrameMapAIS.h"
#include "uFrameMapLayers.h"
#include "uFrameNotification.h"
#include "uGeneralSettings.h"
#include "uGlobalParams.h"
#include "uSettingsObject.h"

#include <QProgressBar>
#include <QToolButton>

void TFrameMap::CreateDataLayers() {
    fDataLayers = std::make_unique<TFrameMapLayers>(this, Map, fShapes.get(), layoutMapControls);
    TFrameMapLayers& layers = *fDataLayers;
    layers.TestModus = paramTestModus;
    layers.OnChooseTestGroupTypes = [this](std::function<void(TGroupTypes)> aDone) {
        TDlgTestLayers::ChooseAsync(window(), std::move(aDone));
    };
    layers.OnNotify = [](TMsgDlgType aType, const QString& aText, bool aAutoHide) {
        if (NotifyDlg)
            NotifyDlg->Notify(aType, aText, TAudioType::atNone, QString(), aAutoHide, true);
    };
    layers.OnNotifyUpdate = [](const QString& aText) {
        if (!NotifyDlg)
            return;
        if (NotifyDlg->isVisible())
            NotifyDlg->NotifyUpdate(aText);
        else
            NotifyDlg->Notify(TMsgDlgType::mtInformation, aText, TAudioType::atNone, QString(), false, true);
    };
    layers.OnNotifyClose = [](bool aForced) {
        if (NotifyDlg)
            NotifyDlg->NotifyClose(aForced);
    };
    layers.OnTargetsClusterClick = [this](TECCluster* aCluster) { fAIS->DoAISClusterClick(aCluster); };
    layers.OnExtraHideGroups = [this] {
        QStringList names;
        if (fAISMarkers && fAISMarkers->AISGroup())
            names << fAISMarkers->AISGroup()->Name();
        return names;
    };
    fShapes->OnClusterClick = [this](TECNativeMap*, TECCluster* aCluster) {
        fDataLayers->MapClusterClick(aCluster);
    };
    // A marker's or a cluster's details open in the frame's one info box.
    layers.OnShowInfo = [this](TECShape* aItem) {
        if (std::shared_ptr<TECShape> item = aItem->WeakRef().lock())
            InfoboxShow(item);
    };
    layers.OnShowInfoList = [this](const TECShapeArray& aItems) { InfoboxShow(aItems); };
    layers.OnHideInfo = [this] { InfoboxHide(); };
    layers.OnClusterShipFitColor = &TFrameMapLayers::ShipFitClusterColor;
    // A double click opens the marker's details page beside the chart.
    layers.OnMarkerDblClick = [this](QObject*, TECShape* aItem) {
        DisplayDetails(dynamic_cast<TECShapeMarker*>(aItem));
    };
    layers.OnMarkerImagesAssigned = [this] {
        UpdateMarkerPagePictures();
        UpdatePointsOnRoute();
    };
    layers.CurrentLanguage = [] {
        return Settings && Settings->GeneralSettings() ? Settings->GeneralSettings()->Language()
                                                       : TLanguage::lngDutch;
    };
}

void TFrameMap::PlaceDataLayerControls() {
    if (fDestroying || !fDataLayers)
        return;
    const QSize size = layoutMapControls->size();
    QProgressBar* bar = fDataLayers->ProgressBar;
    bar->setGeometry(0, 0, size.width(), bar->height());
    bar->raise();
}
