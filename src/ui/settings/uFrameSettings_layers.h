#pragma once

// The settings page of the map data layers: the notices to mariners as one row under
// "Berichten" and the marker layers under "Almanak gegevens", each shown on or hidden from
// the chart by a click. A layer row shows whether the layer is still loading and whether it
// failed. No check mode, batch pop-up or sorting; the show-all button stays. Main thread only.

#include "uFrameSettings_customlayerslist.h"

class TCustomNotices;
class TLayer;
class TLayers;

class TFrameSettings_layers : public TFrameSettings_CustomLayersList {
public:
    explicit TFrameSettings_layers(QWidget* aOwner = nullptr);

    static TFrameSettings_layers* Edit(QWidget* aOwner, TLayers* aLayers);
    // Makes the page known to the settings factory for the data-layers page type.
    static void Register();

    TLayers* Layers() const { return fLayers; }
    void SetLayers(TLayers* aValue);
    // The notices list of the first group; the program's own when not set.
    void SetNotices(TCustomNotices* aValue) { fNotices = aValue; }
    TCustomNotices* Notices() const;

    void Display() override;
    void UpdateItem(TLayer* aLayer);
    void UpdateLanguage() override;
    void SelectItemStyle(QListWidgetItem* aItem) override;
    void UnSelectItemStyle(QListWidgetItem* aItem) override;

    bool SetItemTagObjectVisibility(QListWidgetItem* aItem, bool aVisible) override;
    bool GetItemTagObjectVisibility(QListWidgetItem* aItem) override;
    bool ToggleItemTagObjectVisibility(QListWidgetItem* aItem) override;

    QListWidgetItem* HeaderNtM() const { return fHeader_NtM; }
    QListWidgetItem* HeaderLayers() const { return fHeader_Layers; }

private:
    QListWidgetItem* AddHeader(const QString& aFormat, int aTag);
    static void SetHeaderCaption(QListWidgetItem* aHeader, const QString& aFormat, int aTag);
    void LayerRowLook(QListWidgetItem* aItem);

    TLayers* fLayers = nullptr;                // not owned
    TCustomNotices* fNotices = nullptr;        // not owned
    QListWidgetItem* fHeader_NtM = nullptr;    // owned by the list
    QListWidgetItem* fHeader_Layers = nullptr; // owned by the list
};
