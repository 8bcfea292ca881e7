/*
 * Runs the argument and test mode checks of a load and passes log lines and errors to the events
 * that are set.
 */
#include "uLoadLayers_Custom.h"

void TLoadLayers_Custom::Log(const QString& aValue, TLogLevel aLevel) const {
    if (OnLog)
        OnLog(aValue, aLevel);
}

void TLoadLayers_Custom::ReportError(const QString& aMsg) {
    fErrorMsg = aMsg;
    if (OnError)
        OnError(this);
}

bool TLoadLayers_Custom::LoadLayers(TMarkerMap* aMap, TLayers* aLayers) {
    if (!aMap || !aLayers) {
        Log(QStringLiteral("LoadLayers_Async: no map or layers assigned"), TLogLevel::llError);
        return false;
    }
    fTestGroupTypes = TGroupTypes();
    if (TestModus && OnRequestTestGroupTypes) {
        // The handler gets TestSetGroupTypes as a preset it may change; leaving it empty stops the
        // load.
        fTestGroupTypes = TestSetGroupTypes;
        OnRequestTestGroupTypes(this, fTestGroupTypes);
        if (fTestGroupTypes.IsEmpty())
            return false;
    }
    return true;
}
