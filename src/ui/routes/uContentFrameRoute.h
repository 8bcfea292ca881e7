#pragma once

// The side panel of an open route: its title, the list of its waypoints (departure,
// intermediate points, destination) that the user fills by typing a search, clicking the
// chart, taking the home harbour or the ship's position and reorders by dragging, the boat
// planner button with "Start", a warning line, the route information and the points on the
// route, and a menu with delete, reverse, export, show and duplicate.
//
// Contract:
// - The panel never plans, draws or deletes a route itself: all of that is asked of its host
//   (the chart view) through the events below; the host calls back (RouteSuggestionReceived,
//   FinishPointsOnRoute, UpdateDisplay ...).
// - Main thread only. Availability probes of planners run in a pool task; the buttons follow
//   the last verdict. Whatever comes back later (probe verdicts, queued deletes, answers) is
//   guarded by a QPointer, so a panel closed in the meantime is not touched.
// - Close saves a changed route (never deleting one that has a file), discards only a route
//   that was never saved, and always clears the route's TagObject.
// - Links in the warning line go only to OnCommandLink (the host hands them to the
//   notification bar's checked command path); the panel runs nothing itself.

#include "uCatalogueAdvice.h"
#include "uCustomContentFrame.h"
#include "uPointsOnRoute.h"
#include "uPointsOnRouteClient.h"
#include "uRoute.h"
#include "uRoutingService.h"

#include <QImage>
#include <QPointer>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QAction;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QButtonGroup;
class TRouteModalityButton;
class QScrollArea;
class TECShapeMarker;
class TFrameInfo_Route;
class TFramePointsOnRoute;
class TRoutes;

// One hit of a waypoint search: a map marker, or a place with its own position (a notice).
struct TWaypointSearchHit {
    QString Title;
    QString Detail;
    QString Detail2; // VHF channel
    QImage Bitmap;
    TECShapeMarker* Marker = nullptr; // not owned
    bool HasPosition = false;
    double Latitude = 0;
    double Longitude = 0;
    // Whether the marker or place still exists when the hit is taken (unset: it does).
    std::function<bool()> IsLive;
};

// What the panel needs of the search engine: at most aLimit hits per source for a text.
class TWaypointSearch {
public:
    virtual ~TWaypointSearch() = default;
    virtual std::vector<TWaypointSearchHit> Search(const QString& aText, int aLimit) = 0;
};

using TDeleteRouteEvent = std::function<void(TObject* Sender, TRoute* aRoute, bool aConfirmation)>;
using TWaypointEvent = std::function<void(TObject* Sender, TRoute* aRoute, TWaypoint* aWaypoint)>;
using TTryGetShipPositionEvent = std::function<bool(TObject* Sender, double& aLat, double& aLng)>;
using TOnSelectShape = std::function<void(TObject* Sender, TECShape* aShape, bool& aCancel)>;

class TContentFrameRoute : public TCustomContentFrame,
                           public TPointsOnRouteClient,
                           public TCatalogueAdvicePage {
public:
    explicit TContentFrameRoute(QWidget* aOwner);
    ~TContentFrameRoute() override;

    // --- Life ------------------------------------------------------------------------
    TRoute* Route() const { return fRoute; }
    void SetRoute(TRoute* aRoute);
    // The collection a never-saved route is discarded from on closing (null: Settings' routes).
    void SetRoutes(TRoutes* aRoutes) { fRoutes = aRoutes; }
    void SetSearch(TWaypointSearch* aSearch) { fSearch = aSearch; }
    void Display() override;
    void UpdateDisplay();
    void Close() override;
    void UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) override;
    bool EditModus() const { return fEditModus; }
    void SetEditModus(bool aValue);
    QString GetTitle() const;
    // "pro_edit_selected" while the title is being edited, else "transparentedit".
    QString TitleStyleName() const;
    QString Title() const { return GetTitle(); }
    TPointsOnRoute* PointsOnRoute() const { return fPointsOnRoute.get(); }
    TFramePointsOnRoute* FramePointsOnRoute() const { return fFramePointsOnRoute; }
    TFrameInfo_Route* FrameRouteInfo() const { return fFrameRouteInfo; }

    // --- Waypoint list ---------------------------------------------------------------
    void FillWaypoints();
    void UpdateWaypoint(TWaypoint* aWaypoint);
    void FillTotalDistance();
    void UpdateNominalSpeed();
    QListWidgetItem* SelectWptListItem(TWaypoint* aWaypoint);
    QListWidgetItem* SelectWptListItem(int aIndex);
    void FocusWptListitem(QListWidgetItem* aItem);
    void FocusWptListitem(int aIndex);
    void FocusFirstWptListItem() { FocusWptListitem(0); }
    void FocusLastWptListItem();
    void FocusTitle();
    TWaypoint* SetFromPoint(double aLat, double aLng);
    TWaypoint* SetFromMarker(TECShapeMarker* aMarker);
    // A search hit without a marker (a notice): its own position and title.
    TWaypoint* SetFromPlace(double aLat, double aLng, const QString& aName);
    bool CanAcceptMarker() const;
    void ShowWarning(const QString& aMsg);
    void HideWarning();
    void CheckForWarnings();
    // Moves the waypoint of list row aFrom to row aTo, as a drop on the list does.
    void MoveWaypoint(int aFrom, int aTo);
    void AppendWaypoint();
    void AddHomeHarbour(int aRow);
    void AddShipPosition(int aRow);
    void DeleteSelectedWaypoint();
    // Typing into the selected row's text (what the row's edit reports).
    void PointTyping(const QString& aText);
    void TakeSearchResult(int aRow);

    // --- Points on route ---------------------------------------------------------------
    void FillPointsOnRoute();
    // The list of points along the route made again (the page decides whether it scans).
    void UpdatePointsOnRoute() { FillPointsOnRoute(); }
    void StartPointsOnRoute() override;
    void ProgressPointsOnRoute(int aValue, int aMax) override;
    void FinishPointsOnRoute(std::unique_ptr<TPointsOnRoute> aPointsOnRoute) override;

    // --- Routing -------------------------------------------------------------------------
    void UpdateRoutingServices();
    void SelectManualService();
    void RecalcRoute() { RequestRouteRecalc(); }
    void RequestRouteRecalc();
    void RouteSuggestionReceived();
    void NoRouteSuggestionReceived();
    void EnableControls();
    void DisableControls();
    void SetControls(bool aEnable);
    void SelectBoatService(TRouteService* aService);
    void SetToManual(TRoute* aRoute);
    // The boat button's more-arrow: the menu of the boat planners, popped up below the button.
    void DoBoatMoreClick();
    bool RequestingRoute() const { return fRequestingRoute; }
    TRouteService* BoatService() const { return fBoatService; }
    // The boat planners offered behind the button's arrow, with the current one checked.
    QMenu* BoatServicesMenu();

    // --- Catalogue advice: the webshop's products along the route ---------------------------
    void SetNautiloft(TNautiloft* aValue) override;
    void GotoAdvise(); // "Nautiloft Advies": the products along the route, listed anew
    void GotoRoute();
    void HideNautiloft();
    void ShowNautiloft();

    // --- Menu ------------------------------------------------------------------------------
    void PopupRoutePopup(); // sets the menu's enabled states, as opening it does
    void ReverseRoute();
    void DeleteRoute(); // queued, after the click
    void ExportRoute();
    void SetExportFormat(TRouteFormat aFormat);
    TRouteFormat GetRouteFormatForRoute() const;

    // --- Events ----------------------------------------------------------------------------
    TDeleteRouteEvent OnDeleteRoute;
    TRouteEvent OnDuplicateRoute, OnUseRoute, OnShowRoute, OnRouteChanged;
    TWaypointEvent OnWaypointDelete, OnWaypointInserted, OnShowWaypointPoint, OnShowAndCenterWaypointPoint,
        OnSelectWaypoint;
    TRouteEventEx OnRecalcRoute;
    TNotifyEvent OnTitleChange, OnRouteReady;
    TRequestPointsOnRouteEvent OnRequestPointsOnRoute;
    TTryGetShipPositionEvent OnTryGetShipPosition;
    TOnSelectShape OnShowPointOnRouteOnMap;
    // A "/" link of the warning line; the host passes it to its checked command path.
    std::function<void(const QString& aTarget)> OnCommandLink;
    // Synchronises a closed route with the account; owned by a long-lived owner, which runs
    // the thread and fetches the remote list itself. Unset: closing only saves.
    TRouteEvent OnSyncRoute;

    // --- Controls (public for the host and the tests) --------------------------------------
    QToolButton* btnMoreRoute = nullptr;
    QLineEdit* editTitle = nullptr;
    QStackedWidget* tcMain = nullptr;
    QWidget* tiRoute = nullptr;
    QWidget* tiAdvise = nullptr;
    QScrollArea* sbRoute = nullptr;
    QListWidget* lbRoute = nullptr;
    QWidget* layoutAppendRoutePoint = nullptr;
    QPushButton* btnAppendRoutePoint = nullptr;
    QPushButton* btnDepartNow = nullptr;
    QPushButton* btnNautiloftAdvise = nullptr;
    QPushButton* btnGotoRoute = nullptr; // in the catalogue's top bar
    QPushButton* btnRouteReady = nullptr;
    // The routing buttons, each in the label that carries its hint while it is disabled.
    QButtonGroup* RouteModality = nullptr;
    TRouteModalityButton* btnBoat = nullptr;
    TRouteModalityButton* btnManual = nullptr;
    TRouteModalityButton* btnCar = nullptr;
    TRouteModalityButton* btnWalk = nullptr;
    QWidget* lblBoatHint = nullptr;
    QWidget* lblManualHint = nullptr;
    QWidget* lblCarHint = nullptr;
    QWidget* lblWalkHint = nullptr;
    QWidget* layoutRoutePointButtons = nullptr;
    QWidget* layoutWarning = nullptr;
    QLabel* lblWarning = nullptr;
    QListWidget* lbResults = nullptr; // the search popup, over the panel
    QMenu* PopupRoute = nullptr;
    QAction* btnDelete = nullptr;
    QAction* btnReverse = nullptr;
    QAction* btnExport = nullptr;
    QAction* rbKMZ = nullptr;
    QAction* rbKML = nullptr;
    QAction* rbGPX = nullptr;
    QAction* btnShowRoute = nullptr;
    QAction* btnDuplicateRoute = nullptr;
    QMenu* PopupWaypoint = nullptr;
    QAction* btnDeleteWaypoint = nullptr;
    QAction* btnShowWaypoint = nullptr;
    QAction* btnAddHome = nullptr;
    QAction* btnAddShipPosition = nullptr;

    // Glyphs of the rows: 9 departure, 10 intermediate, 8 destination.
    int RowGlyph(int aRow) const;
    QString RowPrompt(int aRow) const;
    QString RowText(int aRow) const;
    QString RowDetail(int aRow) const;
    bool RowShowsMove(int aRow) const;
    QLineEdit* RowEdit(int aRow) const;
    TWaypoint* RowWaypoint(int aRow) const;
    // Fills the waypoint popup for the row, as opening it does.
    void PopupWaypointPopup(int aRow);

private:
    QString GetTextPrompt(const TWaypoint* aWaypoint) const;
    QString BearingDistanceString(const TWaypoint* aFrom, const TWaypoint* aTo) const;
    QListWidgetItem* AddListItem(TWaypoint* aWpt);
    void UpdateListItem(QListWidgetItem* aItem);
    void SetGlyphs();
    void SetItemButtons(QListWidgetItem* aItem);
    void UnselectItem();
    void FillTitleArea();
    void UpdateTextPrompts();
    void SetServices();
    void SetMenuItems();
    void SetRouteButtonsStyle();
    void SelectRoutingButton();
    void PressRoutingButton(TRouteModalityButton* aButton);
    void RoutingButtonClicked(TRouteModalityButton* aButton, TRouteService* aService);
    void EnableRoutingButtons(bool aValue);
    void SetTitleSelected(bool aValue);
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    void SetDepartNowButton(bool aEnable);
    void EnableNautiloft(bool aEnable);
    void ShowAppendRoutePoint(bool aValue);
    // Asks the pool for a fresh verdict on the service; the answer reaches the panel queued.
    void ProbeService(TRouteService* aService, std::function<void(bool)> aThen = {});
    bool LastVerdict(TRouteService* aService) const;
    void ContinueRequest(bool aAvailable);
    void RaiseRouteChanged();
    // The row's waypoint was filled from the waypoint menu: show it, join and request again.
    void WaypointFilledFromMenu(QListWidgetItem* aItem);
    void HideSearchResults();
    void ShowSearchResults(int aRow);
    bool IsPlannerRoute() const;
    TRoutes* RoutesCollection() const;
    QListWidgetItem* ItemOf(const TWaypoint* aWaypoint) const;

    TRoute* fRoute = nullptr;
    TRoutes* fRoutes = nullptr;
    TWaypointSearch* fSearch = nullptr;
    bool fUpdatingExportOptions = false;
    bool fUpdatingList = false;
    bool fUpdatingTitle = false;
    std::unique_ptr<TPointsOnRoute> fPointsOnRoute;
    TFramePointsOnRoute* fFramePointsOnRoute = nullptr;
    TFrameInfo_Route* fFrameRouteInfo = nullptr;
    TRouteService* fBoatService = nullptr;
    TRouteService* fManualService = nullptr;
    TRouteService* fCarService = nullptr;
    TRouteService* fWalkService = nullptr;
    bool fSelectedText = false; // the title is being edited
    std::vector<TWaypointSearchHit> fSearchResults;
    bool fRouteSuggestionReceived = false;
    bool fRequestingRoute = false;
    bool fEditModus = false;
    std::map<const TRouteService*, bool> fVerdicts;
    std::set<const TRouteService*> fProbing; // first probes of the button's service under way
    // The probes this panel has running in the pool: the panel waits for them as it goes,
    // since a probe reads its service, which may go soon after the panel.
    struct TRunningProbes {
        std::mutex Lock;
        std::condition_variable Done;
        int Count = 0;
    };
    std::shared_ptr<TRunningProbes> fRunningProbes = std::make_shared<TRunningProbes>();
};
