/*
 * Keeps the two ship options of the manual route in the service's ini section and announces
 * changes made through the setters. Loading writes the fields directly, without calling those
 * setters.
 */
#include "uRoutingService_Manual.h"

#include "uIniFile.h"

TRouteService_Manual::TRouteService_Manual(TIniFile* aIniFile) : TRouteService(aIniFile) {
    // The direction is neither read nor written by the load and save below, so a new object starts
    // from this value.
    fManualDirection = TManualDirection::mdDepartureToDestination;
}

void TRouteService_Manual::SetAccountForShipDimensions(bool aValue) {
    fAccountForShipDimensions = aValue;
    NotifyChange(TPropID::pidRouteService_AccountForShipDimensions);
}

void TRouteService_Manual::SetLoweringMastAllowed(bool aValue) {
    fLoweringMastAllowed = aValue;
    NotifyChange(TPropID::pidRouteService_LoweringMastAllowed);
}

// Compares without regard to case and goes through the setters, so a change by name is announced
// too; an unknown name changes nothing and returns false.
bool TRouteService_Manual::SetBoolOption(const QString& aName, bool aValue) {
    if (aName.compare(QStringLiteral("AccountForShipDimensions"), Qt::CaseInsensitive) == 0)
        SetAccountForShipDimensions(aValue);
    else if (aName.compare(QStringLiteral("LoweringMastAllowed"), Qt::CaseInsensitive) == 0)
        SetLoweringMastAllowed(aValue);
    else
        return false;
    return true;
}

void TRouteService_Manual::LoadProperties() {
    TRouteService::LoadProperties();
    if (!fIniFile)
        return;
    // Leaves the service without a URL and key, whatever the base load has put there.
    fURL.clear();
    fAPIKey.clear();
    fAccountForShipDimensions =
        fIniFile->ReadBool(SectionName(), QStringLiteral("AccountForShipDimensions"), false);
    fLoweringMastAllowed = fIniFile->ReadBool(SectionName(), QStringLiteral("LoweringMastAllowed"), false);
}

void TRouteService_Manual::SaveProperties() {
    TRouteService::SaveProperties();
    if (!fIniFile)
        return;
    fIniFile->WriteBool(SectionName(), QStringLiteral("AccountForShipDimensions"), fAccountForShipDimensions);
    fIniFile->WriteBool(SectionName(), QStringLiteral("LoweringMastAllowed"), fLoweringMastAllowed);
}
