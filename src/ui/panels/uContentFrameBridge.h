#pragma once

// The side panel of a bridge: name and reference in the header strip, then the overview map
// and the bridge's data in groups (reachability, general, dimensions) and its operating times.
// A movable bridge has content type ctBridge, a fixed one ctBridgeFixed.

#include "uCustomContentFrame.h"

#include <QPointer>

class QLabel;
class TPropertyViewerOperatingTimes;
class TPanelHeaderStrip;
class TPanelScrollBox;

class TContentFrameBridge : public TCustomContentMarkerFrame {
public:
    TContentFrameBridge(QWidget* aOwner, TECShapeMarker* aMarker);

    void AfterConstruction() override;
    void Display() override;
    void UpdateLanguage() override;
    void MarkerImageChanged() override;

    TPanelHeaderStrip* layoutTop1 = nullptr;
    QLabel* imgHeader = nullptr;
    QLabel* lblBrugNaam = nullptr;
    QLabel* lblReferentie = nullptr;
    TPanelScrollBox* ScrollBox = nullptr;

private:
    // The operating-times group of the schedule the marker carries; true when it added its
    // row (then no filler follows).
    bool AddOperatingTimes();
    QPointer<TPropertyViewerOperatingTimes> pvOperatingTimes;
};
