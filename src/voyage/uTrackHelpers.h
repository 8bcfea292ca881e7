#pragma once

// Texts about tracks: the one-line detail of a track in the tracks list and the trash, and
// the names of the tracking states shown by the diagnostics window.

#include "uLanguageUtils.h"
#include "uMaritimeConverters.h"
#include "uRoutes.h"
#include "uTrack.h"

#include <QString>

class TTrackHelper {
public:
    // Recorded: the distance sailed and the start date; otherwise "no data" with the start
    // date (and for a route track the route distance). Empty for no track.
    static QString DetailText(TTrack* aTrack);
    // The same in the given unit and language, the date in the language of aLanguageCode:
    // for callers off the main thread, which take these from the settings beforehand.
    static QString DetailText(TTrack* aTrack, TUnitDistance aUnit, TLanguage aLanguage,
                              const QString& aLanguageCode);
};

// A track as the routes collection reads it to make a route of it. The track must outlive
// the object; its points are loaded when a route needs them and stay loaded.
class TTrackRouteSource final : public TRouteTrackSource {
public:
    explicit TTrackRouteSource(TTrack& aTrack) : fTrack(aTrack) {}
    bool IsTracking() const override;
    void EnsureBodyLoaded() override;
    int TrackpointCount() const override;
    const TGeoPoint& Trackpoint(int aIndex) const override;
    QString TrackTitle() const override { return fTrack.Title(); }
    QString TrackDescription() const override { return fTrack.Description(); }

private:
    TTrack& fTrack;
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
