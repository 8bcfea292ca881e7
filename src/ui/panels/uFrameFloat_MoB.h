#pragma once

// Man overboard: a floating window opened the moment somebody goes overboard. It keeps the
// MoB position as the first route point of a MoB track, records the ship's movements from
// then on, and shows course, distance and time back to the MoB position, the time passed and
// a fixed checklist. The track is on disk from the start and saved again at Stop; a failed
// save is reported back (Stop answers false) so the caller can tell the user.
// Main thread only.

#include "uDateTime.h"
#include "uFrameFloatCustom.h"

class QLabel;
class TFMXLEDIndicator;
class TFMXMaritimeLabel;
class TTrackMoB;
class TTracks;
class TTrackpoint;
class TWaypoint;

class TFrameFloat_MoB : public TFrameFloatCustom {
public:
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

private:
    void ShowPosition();

    TTrackMoB* fTrack = nullptr; // owned by the track list
    double fSpeed = 0;
    double fDistance = 0;
    double fCtS = 0;
    int fTimeToMoB = 0;
    TDateTime fTimePassed = 0;
};
