/*
 * Maps a settings page type to a fixed Dutch title through one switch, with a dash for a type that
 * has no page title. Both methods are static and hold no state, so they can be called at any
 * moment and in any order.
 */
#include "uSettingsType_Helper.h"

#include "uDM_Language.h"

QString TSettingsTypeHelper::DutchTitle(TSettingsType aType) {
    // The switch has no default branch, so a compiler that warns about unhandled enumerators can
    // point out a newly added type that still lacks a title.
    switch (aType) {
    case TSettingsType::stNone:
        return QStringLiteral("-");
    case TSettingsType::stApplicationSettings:
        return QStringLiteral("Applicatie instellingen");
    case TSettingsType::stGeneralSettings:
        return QStringLiteral("Algemeen");
    case TSettingsType::stMapSettings:
        return QStringLiteral("Kaart instellingen");
    case TSettingsType::stRouteSettings:
        return QStringLiteral("Route instellingen");
    case TSettingsType::stTrackSettings:
        return QStringLiteral("Track instellingen");
    case TSettingsType::stMyShipSettings:
        return QStringLiteral("Mijn boot");
    case TSettingsType::stAccountSettings:
        return QStringLiteral("Mijn account");
    case TSettingsType::stMaps:
        return QStringLiteral("Kaarten en overlays");
    case TSettingsType::stRoutes:
        return QStringLiteral("Routes");
    case TSettingsType::stTracks:
        return QStringLiteral("Tracks");
    case TSettingsType::stLayers:
        return QStringLiteral("Legenda");
    case TSettingsType::stFeedback:
        return QStringLiteral("Feedback");
    case TSettingsType::stHelpOnline:
        return QStringLiteral("Hulp en tips");
    case TSettingsType::stAbout:
        return QStringLiteral("Over de app");
    case TSettingsType::stNews:
        return QStringLiteral("Nieuwsberichten");
    case TSettingsType::stTips:
        return QStringLiteral("Tips");
    case TSettingsType::stUserLayers:
        return QStringLiteral("Mijn gegevens");
    case TSettingsType::stLibrary:
        return QStringLiteral("Bibliotheek");
    case TSettingsType::stNautiloft:
        return QStringLiteral("Nautiloft");
    case TSettingsType::stNMEASourceManager:
        return QStringLiteral("Koppelingen");
    }
    // Reached when the value matches no case, for example an integer cast to the enum. It gives
    // the same dash as stNone, and without it the function would end without returning a value.
    return QStringLiteral("-");
}

QString TSettingsTypeHelper::ToString(TSettingsType aType) {
    return DutchTitle(aType);
}
