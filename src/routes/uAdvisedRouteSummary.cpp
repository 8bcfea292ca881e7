/*
 * Finds the bridges, locks and notices along a route alternative and gathers what is known of the
 * own ship's fit at each. CalculatePointsOnRouteSummary copies the route into waypoints, reads the
 * settings, runs a corridor scan and makes one facts record per point found. The ship-fit check is
 * passed in, and OwnShipFitFacts has the signature for it. Unusable input raises before the scan
 * starts.
 */
#include "uAdvisedRouteSummary.h"

#include "uECShapes.h"
#include "uMyShip.h"
#include "uRouteCorridorScan.h"
#include "uRouteSettings.h"
#include "uSettingsObject.h"
#include "uWaypoint.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

bool IsInfrastructure(TGroupType aKind) {
    return aKind == TGroupType::gtLocks || aKind == TGroupType::gtBridgesFixed ||
           aKind == TGroupType::gtBridgesMovable;
}

} // namespace

TShipFitFacts ShipFitFactsOfAssessment(const TShipFitAssessment& aAssessment) {
    TShipFitFacts facts;
    facts.NotPassable =
        aAssessment.Fit == TShipFits::sfNo || aAssessment.Fit == TShipFits::sfNoWithOpenBridge;
    facts.DataMissing = aAssessment.Fit == TShipFits::sfDataMissing;
    // Both facts can be true at once: a ship too high for a bridge, with its length unknown, is
    // not passable and also has data missing.
    for (const TShipFitReason& reason : aAssessment.Reasons)
        facts.DataMissing = facts.DataMissing || reason.Kind == TShipFitReasonKind::sfrDataMissing;
    facts.Assessment = aAssessment;
    return facts;
}

std::optional<TShipFitFacts> OwnShipFitFacts(const TECShape& aMarker, TGroupType) {
    const TMyShip* ship = Settings ? Settings->MyShip() : nullptr;
    if (!ship)
        return std::nullopt;
    TShipFitAssessment assessment;
    // Only evaluated assessments are stored in the cache, so one that could not be made is tried
    // again on the next call.
    if (!TryGetCachedShipFitAssessment(&aMarker, ship, assessment)) {
        assessment = AssessShipFit(&aMarker, ship);
        if (assessment.Evaluated)
            CacheShipFitAssessment(&aMarker, ship, assessment);
    }
    if (!assessment.Evaluated)
        return std::nullopt;
    return ShipFitFactsOfAssessment(assessment);
}

TPointsOnRouteSummary CalculatePointsOnRouteSummary(const TAdvisedRoute& aRoute, TSettings* aSettings,
                                                    const TShipFitCheck& aShipFit) {
    if (aRoute.Count() < 2)
        throw EQuillError(QStringLiteral("Cannot calculate PointsOnRoute for an incomplete advised route"));
    // Without a tree nothing can be scanned; that is no route free of attention points.
    if (!aSettings)
        throw EQuillError(QStringLiteral("Cannot calculate PointsOnRoute without settings"));

    auto waypoints = std::make_shared<TWaypoints>();
    for (int i = 0; i < aRoute.Count(); ++i)
        waypoints->AppendWpt(aRoute.Items(i)->Latitude, aRoute.Items(i)->Longitude);
    if (!waypoints->IsValid())
        throw EQuillError(
            QStringLiteral("Cannot calculate PointsOnRoute for an advised route with invalid points"));

    TRouteCorridorScanInput input;
    input.Waypoints = waypoints;
    input.Settings = aSettings;
    input.Layers = POIsAlongsideRoute;
    input.RevealNotices = false;
    bool accountForShip = false;
    {
        std::lock_guard monitor(SettingsSaveLock());
        if (const TRouteSettings* routeSettings = aSettings->RouteSettings())
            input.SensitivityNM = routeSettings->PointsOnRouteSensitivityNM();
        else
            throw EQuillError(QStringLiteral("Cannot calculate PointsOnRoute without route settings"));
        if (const TMyShip* ship = aSettings->MyShip())
            accountForShip = ship->AccountForShipDimensions();
    }

    TRouteCorridorScan scan(std::move(input));
    scan.Execute();

    // When this starts out false the points are still collected and counted, but the check is not
    // called.
    bool evaluated = accountForShip && static_cast<bool>(aShipFit);
    std::vector<TPointOnRouteFacts> facts;
    facts.reserve(static_cast<std::size_t>(scan.Result().Count()));
    for (const auto& point : scan.Result()) {
        TPointOnRouteFacts f;
        f.Marker = point->Shape();
        // Null for a marker that no shared_ptr owns; otherwise the facts record keeps the marker
        // alive.
        f.MarkerRef = f.Marker ? f.Marker->weak_from_this().lock() : nullptr;
        f.GroupType = scan.KindOf(point->Shape());
        f.RouteS_M = point->RouteS_M();
        if (evaluated && f.Marker && IsInfrastructure(f.GroupType)) {
            if (const std::optional<TShipFitFacts> fit = aShipFit(*f.Marker, f.GroupType)) {
                f.NotPassable = fit->NotPassable;
                f.DataMissing = fit->DataMissing;
                f.Assessment = fit->Assessment;
            } else {
                // One missing answer stops the checks for all later points and leaves the whole
                // summary not evaluated. With three locks of which the second gets no answer, the
                // third is not asked, while the facts of the first stay in the list.
                evaluated = false;
            }
        }
        facts.push_back(f);
    }
    return Zevro2_SummaryOfPoints(facts, evaluated);
}

TPointsOnRouteSummaryCalculator MakePointsOnRouteSummaryCalculator(TShipFitCheck aShipFit) {
    // The check is moved into the returned function, which therefore does not depend on the
    // caller's object.
    return [shipFit = std::move(aShipFit)](const TAdvisedRoute& aRoute) {
        return CalculatePointsOnRouteSummary(aRoute, Settings, shipFit);
    };
}
