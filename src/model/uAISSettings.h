/*
 * Holds the on/off switches for the display of AIS targets. Each setter hands its field, the new
 * value and a matching TPropID to the inherited SetValue, and loading uses the same setters, so
 * changes take one path.
 */
#pragma once

#include "uSettingsObject.h"

// What is shown of AIS targets (section "ais").
class TAISSettings : public TSettingsObject {
public:
    using TSettingsObject::TSettingsObject;

    bool ShowLabel() const { return fShowLabel; }
    bool ShowSpeed() const { return fShowSpeed; }
    bool ShowCourse() const { return fShowCourse; }
    bool HideNonMovingTargets() const { return fHideNonMovingTargets; }
    bool ShowTrail() const { return fShowTrail; }

    void SetShowLabel(bool aValue) { SetValue(fShowLabel, aValue, TPropID::pidAIS_ShowLabel); }
    void SetShowSpeed(bool aValue) { SetValue(fShowSpeed, aValue, TPropID::pidAIS_ShowSpeed); }
    void SetShowCourse(bool aValue) { SetValue(fShowCourse, aValue, TPropID::pidAIS_ShowCourse); }
    void SetShowTrail(bool aValue) { SetValue(fShowTrail, aValue, TPropID::pidAIS_ShowTrail); }
    void SetHideNonMovingTargets(bool aValue) {
        SetValue(fHideNonMovingTargets, aValue, TPropID::pidAIS_HideNonMovingTargets);
    }

protected:
    void _LoadProperties() override;
    void _SaveProperties() override;
    void _FactoryReset() override;

private:
    // These initial values equal the defaults that _LoadProperties passes to ReadBool; change both
    // together, or an object without an ini file will differ from one with an empty section.
    bool fShowLabel = true;
    bool fShowSpeed = true;
    bool fShowCourse = true;
    bool fHideNonMovingTargets = false;
    bool fShowTrail = true;
};
