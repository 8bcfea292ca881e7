/*
 * Builds the rows of the side bar's three lists. The main menu is a table that stays the same for
 * the whole run, while the two sub-menus are made anew on each call and belong to the caller. Of
 * these, just the service list depends on its argument, which sets its badges and its length.
 */
#include "uSideMenuItems.h"

const QString cNautiloftName = QStringLiteral("Nautiloft");

const std::vector<TMainMenuItem>& MainMenuItems() {
    using A = TMainMenuAction;
    using T = TSettingsType;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Rows whose action opens no page carry stNone.
    static const std::vector<TMainMenuItem> items = {
        {"itemCharts", "Kaarten", A::mmaPage, T::stMaps},
        {"itemLayers", "Gegevens", A::mmaPage, T::stLayers},
        {"itemUserLayers", "Mijn plaatsen", A::mmaPage, T::stUserLayers},
        {"itemNotices", "Scheepvaartberichten", A::mmaNotices, T::stNone},
        {"itemNautiloft", "", A::mmaPage, T::stNautiloft},
        {"itemRoutes", "Routes", A::mmaPage, T::stRoutes},
        {"itemTracks", "Tracks", A::mmaPage, T::stTracks},
        {"itemSettings", "Instellingen", A::mmaSettings, T::stNone},
        {"itemHelp", "Service en feedback", A::mmaService, T::stNone},
        {"itemQuitApp", "Afsluiten", A::mmaQuit, T::stNone},
    };
    return items;
}

std::vector<TSubMenuEntry> SettingsSubMenuEntries() {
    using T = TSettingsType;
    return {
        {T::stGeneralSettings, QStringLiteral("Taal, eenheden, delen van data"), 0},
        {T::stMapSettings, QStringLiteral("Kaart instellingen, off-line werken"), 0},
        {T::stRouteSettings, QStringLiteral("Beeld, synchronisatie, routeadvies services"), 0},
        {T::stTrackSettings, QStringLiteral("Beeld, opname frequentie, veiligheidsmarge"), 0},
        {T::stMyShipSettings, QStringLiteral("Beeld, afmetingen, snelheid, identificatie"), 0},
        {T::stAccountSettings, QStringLiteral("Inloggen op je account"), 0},
        {T::stNMEASourceManager, QStringLiteral("Koppelingen met AIS, GPS en TCP-netwerk"), 0},
    };
}

std::vector<TSubMenuEntry> ServiceSubMenuEntries(const TServiceMenuState& aState) {
    using T = TSettingsType;
    // NewVersion becomes a count of 1 or 0, since a badge shows when above 0.
    std::vector<TSubMenuEntry> entries = {
        {T::stHelpOnline, {}, aState.UnreadTips},
        {T::stFeedback, {}, 0},
        {T::stAbout, {}, aState.NewVersion ? 1 : 0},
        {T::stNews, {}, aState.UnreadNews},
    };
    // Added last, so the rows before it keep their positions whether or not the library has
    // content.
    if (aState.LibraryHasContent)
        entries.push_back({T::stLibrary, {}, 0});
    return entries;
}
