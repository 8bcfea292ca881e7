#pragma once

// The panels of one track page: made by kind, placed on their control (which owns them), and
// fed every fix together with the 15-minute average speed over ground.
//
// Contract: main thread only; the list does not own its panels, and a panel freed by its
// control leaves the list (the list holds guarded pointers).

#include "uFrameInstrument_Custom.h"
#include "uSpeedAverager.h"

#include <QPointer>

#include <vector>

class TInstrumentFactory {
public:
    enum class TInstrument {
        instrToEndpoint,
        instrToNextPoint,
        instrXTE,
        instrDistances,
        instrLog,
        instrCoG,
        instrCtS,
        instrSoG,
        instrTrackInfo
    };

    TInstrumentFactory() = default;

    // The new panel of the kind on aOwner, appended; null for a value outside the kinds.
    TFrameInstrument_Custom* AddInstrument(TInstrument aInstrument, QWidget* aOwner);
    void SetTrack(TTrack* aValue);
    TTrack* Track() const { return fTrack; }
    // One fix: UTC time, degrees, knots, degrees, degrees.
    void UpdateInstruments(TDateTime aDateTime, double aLat, double aLng, double aSpeed, double aCourse,
                           double aHeading);
    void RefreshInstruments();
    void UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats);
    double ETASpeed() const { return ETASpeedFor(fSpeedAverager.Average()); }
    const TSpeedAverager& SpeedAverager() const { return fSpeedAverager; }

    int Count() const;
    TFrameInstrument_Custom* Items(int aIndex) const;

private:
    std::vector<TFrameInstrument_Custom*> Live() const;

    std::vector<QPointer<TFrameInstrument_Custom>> fItems;
    TTrack* fTrack = nullptr; // not owned
    TSpeedAverager fSpeedAverager;
};
