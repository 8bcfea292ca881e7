#pragma once

// The summary of bridges, locks and notices along one route alternative, as the version 2
// planner shows it in the alternatives chooser: the points-on-route scan (uRouteCorridorScan.h)
// along the alternative with the layer kinds POIsAlongsideRoute, run synchronously on the
// caller's thread (the map's routing thread), turned into a summary by Zevro2_SummaryOfPoints.
//
// Contract:
//  - Settings are read as the scan reads them: the sensitivity and the own ship's
//    AccountForShipDimensions are copied under the settings monitor, which is not held while
//    the corridors are tested. Nothing else of the main thread's objects is touched; notices
//    found are never made visible.
//  - Raises (the planner turns it into a failed summary) when the alternative has fewer than
//    two points or a point without a valid position, when there is no settings tree to scan,
//    and when the scan raises.
//  - Passability: the summary counts the ship-fit of locks and bridges only when the own ship
//    asks for it (AccountForShipDimensions), a ship-fit check is given and it answers for
//    every lock and bridge found; otherwise the summary is not evaluated.

#include "uAdvisedRoutesTypes.h"
#include "uMarkerTypes.h"
#include "uZevro_2.h"

#include <functional>
#include <optional>

class TECShape;
class TSettings;

// The two ship-fit facts of a lock or bridge for the own ship that the summary counts, and the
// assessment they come from (its reasons are what the chooser lists).
struct TShipFitFacts {
    bool NotPassable = false; // the ship does not fit, not even with the bridge opened
    bool DataMissing = false; // a dimension needed for the assessment is unknown
    TShipFitAssessment Assessment = {};
};
// The facts of an evaluated assessment, the assessment kept with them.
TShipFitFacts ShipFitFactsOfAssessment(const TShipFitAssessment& aAssessment);
// The program's check: the own ship of the global Settings against the marker, through the
// process-wide verdict cache; no answer without a ship or for a marker that is no lock or
// bridge.
std::optional<TShipFitFacts> OwnShipFitFacts(const TECShape& aMarker, TGroupType aKind);
// Called on the routing thread for every lock and bridge found; no answer means the ship-fit
// could not be evaluated. An empty check (the program's, until the marker layers assess
// ship-fit) leaves every summary not evaluated.
using TShipFitCheck = std::function<std::optional<TShipFitFacts>(const TECShape& aMarker, TGroupType aKind)>;

// The summary of aRoute over the settings tree aSettings.
TPointsOnRouteSummary CalculatePointsOnRouteSummary(const TAdvisedRoute& aRoute, TSettings* aSettings,
                                                    const TShipFitCheck& aShipFit);
// A calculator for Zevro2_SetSummaryCalculator over the program's settings tree (the global
// Settings, read when a summary starts).
TPointsOnRouteSummaryCalculator MakePointsOnRouteSummaryCalculator(TShipFitCheck aShipFit = {});
