#pragma once

// What the side bar lists: the main menu, the settings sub-menu and the service sub-menu.
// One table each, so that a new entry is one row. Texts are the program's Dutch texts; the
// side bar looks them up in the lexicon when it shows them.

#include "uSettingsObject.h"

#include <QString>

#include <vector>

// What a main-menu item does when clicked.
enum class TMainMenuAction {
    mmaPage,     // opens the page of its type in the settings area
    mmaNotices,  // closes the side bar and shows the notices on the chart
    mmaSettings, // the settings sub-menu
    mmaService,  // the service sub-menu
    mmaQuit,     // closes the program
};

struct TMainMenuItem {
    const char* Name; // component name, also in the usage log ("User choose itemCharts")
    const char* Text; // Dutch text; empty: the webshop's name
    TMainMenuAction Action;
    TSettingsType Type;
};

const std::vector<TMainMenuItem>& MainMenuItems();

// One row of a sub-menu.
struct TSubMenuEntry {
    TSettingsType Type = TSettingsType::stNone;
    QString Detail; // Dutch detail line; empty for none
    int Badge = 0;  // shown only when above 0
};

// The settings sub-menu, in its order.
std::vector<TSubMenuEntry> SettingsSubMenuEntries();

// What the service sub-menu shows besides its fixed rows.
struct TServiceMenuState {
    int UnreadTips = 0;
    int UnreadNews = 0;
    // A newer version is known and not installed.
    bool NewVersion = false;
    // The local document library has something to show.
    bool LibraryHasContent = false;
};

// The service sub-menu for that state, in its order.
std::vector<TSubMenuEntry> ServiceSubMenuEntries(const TServiceMenuState& aState);

// The webshop's name, the text of its main-menu item.
extern const QString cNautiloftName;
