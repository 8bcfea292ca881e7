#include "uFrameMapRouteRequests.h"

#include "FMX.PlatformServiceUtilities.h"

#include "uAdvisedRoutesTypes.h"
#include "uContentFrameRoute.h"
#include "uDM_Language.h"
#include "uDateTime.h"
#include "uDlgNewRoute.h"
#include "uECNativeMap.h"
#include "uECRouting.h"
#include "uECShapes.h"
#include "uFormat.h"
#include "uFormatSettings.h"
#include "uFrameMapLayers.h"
#include "uFrameMapRoutes.h"
#include "uFrameNotification.h"
#include "uFrameSearchbar.h"
#include "uGeneralSettings.h"
#include "uInfoPane.h"
#include "uLanguageUtils.h"
#include "uLogging.h"
#include "uMyShip.h"
#include "uRouteEditMode.h"
#include "uRouteSettings.h"
#include "uRouteUtils.h"
#include "uRoutes.h"
#include "uRoutingService_Manual.h"
#include "uRoutingServices.h"
#include "uSettingsObject.h"
#include "uSharedFormatSettings.h"
#include "uZevro_2.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QRegularExpression>

namespace {

constexpr int cModalOk = 1;
constexpr int cModalYes = 6;
constexpr int cMaxLoggedResult = 255;

QString Bool(bool aValue) {
    return aValue ? QStringLiteral("-1") : QStringLiteral("0");
}

QString Real(double aValue) {
    return FloatToStr(aValue, FS_Input());
}

QString Line(const QString& aKey, const QString& aValue) {
    return Format(QStringLiteral("%s=%s"), {aKey, aValue});
}

const TGeneralSettings* General() {
    return Settings ? Settings->GeneralSettings() : nullptr;
}

TRoutes* RoutesList() {
    return Settings ? Settings->Routes() : nullptr;
}

TRouteServices* Services() {
    return Settings && Settings->RouteSettings() ? Settings->RouteSettings()->RouteServices() : nullptr;
}

void WaitCursor() {
    SetCursor(Qt::WaitCursor);
}

void DefaultCursor() {
    SetCursor(Qt::ArrowCursor);
}

struct TEngineVerdict {
    bool Valid = false;
    QString ServiceName;
};

TEngineVerdict VerdictOf(const TECThreadDataRoute& aData) {
    const QString& name = aData.EngineName;
    const bool ok = aData.Http.ResponseCode == 200;
    if (name == QLatin1String("Zevro"))
        return {ok, QStringLiteral("Quillmeres App (v1)")};
    if (name == QLatin1String("Zevro2"))
        // After a choice among alternatives the planner keeps only its copy of the chosen one,
        // on the line.
        return {ok && (Zevro2_UserChosenRoute() != nullptr ||
                       Zevro2_IsChosenRoute(aData.Line ? aData.Line->TagObject() : nullptr)),
                QStringLiteral("Quillmeres App (v2)")};
    if (name == QLatin1String("VavuveZuzo"))
        return {ok, QStringLiteral("VavuveZuzo")};
    if (name == QLatin1String("Manual"))
        return {true, QStringLiteral("EN=Manual|DE=Manuell|FR=Mode manuel|NL=Handmatig")};
    return {false, InlineText(QStringLiteral("'onbekende service'"))};
}

// The cancel mark belongs to the version 2 planner's last choice and stays set until its next
// request: a report of any other planner is never a cancelled choice.
bool CancelledByUser(const TECThreadDataRoute& aData) {
    return aData.EngineName == QLatin1String("Zevro2") && Zevro2_UserCancelled();
}

} // namespace

TFrameMapRouteRequests::TFrameMapRouteRequests(TMapContext aContext, QWidget& aOwner,
                                               TFrameMapRoutes& aRoutes, TFrameMapLayers& aLayers,
                                               TFrameSearchbar* aSearchBar, TRouteRequestHooks aHooks)
    : fMap(std::move(aContext)), fOwner(aOwner), fRoutes(aRoutes), fLayers(aLayers), fSearchBar(aSearchBar),
      fHooks(std::move(aHooks)) {
    TECRouting& routing = fMap.Map.Routing();
    routing.OnAddRoute = [this](TECShapeLine* aLine, const QString& aParams) {
        DoRoutingAddRoute(aLine, aParams);
    };
    routing.OnChangeRoute = [this](TECShapeLine* aLine, const QString& aParams) {
        DoRoutingChangeRoute(aLine, aParams);
    };
    routing.OnErrorRoute = [this](TECRouting* aSender, TECThreadDataRoute* aData) {
        DoRoutingErrorRoute(aSender, aData);
    };
    routing.OnDrawRoute = [this](TECRouting* aSender) { DoRoutingDrawRoute(aSender); };
    routing.EditOnClick = false;
    SelectRouteService = [this](TRouteServices* aServices, TSelectedServiceProc aOnResult) {
        TDlgNewRoute::SelectRouteService(&fOwner, aServices,
                                         [aOnResult](TModalResult aResult, TRouteService* aService) {
                                             aOnResult(static_cast<int>(aResult), aService);
                                         });
    };
    if (fSearchBar)
        fSearchBar->OnHomePortBtnClick = [this](QObject*) { AddRouteHomePort(); };
}

TFrameMapRouteRequests::~TFrameMapRouteRequests() {
    if (fSearchBar)
        fSearchBar->OnHomePortBtnClick = nullptr;
    if (fRequestId != 0)
        fMap.Map.Routing().Cancel(fRequestId);
    TECRouting& routing = fMap.Map.Routing();
    routing.OnAddRoute = nullptr;
    routing.OnChangeRoute = nullptr;
    routing.OnErrorRoute = nullptr;
    routing.OnDrawRoute = nullptr;
}

QString TFrameMapRouteRequests::NoticeSound() {
    return QStringLiteral(":/sounds/route_notice.wav");
}

QString TFrameMapRouteRequests::DeterminingNotice() {
    return InlineText(QStringLiteral("De route wordt bepaald ..."));
}

TRoute* TFrameMapRouteRequests::OpenRoute() const {
    return fRoutes.GetOpenRoute();
}

QString TFrameMapRouteRequests::NameOf(const TWaypoint* aWaypoint) const {
    const TGeneralSettings* general = General();
    return general ? aWaypoint->DisplayName(general->FormatLatitude(), general->FormatLongitude(),
                                            general->Language())
                   : aWaypoint->DisplayName();
}

// Guards ----------------------------------------------------------------------------------------

bool TFrameMapRouteRequests::CanStartRouteRequest(const QString& aContext) const {
    if (fLayers.LayersLoading()) {
        LogWarning(Format(QStringLiteral("%s - route request blocked: layers are loading"), {aContext}));
        return false;
    }
    return true;
}

bool TFrameMapRouteRequests::RouteRequestBusy(const QString& aContext) {
    if (!fDeterminingRoute)
        return false;
    LogWarning(Format(QStringLiteral("%s - blocked: route request in progress"), {aContext}));
    Notify(TMsgDlgType::mtInformation,
           InlineText(QStringLiteral("Er wordt nog een routeadvies opgevraagd. Probeer het zo opnieuw.")),
           TAudioType::atNone, QString(), true);
    return true;
}

void TFrameMapRouteRequests::RouteRequestBegin() {
    Log(QStringLiteral("TFrameMap.RouteRequestBegin - route request active"));
    fDeterminingRoute = true;
    if (OnBeforeRouteRequest)
        OnBeforeRouteRequest(&fOwner);
}

void TFrameMapRouteRequests::RouteRequestEnd() {
    Log(QStringLiteral("TFrameMap.RouteRequestEnd - route request finished"));
    fDeterminingRoute = false;
    fRequestId = 0;
    fRequestLine = nullptr;
    if (OnAfterRouteRequest)
        OnAfterRouteRequest(&fOwner);
}

void TFrameMapRouteRequests::EndRequest(int aId) {
    // Only the running request ends, and only once.
    if (!fDeterminingRoute || (aId != 0 && aId != fRequestId))
        return;
    RouteRequestEnd();
}

void TFrameMapRouteRequests::LineGoing(const TECShapeLine* aLine) {
    if (!fDeterminingRoute || !aLine || aLine != fRequestLine)
        return;
    fMap.Map.Routing().Cancel(fRequestId); // the engine reports nothing for it now
    DefaultCursor();
    RouteRequestEnd();
}

// New routes ------------------------------------------------------------------------------------

void TFrameMapRouteRequests::NewRoute(const QString& aContext, TNewRouteForm aForm,
                                      std::function<void(TRoute*)> aThen) {
    if (!CanStartRouteRequest(aContext) || RouteRequestBusy(aContext) || !SelectRouteService)
        return;
    std::weak_ptr<int> alive = fAlive;
    SelectRouteService(
        Services(), [this, alive, aContext, aForm, aThen](int aResult, TRouteService* aService) {
            if (alive.expired() || aResult != cModalOk || !aService)
                return;
            // The dialog was open for a while: a request may have started meanwhile.
            if (!CanStartRouteRequest(aContext) || RouteRequestBusy(aContext))
                return;
            TRoutes* routes = RoutesList();
            TRoute* route = routes ? routes->Add() : nullptr;
            if (!route)
                return;
            route->OnBeforeSave = [this](TObject* aSender) { DoBeforeRouteSave(aSender); };
            route->SetFilename(routes->RequestFilename(InlineText(QStringLiteral("Nieuwe route"))));
            if (!aService->Enabled())
                aService->SetEnabled(true);
            if (auto* manual = dynamic_cast<TRouteService_Manual*>(aService))
                manual->SetManualDirection(aForm == TNewRouteForm::nrPlain
                                               ? TManualDirection::mdDepartureToDestination
                                               : TManualDirection::mdDestinationToDeparture);
            route->SetRouteService(aService);
            aThen(route);
        });
}

TWaypoint* TFrameMapRouteRequests::AddRoute_DeparturePoint(TRoute* aRoute) {
    if (!aRoute)
        return nullptr;
    TWaypoint* w = aRoute->AddWaypoint();
    double lat = 0;
    double lng = 0;
    if (fHooks.ShipOnChart && fHooks.ShipOnChart(lat, lng) && lat != 0 && lng != 0) {
        w->SetLatitude(lat);
        w->SetLongitude(lng);
        w->SetName(InlineText(QStringLiteral("Vertrek van huidige positie")));
    }
    return w;
}

void TFrameMapRouteRequests::AddRoute() {
    NewRoute(QStringLiteral("TFrameMap.AddRoute"), TNewRouteForm::nrPlain, [this](TRoute* route) {
        const TGeneralSettings* general = General();
        const QString created = DateTimeToStr(
            route->DateCreated(),
            TLanguageHelper::FormatSettings(general ? general->Language() : TLanguage::lngDutch));
        route->SetTitle(
            Format(QStringLiteral("%s - %s"), {InlineText(QStringLiteral("Nieuwe route")), created}));
        route->AddWaypoint();
        if (!route->IsManual())
            route->AddWaypoint();
        route->UpdateRoutepointsFromWaypoints();
        OpenNewRoute(route, false);
    });
}

void TFrameMapRouteRequests::AddRoute(TECShapeMarker* aMarker) {
    if (!aMarker) {
        AddRoute();
        return;
    }
    std::weak_ptr<TECShape> marker = aMarker->WeakRef();
    NewRoute(
        QStringLiteral("TFrameMap.AddRoute(marker)"), TNewRouteForm::nrMarker, [this, marker](TRoute* route) {
            const std::shared_ptr<TECShape> held = marker.lock();
            if (!held) { // the marker went while the dialog was open: a route without destination
                OpenNewRoute(route, false);
                return;
            }
            route->SetTitle(Format(InlineText(QStringLiteral("Naar %s")), {held->Name()}));
            if (!route->IsManual())
                AddRoute_DeparturePoint(route);
            TWaypoint* w = route->AddWaypoint(held->Latitude(), held->Longitude());
            w->SetName(held->Name().isEmpty() ? Format(InlineText(QStringLiteral("Object (%s)")), {NameOf(w)})
                                              : held->Name());
            w->SetSource(TWaypointSource::wsDatabase);
            route->UpdateRoutepointsFromWaypoints();
            OpenNewRoute(route, true);
        });
}

void TFrameMapRouteRequests::AddRoute(double aLat, double aLng) {
    NewRoute(QStringLiteral("TFrameMap.AddRoute(position)"), TNewRouteForm::nrPosition,
             [this, aLat, aLng](TRoute* route) {
                 route->SetTitle(InlineText(QStringLiteral("Nieuwe route")));
                 if (!route->IsManual())
                     AddRoute_DeparturePoint(route);
                 TWaypoint* w = route->AddWaypoint(aLat, aLng);
                 w->SetName(NameOf(w));
                 w->SetSource(TWaypointSource::wsMap);
                 route->SetTitle(Format(InlineText(QStringLiteral("Naar %s")), {w->Name()}));
                 route->UpdateRoutepointsFromWaypoints();
                 OpenNewRoute(route, true);
             });
}

void TFrameMapRouteRequests::AddRouteHomePort() {
    NewRoute(QStringLiteral("TFrameMap.AddRouteHomePort"), TNewRouteForm::nrHomePort, [this](TRoute* route) {
        const TMyShip* ship = Settings ? Settings->MyShip() : nullptr;
        const TWaypoint* home = ship ? ship->HomeHarbourPoint() : nullptr;
        const QString homeName = home ? NameOf(home) : QString();
        route->SetTitle(
            Format(QStringLiteral("%s: %s"), {InlineText(QStringLiteral("Thuishaven")), homeName}));
        if (!route->IsManual())
            AddRoute_DeparturePoint(route);
        if (home) {
            TWaypoint* w = route->AddWaypoint(home->Latitude(), home->Longitude());
            w->SetName(homeName);
            w->SetSource(TWaypointSource::wsMap);
        }
        route->UpdateRoutepointsFromWaypoints();
        OpenNewRoute(route, true);
    });
}

void TFrameMapRouteRequests::OpenNewRoute(TRoute* aRoute, bool aWithDestination) {
    std::weak_ptr<int> alive = fAlive;
    fRoutes.DisplayRouteAsync(aRoute, [this, alive, aRoute, aWithDestination](TContentFrameRoute* aPage) {
        if (alive.expired() || !aPage || aPage->Route() != aRoute)
            return;
        if (aRoute->IsManual()) {
            if (fRouteEdit)
                fRouteEdit->RouteShape_EditStart(aRoute);
        } else if (aWithDestination)
            aPage->RecalcRoute();
    });
}

void TFrameMapRouteRequests::DoBeforeRouteSave(TObject* Sender) {
    auto* route = dynamic_cast<TRoute*>(Sender);
    if (!route)
        return;
    const QString current = InlineText(QStringLiteral("Vertrek van huidige positie"));
    for (TWaypoint* w : *route->Waypoints())
        if (w->Name() == current)
            w->SetName(InlineText(QStringLiteral("Vertrek punt")));
}

void TFrameMapRouteRequests::DoRouteClick(TObject*, TECShapeMarker* aMarker) {
    if (gMapModus == TMapModus::mmEditRoute) {
        if (TContentFrameRoute* page = fRoutes.RoutePage())
            page->SetFromMarker(aMarker);
        return;
    }
    AddRoute(aMarker);
}

void TFrameMapRouteRequests::DoRouteFromUserNote(TObject*, TECShapeMarker* aMarker) {
    AddRoute(aMarker);
}

void TFrameMapRouteRequests::UpdateRoutingServices() {
    if (TContentFrameRoute* page = fRoutes.RoutePage())
        page->UpdateRoutingServices();
}

void TFrameMapRouteRequests::SelectManualService() {
    if (TContentFrameRoute* page = fRoutes.RoutePage())
        page->SelectManualService();
}

// Determination ---------------------------------------------------------------------------------

void TFrameMapRouteRequests::DoRecalcRoute(TObject*, TRoute* aRoute, std::function<void(bool)> aResult) {
    auto answer = [aResult](bool aNothingDone) {
        if (aResult)
            aResult(aNothingDone);
    };
    if (!aRoute) {
        answer(true);
        return;
    }
    if (aRoute->AutoCalculated() && aRoute->HasManualCorrections()) {
        std::weak_ptr<int> alive = fAlive;
        if (!fHooks.NotifyAsk)
            return;
        fHooks.NotifyAsk(
            TMsgDlgType::mtConfirmation,
            InlineText(QStringLiteral(
                "Wijzigingen in je route kunnen komen te vervallen. Wil je de route verversen?")),
            [this, alive, aRoute, answer](int aModalResult) {
                if (aModalResult == cModalYes && !alive.expired() && OpenRoute() == aRoute) {
                    DetermineRoute(aRoute);
                    answer(false);
                } else {
                    answer(true);
                }
            });
        return;
    }
    DetermineRoute(aRoute);
    answer(false);
}

QStringList TFrameMapRouteRequests::RouteParameters(TRoute* aRoute, const TMyShip* aShip) {
    QStringList lines;
    if (!aRoute)
        return lines;
    if (const TRouteService* service = aRoute->RouteService()) {
        const QString own = service->GetParameters();
        for (const QString& line :
             own.split(QRegularExpression(QStringLiteral("\r\n|\n")), Qt::SkipEmptyParts))
            lines << line;
    }
    lines << Line(QStringLiteral("Waypoints"), aRoute->Waypoints()->AsStrings());
    const bool dimensions = aShip && aShip->AccountForShipDimensions();
    const bool mast = aShip && aShip->LoweringMastAllowed();
    lines << Line(QStringLiteral("AccountForShipDimensions"), Bool(dimensions));
    lines << Line(QStringLiteral("LoweringMastAllowed"), Bool(mast));
    lines << Line(QStringLiteral("VesselType"),
                  QString::number(aShip ? static_cast<int>(aShip->VesselType()) : 0));
    auto metres = [](double aCentimetres) { return Real(aCentimetres / 100); };
    lines << Line(QStringLiteral("VesselLength"), metres(aShip ? aShip->Length() : 0));
    lines << Line(QStringLiteral("VesselWidth"), metres(aShip ? aShip->Width() : 0));
    lines << Line(QStringLiteral("VesselDepth"), metres(aShip ? aShip->Depth() : 0));
    lines << Line(QStringLiteral("VesselHeight"), metres(aShip ? aShip->Height() : 0));
    lines << Line(QStringLiteral("VesselMinHeight"), metres(aShip ? aShip->MinHeight() : 0));
    lines << Line(QStringLiteral("VesselWeight"), metres(aShip ? aShip->Weight() : 0));
    lines << Line(QStringLiteral("VesselNominalSpeed"), Real(aShip ? aShip->NominalSpeed() * 1.852 : 0));
    lines << Line(QStringLiteral("VesselMaxSpeed"), Real(aShip ? aShip->MaxSpeed() * 1.852 : 0));
    return lines;
}

void TFrameMapRouteRequests::DetermineRoute(TRoute* aRoute) {
    TRouteService* service = aRoute ? aRoute->RouteService() : nullptr;
    if (service && !CanStartRouteRequest(QStringLiteral("TFrameMap.DetermineRoute"))) {
        LogWarning(QStringLiteral("TFrameMap.DetermineRoute - request aborted before routing started"));
        return;
    }
    if (fDeterminingRoute || !aRoute || !service)
        return;
    WaitCursor();
    if (fRouteEdit)
        fRouteEdit->RouteShape_EditEnd(aRoute);
    TECRouting& routing = fMap.Map.Routing();
    routing.Reset();
    if (!RouteRequirementsMet(aRoute)) {
        DefaultCursor();
        return;
    }
    Log(Format(QStringLiteral("TFrameMap.DetermineRoute - start: service=%s, waypoints=%d"),
               {service->Name(), aRoute->Waypoints()->Count()}));
    routing.InstallEngine(service->Name(), service->EngineURL, service->EngineExecute,
                          service->EngineValidateURL);
    QStringList parameters = RouteParameters(aRoute, Settings ? Settings->MyShip() : nullptr);
    if (!service->ValidParameters(&parameters)) {
        // The service's findings are its own text: shown as text, never as markup.
        Notify(TMsgDlgType::mtError,
               Format(InlineText(QStringLiteral("De route kan niet worden bepaald: %s")),
                      {service->ValidationResult().toHtmlEscaped()}),
               TAudioType::atNone, QString(), true);
        DefaultCursor();
        return;
    }
    TECShapeLine* line = RouteLineOf(aRoute);
    if (service->ServiceType() == TRouteServiceType::rsAPIService) {
        Notify(TMsgDlgType::mtInformation, DeterminingNotice(), TAudioType::atNone, QString(), false);
        RouteRequestBegin();
        std::weak_ptr<int> alive = fAlive;
        const int id =
            routing.Request(aRoute->Waypoints()->AsArray(), parameters.join(QStringLiteral("\r\n")), line,
                            [this, alive](TECThreadDataRoute* aData) {
                                // After the engine's own reports: the safety net
                                // for a request none of them ended.
                                if (!alive.expired() && aData)
                                    EndRequest(aData->Id);
                            });
        if (id == 0) { // nothing was queued: nothing will report
            DefaultCursor();
            RouteRequestEnd();
            return;
        }
        fRequestId = id;
        fRequestLine = line;
        return;
    }
    // The manual service joins the waypoints.
    aRoute->UpdateRoutepointsFromWaypoints();
    UpdateShapeFromRoutePoints(aRoute);
    fRoutes.UpdateRouteShapeEndPoints(aRoute);
    PageSuggestionReceived(aRoute, true);
    DefaultCursor();
}

void TFrameMapRouteRequests::PageSuggestionReceived(TRoute* aRoute, bool aReceived) {
    auto* page = aRoute ? dynamic_cast<TContentFrameRoute*>(aRoute->TagObject()) : nullptr;
    if (!page)
        return;
    page->SetControls(true);
    page->FillTotalDistance();
    if (aReceived)
        page->RouteSuggestionReceived();
    else
        page->NoRouteSuggestionReceived();
}

void TFrameMapRouteRequests::SetCalculationMarks(TRoute* aRoute) {
    const TRouteService* service = aRoute->RouteService();
    const bool manual = service && service->ServiceType() == TRouteServiceType::rsManual;
    aRoute->SetAutoCalculated(!manual);
    aRoute->SetHasManualCorrections(manual);
}

// The answer ------------------------------------------------------------------------------------

void TFrameMapRouteRequests::Observe_DoMapPostProcessRoute(TECThreadDataRoute* aData) {
    Log(QStringLiteral("TFrameMap.Observe_DoMapPostProcessRoute"));
    if (!aData)
        return;
    TRoute* route = OpenRoute();
    if (route) {
        route->SetRequestResult(aData->RequestResult);
        if (route->RouteService() && route->RouteService()->ServiceType() == TRouteServiceType::rsAPIService)
            Log(Format(QStringLiteral("RequestResult: %s"), {aData->RequestResult.left(cMaxLoggedResult)}));
    } else {
        LogWarning(QStringLiteral("Unable to attach requestresult to the route: route not found"));
    }
    TEngineVerdict verdict = VerdictOf(*aData);
    // A reply the engine could not use is no route suggestion, whatever its HTTP status.
    verdict.Valid = verdict.Valid && !aData->Failed();
    const bool zevro2 = aData->EngineName == QLatin1String("Zevro2");
    const bool wanted = !(zevro2 && (Zevro2_UserChosenRoute() != nullptr || Zevro2_UserCancelled()));
    TECShapeLine* line = aData->Line;
    if (verdict.Valid) {
        TRoute* open = OpenRoute();
        if (!open || !open->RouteService() ||
            open->RouteService()->ServiceType() != TRouteServiceType::rsAPIService)
            return;
        if (wanted)
            Notify(TMsgDlgType::mtInformation,
                   Format(InlineText(QStringLiteral("Routevoorstel ontvangen van %s")),
                          {verdict.ServiceName.toHtmlEscaped()}),
                   TAudioType::atFile, NoticeSound(), true);
        if (line && line == RouteLineOf(open))
            fRoutes.ShowFullShape(line);
        return;
    }
    TRoute* open = OpenRoute();
    if (!open || CancelledByUser(*aData))
        return;
    const QString text = Format(InlineText(QStringLiteral("Fout tijdens ophalen van het routeadvies van %s")),
                                {verdict.ServiceName.toHtmlEscaped()});
    Notify(TMsgDlgType::mtWarning, text, TAudioType::atFile, NoticeSound(), true);
    Log(text);
    PageSuggestionReceived(open, false);
}

void TFrameMapRouteRequests::DoRoutingAddRoute(TECShapeLine* aLine, const QString&) {
    Log(QStringLiteral("TFrameMap.DoRoutingAddRoute"));
    TRoute* route = OpenRoute();
    if (aLine && route) {
        // A line the engine made stays in its own group; the route keeps the line it has.
        if (TECShapeLine* own = RouteLineOf(route)) {
            own->SetReady(false);
            own->Clear();
            for (int i = 0; i < aLine->Count(); ++i)
                own->Add(aLine->Point(i).Latitude, aLine->Point(i).Longitude);
            own->SetReady(true);
            aLine->Remove();
        }
        UpdateRoutePointsFromShape(route);
        CorrectWayPointsFromShape(route);
        fRoutes.UpdateRouteShapeEndPoints(route);
        PageSuggestionReceived(route, true);
        DefaultCursor();
    }
    EndRequest(0);
}

void TFrameMapRouteRequests::DoRoutingChangeRoute(TECShapeLine* aLine, const QString&) {
    Log(QStringLiteral("TFrameMap.DoRoutingChangeRoute"));
    if (RemoveAdvisedRoutesFrame)
        RemoveAdvisedRoutesFrame();
    TRoute* route = OpenRoute();
    if (route && aLine && aLine == RouteLineOf(route)) {
        if (auto* advised = dynamic_cast<TAdvisedRoute*>(aLine->TagObject())) {
            QString tag;
            if (advised->IsFallback)
                tag += QStringLiteral("[isfallback]");
            if (advised->IsAlternative)
                tag += QStringLiteral("[isalternative]");
            route->SetTagString(tag);
            aLine->SetTagObject(route);
        }
        UpdateRoutePointsFromShape(route);
        CorrectWayPointsFromShape(route);
        fRoutes.UpdateRouteShapeEndPoints(route);
        SetCalculationMarks(route);
        PageSuggestionReceived(route, true);
        DefaultCursor();
    }
    EndRequest(0);
}

void TFrameMapRouteRequests::DoRoutingDrawRoute(TECRouting*) {
    Log(QStringLiteral("TFrameMap.DoRoutingDrawRoute"));
    TRoute* route = OpenRoute();
    TECShapeLine* line = RouteLineOf(route);
    if (!route || !line)
        return;
    fRoutes.UpdateRouteShapeAppearance(line);
    fRoutes.UpdateRouteShapeEndPoints(route);
    fRoutes.ShowFullShape(line);
    SetCalculationMarks(route);
    PageSuggestionReceived(route, true);
    DefaultCursor();
}

void TFrameMapRouteRequests::DoRoutingErrorRoute(TECRouting*, TECThreadDataRoute* aData) {
    Log(QStringLiteral("TFrameMap.DoRoutingErrorRoute"));
    if (RemoveAdvisedRoutesFrame)
        RemoveAdvisedRoutesFrame();
    TRoute* route = OpenRoute();
    if (aData && CancelledByUser(*aData)) {
        if (route) {
            const bool isNew = route->IsNew();
            route->SaveToFile();
            if (QWidget* page = fRoutes.RoutePageWidget())
                fMap.InfoPane.ClosePage(page, false);
            if (isNew)
                if (TRoutes* routes = RoutesList(); routes && routes->Routes().IndexOf(route) >= 0)
                    routes->Remove(route);
        }
        if (NotifyDlg)
            NotifyDlg->NotifyClose(false);
    } else {
        if (route) {
            UpdateShapeFromRoutePoints(route);
            fRoutes.UpdateRouteShapeEndPoints(route);
            PageSuggestionReceived(route, false);
        }
        DefaultCursor();
    }
    EndRequest(aData ? aData->Id : 0);
}
