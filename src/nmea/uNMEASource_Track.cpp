#include "uNMEASource_Track.h"

TNMEASource_Track::TNMEASource_Track() {
    fOptions->SetForNavigationData(true);
    fSentenceTypes = TSentenceTypes{TSentenceType::stRMC};
}

bool TNMEASource_Track::CheckConnectivity() {
    TNMEASource::CheckConnectivity();
    fNMEAAvailable = true;
    fSentenceTypes = TSentenceTypes{TSentenceType::stRMC};
    fDetectedTraffic = TTrafficTypes{TTrafficType::ttNavigationData};
    return true;
}
