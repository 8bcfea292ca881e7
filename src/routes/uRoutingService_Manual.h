#pragma once

// The manual service: the route line joins the waypoints. It keeps the own ship's two
// options for the chart view's drawing of a manual route.

#include "uRoutingService.h"

class TRouteService_Manual : public TRouteService {
public:
    explicit TRouteService_Manual(TIniFile* aIniFile);

    TManualDirection ManualDirection() const { return fManualDirection; }
    void SetManualDirection(TManualDirection aValue) { fManualDirection = aValue; }
    bool AccountForShipDimensions() const { return fAccountForShipDimensions; }
    bool LoweringMastAllowed() const { return fLoweringMastAllowed; }
    // Both always report their change, also when the value stays the same.
    void SetAccountForShipDimensions(bool aValue);
    void SetLoweringMastAllowed(bool aValue);

    void LoadProperties() override;
    void SaveProperties() override;
    bool SetBoolOption(const QString& aName, bool aValue) override;

private:
    bool fLoweringMastAllowed = false;
    bool fAccountForShipDimensions = false;
    TManualDirection fManualDirection = TManualDirection::mdDepartureToDestination;
};
