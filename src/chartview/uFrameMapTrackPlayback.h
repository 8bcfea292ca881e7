#pragma once

// The playback of a recorded track on the chart: the "Reis afspelen" page with its player bar
// placed at the bottom of the chart, the track's lines while it plays, and the page kind's row.
// Made and owned by the tracks object of the map frame.
//
// Contract:
// - Main thread only. A running trip recording ends (after the question) before a playback opens.
// - The boat is put on the track's first point only while no live source delivers navigation
//   data; a running anchor watch or man overboard keeps the replay from starting.

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TContentFrameTrackPlayback;
class TCustomContentFrame;
class TFrameFloatCustom;
class TFrameMap;
class TFrameMapTracks;
class TTrack;
enum class TPageType;

class TFrameMapTrackPlayback {
public:
    TFrameMapTrackPlayback(TFrameMap& aFrame, TFrameMapTracks& aTracks);
    ~TFrameMapTrackPlayback();
    TFrameMapTrackPlayback(const TFrameMapTrackPlayback&) = delete;
    TFrameMapTrackPlayback& operator=(const TFrameMapTrackPlayback&) = delete;

    void DisplayTrackPlayback(TTrack* aTrack);
    void DisplayTrackPlaybackConfirmed(TTrack* aTrack);
    TContentFrameTrackPlayback* PlaybackPage() const;
    // Why a replay may not start now; empty when it may.
    QString StartBlockedReason() const;

    // Makes the playback page (replaceable by the tests).
    std::function<TContentFrameTrackPlayback*()> MakePlaybackPage;

private:
    void RegisterPageType();
    void PlaceControls(TFrameFloatCustom* aControls);
    void AfterPageShown(QPointer<QWidget> aPage, TTrack* aTrack);
    void PageClosing(QWidget* aPage, TPageType aType, TCustomContentFrame* aFrame);

    TFrameMap& fFrame;
    TFrameMapTracks& fTracks;
    std::function<void(QWidget*, TPageType, TCustomContentFrame*)> fPreviousPageClosing;
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
};
