#pragma once

// What the route pages read of the settings tree and the lexicon, in one place: the general
// settings and the own ship (null before the tree exists, as in a page made for a preview)
// and the lookup of a Dutch source text.

#include "uDM_Language.h"
#include "uGeneralSettings.h"
#include "uMyShip.h"
#include "uSettingsObject.h"

inline QString RouteText(const char* aDutch) {
    return InlineText(QString::fromUtf8(aDutch));
}
inline TGeneralSettings* RouteGeneralSettings() {
    return Settings ? Settings->GeneralSettings() : nullptr;
}
inline TMyShip* RouteShip() {
    return Settings ? Settings->MyShip() : nullptr;
}
inline TLanguage RouteLanguage() {
    return RouteGeneralSettings() ? RouteGeneralSettings()->Language() : TLanguage::lngDutch;
}
inline TUnitDistance RouteUnitDistance() {
    return RouteGeneralSettings() ? RouteGeneralSettings()->UnitDistance() : TUnitDistance::duMile;
}
