#pragma once

// The tracks on the chart: a track previewed from the tracks list, the page of a route being
// sailed (a navigation track made from a route) with its route line and its recorded line,
// the styling of the lines from the track settings, the via points, and the page's requests
// (show, stop, delete). Made with the chart's context, the routes, the route requests, the route
// editing, the watch functions, the search bar and the frame's hooks (TTrackHooks); the webshop
// products are made later and handed over by the map frame, which owns it, one per frame and
// wires the own ship to its playback.
//
// Contract:
// - Main thread only. A track's lines belong to their shape group; this object keeps the
//   adapters the track draws through (its RouteShape and TrackShape) while they are shown.
// - A track's points are freed only when no page, preview, recording or other active use
//   still holds them.
// - Every callback of DisplayTrackAsync is called exactly once.
// - Deleting a track from its page moves it to the trash only after its page has closed.

#include "uDateTime.h"
#include "uFrameMapPointOnRoute.h"
#include "uMapContext.h"
#include "uPropertyID.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QWidget;
class TContentFrameTrack;
class TCustomContentFrame;
class TECShape;
class TECShapeLine;
class TFrameMapNautiloft;
class TFrameMapRouteRequests;
class TFrameMapRoutes;
class TFrameMapTrackPlayback;
class TFrameMapWatch;
class TFrameSearchbar;
class TRouteEditMode;
class TObject;
class TRoute;
class TTrack;
class TWaypoints;
enum class TPageType;

// What the tracks use of the map frame: its notification bar and questions, the instruments and
// tab colours of a page, the points-on-route scans, a point on a route shown on the chart, the
// trip-record button and the flag of a followed route.
struct TTrackHooks {
    TMapNotifyWithSound Notify;
    TMapNotifyAsk NotifyAsk;
    // The instrument set of the status area.
    std::function<void(int aInstrumentSet)> ShowInstruments;
    // The tab colours of a new page.
    std::function<void(QWidget* aPage)> SetPageAttributes;
    // Keeps a started points-on-route scan until it ends.
    TKeepPointsOnRouteScan KeepPointsOnRouteScan;
    // A point picked in a page's list of points on the route, shown on the chart.
    std::function<void(TECShape* aShape)> ShowPointOnRoute;
    // The trip-record button follows the open pages.
    std::function<void()> UpdateTripRecordControl;
    // A route is followed from now on, or no longer; IsTracking tells whether one is.
    std::function<void()> TrackingBegin;
    std::function<void()> TrackingEnd;
    std::function<bool()> IsTracking;
};

class TFrameMapTracks {
public:
    // The instrument set of the status area while a route is sailed (the shell reads it).
    static constexpr int cTrackingInstruments = 1;
    static QString TrackGroupName() { return QStringLiteral("_trackgroup"); }

    // aSearchBar may be null.
    TFrameMapTracks(TMapContext aContext, TFrameMapRoutes& aRoutes, TFrameMapRouteRequests& aRequests,
                    TRouteEditMode& aRouteEdit, TFrameMapWatch& aWatch, TFrameSearchbar* aSearchBar,
                    TTrackHooks aHooks);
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

    // The webshop products (made after this object; unset: a page gets no advice and no product
    // cards to close).
    void SetMapNautiloft(TFrameMapNautiloft* aProducts) { fProducts = aProducts; }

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
    void UpdateTripRecordControl() const {
        if (fHooks.UpdateTripRecordControl)
            fHooks.UpdateTripRecordControl();
    }
    void UpdateSearchMenu() const;
    void NotifyAsk(TMsgDlgType aType, const QString& aText, std::function<void(int)> aOnResult) const {
        if (fHooks.NotifyAsk)
            fHooks.NotifyAsk(aType, aText, std::move(aOnResult));
    }
    void ShowInstruments(int aInstrumentSet) const {
        if (fHooks.ShowInstruments)
            fHooks.ShowInstruments(aInstrumentSet);
    }

    TMapContext fContext;
    TFrameMapRoutes& fRoutes;
    TFrameMapRouteRequests& fRequests;
    TRouteEditMode& fRouteEdit;
    TFrameSearchbar* fSearchBar = nullptr;
    TTrackHooks fHooks;
    TFrameMapNautiloft* fProducts = nullptr;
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
