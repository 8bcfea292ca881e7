#pragma once

// Engine functions of the route firm's version 2 planner and the protocol by which the user
// picks one of its alternatives.
//
// Threads: the URL builder, validator and reply handler run on the map's routing thread;
// the probe on the caller's thread; everything else here on the main thread. The reply
// handler waits for the user's choice but never while it holds a line's lock: every change
// of the line and every call of the host (the chart view) runs synchronously on the main
// thread, with no lock of the routing thread held.
//
// Ownership: the alternatives of one request live until the reply handler ends; just
// before that the host is told (ReleaseAdvisedRoutes) and the list is freed, once, on the
// main thread. The chosen alternative is copied; the copy becomes the line's TagObject and
// belongs to this unit until the route takes it with Zevro2_TakeChosenRoute. A copy nobody
// took is freed when the next request starts or at Zevro2_Finalize.

#include "uAdvisedRoutesTypes.h"
#include "uMarkerTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TECThreadDataRoute;

// What the chart view does for the planner; every member is called on the main thread and
// may be empty.
struct TZevro2Host {
    // Draws the alternatives, opens the chooser and preselects one (Zevro2_SetUserChosenRoute).
    std::function<void(TAdvisedRoutes* aAdvisedRoutes)> UserSelectedAdvisedRoute;
    std::function<void(TAdvisedRoute* aRoute)> UpdateAdvisedRoutePointsOnRouteSummary;
    std::function<void()> PointsOnRouteSummariesFinished;
    // The alternatives are about to be freed: drop every reference to them.
    std::function<void(TAdvisedRoutes* aAdvisedRoutes)> ReleaseAdvisedRoutes;
};
// Main thread.
void Zevro2_SetHost(TZevro2Host aHost);

// Computes the summary of one alternative on the routing thread (the points-on-route scan
// along it); raises on failure. Without one, every summary is reported as failed.
using TPointsOnRouteSummaryCalculator = std::function<TPointsOnRouteSummary(const TAdvisedRoute& aRoute)>;
void Zevro2_SetSummaryCalculator(TPointsOnRouteSummaryCalculator aCalculator);

// One object the points-on-route scan found along an alternative, as the summary counts it:
// its layer kind (gtNone when it is not a marker), its distance along the alternative and,
// for bridges and locks when passability is evaluated, the two facts of the ship-fit
// assessment that matter here (no fit, or a reason of missing data).
struct TPointOnRouteFacts {
    TECShape* Marker = nullptr;
    TGroupType GroupType = TGroupType::gtNone;
    double RouteS_M = 0;
    bool NotPassable = false;
    bool DataMissing = false;
    TShipFitAssessment Assessment = {};            // behind the two facts, when the check gave it
    std::shared_ptr<TECShape> MarkerRef = nullptr; // keeps Marker alive (empty for a loose one)
};
// The summary of the found objects in scan order, state porsReady: locks, fixed and movable
// bridges and notices counted by kind with their preview items, anything else as other.
TPointsOnRouteSummary Zevro2_SummaryOfPoints(const std::vector<TPointOnRouteFacts>& aPoints,
                                             bool aPassabilityEvaluated);

QString Zevro2_GetHint();
bool Zevro2_Available(QString& ErrorCode, QString& ErrorMsg);
// The status probe: the HTTP status (0 without an answer); the error body's code and
// message, or the failure's class and text, in the two out texts.
int Zevro2_Status(QString& ErrorCode, QString& ErrorMsg);
bool Zevro2_ParseErrorResponse(const QString& aJSON, QString& ErrorCode, QString& ErrorMessage);
bool Zevro2_ValidData(QStringList& aParamList, QString& aResult);
void Zevro2_URL(TECThreadDataRoute* sender);
void Zevro2_ValidateURL(TECThreadDataRoute* sender);
bool Zevro2_ValidResponse(TECThreadDataRoute* sender, QString& aResult);
// Null when the reply is unusable; an alternative that cannot be read is skipped.
std::unique_ptr<TAdvisedRoutes> Zevro2_Parse(const QString& aJSON, QString& aResult);
void Zevro2_Execute(TECThreadDataRoute* sender, bool& valid);

// The choice, main thread: the chooser sets the alternative (a member of the list it was
// given) and signals; a cancel leaves none chosen.
void Zevro2_SetUserChosenRoute(TAdvisedRoute* aRoute);
TAdvisedRoute* Zevro2_UserChosenRoute();
void Zevro2_SignalRouteChosen();
void Zevro2_CancelRouteChoice();
void Zevro2_ResetRouteChosen();
bool Zevro2_UserCancelled();
// The copy of the chosen alternative that is aTag (a line's TagObject); null when aTag is
// not that copy. The caller owns the result.
std::unique_ptr<TAdvisedRoute> Zevro2_TakeChosenRoute(const TObject* aTag);
// Whether aTag is that copy (the request ended with an alternative the user or the planner
// chose); the copy stays where it is.
bool Zevro2_IsChosenRoute(const TObject* aTag);
// At shutdown, after the routing engine is gone: frees a copy nobody took.
void Zevro2_Finalize();
