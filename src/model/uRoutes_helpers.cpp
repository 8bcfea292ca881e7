/*
 * Builds the distance line that a route list shows for a route.
 */
#include "uRoutes_helpers.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uGeneralSettings.h"
#include "uRoute.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"

QString TRouteHelper::DetailText(TRoute* aRoute) {
    if (aRoute == nullptr)
        return {};
    // Miles and Dutch are fallbacks for when the settings are not available; otherwise both values
    // are replaced together, so unit and language come from the same source.
    TUnitDistance unit = TUnitDistance::duMile;
    TLanguage language = TLanguage::lngDutch;
    if (Settings != nullptr && Settings->GeneralSettings() != nullptr) {
        unit = Settings->GeneralSettings()->UnitDistance();
        language = Settings->GeneralSettings()->Language();
    }
    return Format(InlineText(QStringLiteral("Totale afstand: %s")),
                  {DistanceToString(aRoute->GetRouteDistance(), unit, language)});
}
