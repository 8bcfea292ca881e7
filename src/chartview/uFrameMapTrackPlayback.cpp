/*
 * Opens a recorded track for playback and undoes it all when the page closes. A request first
 * passes the question about a running trip recording, then either brings the track's existing page
 * to the front or closes conflicting pages and builds a new page with its player bar. The track is
 * drawn and the boat placed only after the info pane has been shown. Closing comes in through the
 * info pane's hook, which clears the track's marks, the bar and the global map mode. Callbacks
 * that run later hold a weak token of this object and do nothing once it is gone.
 */
#include "uFrameMapTrackPlayback.h"

#include "uContentFrameTrackPlayback.h"
#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uFloatingFrames.h"
#include "uFormat.h"
#include "uFrameFloat_TripPlaybackControls.h"
#include "uFrameMapRoutes.h"
#include "uFrameMapTracks.h"
#include "uFrameMapWatch.h"
#include "uInfoPane.h"
#include "uLogging.h"
#include "uNMEASource.h"
#include "uSettingsObject.h"
#include "uTrack.h"
#include "uTrackingTypes.h"
#include "uTracks.h"

#include <QTabBar>
#include <QTabWidget>

namespace {

// The bar stands above the chart's bottom strip (scale, barometer and the watch buttons).
constexpr int cBottomStripClearance = 52;

// Null while there are no settings, so callers test the result.
TTracks* TracksList() {
    return Settings ? Settings->Tracks() : nullptr;
}

} // namespace

TFrameMapTrackPlayback::TFrameMapTrackPlayback(TMapContext aContext, TFrameMapTracks& aTracks,
                                               TFrameMapRoutes& aRoutes, TFrameMapWatch& aWatch)
    : fContext(std::move(aContext)), fTracks(aTracks), fRoutes(aRoutes), fWatch(aWatch) {
    MakePlaybackPage = [] { return new TContentFrameTrackPlayback(nullptr); };
    RegisterPageType();
    TFloatFrameClass controls;
    controls.NamePrefix = QStringLiteral("FrameTripPlaybackControls_%s");
    controls.CanMove = false;
    controls.CanResize = false;
    controls.CanMinimize = false;
    controls.AutoClose = false;
    controls.PlaceOnResize = [this](TFrameFloatCustom* aControls) { PlaceControls(aControls); };
    // The bar goes with its page: closing it closes the page (which asks while it plays).
    controls.OnClose = [this](TFrameFloatCustom*) {
        // The page is looked up at the moment of closing, because this handler is registered once
        // and serves whichever playback page is open then.
        if (QWidget* page = fContext.InfoPane.PageByFrame(PlaybackPage()))
            fContext.InfoPane.ClosePage(page, true);
    };
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_TripPlaybackControls), controls);
    // The earlier handler is moved out before the new one takes its place; the other way round it
    // would be lost and PageClosing would end up calling itself.
    fPreviousPageClosing = std::move(fContext.InfoPane.OnPageClosing);
    fContext.InfoPane.OnPageClosing = [this](QWidget* aPage, TPageType aType, TCustomContentFrame* aFrame) {
        PageClosing(aPage, aType, aFrame);
    };
}

TFrameMapTrackPlayback::~TFrameMapTrackPlayback() {
    // The registered handlers capture this object, so an empty registration replaces them before
    // it goes.
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_TripPlaybackControls), {});
}

void TFrameMapTrackPlayback::RegisterPageType() {
    // Starts from the row already registered, so fields not set below keep their values.
    TPageTypeRow row = fContext.InfoPane.PageTypes().Row(TPageType::ptTrackPlayback);
    row.Type = TPageType::ptTrackPlayback;
    row.Is = [](const TCustomContentFrame* aFrame) {
        return dynamic_cast<const TContentFrameTrackPlayback*>(aFrame) != nullptr;
    };
    // The track's address identifies the page; the lookup by subject in
    // DisplayTrackPlaybackConfirmed relies on it to find a track that is already open.
    row.Subject = [](const TCustomContentFrame* aFrame) -> const void* {
        const auto* page = dynamic_cast<const TContentFrameTrackPlayback*>(aFrame);
        return page ? page->Track() : nullptr;
    };
    // The page changes nothing of its track: it is freed with its page, without a Close.
    fContext.InfoPane.PageTypes().Register(std::move(row));
}

TContentFrameTrackPlayback* TFrameMapTrackPlayback::PlaybackPage() const {
    return fContext.InfoPane.GetContentFrameAs<TContentFrameTrackPlayback>(TPageType::ptTrackPlayback);
}

void TFrameMapTrackPlayback::PlaceControls(TFrameFloatCustom* aControls) {
    if (!aControls)
        return;
    // The width is settled before the bar is centred, since the centre depends on it. With a
    // parent 800 wide and side margins of 10 each, the bar gets 780 to fit in.
    if (auto* bar = dynamic_cast<TFrameFloat_TripPlaybackControls*>(aControls); bar && bar->parentWidget()) {
        const QMargins m = bar->contentsMargins();
        bar->FitToRoom(bar->parentWidget()->width() - m.left() - m.right());
    }
    fContext.FloatingFrames.PositionBottomCentre(aControls);
    // Lifts the bar above the strip without leaving the top of the chart: y 400 becomes 348, while
    // y 30 would give -22 and becomes 0.
    aControls->move(aControls->x(), std::max(0, aControls->y() - cBottomStripClearance));
    fContext.FloatingFrames.PlaceClearOfControls(aControls);
    aControls->raise();
}

// The anchor watch is tested first, so its text is the one returned when both are running.
QString TFrameMapTrackPlayback::StartBlockedReason() const {
    if (fWatch.AnchorWatchRunning())
        return InlineText(
            QStringLiteral("De ankerwacht loopt: stop de ankerwacht om een track af te spelen."));
    if (fWatch.MoB())
        return InlineText(QStringLiteral("Man over boord loopt: stop die eerst om een track af te spelen."));
    return QString();
}

void TFrameMapTrackPlayback::DisplayTrackPlayback(TTrack* aTrack) {
    if (!aTrack)
        return;
    std::weak_ptr<int> alive = fAlive;
    fWatch.CloseQueryTripRecordingAsync(
        [this, alive, aTrack](bool aYes) {
            if (aYes && !alive.expired())
                DisplayTrackPlaybackConfirmed(aTrack);
        },
        InlineText(QStringLiteral("Er wordt een reis opgenomen. Opname stoppen en de track afspelen?")));
}

void TFrameMapTrackPlayback::DisplayTrackPlaybackConfirmed(TTrack* aTrack) {
    if (!aTrack)
        return;
    // A track that is already open keeps its page and its state; the page is only made current and
    // shown again.
    if (QWidget* page = fContext.InfoPane.PageBySubject(TPageType::ptTrackPlayback, aTrack)) {
        fContext.InfoPane.PageControl->setCurrentWidget(page);
        fContext.InfoPane.ChangePage();
        fContext.InfoPane.ShowInfoPane(true, false, true, nullptr);
        return;
    }
    // Tested before conflicting pages are closed, so a track without its body leaves the open
    // pages as they are.
    if (!fTracks.TrackBodyAvailable(aTrack))
        return;
    std::weak_ptr<int> alive = fAlive;
    fContext.InfoPane.ConflictingPagesClosedAsync([this, alive, aTrack](bool aClosed) {
        if (alive.expired() || !aClosed)
            return;
        // Set only after the conflicting pages are gone: a playback page closing among them puts
        // the mode back to mmNone in PageClosing.
        gMapModus = TMapModus::mmPlaybackRoute;
        // Lets the routes move the circle around the route point as the track heads for another
        // one; PageClosing takes the handler off again.
        aTrack->OnIntendedRoutepointChanged = [this](TObject* S, TWaypoint* W) {
            fRoutes.DoIntendedRoutepointChanged(S, W);
        };
        aTrack->SetRecordingEnabled(false);
        TContentFrameTrackPlayback* frame = MakePlaybackPage ? MakePlaybackPage() : nullptr;
        if (!frame)
            return;
        Log(Format(QStringLiteral("TFrameMap.DisplayTrackPlaybackConfirmed - playing '%s'"),
                   {aTrack->Title()}));
        QWidget* page = fContext.InfoPane.AddPage(frame, aTrack->Title());
        // Puts the new tab in front. The test leaves out both 0, already in front, and -1, not
        // found.
        if (const int index = fContext.InfoPane.PageControl->indexOf(page); index > 0)
            fContext.InfoPane.PageControl->tabBar()->moveTab(index, 0);
        frame->SetTrack(aTrack);
        if (TTracks* tracks = TracksList())
            tracks->MarkTrackPlaybackActive(aTrack);
        fContext.InfoPane.SetSplitterMinSize(403);
        frame->OnShowTrackRoute = [this](TObject* S, TTrack* T) { fTracks.DoShowTrackRoute(S, T); };
        frame->OnShowTrack = [this](TObject* S, TTrack* T) { fTracks.DoShowTrack(S, T); };
        frame->OnDeleteTrack = [this](TObject* S, TTrack* T, bool C) { fTracks.DoDeleteTrack(S, T, C); };
        // Worked out at each call, not once at opening, because a watch can start or stop while
        // the page is open.
        frame->OnQueryStartBlocked = [this] { return StartBlockedReason(); };
        auto* controls = fContext.FloatingFrames.FrameFloatFactory<TFrameFloat_TripPlaybackControls>();
        controls->OnReposition = [this](TObject* S) { PlaceControls(dynamic_cast<TFrameFloatCustom*>(S)); };
        frame->SetControls(controls);
        // The width only grows to the minimum, the height is set to it: a bar 300 wide with a
        // minimum of 420 becomes 420, one 500 wide stays 500.
        controls->resize(std::max(controls->width(), static_cast<int>(controls->MinWidth())),
                         static_cast<int>(controls->MinHeight()));
        controls->show();
        PlaceControls(controls);
        if (OnSetPageAttributes)
            OnSetPageAttributes(page);
        fContext.InfoPane.PageControl->setCurrentWidget(page);
        // The first tab added to a QTabWidget becomes current by itself, so making it current
        // again signals no change and the page change is run by hand.
        if (fContext.InfoPane.PageCount() == 1)
            fContext.InfoPane.ChangePage();
        // Becomes null when the page is destroyed, which AfterPageShown tests before it uses the
        // page.
        QPointer<QWidget> guard(page);
        fContext.InfoPane.ShowInfoPane(true, false, true, [this, alive, guard, aTrack] {
            if (!alive.expired())
                AfterPageShown(guard, aTrack);
        });
    });
}

void TFrameMapTrackPlayback::AfterPageShown(QPointer<QWidget> aPage, TTrack* aTrack) {
    if (!aPage || !fContext.InfoPane.PageIsOpen(aPage)) {
        Log(QStringLiteral(
            "TFrameMap.DisplayTrackPlaybackConfirmed - page closed during show animation, callback skipped"));
        return;
    }
    auto* frame = dynamic_cast<TContentFrameTrackPlayback*>(fContext.InfoPane.GetContentFrame(aPage));
    // The track is compared by address only and not used until the open page proves to hold it.
    if (!frame || frame->Track() != aTrack)
        return;
    fTracks.CreateTrackOnMap(aTrack, true);
    TTrackpoints* points = aTrack->TrackPoints();
    // Under way the live fixes keep the boat: it moves to the start only when nothing delivers.
    const bool liveNavigation = NMEAEngine && NMEAEngine->Sources()->DeliversNavigationData();
    // Without an engine, navigation counts as not live, so the boat is moved; a track without
    // points leaves it where it is.
    if (points && !points->IsEmpty() && !liveNavigation) {
        const TTrackpoint* first = points->Items(0);
        if (OnPlaceShip)
            OnPlaceShip(first->Latitude(), first->Longitude(), first->Speed(), first->Course(),
                        first->Heading());
    }
    // Needs the line that CreateTrackOnMap has drawn above.
    fRoutes.ShowFullShape(fTracks.TrackLine(aTrack));
    if (OnShowShip)
        OnShowShip();
    PlayingChanged();
    if (OnShowInstruments)
        OnShowInstruments(TFrameMapTracks::cTrackingInstruments);
}

void TFrameMapTrackPlayback::PageClosing(QWidget* aPage, TPageType aType, TCustomContentFrame* aFrame) {
    // Pages of other types skip this cleanup and go straight to the previous handler.
    if (aType == TPageType::ptTrackPlayback) {
        auto* frame = dynamic_cast<TContentFrameTrackPlayback*>(aFrame);
        TTrack* track = frame ? frame->Track() : nullptr;
        if (track) {
            track->OnIntendedRoutepointChanged = nullptr;
            if (TTracks* tracks = TracksList())
                tracks->MarkTrackPlaybackInactive(track);
            fTracks.RemoveTrackFromMap(track);
        }
        if (frame && frame->Controls())
            frame->Controls()->hide();
        // Reset before PlayingChanged, so that what follows the map mode reads the new value.
        gMapModus = TMapModus::mmNone;
        PlayingChanged();
    }
    // Passed on for every page type, since this object took over the pane's only handler; the
    // previous one runs after the cleanup here.
    if (fPreviousPageClosing)
        fPreviousPageClosing(aPage, aType, aFrame);
}
