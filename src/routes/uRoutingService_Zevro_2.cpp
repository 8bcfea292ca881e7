/*
 * Handles the settings of the version 2 planner: the number of alternatives, the URL, the key and
 * the access token. The token starts as the installation's and is replaced by one from the ini
 * file, which is stored in coded form.
 */
#include "uRoutingService_Zevro_2.h"

#include "uEasyCrypt.h"
#include "uFormat.h"
#include "uIniFile.h"
#include "uRoutingServices_BuiltIn.h"

namespace {
const QString cTokenKey = QStringLiteral("routeserviceaccesstoken");
}

void TRouteService_Zevro_2::SetNrOfAlternativeRoutes(int aValue) {
    // Setting the same number again sends no notification.
    if (fNrOfAlternativeRoutes == aValue)
        return;
    fNrOfAlternativeRoutes = aValue;
    NotifyChange(TPropID::pidRouteService_NrOfAlternativeRoutes);
}

QString TRouteService_Zevro_2::GetParameters() const {
    // The base class's text is not included here.
    return Format(QStringLiteral("%s=%d"), {QStringLiteral("NrOfAlternativeRoutes"), fNrOfAlternativeRoutes});
}

void TRouteService_Zevro_2::LoadProperties() {
    TRouteService::LoadProperties();
    // Taken before the ini check, so the service has the installation's token even without an ini
    // file.
    fAccessToken = RouteServiceDeployment().Zevro2AccessToken;
    if (!fIniFile)
        return;
    SetURL(ReadURL(RouteServiceDeployment().Zevro2Endpoint + QStringLiteral("/route")));
    SetAPIKey(ReadAPIKey(QString()));
    fNrOfAlternativeRoutes = fIniFile->ReadInteger(SectionName(), QStringLiteral("NrOfAlternativeRoutes"), 1);
    const QString token = fIniFile->ReadString(SectionName(), cTokenKey, QString());
    // An empty or missing entry leaves the installation's token in place.
    if (!token.isEmpty())
        fAccessToken = QString::fromLatin1(DeCode(token.toLatin1()));
}

void TRouteService_Zevro_2::SaveProperties() {
    TRouteService::SaveProperties();
    if (!fIniFile)
        return;
    fIniFile->WriteInteger(SectionName(), QStringLiteral("NrOfAlternativeRoutes"), fNrOfAlternativeRoutes);
    // Only a token of the user's own is written; the installation's stays out of the file.
    if (fAccessToken.isEmpty() || fAccessToken == RouteServiceDeployment().Zevro2AccessToken)
        fIniFile->DeleteKey(SectionName(), cTokenKey);
    else
        fIniFile->WriteString(SectionName(), cTokenKey, QString::fromLatin1(Code(fAccessToken.toLatin1())));
}
