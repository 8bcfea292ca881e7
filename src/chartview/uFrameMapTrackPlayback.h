#pragma once

// The playback of a recorded track on the chart: the "Reis afspelen" page with its player bar
// placed at the bottom of the chart, the track's lines while it plays, and the page kind's row.
// Made with the chart's context, the tracks, the routes (the line fitted into view, the intended
// route point) and the watch functions (which block or end before a replay); made and owned by
// the tracks object of the map frame, which wires the own ship's hooks.
//
// Contract:
// - Main thread only. A running trip recording ends (after the question) before a playback opens.
// - The boat is put on the track's first point only while no live source delivers navigation
//   data; a running anchor watch or man overboard keeps the replay from starting.

#include "uMapContext.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TContentFrameTrackPlayback;
class TCustomContentFrame;
class TFrameFloatCustom;
class TFrameMapRoutes;
class TFrameMapTracks;
class TFrameMapWatch;
class TTrack;
enum class TPageType;

class TFrameMapTrackPlayback {
public:
    TFrameMapTrackPlayback(TMapContext aContext, TFrameMapTracks& aTracks, TFrameMapRoutes& aRoutes,
                           TFrameMapWatch& aWatch);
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

    // The own ship to a position (the track's first point) and shown.
    std::function<void(double aLat, double aLng, double aSoG, double aCoG, double aCtS)> OnPlaceShip;
    std::function<void()> OnShowShip;
    // A playback page opened or closed: what depends on the map mode follows.
    std::function<void()> OnPlayingChanged;
    // The tab colours of a new page.
    std::function<void(QWidget* aPage)> OnSetPageAttributes;
    // The instrument set the replay shows.
    std::function<void(int aInstrumentSet)> OnShowInstruments;

private:
    void RegisterPageType();
    void PlaceControls(TFrameFloatCustom* aControls);
    void AfterPageShown(QPointer<QWidget> aPage, TTrack* aTrack);
    void PageClosing(QWidget* aPage, TPageType aType, TCustomContentFrame* aFrame);

    void PlayingChanged() const {
        if (OnPlayingChanged)
            OnPlayingChanged();
    }

    TMapContext fContext;
    TFrameMapTracks& fTracks;
    TFrameMapRoutes& fRoutes;
    TFrameMapWatch& fWatch;
    std::function<void(QWidget*, TPageType, TCustomContentFrame*)> fPreviousPageClosing;
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
};
