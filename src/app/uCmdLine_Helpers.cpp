/*
 * Builds one line of text from the current switch globals, which already include what ReadSwitches
 * derived.
 */
#include "uCmdLine_Helpers.h"

#include "uCmdLine.h"
#include "uGlobalParams.h"

QString ActiveSwitches() {
    // The names are references and the states are copies taken at this moment, so an atomic that
    // changes during the loop does not alter the result. The array order is the output order.
    const std::pair<const QString&, bool> switches[] = {
        {sReset, paramReset},
        {sFirstTimeUse, paramForceFirstTimeUse},
        {sUpdate, paramUpdate},
        {sShowLogOnExit, paramShowLogOnExit.load()},
        {sShowLogGPS, paramShowLogGPS},
        {sLog, paramLog},
        {sLogToBrowser, paramLogToBrowser.load()},
        {sLogDetailed, paramLogDetailed.load()},
        {sTilesShowInfo, paramTilesShowInfo},
        {sExpertModus, paramExpertModus},
        {sDebugModus, paramDebugModus},
        {sTestModus, paramTestModus},
        {sMasterURL, paramHasMasterURL},
        {sLanguageISO, paramHasLanguageISO},
        {sMap, paramHasMap},
        {sDisableAutoUpdate, paramDisableAutoUpdate},
        {sDisableLoadLayers, paramDisableLoadLayers},
        {sDisableAutosave, paramDisableAutosave},
        {sDisableInternetCheck, paramDisableInternetCheck},
        {sDisableRouteSync, paramDisableRouteSync},
        {sRoutingServices, paramRoutingServices},
        {sNautiloftShowBounds, paramNautiloftShowBounds},
        {sNautiloftShowPolygons, paramNautiloftShowPolygons},
    };
    QString result;
    // After "-expert" alone the text is "-expert -routingservices -showbounds ", with a space at
    // the end; with nothing on it is empty.
    for (const auto& [name, on] : switches)
        if (on)
            result += u'-' + name + u' ';
    return result;
}
