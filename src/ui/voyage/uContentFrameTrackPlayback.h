#pragma once

// The info-pane page of a recorded track played back ("Reis afspelen"): the track page with its
// instruments, a player bar on the chart, and the track turned into a boat-data source whose
// reader emits the recorded fixes into the engine, so the own ship sails the track again.
//
// Contract:
// - Main thread only. The track is not owned; the track source belongs to the engine's source
//   list and is removed with the page; the reader belongs to the engine and is used only while
//   the engine still lists it.
// - A start never takes navigation silently: with a live navigation source the engine's
//   take-over question decides, and once the replay stops the previous source delivers again.
// - While the host reports a reason not to start (an anchor watch or man overboard runs), Play
//   tells it and starts nothing.
// - The player bar is owned from SetControls on and freed with the page.

#include "uContentFrameTrack.h"

#include <QPointer>
#include <QTimer>

class QMenu;
class TFrameFloat_TripPlaybackControls;
class TNMEASource_Track;
class TNote;
class TReadingThread;
class TTrackReadingThread;
class TTrackpoint;

class TContentFrameTrackPlayback : public TContentFrameTrack {
public:
    explicit TContentFrameTrackPlayback(QWidget* aOwner);
    ~TContentFrameTrackPlayback() override;

    void SetTrack(TTrack* aValue) override;
    void CreateTrackingSource();
    TFrameFloat_TripPlaybackControls* Controls() const { return fControls; }
    void SetControls(TFrameFloat_TripPlaybackControls* aControls);
    QString GetCloseWarningText() const override;
    void CanCloseAsync(bool aForceClose, std::function<void(bool)> aOnResult) override;

    TNMEASource_Track* TrackingSource() const { return fTrackingSource; }
    // The reader of the current run, or null (also once the engine has let it go).
    TTrackReadingThread* TrackingReader() const;

    // Handlers of the player bar (public for the tests).
    void DoPlayClick(TObject* Sender);
    void DoPauseClick(TObject* Sender);
    void DoStopClick(TObject* Sender);
    void DoFFClick(TObject* Sender);
    void DoFBClick(TObject* Sender);
    void DoGotoTime(TObject* Sender, double aMinutes);
    void DoSpeedChange(TObject* Sender);
    void DoNoteClick(TObject*, TNote*) {}
    void DoTrackpointChange(TObject* Sender, TTrackpoint* aTrackpoint);
    void DoTrackingDone(TObject* Sender);

    void actShowTrackExecute();
    void actDeleteTrackExecute();

    TTrackEvent OnShowTrack;
    // Why a replay may not start now (empty: it may); asked before each new run.
    std::function<QString()> OnQueryStartBlocked;

    QMenu* PopupTrackPlayback = nullptr;
    QLabel* lblPageTitle = nullptr;

private:
    void ReaderStarted(TReadingThread* aThread);
    void WatchPendingStart();
    void EndRun();
    // The replay did not start, or ended at once, because the live source keeps the position
    // (the source question was answered so): the player goes back to stopped and says why.
    void ReplayRefused();

    TFrameFloat_TripPlaybackControls* fControls = nullptr; // owned
    TNMEASource_Track* fTrackingSource = nullptr;          // owned by the engine's source list
    TTrackReadingThread* fTrackingReader = nullptr;        // owned by the engine
    QTimer fPendingStart;
    bool fRefusedShown = false; // the player's warning strip says why the last start failed
};
