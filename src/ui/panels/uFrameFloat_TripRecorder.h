#pragma once

// The trip recorder: the small bar at the bottom of the chart with which the user records the
// current trip as a new track. Play (resume), pause and stop, a settings popup with the
// recording interval, the start time and the running duration, and a LED that flashes for
// every fix (large when the fix became a point). The track's own rule decides which fixes
// become points; this window drives it. Stop saves the track and answers whether that worked,
// so the caller keeps the window (and tells the user) when it did not. Main thread only.

#include "uDateTime.h"
#include "uFrameFloatCustom.h"

class QLabel;
class QSlider;
class QToolButton;
class QFrame;
class TTrack;
class TTracks;

class TFrameFloat_TripRecorder : public TFrameFloatCustom {
public:
    TFrameFloat_TripRecorder(QWidget* aOwner, const QString& aName, const QString& aIniFilename);

    bool MultipleInstancesAllowed() const override { return false; }
    void SetDefaultDimensions() override;

    void SetTracks(TTracks* aTracks) { fTracks = aTracks; }
    void Start(TDateTime aDateTime);
    void Pause();
    void Resume();
    // Ends the recording and saves the track; false when the save failed.
    bool Stop();
    void RestoreRecorderControls();
    void Update(TDateTime aDateTimeUTC, double aLat, double aLng, double aSoG, double aCoG, double aCtS);
    void UpdateDisplay();
    void UpdateRecorderControls();
    void SetLabelInterval(int aMinutes);
    void LEDFlash(bool aRecorded);
    void SetInterval(int aMinutes);

    TTrack* Track() const { return fTrack; }
    QToolButton* PrevRecorderControl() const { return fPrevRecorderControl; }
    // The LED's scale at the last flash (1.5 for a stored point).
    double LEDScale() const { return fLEDScale; }

    QToolButton* btnPlay = nullptr;
    QToolButton* btnStop = nullptr;
    QToolButton* btnPause = nullptr;
    QToolButton* btnSettings = nullptr;
    QLabel* lblStartDateTimeValue = nullptr;
    QLabel* lblDurationValue = nullptr;
    QFrame* circleLED = nullptr;
    QFrame* PopupSettings = nullptr;
    QSlider* tbInterval = nullptr;
    QLabel* lblInterval = nullptr;

private:
    void Press(QToolButton* aButton);

    TTracks* fTracks = nullptr; // not owned
    TTrack* fTrack = nullptr;   // owned by the track list
    QToolButton* fPrevRecorderControl = nullptr;
    double fLEDScale = 1.0;
    QTimer timerLEDFlash;
};
