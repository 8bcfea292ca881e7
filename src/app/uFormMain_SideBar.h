#pragma once

// The main window's side bar and what hangs on it: the drawer with its menus (uSideMenu), the
// objects its pages edit and the wiring of each page, the relays from the routes page to the
// chart, the night refresh, and the small openers of the menus and typed commands (session
// summary, library documents, the snip of the main layout).
//
// A route the routes page previews, shows or uses may be deleted or trashed by the page before
// the relay runs or the side bar hides: the relays keep its GUID, not its address, and find
// it again in the route list; a route that is gone is left alone. Main thread only.

#include "uFrame_MyShip_Dashboard.h"
#include "uSettingsObject.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QListWidgetItem;
class TFormMain;
class TFrameSettings_Account;
class TFrameSettings_Custom;
class TDlgShowTips;
class TNewsItems;
class TNightRefresh;
class TObject;
class TRoute;
class TRouteTrackSource;
class TSideMenu;
class TTrack;

class TFormMainSideBar {
public:
    explicit TFormMainSideBar(TFormMain& aOwner);
    ~TFormMainSideBar();

    TSideMenu* Menu() const;
    // The search bar's menu button opens and closes the side bar from now on.
    void LinkMasterButton();

    void CloseSidebar();
    // A page opened directly (typed command, message link): no back button.
    TFrameSettings_Custom* ShowSettingsDetails(TSettingsType aType, TObject* aObject);
    // The object the page of aType edits (null for none).
    TObject* SettingsObjectOf(TSettingsType aType) const;

    // Relays of the routes and tracks pages.
    void DoAddRoute();
    void DoShowRoute(TRoute* aRoute);
    void DoUseRoute(TRoute* aRoute);
    void DoPreviewRoute(TRoute* aPrevious, TRoute* aRoute);
    void UpdateRouteTotals(const std::vector<TRoute*>* aRoutes);
    void DoUpdateTrackTotals(int aCount);
    void DoCreateRouteFromTrack(TRouteTrackSource* aTrack);
    // A route request on the chart: the routes and tracks pages warn and wait meanwhile.
    void DoBeforeRouteRequest();
    void DoAfterRouteRequest();
    // The route the preview shows now (null when none or gone).
    TRoute* TempRoute() const;

    // The night refresh.
    void SetTimerNightRefreshInterval();
    TNightRefresh& NightRefresh() { return *fNightRefresh; }
    TFrameMyShipDashboard* Dashboard() const { return fDashboard.data(); }
    void timerNightRefreshTimer();
    void UpdateMicroMessage();

    // The account's session changed (uAccountSessionStart.h): the account and my-ship pages,
    // when one is shown, show the new state.
    void AccountSessionChanged();

    // Openers.
    void ShowSession();
    // A library document opened with the desktop's handler: only a file inside the library
    // folder that is no program. False (with a log line) when refused.
    bool DoBookClicked(const QString& aFilename);
    // The tips dialog, centred on the window; nothing for a missing or empty list. The list
    // must outlive the dialog (the settings keep it). Returns the dialog shown, or null.
    TDlgShowTips* ShowTips(TNewsItems* aTips);
    // Refreshes what shows unread counts (the service sub-menu when it is shown).
    std::function<void()> OnUpdateBadges;
    // The main layout (chart, strip and all on it, not the side bar) as a picture on the clipboard.
    QImage Snip();

    // The window's actions (the language switch is the window's own).
    QAction* actGotoSubmenu = nullptr;
    QAction* actGotoMenu = nullptr;
    QAction* actGotoMenuArea = nullptr;
    QAction* actNewRoute = nullptr;
    QAction* actNewRouteManual = nullptr;
    QAction* actSettingsKoppelingen = nullptr;
    QAction* actExitApp = nullptr;

    // Plays a track of the tracks page on the chart, after the side bar has closed (the track
    // is found again by its GUID; nothing when it is gone or nobody plays).
    std::function<void(TTrack* aTrack)> OnPlaybackTrack;

private:
    void CreateActions();
    void MultiViewHidden();
    void WirePage(TFrameSettings_Custom* aPage, TSettingsType aType, QListWidgetItem* aSender);
    void PageShown(TFrameSettings_Custom* aPage, TSettingsType aType);
    void ShowRouteWarning(TFrameSettings_Custom* aPage);
    // The session's outcome on the account page, when the page shows the existing account.
    void ShowAccountSession(TFrameSettings_Account* aPage);
    TRoute* RouteByGUID(const QUuid& aGUID) const;
    // Runs aCall after the running event, when the side bar still exists.
    void Queue(std::function<void()> aCall);

    TFormMain& fOwner;
    QPointer<TSideMenu> fMenu;
    std::unique_ptr<TNightRefresh> fNightRefresh;
    QPointer<TFrameMyShipDashboard> fDashboard; // the own ship above the main menu
    // fTempObject: the previewed route, by its GUID.
    QUuid fTempRoute;
};
