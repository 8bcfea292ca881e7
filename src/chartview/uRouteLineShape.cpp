/*
 * Forwards a route's reads and edits to its map line; Line() looks the line up again on each call,
 * so once it is gone reads give 0 and edits do nothing.
 */
#include "uRouteLineShape.h"

#include "uECShapes.h"
#include "uRoute.h"

TRouteLineShape::TRouteLineShape(TECShapeLine* aLine) {
    if (aLine)
        fLine = aLine->WeakRef();
}

// A shape without a group counts as gone even if something else still holds it. The lock ends on
// return, so use the pointer at once and don't store it. The static_cast holds because the
// constructor takes nothing but a TECShapeLine.
TECShapeLine* TRouteLineShape::Line() const {
    const std::shared_ptr<TECShape> shape = fLine.lock();
    return shape && shape->getGroup() ? static_cast<TECShapeLine*>(shape.get()) : nullptr;
}

int TRouteLineShape::PointCount() const {
    const TECShapeLine* line = Line();
    return line ? line->Count() : 0;
}

double TRouteLineShape::PointLatitude(int aIndex) const {
    const TECShapeLine* line = Line();
    return line ? line->Point(aIndex).Latitude : 0;
}

double TRouteLineShape::PointLongitude(int aIndex) const {
    const TECShapeLine* line = Line();
    return line ? line->Point(aIndex).Longitude : 0;
}

void TRouteLineShape::ClearPoints() {
    if (TECShapeLine* line = Line())
        line->Clear();
}

void TRouteLineShape::AddPoint(double aLatitude, double aLongitude, double aAltitude) {
    if (TECShapeLine* line = Line())
        line->Add(aLatitude, aLongitude, aAltitude);
}

void TRouteLineShape::SetReady(bool aValue) {
    if (TECShapeLine* line = Line())
        line->SetReady(aValue);
}

TECShapeLine* RouteLineOf(const TRoute* aRoute) {
    const auto* shape = aRoute ? dynamic_cast<const TRouteLineShape*>(aRoute->RouteShape()) : nullptr;
    return shape ? shape->Line() : nullptr;
}
