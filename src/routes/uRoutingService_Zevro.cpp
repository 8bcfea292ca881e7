#include "uRoutingService_Zevro.h"

#include "uIniFile.h"
#include "uRoutingServices_BuiltIn.h"

void TRouteService_Zevro::LoadProperties() {
    TRouteService::LoadProperties();
    if (!fIniFile)
        return;
    SetURL(fIniFile->ReadString(SectionName(), QStringLiteral("routeserviceurl"),
                                RouteServiceDeployment().ZevroEndpoint + QStringLiteral("/json/gson?")));
    SetAPIKey(ReadAPIKey(QString()));
}
