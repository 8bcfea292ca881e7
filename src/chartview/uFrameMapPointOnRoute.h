#pragma once

// A point picked in a route or track page's list of points on the route, shown on the chart:
// a point of a hidden data layer makes its layer visible, the chart centres on it, and a
// notice opens as a notice, any other marker as a click on it (its info box or details).
// Main thread only.

class TECShape;
class TFrameMap;
class TObject;
class TRouteSettings;
class TWaypoints;

void ShowPointOnRouteOnMap(TFrameMap& aFrame, TECShape* aShape);

// Starts a scan of the points along aWaypoints for the page aSender (a TPointsOnRouteClient;
// anything else is ignored), as wide as aRouteSettings' sensitivity (the scan's own without). The scan
// reports its start, progress and result to that page only, and only while it is the page's latest scan and
// the page lives; a result nobody takes is freed. The map frame keeps the scan until it ends, so a close
// stops it.
void RequestPointsOnRoute(TFrameMap& aFrame, TObject* aSender, TWaypoints* aWaypoints,
                          const TRouteSettings* aRouteSettings);
