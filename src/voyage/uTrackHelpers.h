#pragma once

// Texts about tracks: the one-line detail of a track in the tracks list and the trash, and
// the names of the tracking states shown by the diagnostics window.

#include "uTrack.h"

#include <QString>

class TTrackHelper {
public:
    // Recorded: the distance sailed and the start date; otherwise "no data" with the start
    // date (and for a route track the route distance). Empty for no track.
    static QString DetailText(TTrack* aTrack);
};

class TTrackingStateHelper {
public:
    static QString ToString(TTrackingState aValue);
};

class TTrackingStatesHelper {
public:
    // "[tracking, pauze]": the members' names in enumeration order.
    static QString ToString(TTrackingStates aValue);
};
