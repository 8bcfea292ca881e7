#include "uRoutingService.h"

#include "uIniFile.h"

TRouteService::TRouteService(TIniFile* aIniFile) : fIniFile(aIniFile) {}

TRouteService::~TRouteService() = default;

void TRouteService::SetEnabled(bool aValue) {
    if (fEnabled == aValue)
        return;
    fEnabled = aValue;
    NotifyChange(TPropID::pidRouteService_Enabled);
}

void TRouteService::NotifyChange(TPropID aPropID) {
    if (!fIsUpdating && fOnHasChanged)
        fOnHasChanged(this, aPropID);
}

QString TRouteService::SectionName() const {
    return QStringLiteral("routeservice_") + fName;
}

void TRouteService::LoadProperties() {
    if (!fIniFile)
        return;
    fIsUpdating = true;
    fEnabled = fIniFile->ReadBool(SectionName(), QStringLiteral("routeserviceenabled"), true);
    fURL = fIniFile->ReadString(SectionName(), QStringLiteral("routeserviceurl"), fURL);
    fIsUpdating = false;
}

void TRouteService::SaveProperties() {
    if (!fIniFile)
        return;
    fIniFile->WriteBool(SectionName(), QStringLiteral("routeserviceenabled"), fEnabled);
    fIniFile->WriteString(SectionName(), QStringLiteral("routeserviceurl"), fURL);
}
