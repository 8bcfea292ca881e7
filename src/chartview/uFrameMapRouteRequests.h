#pragma once

// New routes on the chart and their determination by a route planner: the entry points that
// create a route (menu, marker, map position, home port) after the new-route dialog, the
// guard that allows one planner request at a time, DetermineRoute, which hands waypoints and
// the ship's particulars to the map's routing engine, and the handlers through which the
// answer comes back. Made with the chart's context, the routes, the data layers, the search bar
// and the frame's notification and own-ship hooks (TRouteRequestHooks); made and owned by the
// map frame, which wires its actions, its info-box route button and the routing results to it.
//
// Contract:
// - Main thread only; the routing engine delivers its results on the main thread.
// - A request, once begun, ends exactly once: by the routing engine's report, by its own
//   completion routine, or when its line leaves the map (the request is then cancelled,
//   and the engine reports nothing for it).
// - Texts from a planner reach notices only escaped; the parameter text (it holds the
//   service's key) is never logged.

#include "uMapContext.h"
#include "uRoute.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class TECRouting;
class TECShapeLine;
class TECShapeMarker;
class TECThreadDataRoute;
class TFrameMapLayers;
class TFrameMapRoutes;
class TFrameSearchbar;
class TMyShip;
class TRouteEditMode;
class TRouteService;
class TRouteServices;
class TWaypoint;

// What the requests use of the map frame: its notification bar with sounds and questions, and
// the own ship's position.
struct TRouteRequestHooks {
    TMapNotifyWithSound Notify;
    TMapNotifyAsk NotifyAsk;
    // The own ship's position while its marker is shown; false without.
    std::function<bool(double& aLat, double& aLng)> ShipOnChart;
};

class TFrameMapRouteRequests {
public:
    // aOwner: the parent of the new-route dialog and the sender of the request events;
    // aSearchBar may be null.
    TFrameMapRouteRequests(TMapContext aContext, QWidget& aOwner, TFrameMapRoutes& aRoutes,
                           TFrameMapLayers& aLayers, TFrameSearchbar* aSearchBar, TRouteRequestHooks aHooks);
    ~TFrameMapRouteRequests();
    TFrameMapRouteRequests(const TFrameMapRouteRequests&) = delete;
    TFrameMapRouteRequests& operator=(const TFrameMapRouteRequests&) = delete;

    // New routes.
    void AddRoute();
    void AddRoute(TECShapeMarker* aMarker);
    void AddRoute(double aLat, double aLng);
    void AddRouteHomePort();
    TWaypoint* AddRoute_DeparturePoint(TRoute* aRoute);
    void DoBeforeRouteSave(TObject* Sender);
    void DoRouteClick(TObject* Sender, TECShapeMarker* aMarker);
    void DoRouteFromInfobox(TObject* Sender, TECShapeMarker* aMarker) { DoRouteClick(Sender, aMarker); }
    void DoRouteFromUserNote(TObject* Sender, TECShapeMarker* aMarker);
    void UpdateRoutingServices();
    void SelectManualService();

    // Requests.
    bool CanStartRouteRequest(const QString& aContext) const;
    bool RouteRequestBusy(const QString& aContext);
    void RouteRequestBegin();
    void RouteRequestEnd();
    bool DeterminingRoute() const { return fDeterminingRoute; }
    void DetermineRoute(TRoute* aRoute);
    void DoRecalcRoute(TObject* Sender, TRoute* aRoute, std::function<void(bool)> aResult);
    // The request's parameter lines before the service's check: the service's own lines, the
    // waypoints and the ship, booleans as "-1"/"0", numbers with "." whatever the locale.
    static QStringList RouteParameters(TRoute* aRoute, const TMyShip* aShip);
    // The line of the route is about to leave the map: a request that fills it ends now.
    void LineGoing(const TECShapeLine* aLine);

    // The routing engine's reports.
    void Observe_DoMapPostProcessRoute(TECThreadDataRoute* aData);
    void DoRoutingAddRoute(TECShapeLine* aLine, const QString& aParams);
    void DoRoutingChangeRoute(TECShapeLine* aLine, const QString& aParams);
    void DoRoutingDrawRoute(TECRouting* Sender);
    void DoRoutingErrorRoute(TECRouting* Sender, TECThreadDataRoute* aData);

    // The new-route dialog; its answer (1 OK) and the chosen service come later, once.
    using TSelectedServiceProc = std::function<void(int aModalResult, TRouteService* aService)>;
    std::function<void(TRouteServices* aServices, TSelectedServiceProc aOnResult)> SelectRouteService;
    std::function<void(QObject*Sender)> OnBeforeRouteRequest, OnAfterRouteRequest;
    // Removes the chooser of route alternatives when one is shown.
    std::function<void()> RemoveAdvisedRoutesFrame;
    // Editing a route on the line it gets (made after this object).
    void SetRouteEdit(TRouteEditMode* aRouteEdit) { fRouteEdit = aRouteEdit; }
    // The sound of the route notices.
    static QString NoticeSound();
    // The notice shown while a planner determines the route.
    static QString DeterminingNotice();

private:
    enum class TNewRouteForm { nrPlain, nrMarker, nrPosition, nrHomePort };
    // Asks for the service, then makes the route and hands it to aThen (not called when no
    // route was made).
    void NewRoute(const QString& aContext, TNewRouteForm aForm, std::function<void(TRoute* aRoute)> aThen);
    void OpenNewRoute(TRoute* aRoute, bool aWithDestination);
    TRoute* OpenRoute() const;
    void PageSuggestionReceived(TRoute* aRoute, bool aReceived);
    void SetCalculationMarks(TRoute* aRoute);
    void EndRequest(int aId);
    QString NameOf(const TWaypoint* aWaypoint) const;

    void Notify(TMsgDlgType aType, const QString& aText, TAudioType aAudioType, const QString& aAudioFile,
                bool aAutoHide) const {
        if (fHooks.Notify)
            fHooks.Notify(aType, aText, aAudioType, aAudioFile, aAutoHide);
    }

    TMapContext fMap;
    QWidget& fOwner;
    TFrameMapRoutes& fRoutes;
    TFrameMapLayers& fLayers;
    TFrameSearchbar* fSearchBar = nullptr;
    TRouteRequestHooks fHooks;
    TRouteEditMode* fRouteEdit = nullptr;
    bool fDeterminingRoute = false;
    int fRequestId = 0;                         // the engine's id of the running request
    const TECShapeLine* fRequestLine = nullptr; // the line it fills (not owned)
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
};
