/*
 * Keeps route alternatives and their points under unique_ptr ownership. The plain pointers handed
 * out by AddPoint and Add stay valid while the vectors grow, but not beyond the life of the owning
 * object.
 */
#include "uAdvisedRoutesTypes.h"

TRoutePoint* TAdvisedRoute::AddPoint(double aLat, double aLng) {
    fPoints.push_back(std::make_unique<TRoutePoint>(aLat, aLng));
    return fPoints.back().get();
}

std::unique_ptr<TAdvisedRoute> TAdvisedRoute::Clone() const {
    auto copy = std::make_unique<TAdvisedRoute>();
    copy->DistanceMeter = DistanceMeter;
    copy->IsFallback = IsFallback;
    copy->IsAlternative = IsAlternative;
    copy->PointsOnRouteSummary = PointsOnRouteSummary;
    for (const auto& p : fPoints)
        copy->AddPoint(p->Latitude, p->Longitude);
    return copy;
}

TAdvisedRoute* TAdvisedRoutes::Add(std::unique_ptr<TAdvisedRoute> aRoute) {
    fItems.push_back(std::move(aRoute));
    return fItems.back().get();
}

// Compares addresses, so a Clone of a listed route is not found.
int TAdvisedRoutes::IndexOf(const TAdvisedRoute* aRoute) const {
    for (std::size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].get() == aRoute)
            return static_cast<int>(i);
    return -1;
}

void TAdvisedRoutes::DeleteTiles() {
    // Clears the pointers only; the tile objects are not destroyed here.
    for (auto& r : fItems)
        r->Tile = nullptr;
}
