#pragma once

// The route firm's first planner: one route as a list of points for two end points.

#include "uRoutingService.h"

class TRouteService_Zevro : public TRouteService {
public:
    using TRouteService::TRouteService;
    // URL (default: the version 1 endpoint + "/json/gson?") and the scrambled API key.
    void LoadProperties() override;
};
