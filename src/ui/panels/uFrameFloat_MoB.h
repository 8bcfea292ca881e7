#pragma once

// Man overboard: a floating window opened the moment somebody goes overboard. It keeps the
// MoB position as the first route point of a MoB track, records the ship's movements from
// then on, and shows course, distance and time back to the MoB position, the time passed and
// a fixed checklist. The track is on disk from the start and saved again at Stop; a failed
// save is reported back (Stop answers false) so the caller can tell the user.
//
// Contract:
// - The elapsed time runs on the window's own clock from Start to Stop, also while no fix
//   comes in; it follows the fixes' clock where they run behind it (a replay).
// - From cStaleSeconds without a fix on, the figures that need a position (course, distance,
//   time to the MoB position) stay at their last values, greyed, with their age beneath; the
//   next fix makes them live again.
// Main thread only.

#include "uDateTime.h"
#include "uFrameFloatCustom.h"

#include <QTimer>

class QLabel;
class TFMXLEDIndicator;
class TFMXMaritimeLabel;
class TTrackMoB;
class TTracks;
class TTrackpoint;
class TWaypoint;

class TFrameFloat_MoB : public TFrameFloatCustom {
public:
    // Fixes come every second or two; this long without one, the position figures are old.
    static constexpr int cStaleSeconds = 10;

    TFrameFloat_MoB(QWidget* aOwner, const QString& aName, const QString& aIniFilename);

    bool MultipleInstancesAllowed() const override { return false; }
    void SetDefaultDimensions() override;
    void UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) override;

    // The MoB track comes from the user's track list (which owns it).
    void SetTracks(TTracks* aTracks);
    void Start(TDateTime aDateTime, double aLat, double aLng);
    void Update(TDateTime aDateTime, double aLat, double aLng, double aSpeed, double aCourse, double Heading);
    // Stops the track and saves it; false when the save failed (the points stay in the track).
    bool Stop();
    void UpdateDisplay();

    TTrackMoB* Track() const { return fTrack; }
    const TWaypoint* GetMoBPsn() const;
    const TTrackpoint* GetShipPsn() const;
    double DistanceToMoB() const { return fDistance; }
    double CtS() const { return fCtS; }
    int TimeToMoB() const { return fTimeToMoB; }
    TDateTime TimePassed() const { return fTimePassed; }
    // Whether the position figures are the last known ones (no fix for cStaleSeconds).
    bool PositionStale() const;
    // The clock's tick: the running time and the figures' age.
    void ShowTimePassed();
    QTimer& TimePassedTimer() { return timerTimePassed; }

    TNotifyEvent OnUpdateMap;

    TFMXLEDIndicator* LED = nullptr;
    TFMXMaritimeLabel* lblCtSValue = nullptr;
    QLabel* lblDistanceToMoBValue = nullptr;
    QLabel* lblDIstanceToMoBMeterValue = nullptr;
    QLabel* lblTimeToMoBValue = nullptr;
    QLabel* lblTimePassedValue = nullptr;
    QLabel* lblActivationValue = nullptr;
    TFMXMaritimeLabel* lblPositionMoB_LatValue = nullptr;
    TFMXMaritimeLabel* lblPositionMoB_LngValue = nullptr;
    // "Laatst bekende positie, … geleden" beneath the figures while they are old; empty else.
    QLabel* lblPositionAge = nullptr;

private:
    void ShowPosition();
    void ShowPositionAge();
    // The running time now: that of the last fix plus what the clock went on since.
    TDateTime RunningTime() const;

    TTrackMoB* fTrack = nullptr; // owned by the track list
    double fSpeed = 0;
    double fDistance = 0;
    double fCtS = 0;
    int fTimeToMoB = 0;
    TDateTime fTimePassed = 0;
    bool fStarted = false;
    TDateTime fStartedAt = 0; // the window's clock at Start
    TDateTime fLastFixAt = 0; // the window's clock at the last fix (at Start before the first)
    bool fShownStale = false;
    QTimer timerTimePassed;
};
