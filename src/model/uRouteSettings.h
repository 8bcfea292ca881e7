/*
 * Holds the route settings as plain fields: getters return them directly, and setters go through
 * SetValue with the property id that names the change. Loading assigns the fields without the
 * setters. The object also owns the service registry, whose callbacks lead to the two public
 * handlers.
 */
#pragma once

#include "uRoutingServices.h"
#include "uSettingsObject.h"

#include <cstdint>
#include <memory>

// How routes are drawn, automatic route sync, the search distance for points along a route,
// and the registry of route services (section "routesettings"; the services keep their own
// sections).
class TRouteSettings : public TSettingsObject {
public:
    explicit TRouteSettings(TIniFile* aIniFile);
    ~TRouteSettings() override;

    // The registry stays owned by this object; callers must not delete the pointer or keep it
    // longer than the settings.
    TRouteServices* RouteServices() const { return fRouteServices.get(); }

    std::uint32_t RouteFillColor() const { return fRouteFillColor; }
    int RouteStrokeThickness() const { return fRouteStrokeThickness; }
    std::uint32_t RouteStrokeColor() const { return fRouteStrokeColor; }
    int RouteThickness() const { return fRouteThickness; }
    bool EnableAutoSync() const { return fEnableAutoSync; }
    double PointsOnRouteSensitivityNM() const { return fPointsOnRouteSensitivityNM; }

    void SetRouteFillColor(std::uint32_t aValue) {
        SetValue(fRouteFillColor, aValue, TPropID::pidRouteSettings_FillColor);
    }
    void SetRouteStrokeThickness(int aValue) {
        SetValue(fRouteStrokeThickness, aValue, TPropID::pidRouteSettings_StrokeThickness);
    }
    void SetRouteStrokeColor(std::uint32_t aValue) {
        SetValue(fRouteStrokeColor, aValue, TPropID::pidRouteSettings_StrokeColor);
    }
    void SetRouteThickness(int aValue) {
        SetValue(fRouteThickness, aValue, TPropID::pidRouteSettings_Thickness);
    }
    void SetEnableAutoSync(bool aValue) {
        SetValue(fEnableAutoSync, aValue, TPropID::pidRouteSettings_EnableAutoSync);
    }
    // The value is in the same unit as PointsOnRouteSensitivityNM, although this name leaves the
    // unit out.
    void SetPointsOnRouteSensitivity(double aValue) {
        SetValue(fPointsOnRouteSensitivityNM, aValue, TPropID::pidRouteSettings_PointsOnRouteSensitivity);
    }

    // The group or its route-service registry holds unsaved changes.
    bool GetHasChanged() const override;

    // The constructor hooks these two up to the registry: the first relays a property change, the
    // second saves the services.
    void DoRouteServiceChanged(TObject* Sender, TPropID aProperty);
    void DoRouteServicesChanged(TObject* Sender);

protected:
    void _LoadProperties() override;
    void _SaveProperties() override;
    void _FactoryReset() override;

private:
    std::unique_ptr<TRouteServices> fRouteServices;
    // These initial values hold until the first load, and stay in force when there is no ini file,
    // because loading then returns early.
    std::uint32_t fRouteFillColor = 0xFFFFA500;
    int fRouteStrokeThickness = 1;
    std::uint32_t fRouteStrokeColor = 0xFFFF0000;
    int fRouteThickness = 4;
    bool fEnableAutoSync = true;
    double fPointsOnRouteSensitivityNM = 0.2;
};
