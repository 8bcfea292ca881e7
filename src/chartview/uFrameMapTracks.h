#pragma once

// The tracks on the chart: a track previewed from the tracks list, the page of a route being
// sailed (a navigation track made from a route) with its route line and its recorded line,
// the styling of the lines from the track settings, the via points, and the page's requests
// (show, stop, delete). Made and owned by the map frame, one per frame.
//
// Contract:
// - Main thread only. A track's lines belong to their shape group; this object keeps the
//   adapters the track draws through (its RouteShape and TrackShape) while they are shown.
// - A track's points are freed only when no page, preview, recording or other active use
//   still holds them.
// - Every callback of DisplayTrackAsync is called exactly once.
// - Deleting a track from its page moves it to the trash only after its page has closed.

#include "uDateTime.h"
#include "uPropertyID.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QWidget;
class TContentFrameTrack;
class TCustomContentFrame;
class TECShapeLine;
class TFrameMap;
class TFrameMapTrackPlayback;
class TObject;
class TRoute;
class TTrack;
class TWaypoints;
enum class TPageType;

class TFrameMapTracks {
public:
    // The instrument set of the status area while a route is sailed (the shell reads it).
    static constexpr int cTrackingInstruments = 1;
    static QString TrackGroupName() { return QStringLiteral("_trackgroup"); }

    explicit TFrameMapTracks(TFrameMap& aFrame);
    ~TFrameMapTracks();
    TFrameMapTracks(const TFrameMapTracks&) = delete;
    TFrameMapTracks& operator=(const TFrameMapTracks&) = delete;

    // --- pages and previews ---------------------------------------------------------------
    void DisplayTrackAsync(TTrack* aTrack, std::function<void(bool aShown)> aOnResult);
    void PreviewTrack(TTrack* aPrevTrack, TTrack* aTrack);
    bool TrackBodyAvailable(TTrack* aTrack);
    TTrack* GetCurrTrack() const; // of the active page
    TTrack* GetOpenTrack() const; // of the open track page
    TContentFrameTrack* TrackPage() const;
    TTrack* PreviewedTrack() const { return fPreview; }
    // Starts a route as a navigation track in its page (the route page's "Start").
    void UseRoute(TRoute* aRoute);

    // --- lines ------------------------------------------------------------------------------
    void CreateTrackOnMap(TTrack* aTrack, bool aShowBeginEndPOIs);
    void RemoveTrackFromMap(TTrack* aTrack);
    void RemoveTrackShapes(TTrack* aTrack);
    TECShapeLine* RouteLine(const TTrack* aTrack) const;
    TECShapeLine* TrackLine(const TTrack* aTrack) const;
    void UpdateTrackAppearance();
    void UpdateTrackShapeAppearance(TECShapeLine* aLine);
    void UpdateTrackShapeEndPoints(TTrack* aTrack);
    void SetVisibleTrackShapeVIAPoints(TTrack* aTrack, bool aVisible);
    void ShowTrackShapeVIAPoints(TTrack* aTrack) { SetVisibleTrackShapeVIAPoints(aTrack, true); }
    void HideTrackShapeVIAPoints(TTrack* aTrack) { SetVisibleTrackShapeVIAPoints(aTrack, false); }
    // Whether the route line shows its via points (more than two markers, the second visible).
    bool ViaPointsShown(const TTrack* aTrack) const;

    // --- the page's requests ------------------------------------------------------------------
    void DoShowTrack(TObject* Sender, TTrack* aTrack);
    void DoShowTrackRoute(TObject* Sender, TTrack* aTrack);
    void DoStopTrackRoute(TObject* Sender, TTrack* aTrack);
    void DoDeleteTrack(TObject* Sender, TTrack* aTrack, bool aWithConfirmation);
    void DoShowViaPoints(TObject* Sender, TTrack* aTrack, bool aVisible);
    void DoTitleChange(TObject* Sender);
    // The closing page's track keeps a picture of the chart with its line fitted in view.
    void DoMakeMapImage(TObject* Sender);
    void DoRequestPointsOnRoute(TObject* Sender, TWaypoints* aWaypoints);

    // One fix inside the chart bounds, after the active tracks took it: the open page's
    // instruments, and the next route point once the ship is within the circle of the one
    // it heads for.
    void GPSChange(TDateTime aDateTimeUTC, double aLat, double aLng, double aSoG, double aCoG, double aCtS);

    // Raised with the track when a track page opens or its track leaves the map (the shell
    // updates its tracking display).
    std::function<void(TTrack* aTrack)> OnTracking;
    // The shell's part of a new track page (catalogue), after the frame's own.
    std::function<void(TContentFrameTrack* aFrame)> OnWireTrackPage;
    // Makes the track page (the track panel unless replaced).
    std::function<TContentFrameTrack*()> MakeTrackPage;

    // The playback of recorded tracks ("Reis afspelen").
    TFrameMapTrackPlayback& Playback() { return *fPlayback; }

private:
    class TLine;
    void RegisterPageType();
    void WirePage(TContentFrameTrack* aFrame);
    void OpenNewPage(TTrack* aTrack, std::function<void(bool)> aOnResult);
    void AfterPageShown(QPointer<QWidget> aPage, TTrack* aTrack);
    void PageClosing(QWidget* aPage, TPageType aType, TCustomContentFrame* aFrame);
    void DeleteTrack(TTrack* aTrack);
    bool BodyInUse(const TTrack* aTrack) const;
    void PutBeginEndPoints(TTrack* aTrack);
    TLine* LineOf(const TTrack* aTrack, bool aRoute) const;

    TFrameMap& fFrame;
    TTrack* fPreview = nullptr;
    struct TLines {
        std::unique_ptr<TLine> Route;
        std::unique_ptr<TLine> Track;
    };
    std::map<const TTrack*, TLines> fLines;
    std::function<void(QWidget*, TPageType, TCustomContentFrame*)> fPreviousPageClosing;
    std::unique_ptr<TFrameMapTrackPlayback> fPlayback;
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
    // The track settings' look: the lines follow it (held while this object lives).
    std::shared_ptr<std::function<void(TObject*, TPropID)>> fSettingsSubscription;
};
