/*
 * Reads the service state through the menu's callback and writes the resulting counts to the side
 * menu and the search bar; without a side menu an update changes nothing, while a reset still
 * clears the search bar.
 */
#include "uFormMain_Badges.h"

#include "uFormMain.h"
#include "uFormMain_SideBar.h"
#include "uFrameMap.h"
#include "uFrameSearchbar.h"
#include "uFrameSettings_help.h"
#include "uFrameSettings_news.h"
#include "uSideMenu.h"
#include "uSideMenuItems.h"

#include <QToolButton>

namespace {

const QString cServiceItem = QStringLiteral("itemHelp");

void SetSearchbarBadge(TFormMain& aOwner, int aValue) {
    if (TFrameMap* map = aOwner.FrameMap())
        if (TFrameSearchbar* bar = map->SearchBar())
            bar->SetBadgeValue(aValue);
}

} // namespace

void UpdateMainBadges(TFormMain& aOwner) {
    TSideMenu* menu = aOwner.SideBar() ? aOwner.SideBar()->Menu() : nullptr;
    if (!menu)
        return;
    const TServiceMenuState state = menu->OnServiceState ? menu->OnServiceState() : TServiceMenuState();
    // A new version adds one however many news items there are: 2 news, 3 tips and a new version
    // give 6.
    const int total = state.UnreadNews + state.UnreadTips + (state.NewVersion ? 1 : 0);
    menu->SetItemBadge(menu->MainMenuItem(cServiceItem), total);
    // The sub-menu item of the page that is open counts along.
    TFrameSettings_Custom* page = menu->CurrSettings();
    // With no page open both casts give null, so only the total is shown.
    if (dynamic_cast<TFrameSettings_News*>(page))
        menu->SetItemBadge(menu->MenuitemByType(TSettingsType::stNews), state.UnreadNews);
    else if (dynamic_cast<TFrameSettings_Help*>(page))
        menu->SetItemBadge(menu->MenuitemByType(TSettingsType::stHelpOnline), state.UnreadTips);
    SetSearchbarBadge(aOwner, total);
}

void ResetMainBadges(TFormMain& aOwner) {
    if (TSideMenu* menu = aOwner.SideBar() ? aOwner.SideBar()->Menu() : nullptr) {
        menu->SetItemBadge(menu->MenuitemByType(TSettingsType::stNews), 0);
        menu->SetItemBadge(menu->MainMenuItem(cServiceItem), 0);
    }
    // Outside the menu test, because the search bar belongs to the map frame.
    SetSearchbarBadge(aOwner, 0);
}
