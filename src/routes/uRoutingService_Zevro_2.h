#pragma once

// The route firm's second planner, the default service: alternatives for two end points,
// authorised by a bearer token.

#include "uRoutingService.h"

class TRouteService_Zevro_2 : public TRouteService {
public:
    using TRouteService::TRouteService;

    int NrOfAlternativeRoutes() const { return fNrOfAlternativeRoutes; }
    void SetNrOfAlternativeRoutes(int aValue);
    // The planner's access token: a setting of the service ("routeserviceaccesstoken",
    // scrambled like the key), whose default is the installation's token.
    const QString& AccessToken() const { return fAccessToken; }
    void SetAccessToken(const QString& aValue) { fAccessToken = aValue; }

    // Every request carries the bearer token.
    bool CarriesSecret() const override { return true; }
    // "NrOfAlternativeRoutes=<n>".
    QString GetParameters() const override;
    void LoadProperties() override;
    void SaveProperties() override;

private:
    std::int32_t fNrOfAlternativeRoutes = 1;
    QString fAccessToken;
};
