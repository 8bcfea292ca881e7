#pragma once

// The side panel of any other point of interest with a panel (facilities, schools, shops,
// rentals, shipyards, fuel stations, slipways, recreation, restaurants, lighthouses): contact
// details, information, rating and properties, each group only when the marker has data for
// it; a marker without any shows "Geen informatie beschikbaar". Built once.

#include "uCustomContentFrame.h"

class QLabel;
class QTabWidget;
class TPanelHeaderStrip;
class TPanelScrollBox;

class TContentFrameGeneral : public TCustomContentMarkerFrame {
public:
    TContentFrameGeneral(QWidget* aOwner, TECShapeMarker* aMarker);

    void Display() override;
    void MarkerImageChanged() override;

    TPanelHeaderStrip* layoutTop1 = nullptr;
    QLabel* imgHeader = nullptr;
    QLabel* lblName = nullptr;
    QTabWidget* TabControl = nullptr;
    QWidget* tiContent = nullptr;
    TPanelScrollBox* ScrollBox = nullptr;
    QWidget* tiNoContent = nullptr;
    QLabel* lblNoContent = nullptr;

private:
    // One row per field with a value: yes/no glyph rows for yes/no fields, text rows for the
    // rest; a field without a definition gets no row and a warning in the log.
    void AddFieldRows(QWidget* aBox, const TPOIFields& aFields);
};
