#pragma once

// The waypoint search of the route page over the program's search engine: the hits of the
// marker layers and the note collections, as the route page lists them. The engine is asked
// for at every search (it may come and go with the application services); without one a
// search finds nothing.
//
// Contract:
// - Main thread only, like the engine.
// - A hit is a copy; its IsLive asks whether the marker or note it came from still exists
//   (the engine frees its kept results at the next search with another text, a layer may be
//   reloaded while the list shows), so a hit taken late fills nothing.

#include "uContentFrameRoute.h"

#include <functional>

class TSearchEngine;
class TSearchResults;

class TFrameMapRoutesSearch : public TWaypointSearch {
public:
    using TEngineGetter = std::function<TSearchEngine*()>;
    explicit TFrameMapRoutesSearch(TEngineGetter aEngine) : fEngine(std::move(aEngine)) {}

    std::vector<TWaypointSearchHit> Search(const QString& aText, int aLimit) override;
    // The hits of a set of results: markers first as they come, a positioned object (a note,
    // a notice) with its own position; anything else is left out.
    static std::vector<TWaypointSearchHit> HitsOf(const TSearchEngine& aEngine,
                                                  const TSearchResults& aResults);

private:
    TEngineGetter fEngine;
};
