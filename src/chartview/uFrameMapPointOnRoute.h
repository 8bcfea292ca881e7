#pragma once

// A point picked in a route or track page's list of points on the route, shown on the chart:
// a point of a hidden data layer makes its layer visible, the chart centres on it, and a
// notice opens as a notice, any other marker as a click on it (its info box or details).
// Main thread only.

#include "uMapContext.h"

#include <functional>
#include <memory>

class TECShape;
class TFrameMapLayers;
class TFrameMapNotices;
class TGetPointsOnRouteThread;
class TObject;
class TRouteSettings;
class TWaypoints;

// Centres through aContext's Center; a notice opens through aNotices, a marker through aLayers.
void ShowPointOnRouteOnMap(const TMapContext& aContext, TFrameMapNotices& aNotices, TFrameMapLayers& aLayers,
                           TECShape* aShape);

// Takes a started scan and keeps it until it ends (the map frame's, so that a close stops it).
using TKeepPointsOnRouteScan = std::function<void(std::unique_ptr<TGetPointsOnRouteThread> aScan)>;

// Starts a scan of the points along aWaypoints for the page aSender (a TPointsOnRouteClient;
// anything else is ignored), as wide as aRouteSettings' sensitivity (the scan's own without). The scan
// reports its start, progress and result to that page only, and only while it is the page's latest scan and
// the page lives; a result nobody takes is freed. aKeep keeps the scan until it ends.
void RequestPointsOnRoute(const TKeepPointsOnRouteScan& aKeep, TObject* aSender, TWaypoints* aWaypoints,
                          const TRouteSettings* aRouteSettings);
