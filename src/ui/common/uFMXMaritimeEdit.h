#pragma once

// A label that shows one value in a maritime display format (position, course, speed,
// distance) through its mask, language and units. SetValue shows the value with its unit
// (speeds and distances); changing the mask, language or a unit shows the value alone until
// the next Refresh or SetValue. A label reading "-" has no value; Clear gives it that text,
// and it keeps it through format changes until a value comes. Main thread only.

#include "uMaritimeConverters.h"

#include <QLabel>

class TFMXMaritimeLabel : public QLabel {
public:
    static inline const QString cNoValue = QStringLiteral("-");

    // Mask DDD, English, knots and nautical miles.
    explicit TFMXMaritimeLabel(QWidget* aOwner = nullptr);

    double Value() const { return fValue; }
    void SetValue(double aValue);
    TMask Mask() const { return fMaskInfo.Mask(); }
    void SetMask(TMask aMask);
    TLanguage Language() const { return fMaskInfo.Language(); }
    void SetLanguage(TLanguage aLanguage);
    TUnitSpeed UnitSpeed() const { return fMaskInfo.UnitSpeed(); }
    void SetUnitSpeed(TUnitSpeed aUnit);
    TUnitDistance UnitDistance() const { return fMaskInfo.UnitDistance(); }
    void SetUnitDistance(TUnitDistance aUnit);
    const TMaskInfo& MaskInfo() const { return fMaskInfo; }
    const QString& MaskStr() const { return fMaskInfo.MaskStr(); }

    // Writes the value with its unit.
    void Refresh();
    void Clear();
    bool HasValue() const { return text() != cNoValue; }

private:
    void WriteText(bool aWithUnit);

    TMaskInfo fMaskInfo;
    double fValue = 0;
    bool fCleared = false;
};
