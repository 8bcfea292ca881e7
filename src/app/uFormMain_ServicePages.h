#pragma once

// The main window's side of the service pages. The about page gets the update service, the
// program's busy flags and the install and update requests; the update orchestration forwards
// its progress to the page while it is the side bar's current page. The help page's read tips
// and news bring the menu's counters up to date.

#include <functional>

class QLabel;
class QToolButton;
class QWidget;
class TFormMain;
class TFormMainUpdates;
class TFrameSettings_Custom;
class TSideMenu;

// Forwards the update progress to the about page while the menu shows it.
void BindAboutPage(TFormMainUpdates& aUpdates, TSideMenu* aMenu);
// Gives a new about page what it asks the main window (nothing for another page), then fills it.
void WireAboutPage(TFormMain& aOwner, TFrameSettings_Custom* aPage);
// Binds the help page's badge refresh to aUpdateBadges (after the unread count is taken anew).
void WireHelpPage(TFrameSettings_Custom* aPage, std::function<void()> aUpdateBadges);
// Gives the news page the host's back button and title, and binds its badge refresh.
void WireNewsPage(TFrameSettings_Custom* aPage, QToolButton* aBackButton, QLabel* aTitleLabel,
                  std::function<void()> aUpdateBadges);
// Shows the news viewer over the high-priority news, at its first unread item, whenever the
// update orchestration asks for it; a read item refreshes the badges.
void BindNewsViewer(TFormMainUpdates& aUpdates, QWidget* aWindow, std::function<void()> aUpdateBadges);
// Gives the feedback page the chart's screenshot (a grab of the map frame) and the typed
// commands of its account link.
void WireFeedbackPage(TFormMain& aOwner, TFrameSettings_Custom* aPage);
// A map-layer load starts (aLoading) or ends: the about page, while the menu shows it, holds
// its update button meanwhile.
void AboutPageLayerLoad(TSideMenu* aMenu, bool aLoading);
