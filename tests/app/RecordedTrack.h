#pragma once

// A recorded track for the main-window tests that replay one.

#include "uSettingsObject.h"
#include "uTrack.h"
#include "uTracks.h"

#include <QString>

// A track of five fixes a second apart, north along 5.20 E from 52.10 N at 4 knots, added to
// the program's tracks with its body loaded, as the tracks page finds a recorded trip.
inline TTrack* AddRecordedTrack(const QString& aTitle) {
    TTrack* track = Settings->Tracks()->Add();
    track->SetTitle(aTitle);
    for (int i = 0; i < 5; ++i) {
        auto* p = new TTrackpoint(52.10 + 0.001 * i, 5.20, 4.0, 0.0);
        p->SetDateTimeUTC(46000.5 + i / 86400.0);
        track->TrackPoints()->AddPoint(p);
    }
    track->SetBodyLoaded(true);
    return track;
}
