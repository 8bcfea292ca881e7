#pragma once

// The side panel of a junction of the "Veilig Varen Doe Je Samen" route network: the
// junction's name and position, where the guide book describes it and links to it.

#include "uCustomContentFrame.h"

class QLabel;
class TPanelHeaderStrip;
class TPanelScrollBox;

class TContentFrameVDJS : public TCustomContentMarkerFrame {
public:
    TContentFrameVDJS(QWidget* aOwner, TECShapeMarker* aMarker);

    void AfterConstruction() override;
    void Display() override;
    void UpdateLanguage() override;
    void MarkerImageChanged() override;

    TPanelHeaderStrip* layoutTop1 = nullptr;
    QLabel* imgHeader = nullptr;
    QLabel* lblTitle = nullptr;
    TPanelScrollBox* ScrollBox = nullptr;
};

// "latitude  longitude" in the user's position formats (leading zeros on).
QString JunctionPositionText(double aLatitude, double aLongitude);
