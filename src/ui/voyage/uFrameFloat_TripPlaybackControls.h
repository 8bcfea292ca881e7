#pragma once

// The player bar of a track played back: play, pause, stop, 10 percent back and forward, the
// speed list and a red timeline with a marker per note of the track. It only holds the player
// state and raises events; the playback page turns them into calls on the track reader.
//
// Contract:
// - Main thread only. The track is not owned.
// - The timeline scale follows the strip's current width: a click or drag at X goes to
//   X / width of the track's duration, a drag past either end to that end.
// - The speed event is raised only when a new choice gives another multiplier; the multiplier
//   always matches the item shown (Normaal at creation).

#include "uDateTime.h"
#include "uFrameFloatCustom.h"

#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QToolButton;
class TNote;
class TTrack;

enum class TPlaybackState { psNone, psPlaying, psPause, psStopped };

using TNoteClickEvent = std::function<void(TObject* Sender, TNote* aNote)>;
using TGotoTimeEvent = std::function<void(TObject* Sender, double aMinutes)>;

class TFrameFloat_TripPlaybackControls : public TFrameFloatCustom {
public:
    // The time value that resets the timeline.
    static constexpr TDateTime cNoTime = -693594;

    TFrameFloat_TripPlaybackControls(QWidget* aOwner, const QString& aName, const QString& aIniFilename);

    void Initialize(TTrack* aTrack);
    void UpdateButtons();
    void UpdateTimeline(TDateTime aTime);
    void TrackingDone();
    void Ready();
    void ShowWarning(const QString& aText);
    void HideWarning();
    void SetDefaultDimensions() override;
    // Its width in a chart with aRoom pixels across: its full width where the chart has that
    // room; in a narrower chart (a page open beside it in a small window) the room, though
    // never less than its buttons, time and speed list take, with the timeline shorter.
    void FitToRoom(int aRoom);
    bool MultipleInstancesAllowed() const override { return false; }
    // "value;hint" of a duration in minutes.
    static QString DurationToStr(double aMinutes);
    // aMinutes in the form DurationToStr gives aScaleMinutes: the elapsed time written as the
    // total is, so that "00:03 / 02:08" never reads "03:30 / 02:08".
    static QString DurationToStr(double aMinutes, double aScaleMinutes);
    // The multiplier of a speed-list item (Snelst: 0, no waiting); any other index gives 1.
    static double SpeedOfItem(int aIndex);

    void btnPlayClick();
    void btnPauseClick();
    void btnStopClick();
    void btnFFClick();
    void btnFBClick();
    void cbSpeedChange();
    // Timeline input at X pixels from the strip's left edge.
    void rectTimelineMouseDown(double aX);
    void rectTimelineMouseMove(double aX);
    void rectTimelineMouseUp();
    void rectTimelineMouseLeave();
    void rectWarningClick() { HideWarning(); }

    TPlaybackState PlaybackState() const { return fPlaybackState; }
    TPlaybackState PrevPlaybackState() const { return fPrevPlaybackState; }
    double SpeedMultiplier() const { return fSpeedMultiplier; }
    TTrack* Track() const { return fTrack; }
    TDateTime StartTime() const { return fStartTime; }
    std::int64_t DurationSeconds() const { return fDurationSeconds; }
    double PixelsPerSecond() const;
    double SecondsPerPixel() const;
    bool MoveTimeline() const { return fMoveTimeline; }
    const std::vector<QFrame*>& NoteMarkers() const { return fMarkers; }

    TNotifyEvent OnReposition;
    TNotifyEvent OnPlayClick;
    TNotifyEvent OnPauseClick;
    TNotifyEvent OnStopClick;
    TNotifyEvent OnFFClick;
    TNotifyEvent OnFBClick;
    TNoteClickEvent OnNoteClick;
    TGotoTimeEvent OnGotoTime;
    TNotifyEvent OnSpeedChange;

    QWidget* layoutMain = nullptr;
    QWidget* layoutButtons = nullptr;
    QFrame* rectTimeline = nullptr;
    QFrame* rectTrip = nullptr;
    QFrame* circleTrip = nullptr;
    QFrame* rectMarker = nullptr;
    QToolButton* btnStop = nullptr;
    QToolButton* btnFB = nullptr;
    QToolButton* btnFF = nullptr;
    QToolButton* btnPause = nullptr;
    QToolButton* btnPlay = nullptr;
    QLabel* lblTime = nullptr;
    QLabel* lblDuration = nullptr;
    QComboBox* cbSpeed = nullptr;
    QFrame* rectWarning = nullptr;
    QLabel* lblWarning = nullptr;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void CreateNoteMarker(TNote* aNote);
    void ClearNoteMarkers();
    void LayoutTimeline();
    void GotoX(double aX);
    void SetState(TPlaybackState aState);
    void SizeChanged();

    TTrack* fTrack = nullptr; // not owned
    TDateTime fStartTime = 0;
    std::int64_t fDurationSeconds = 0;
    double fSpeedMultiplier = 1;
    int fSpeedIndex = 1;
    bool fMoveTimeline = false;
    TPlaybackState fPlaybackState = TPlaybackState::psStopped;
    TPlaybackState fPrevPlaybackState = TPlaybackState::psStopped;
    TDateTime fShownTime = cNoTime;
    std::vector<QFrame*> fMarkers;
};
