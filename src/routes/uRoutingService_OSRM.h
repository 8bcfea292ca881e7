#pragma once

// The OSRM service: registered for the car modality with an availability probe only.

#include "uRoutingService.h"

class TRouteService_OSRM : public TRouteService {
public:
    using TRouteService::TRouteService;
};
