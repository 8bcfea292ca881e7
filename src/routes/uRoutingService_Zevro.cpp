#include "uRoutingService_Zevro.h"

#include "uIniFile.h"
#include "uRoutingServices_BuiltIn.h"

void TRouteService_Zevro::LoadProperties() {
    TRouteService::LoadProperties();
    if (!fIniFile)
        return;
    fURL = fIniFile->ReadString(SectionName(), QStringLiteral("routeserviceurl"),
                                RouteServiceDeployment().ZevroEndpoint + QStringLiteral("/json/gson?"));
    fAPIKey = ReadAPIKey(QString());
}
