#pragma once

#include "uNMEASourceKinds.h"
#include "uTrackingTypes.h"

// Plays a recorded track as navigation data; added for the time of a playback and never
// saved.
class TNMEASource_Track : public TNMEASource {
    QFMX_SOURCE_CLASS(TNMEASource_Track)
    TNMEASource_Track();
    bool CheckConnectivity() override;
    QString SettingsAsString() const override { return QStringLiteral("[no settings]"); }

    // The points to play (the track's own list, not owned); they must not change while a
    // playback runs.
    TTrackpoints* fTrackpoints = nullptr;
    // Handed to the track reader: the point it has just released (queued) and the end of
    // the track (the reader waits until it has run).
    TTrackpointChangeEvent fOnTrackpointChange;
    TNotifyEvent fOnTrackingDone;
};

// Makes the engine create a TTrackReadingThread for every started TNMEASource_Track (done once
// at program start; tests call it again after replacing the reader).
void RegisterTrackReaderClass();
