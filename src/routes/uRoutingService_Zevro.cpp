/*
 * Loads the base properties and then, given an ini file, the URL with the deployment's endpoint as
 * default and the key with an empty default.
 */
#include "uRoutingService_Zevro.h"

#include "uIniFile.h"
#include "uRoutingServices_BuiltIn.h"

void TRouteService_Zevro::LoadProperties() {
    TRouteService::LoadProperties();
    if (!fIniFile)
        return;
    SetURL(ReadURL(RouteServiceDeployment().ZevroEndpoint + QStringLiteral("/json/gson?")));
    SetAPIKey(ReadAPIKey(QString()));
}
