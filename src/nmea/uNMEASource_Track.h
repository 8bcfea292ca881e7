#pragma once

#include "uNMEASourceKinds.h"

class TGeoPoint;

// Plays a recorded track as navigation data; added for the time of a playback and never
// saved.
class TNMEASource_Track : public TNMEASource {
    QFMX_SOURCE_CLASS(TNMEASource_Track)
    TNMEASource_Track();
    bool CheckConnectivity() override;
    QString SettingsAsString() const override { return QStringLiteral("[no settings]"); }

    const std::vector<TGeoPoint*>* fTrackpoints = nullptr; // not owned
    std::function<void(TObject* Sender, int aIndex)> fOnTrackpointChange;
    TNotifyEvent fOnTrackingDone;
};
