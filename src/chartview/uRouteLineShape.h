#pragma once

// The map line of a shown route as the route document sees it (its RouteShape): the route
// reads and rebuilds the line through it, and the chart view reaches the line shape itself.
// The line belongs to its shape group; this object only refers to it, so a line removed
// from the map reads as empty.

#include "uRouteUtils.h"

#include <memory>

class TECShape;
class TECShapeLine;

class TRouteLineShape : public TRouteLine {
public:
    explicit TRouteLineShape(TECShapeLine* aLine);
    TECShapeLine* Line() const;

    int PointCount() const override;
    double PointLatitude(int aIndex) const override;
    double PointLongitude(int aIndex) const override;
    void ClearPoints() override;
    void AddPoint(double aLatitude, double aLongitude, double aAltitude) override;
    void SetReady(bool aValue) override;

private:
    std::weak_ptr<TECShape> fLine;
};

// The route line of a route (null when it has none on the map).
TECShapeLine* RouteLineOf(const class TRoute* aRoute);
