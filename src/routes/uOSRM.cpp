/*
 * Stands in the engine interface for a service that cannot plan: availability is refused with a
 * fixed reason and execution marks the reply invalid. Only the probe does network work, asking the
 * configured endpoint for one fixed route and accepting nothing but status 200.
 */
#include "uOSRM.h"

#include "uDM_Language.h"
#include "uECRouting.h"
#include "uRouteEngineUtils.h"
#include "uRoutingServices_BuiltIn.h"

QString OSRM_GetHint() {
    return InlineText(QStringLiteral("De Open Source Routing Machine van OpenSeamap bepaalt de route"));
}

bool OSRM_Probe(QString& ErrorCode, QString& ErrorMsg) {
    ErrorCode.clear();
    const TProbeResult probe =
        ProbeGet(RouteServiceDeployment().OSRMEndpoint +
                 QStringLiteral("/route/v1/driving/13.388860,52.517037;13.397634,52.529407?overview=false"));
    const bool ok = probe.Status == 200;
    if (ok)
        ErrorMsg.clear();
    else
        ErrorMsg = QStringLiteral("OSRM API not available");
    return ok;
}

bool OSRM_Available(QString& ErrorCode, QString& ErrorMsg) {
    ErrorCode.clear();
    ErrorMsg = QStringLiteral("OSRM route planning not supported");
    return false;
}

bool OSRM_ValidData(QStringList& aParamList, QString& aResult) {
    // The return value is true whatever problems are found; they reach the caller only as
    // comma-joined text in aResult.
    aResult = CollectCommonProblems(aParamList, true).join(u',');
    return true;
}

void OSRM_URL(TECThreadDataRoute*) {}

void OSRM_ValidateURL(TECThreadDataRoute* sender) {
    if (sender)
        sender->OnlyLocal = false;
}

void OSRM_Execute(TECThreadDataRoute*, bool& valid) {
    valid = false;
}
