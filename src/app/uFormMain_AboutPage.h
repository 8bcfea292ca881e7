#pragma once

// The main window's side of the about page: the page gets the update service, the program's
// busy flags and the install and update requests; the update orchestration forwards its
// progress to the page while it is the side bar's current page.

class QWidget;
class TFormMain;
class TFormMainUpdates;
class TFrameSettings_Custom;
class TSideMenu;

// Forwards the update progress to the about page while the menu shows it.
void BindAboutPage(TFormMainUpdates& aUpdates, TSideMenu* aMenu);
// Gives a new about page what it asks the main window (nothing for another page), then fills it.
void WireAboutPage(TFormMain& aOwner, TFrameSettings_Custom* aPage);
