#pragma once

// Route alternatives as the version 2 planner returns them, with the summary of bridges,
// locks and notices along each, shared by the planner, the alternatives chooser and the
// chart view.

#include "uObject.h"
#include "uShipFit.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TECShape;

class TRoutePoint : public TObject {
public:
    TRoutePoint(double aLatitude = 0, double aLongitude = 0) : Latitude(aLatitude), Longitude(aLongitude) {}
    double Latitude = 0;
    double Longitude = 0;
};

enum class TPointsOnRouteSummaryState { porsPending, porsCalculating, porsReady, porsFailed };
enum class TRoutePassabilityState { rpsPassable, rpsIncomplete, rpsNotPassable };
enum class TPointsOnRouteObjectKind { porokFixedBridge, porokMovableBridge, porokLock, porokNotification };

// One object along an alternative. The ship-fit verdict of bridges and locks is kept as the
// two facts the summary counts, with the assessment behind them for the reasons the chooser
// lists (not evaluated when the check gave only the facts).
struct TPointsOnRoutePreviewItem {
    TPointsOnRouteObjectKind ObjectKind = TPointsOnRouteObjectKind::porokNotification;
    TECShape* Marker = nullptr; // not owned
    double RouteS_M = 0;        // distance along the alternative from its start, metres
    bool Evaluated = false;
    bool NotPassable = false;
    bool DataMissing = false;
    TShipFitAssessment Assessment = {};
    // Keeps a marker of a layer alive while the chooser lists it, also when its layer is
    // loaded again meanwhile (empty for a loose marker).
    std::shared_ptr<TECShape> MarkerRef = nullptr;
};

struct TPointsOnRouteSummary {
    TPointsOnRouteSummaryState State = TPointsOnRouteSummaryState::porsPending;
    std::int32_t TotalCount = 0;
    std::int32_t FixedBridgeCount = 0;
    std::int32_t MovableBridgeCount = 0;
    std::int32_t LockCount = 0;
    std::int32_t NotificationCount = 0;
    std::int32_t OtherCount = 0;
    bool PassabilityEvaluated = false;
    std::int32_t FixedBridgeNotPassableCount = 0;
    std::int32_t FixedBridgeIncompleteAssessmentCount = 0;
    std::int32_t MovableBridgeNotPassableCount = 0;
    std::int32_t MovableBridgeIncompleteAssessmentCount = 0;
    std::int32_t LockNotPassableCount = 0;
    std::int32_t LockIncompleteAssessmentCount = 0;
    // Shared on copy, as the summary travels by value between threads.
    std::shared_ptr<const std::vector<TPointsOnRoutePreviewItem>> PreviewItems;
};

class TAdvisedRoute : public TObject {
public:
    TAdvisedRoute() = default;
    TAdvisedRoute(const TAdvisedRoute&) = delete;
    TAdvisedRoute& operator=(const TAdvisedRoute&) = delete;

    int Count() const { return static_cast<int>(fPoints.size()); }
    TRoutePoint* Items(int aIndex) const { return fPoints.at(static_cast<std::size_t>(aIndex)).get(); }
    TRoutePoint* AddPoint(double aLat, double aLng);
    // Same distance, flags, summary and points; no shape and no tile.
    std::unique_ptr<TAdvisedRoute> Clone() const;
    double DistanceNM() const { return DistanceMeter / 1852.0; }

    double DistanceMeter = 0;
    bool IsFallback = false;
    bool IsAlternative = false;
    TObject* RouteShape = nullptr; // the chart view's line of this alternative, not owned
    TObject* Tile = nullptr;       // the chooser's tile, not owned
    TPointsOnRouteSummary PointsOnRouteSummary;

private:
    std::vector<std::unique_ptr<TRoutePoint>> fPoints;
};

class TAdvisedRoutes : public TObject {
public:
    int Count() const { return static_cast<int>(fItems.size()); }
    TAdvisedRoute* Items(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)).get(); }
    TAdvisedRoute* Add(std::unique_ptr<TAdvisedRoute> aRoute);
    int IndexOf(const TAdvisedRoute* aRoute) const;
    void DeleteTiles();

private:
    std::vector<std::unique_ptr<TAdvisedRoute>> fItems;
};

using TAdvisedRouteEvent = std::function<void(TObject* Sender, TAdvisedRoute* aRoute)>;
