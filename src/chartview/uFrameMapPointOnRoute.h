#pragma once

// A point picked in a route or track page's list of points on the route, shown on the chart:
// a point of a hidden data layer makes its layer visible, the chart centres on it, and a
// notice opens as a notice, any other marker as a click on it (its info box or details).
// Main thread only.

class TECShape;
class TFrameMap;

void ShowPointOnRouteOnMap(TFrameMap& aFrame, TECShape* aShape);
