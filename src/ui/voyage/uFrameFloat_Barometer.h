#pragma once

// The floating "Barometer" window over the chart: a black card holding the barometer dial.
// One at a time; the chart view binds the dial to the own ship's barometer when it opens it.

#include "uFrameFloatCustom.h"

class TBarometerDial;

class TFrameFloat_Barometer : public TFrameFloatCustom {
public:
    static constexpr int cDialWidth = 276;
    static constexpr int cDialHeight = 265;

    TFrameFloat_Barometer(QWidget* aOwner, const QString& aName, const QString& aIniFilename);

    bool MultipleInstancesAllowed() const override { return false; }
    void SetDefaultDimensions() override;
    void UpdateLanguage() override;

    TBarometerDial* BarometerDial = nullptr;
};
