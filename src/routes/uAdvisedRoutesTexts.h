#pragma once

// The texts and verdicts of route alternatives as the chooser and the chart show them: the
// passability of an alternative from its points-on-route summary, the order of the tiles,
// the counts of bridges and locks with their verdict, and the length and travel time of an
// alternative. All texts pass through the lexicon; no display is needed.

#include "uAdvisedRoutesTypes.h"
#include "uLanguageUtils.h"
#include "uMaritimeConverters.h"

#include <QString>

#include <vector>

// Passable, not fully assessed or not passable; a missing or unfinished summary is
// "not fully assessed".
TRoutePassabilityState RoutePassabilityState(const TAdvisedRoute* aRoute);
// The indices of aRoutes' alternatives, passable ones first, then the incomplete and the not
// passable ones, each group in list order; the first is the one to preselect.
std::vector<int> ArrangeByPassability(const TAdvisedRoutes& aRoutes);

// "%d %s op de route" with the singular for 1 and the plural otherwise; empty for none.
QString FormatRouteObjectCount(int aCount, const QString& aSingular, const QString& aPlural);
// The count with its verdict: aNotPassable of aCount cannot be passed, aIncomplete could not
// be fully assessed.
QString FormatPassabilitySummary(int aCount, int aNotPassable, int aIncomplete, const QString& aSingular,
                                 const QString& aPlural);

// Whether a lock or bridge needs the user's attention: the ship does not fit (not even with the
// bridge opened), or a value the verdict needs is missing. An assessment not evaluated needs none.
bool AssessmentNeedsAttention(const TShipFitAssessment& aAssessment);
// Why a lock or bridge needs attention, clauses joined by "; ": per place (fixed bridge, closed
// bridge, lock chamber, …) the limits the ship exceeds and the ship's dimensions not filled in,
// then a bridge that must open and a place without the limits for a full assessment. Empty for
// an assessment without reasons.
QString FormatAssessmentReasons(const TShipFitAssessment& aAssessment);

// The travel-time part of a hint or tile ("ca. 48 min"); empty with a speed of 0.
QString AdvisedRouteTravelTime(double aDistanceNM, double aSpeedKnots);
// "D (ca. …)" with the distance as the program writes distances in aUnit; D alone at speed 0.
QString FormatRouteDistanceDuration(const TAdvisedRoute& aRoute, TUnitDistance aUnit, TLanguage aLanguage,
                                    double aSpeedKnots);
// The hint of an alternative's line: "Route A, 12.3 NM (ca. 2 uur 28 min)" (KM: metres /
// 1000), without the travel time at speed 0. aIndex 0 is "A".
QString AdvisedRouteHint(int aIndex, double aDistanceMeter, TUnitDistance aUnit, double aSpeedKnots);
// "A", "B", … for 0, 1, …
QString AdvisedRouteLetter(int aIndex);
