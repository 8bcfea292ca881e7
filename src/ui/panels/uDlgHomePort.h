#pragma once

// Names the home port at a position of the chart. The chart view creates it with the position
// under the mouse and, on OK, stores HomePort and LatLng as the ship's home harbour.

#include "uDlgCustom.h"
#include "uECMapTypes.h"
#include "uLanguageUtils.h"
#include "uMaritimeConverters.h"

class QLabel;
class QLineEdit;

class TDlgHomePort : public TDlgCustom {
public:
    explicit TDlgHomePort(QWidget* aOwner);

    // The display formats of the position (the general settings' latitude and longitude
    // formats and language); set them before SetLatLng.
    void SetFormats(TMask aFormatLat, TMask aFormatLng, TLanguage aLanguage);
    TLatLng LatLng() const { return fLatLng; }
    void SetLatLng(const TLatLng& aValue);
    QString GetHomePort() const;
    QString HomePort() const { return GetHomePort(); }

    QWidget* layoutName = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* editName = nullptr;
    QWidget* layoutPosition = nullptr;
    QLabel* lblPosition = nullptr;
    QLabel* lblPosition_Value = nullptr;

protected:
    void Display() override;

private:
    TLatLng fLatLng;
    TMask fFormatLat = TMask::DDMMmm;
    TMask fFormatLng = TMask::DDDMMmm;
    TLanguage fLanguage = TLanguage::lngDutch;
};
