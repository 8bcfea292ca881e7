/*
 * Turns the search engine's grouped results into the flat hit list of the route page. Search asks
 * for the engine anew and passes its results straight to HitsOf, which copies the texts, keeps
 * only results that have a marker or a position, and gives each hit its own liveness check.
 */
#include "uFrameMapRoutesSearch.h"

#include "uECShapes.h"
#include "uGeoPoint.h"
#include "uSearchEngine.h"

#include <memory>

std::vector<TWaypointSearchHit> TFrameMapRoutesSearch::Search(const QString& aText, int aLimit) {
    TSearchEngine* engine = fEngine ? fEngine() : nullptr;
    if (!engine || aText.isEmpty())
        return {};
    // The limit goes to the engine only; HitsOf skips results without a place, so 10 results with
    // 3 of those give 7 hits.
    return HitsOf(*engine, engine->Search(aText, aLimit));
}

std::vector<TWaypointSearchHit> TFrameMapRoutesSearch::HitsOf(const TSearchEngine& aEngine,
                                                              const TSearchResults& aResults) {
    std::vector<TWaypointSearchHit> hits;
    const std::weak_ptr<int> engineAlive = aEngine.AliveToken();
    for (const auto& group : aResults.Groups) {
        for (const auto& result : group->Data) {
            TWaypointSearchHit hit;
            hit.Title = result->Title;
            hit.Detail = result->Detail;
            hit.Detail2 = result->Detail2;
            hit.Bitmap = result->Bitmap;
            if (auto* marker = dynamic_cast<TECShapeMarker*>(result->Marker())) {
                hit.Marker = marker;
                // Held weakly, so that a hit waiting in the list does not keep its marker alive.
                const std::weak_ptr<TECShape> held = result->TagObject.Marker;
                hit.IsLive = [held] { return !held.expired(); };
            } else if (auto* point = dynamic_cast<const TGeoPoint*>(result->TagObject.Object)) {
                hit.HasPosition = true;
                hit.Latitude = point->Latitude();
                hit.Longitude = point->Longitude();
                // The source checks whether the object is still there; a copy of the result
                // outlives the engine's kept one.
                const TCustomSource* origin = result->Source ? result->Source->Origin : nullptr;
                std::shared_ptr<const TSearchResult> copy = result->Clone();
                // The engine's token is tested first: origin is a plain pointer and is not touched
                // once that token has expired.
                hit.IsLive = [engineAlive, origin, copy] {
                    return !engineAlive.expired() && origin && origin->IsLive(*copy);
                };
            } else {
                continue;
            }
            hits.push_back(std::move(hit));
        }
    }
    return hits;
}
