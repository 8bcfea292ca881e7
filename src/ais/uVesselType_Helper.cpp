/*
 * Maps a vessel type to its Dutch source text and passes that through HelperText, so each call
 * looks up the wording anew.
 */
#include "uVesselType_Helper.h"

#include "uDM_Language.h"

QString TVesselTypeHelper::ToString(TVesselType aValue) {
    switch (aValue) {
    case TVesselType::vtUnKnown:
        return HelperText(QStringLiteral("onbekend type"));
    case TVesselType::vtCargoShip:
        return HelperText(QStringLiteral("Vrachtschip"));
    case TVesselType::vtYacht:
        return HelperText(QStringLiteral("Jacht"));
    case TVesselType::vtCruiser:
        return HelperText(QStringLiteral("Motorboot"));
    case TVesselType::vtOpenBoat:
        return HelperText(QStringLiteral("Open boot"));
    case TVesselType::vtCanoe:
        return HelperText(QStringLiteral("Kano/kajak"));
    }
    // Reached for a value that matches no case; the caller gets an empty string.
    return {};
}
