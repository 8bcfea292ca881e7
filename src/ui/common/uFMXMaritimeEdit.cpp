#include "uFMXMaritimeEdit.h"

TFMXMaritimeLabel::TFMXMaritimeLabel(QWidget* aOwner) : QLabel(aOwner) {
    fMaskInfo.SetMask(TMask::DDD);
    fMaskInfo.SetLanguage(TLanguage::lngEnglish);
    fMaskInfo.SetUnitSpeed(TUnitSpeed::suKnots);
    fMaskInfo.SetUnitDistance(TUnitDistance::duMile);
}

void TFMXMaritimeLabel::SetValue(double aValue) {
    fValue = aValue;
    fCleared = false;
    Refresh();
}

void TFMXMaritimeLabel::SetMask(TMask aMask) {
    fMaskInfo.SetMask(aMask);
    WriteText(false);
}

void TFMXMaritimeLabel::SetLanguage(TLanguage aLanguage) {
    fMaskInfo.SetLanguage(aLanguage);
    WriteText(false);
}

void TFMXMaritimeLabel::SetUnitSpeed(TUnitSpeed aUnit) {
    fMaskInfo.SetUnitSpeed(aUnit);
    if (SpeedMasks.Contains(Mask()))
        WriteText(false);
}

void TFMXMaritimeLabel::SetUnitDistance(TUnitDistance aUnit) {
    fMaskInfo.SetUnitDistance(aUnit);
    if (DistanceMasks.Contains(Mask()))
        WriteText(false);
}

void TFMXMaritimeLabel::Refresh() {
    WriteText(true);
}

void TFMXMaritimeLabel::Clear() {
    fCleared = true;
    setText(cNoValue);
}

void TFMXMaritimeLabel::WriteText(bool aWithUnit) {
    // A cleared label keeps saying so: a new format must not bring an old value back.
    if (fCleared)
        return;
    int code = 0;
    QString text = fMaskInfo.ValueToString(fValue, code);
    if (code < 0) {
        setText(cNoValue);
        return;
    }
    if (aWithUnit && SpeedMasks.Contains(Mask()))
        text += QLatin1Char(' ') + clUnitSpeedShort(Language(), UnitSpeed());
    else if (aWithUnit && DistanceMasks.Contains(Mask()))
        text += QLatin1Char(' ') + clUnitDistance(Language(), UnitDistance());
    setText(text);
}
