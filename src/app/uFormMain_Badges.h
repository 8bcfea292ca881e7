#pragma once

// The unread counts on screen: the service item of the main menu, the news and help items of the
// service sub-menu while their page is open, and the search bar's menu button.

class TFormMain;

// Shows the counts of now: unread news plus unread tips plus one for a new version that is not
// installed.
void UpdateMainBadges(TFormMain& aOwner);
// No count anywhere (while an update run brings new ones).
void ResetMainBadges(TFormMain& aOwner);
