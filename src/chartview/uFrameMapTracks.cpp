/*
 * Draws tracks on the chart as a route line and a track line, and runs the pages and previews that
 * show them. UseRoute makes a track from a route and hands it to DisplayTrackAsync, which opens a
 * page once conflicting pages have closed; AfterPageShown then draws the lines, and PageClosing
 * stops the track and takes them away. The adapters in fLines tie a track to its shapes and must
 * be detached from the track before they are destroyed. Callbacks that run later hold a weak
 * reference to fAlive, so they can tell that this object is gone before they touch it.
 */
#include "uFrameMapTracks.h"

#include "TPUMar1.h"
#include "uContentFrameTrack.h"
#include "uContentFrameTrackPlayback.h"
#include "uDM_Language.h"
#include "uECMapShapes.h"
#include "uECNativeMap.h"
#include "uECShapes.h"
#include "uFormat.h"
#include "uFrameMapNautiloft.h"
#include "uFrameMapPointOnRoute.h"
#include "uFrameMapRouteRequests.h"
#include "uFrameMapRoutes.h"
#include "uFrameMapTrackPlayback.h"
#include "uFrameSearchbar.h"
#include "uInfoPane.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uRoute.h"
#include "uRouteEditMode.h"
#include "uRouteSettings.h"
#include "uSettingsObject.h"
#include "uThreadPointsOnRoute.h"
#include "uTrack.h"
#include "uTrackSettings.h"
#include "uTracks.h"

#include <QFileInfo>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The answer from the NotifyAsk hook that lets a delete go ahead; with another value the track is
// left alone.
constexpr int cModalYes = 6;
constexpr double cMetresPerNM = 1852.0;

// Null while Settings is null, so callers test the result before they use it.
TTracks* TracksList() {
    return Settings ? Settings->Tracks() : nullptr;
}

// Null without Settings; callers then fall back to a value of their own (an interval of 1 minute,
// a circle of 250) or leave the line's look as it is.
TTrackSettings* TrackSettings() {
    return Settings ? Settings->TrackSettings() : nullptr;
}

// Tells whether a track pointer still stands in the track list. Code that runs after a wait asks
// this first, because the track may have been removed meanwhile. A null track or a missing list
// counts as not listed.
bool Listed(const TTrack* aTrack) {
    TTracks* tracks = TracksList();
    return aTrack && tracks && tracks->Tracks().IndexOf(aTrack) >= 0;
}

} // namespace

// A line of the chart as the track sees it; the line belongs to its group, so a line removed
// from the map reads as empty.
class TFrameMapTracks::TLine : public TTrackShapeLine {
public:
    // Takes a weak reference, so the adapter does not keep the line alive; aLine must not be null.
    explicit TLine(TECShapeLine* aLine) : fLine(aLine->WeakRef()) {}
    // Gives the line while it still exists and sits in a group, otherwise null. The lock ends on
    // return, so the raw pointer lasts only as long as something else holds the shape: use it at
    // once and do not store it.
    TECShapeLine* Line() const {
        const std::shared_ptr<TECShape> shape = fLine.lock();
        return shape && shape->getGroup() ? static_cast<TECShapeLine*>(shape.get()) : nullptr;
    }
    void SetItem(TObject* aItem) override {
        if (TECShapeLine* l = Line())
            l->SetTagObject(aItem);
    }
    void BeginUpdate() override {
        if (TECShapeLine* l = Line())
            l->BeginUpdate();
    }
    void EndUpdate() override {
        if (TECShapeLine* l = Line())
            l->EndUpdate();
    }
    void Clear() override {
        if (TECShapeLine* l = Line())
            l->Clear();
    }
    void Add(double aLat, double aLng, double aAltitude) override {
        if (TECShapeLine* l = Line())
            l->Add(aLat, aLng, aAltitude);
    }
    // Zero for a removed line, so a loop over the points ends before it asks for a position; the 0
    // from PointLat and PointLng is a filler, not a place.
    int Count() const override {
        const TECShapeLine* l = Line();
        return l ? l->Count() : 0;
    }
    double PointLat(int aIndex) const override {
        const TECShapeLine* l = Line();
        return l ? l->Point(aIndex).Latitude : 0;
    }
    double PointLng(int aIndex) const override {
        const TECShapeLine* l = Line();
        return l ? l->Point(aIndex).Longitude : 0;
    }
    void Update() override {
        if (TECShapeLine* l = Line())
            l->Update();
    }
    // A followed or recorded track draws no direction or pulse markers.
    void AddTriangleMarker(double, double, int, int, int, int, double) override {}
    void AddFadingEllipseMarker(double, double, int, int, int) override {}

private:
    std::weak_ptr<TECShape> fLine;
};

TFrameMapTracks::TFrameMapTracks(TMapContext aContext, TFrameMapRoutes& aRoutes,
                                 TFrameMapRouteRequests& aRequests, TRouteEditMode& aRouteEdit,
                                 TFrameMapWatch& aWatch, TFrameSearchbar* aSearchBar, TTrackHooks aHooks)
    : fContext(std::move(aContext)), fRoutes(aRoutes), fRequests(aRequests), fRouteEdit(aRouteEdit),
      fSearchBar(aSearchBar), fHooks(std::move(aHooks)) {
    // The default page maker; the frame it returns has no parent until the pane takes it in
    // AddPage.
    MakeTrackPage = [] { return new TContentFrameTrack(nullptr); };
    if (Settings)
        fSettingsSubscription = Settings->Subscribe([this](TObject*, TPropID aProperty) {
            switch (aProperty) {
            case TPropID::pidTrackSettings_FillColor:
            case TPropID::pidTrackSettings_StrokeThickness:
            case TPropID::pidTrackSettings_StrokeColor:
            case TPropID::pidTrackSettings_Thickness:
                UpdateTrackAppearance();
                break;
            default:
                break;
            }
        });
    RegisterPageType();
    // The earlier handler is moved out before its slot is overwritten, and PageClosing calls it at
    // its end. Without this chain, whoever set it would no longer hear of closing pages.
    fPreviousPageClosing = std::move(fContext.InfoPane.OnPageClosing);
    fContext.InfoPane.OnPageClosing = [this](QWidget* aPage, TPageType aType, TCustomContentFrame* aFrame) {
        PageClosing(aPage, aType, aFrame);
    };
    fRoutes.OnUseRouteDeferred = [this](TRoute* aRoute) { UseRoute(aRoute); };
    // Collects the route lines that are still on the map; a line removed from its group comes back
    // null from Line() and is skipped.
    fRoutes.TrackRouteLines = [this] {
        std::vector<TECShapeLine*> lines;
        for (const auto& [track, shapes] : fLines)
            if (TECShapeLine* line = shapes.Route ? shapes.Route->Line() : nullptr)
                lines.push_back(line);
        return lines;
    };
    // The playback gets a reference to this object while the constructor is still running, so it
    // is made after the page type and the closing handler are in place.
    fPlayback = std::make_unique<TFrameMapTrackPlayback>(fContext, *this, fRoutes, aWatch);
    fPlayback->OnPlayingChanged = [this] {
        UpdateTripRecordControl();
        UpdateSearchMenu();
    };
    fPlayback->OnSetPageAttributes = [this](QWidget* aPage) {
        // Hooks may be left unset, and calling an empty std::function throws, hence the test here
        // and at the other hook calls.
        if (fHooks.SetPageAttributes)
            fHooks.SetPageAttributes(aPage);
    };
    fPlayback->OnShowInstruments = [this](int aInstrumentSet) { ShowInstruments(aInstrumentSet); };
}

void TFrameMapTracks::UpdateSearchMenu() const {
    if (fSearchBar)
        fSearchBar->SetMenuItems();
}

TFrameMapTracks::~TFrameMapTracks() {
    // The playback holds references to this object and the routes, so it goes first, while the
    // lines and callbacks it may use still exist.
    fPlayback.reset();
    // Both callbacks capture this object, and the routes are only referenced here and can outlive
    // it.
    fRoutes.OnUseRouteDeferred = nullptr;
    fRoutes.TrackRouteLines = nullptr;
    for (auto& [track, lines] : fLines) {
        // The map is keyed by const pointers, while detaching the shapes changes the track.
        auto* t = const_cast<TTrack*>(track);
        // A track no longer in the list may have been destroyed, so it is not touched. For a
        // listed one, a shape is cleared only if it is this object's own adapter, which would
        // otherwise dangle once fLines is destroyed.
        if (Listed(t)) {
            if (lines.Route && t->RouteShape() == lines.Route.get())
                t->SetRouteShape(nullptr);
            if (lines.Track && t->TrackShape() == lines.Track.get())
                t->SetTrackShape(nullptr);
        }
        // The chart lines are removed even where the track itself is gone, since they belong to
        // the group and would stay on the map.
        for (TLine* l : {lines.Route.get(), lines.Track.get()})
            if (TECShapeLine* shape = l ? l->Line() : nullptr)
                shape->Remove();
    }
}

void TFrameMapTracks::RegisterPageType() {
    // Starts from a copy of the registered row, so the fields not set below keep their values.
    TPageTypeRow row = fContext.InfoPane.PageTypes().Row(TPageType::ptTrack);
    // A playback frame also passes the cast to TContentFrameTrack, so it is ruled out by name;
    // otherwise a playback page would count as a track page too.
    row.Is = [](const TCustomContentFrame* aFrame) {
        return dynamic_cast<const TContentFrameTrack*>(aFrame) != nullptr &&
               dynamic_cast<const TContentFrameTrackPlayback*>(aFrame) == nullptr;
    };
    // The track pointer is the page's identity: PageBySubject is asked with the same pointer to
    // find the page of a track.
    row.Subject = [](const TCustomContentFrame* aFrame) -> const void* {
        const auto* page = dynamic_cast<const TContentFrameTrack*>(aFrame);
        return page ? page->Track() : nullptr;
    };
    row.CloseFrameWithPage = true; // its Close saves a changed track before the track leaves the map
    fContext.InfoPane.PageTypes().Register(std::move(row));
}

// Pages -------------------------------------------------------------------------------------------

TContentFrameTrack* TFrameMapTracks::TrackPage() const {
    return fContext.InfoPane.GetContentFrameAs<TContentFrameTrack>(TPageType::ptTrack);
}

// Null when no page is active, when the active page is closing, or when it is of another type. A
// playback page counts as well, because its frame can be cast to TContentFrameTrack.
TTrack* TFrameMapTracks::GetCurrTrack() const {
    QWidget* page = fContext.InfoPane.ActivePage();
    if (!page || fContext.InfoPane.IsPageClosing(page))
        return nullptr;
    const TPageType type = fContext.InfoPane.PageType(page);
    if (type != TPageType::ptTrack && type != TPageType::ptTrackPlayback)
        return nullptr;
    auto* frame = dynamic_cast<TContentFrameTrack*>(fContext.InfoPane.GetContentFrame(page));
    return frame ? frame->Track() : nullptr;
}

// Unlike GetCurrTrack this does not look at which page is active. A track page goes before a
// playback page when both are open.
TTrack* TFrameMapTracks::GetOpenTrack() const {
    if (TContentFrameTrack* frame = TrackPage())
        return frame->Track();
    auto* playback =
        dynamic_cast<TContentFrameTrack*>(fContext.InfoPane.GetContentFrame(TPageType::ptTrackPlayback));
    return playback ? playback->Track() : nullptr;
}

// Loads the points on demand and reports whether they are there. A file that exists but fails to
// load ends in the same warning as a missing one; a null track gives false without a warning.
bool TFrameMapTracks::TrackBodyAvailable(TTrack* aTrack) {
    if (!aTrack)
        return false;
    if (!aTrack->BodyLoaded() && QFileInfo::exists(aTrack->FullFilename()))
        aTrack->LoadFromFile(true);
    if (aTrack->BodyLoaded())
        return true;
    if (fHooks.Notify)
        fHooks.Notify(TMsgDlgType::mtWarning,
                      InlineText(QStringLiteral("Het bestand van deze track is niet gevonden.")),
                      TAudioType::atBeep, QString(), true);
    return false;
}

void TFrameMapTracks::DisplayTrackAsync(TTrack* aTrack, std::function<void(bool)> aOnResult) {
    // Wraps the caller's function so that an empty one is allowed; OpenNewPage relies on this and
    // calls its result function untested.
    auto done = [aOnResult](bool aShown) {
        if (aOnResult)
            aOnResult(aShown);
    };
    if (aTrack) {
        // A track that already has a page gets that page brought forward, not a second one.
        // Nothing is wired or drawn again on this path, and the recording settings stay as they
        // are.
        if (QWidget* page = fContext.InfoPane.PageBySubject(TPageType::ptTrack, aTrack)) {
            fContext.InfoPane.PageControl->setCurrentWidget(page);
            fContext.InfoPane.ChangePage();
            fContext.InfoPane.ShowInfoPane(true, false, true, nullptr);
            done(true);
            return;
        }
    }
    if (!aTrack) {
        done(false);
        return;
    }
    // Closing other pages can take a while, and this object may be destroyed by then. The weak
    // reference expires with fAlive, and the caller still gets its answer, false.
    std::weak_ptr<int> alive = fAlive;
    fContext.InfoPane.ConflictingPagesClosedAsync([this, alive, aTrack, done](bool aClosed) {
        if (alive.expired() || !aClosed) {
            done(false);
            return;
        }
        OpenNewPage(aTrack, done);
    });
}

void TFrameMapTracks::OpenNewPage(TTrack* aTrack, std::function<void(bool)> aOnResult) {
    gMapModus = TMapModus::mmUseRoute;
    TContentFrameTrack* frame = MakeTrackPage ? MakeTrackPage() : nullptr;
    if (!frame) {
        aOnResult(false);
        return;
    }
    Log(Format(QStringLiteral("TFrameMap.DisplayTrackAsync - displaying '%s'"), {aTrack->Title()}));
    if (fPreview == aTrack)
        fPreview = nullptr; // the page holds it from now on
    QWidget* page = fContext.InfoPane.AddPage(frame, aTrack->Title());
    // Puts the new page in the first tab. Index 0 is there already and -1 means not found, so both
    // are left alone.
    if (const int index = fContext.InfoPane.PageControl->indexOf(page); index > 0)
        fContext.InfoPane.PageControl->tabBar()->moveTab(index, 0);
    aTrack->SetTagObject(frame);
    // The handlers are set before SetTrack, so that anything the page asks for or raises while it
    // takes the track finds them in place.
    WirePage(frame);
    frame->SetTrack(aTrack);
    if (fProducts)
        fProducts->BindAdvicePage(frame);
    if (OnWireTrackPage)
        OnWireTrackPage(frame);
    if (TTracks* tracks = TracksList())
        tracks->MarkTrackActive(aTrack);
    if (fHooks.SetPageAttributes)
        fHooks.SetPageAttributes(page);
    fContext.InfoPane.PageControl->setCurrentWidget(page);
    // The first page added to a tab widget becomes current by itself, so setCurrentWidget changes
    // nothing then and ChangePage is called by hand.
    if (fContext.InfoPane.PageCount() == 1)
        fContext.InfoPane.ChangePage();
    // The pointer turns null if the page is destroyed before the pane has finished showing.
    QPointer<QWidget> guard(page);
    std::weak_ptr<int> alive = fAlive;
    fContext.InfoPane.ShowInfoPane(true, false, true, [this, alive, guard, aTrack] {
        if (!alive.expired())
            AfterPageShown(guard, aTrack);
    });
    UpdateTripRecordControl();
    aTrack->SetRecordingInterval(TrackSettings() ? TrackSettings()->RecordingIntervalMinutes() : 1);
    aTrack->SetRecordingEnabled(true);
    // The page is reported as shown here, which may be before AfterPageShown has run, so callers
    // must not count on the lines being on the map yet.
    aOnResult(true);
}

// Draws the track once the pane is visible. The page may have closed in the meantime or hold
// another track, and then nothing is drawn.
void TFrameMapTracks::AfterPageShown(QPointer<QWidget> aPage, TTrack* aTrack) {
    if (!aPage || !fContext.InfoPane.PageIsOpen(aPage)) {
        Log(QStringLiteral(
            "TFrameMap.DisplayTrackAsync - page closed during show animation, callback skipped"));
        return;
    }
    auto* frame = dynamic_cast<TContentFrameTrack*>(fContext.InfoPane.GetContentFrame(aPage));
    if (!frame || frame->Track() != aTrack)
        return;
    // The order counts: the line must exist before it gets markers, UpdateTrackShapeEndPoints
    // clears the old markers, and hiding works only on markers that are present. No begin and end
    // POIs are asked for, as the next step takes care of the end points.
    CreateTrackOnMap(aTrack, false);
    UpdateTrackShapeEndPoints(aTrack);
    HideTrackShapeVIAPoints(aTrack);
    frame->FillRoute(); // the via-points box follows the line
    fRoutes.ShowFullShape(RouteLine(aTrack));
    UpdateSearchMenu();
    ShowInstruments(cTrackingInstruments);
}

// Joins a new page to this object. The handlers capture it without the fAlive test, so they count
// on the page not calling them after this object is gone.
void TFrameMapTracks::WirePage(TContentFrameTrack* aFrame) {
    aFrame->OnDeleteTrack = [this](TObject* S, TTrack* T, bool C) { DoDeleteTrack(S, T, C); };
    aFrame->OnShowTrackRoute = [this](TObject* S, TTrack* T) { DoShowTrackRoute(S, T); };
    aFrame->OnStopTrackRoute = [this](TObject* S, TTrack* T) { DoStopTrackRoute(S, T); };
    aFrame->OnTitleChange = [this](TObject* S) { DoTitleChange(S); };
    aFrame->OnShowViaPoints = [this](TObject* S, TTrack* T, bool V) { DoShowViaPoints(S, T, V); };
    aFrame->OnQueryViaPointsShown = [this](TTrack* T) { return ViaPointsShown(T); };
    aFrame->SetMap(&fContext.Map);
    aFrame->OnRouteToNote = [this](TObject* S, TECShapeMarker* M) { fRequests.DoRouteFromUserNote(S, M); };
    aFrame->OnMakeMapImage = [this](TObject* S) { DoMakeMapImage(S); };
    aFrame->OnRequestPointsOnRoute = [this](TObject* S, TWaypoints* W) { DoRequestPointsOnRoute(S, W); };
    aFrame->SetOnShowPointOnRouteOnMap([this](TObject*, TECShape* aShape, bool&) {
        if (fHooks.ShowPointOnRoute)
            fHooks.ShowPointOnRoute(aShape);
    });
}

// Starts following a route: adds a track for it, opens the page, and starts the track only when
// the page is there.
void TFrameMapTracks::UseRoute(TRoute* aRoute) {
    TTracks* tracks = TracksList();
    if (!aRoute || !tracks)
        return;
    // A new route is used as it stands; a stored one may have had its points left on disk and
    // needs them before a track is made from it.
    if (!aRoute->BodyLoaded() && !aRoute->IsNew())
        aRoute->LoadFromFile(true);
    TTrack* track = tracks->Add(aRoute);
    if (!track)
        return;
    track->SetTitle(aRoute->Title().isEmpty() ? InlineText(QStringLiteral("Track")) : aRoute->Title());
    track->OnIntendedRoutepointChanged = [this](TObject* S, TWaypoint* W) {
        fRoutes.DoIntendedRoutepointChanged(S, W);
    };
    // The track draws a route line of its own, so the route's line would lie on the chart twice.
    fRoutes.RemoveRouteShape(aRoute);
    std::weak_ptr<int> alive = fAlive;
    DisplayTrackAsync(track, [this, alive, track](bool aShown) {
        if (alive.expired())
            return;
        TTracks* list = TracksList();
        // If the page did not open, the track just added is taken out of the list again, so no
        // unused track stays behind.
        if (!aShown) {
            if (list && Listed(track))
                list->Remove(track);
            return;
        }
        if (OnTracking)
            OnTracking(track);
        track->Start();
        if (fHooks.TrackingBegin)
            fHooks.TrackingBegin();
    });
}

// Handles track pages here and passes pages of all types on to the earlier handler, which runs
// last.
void TFrameMapTracks::PageClosing(QWidget* aPage, TPageType aType, TCustomContentFrame* aFrame) {
    if (aType == TPageType::ptTrack) {
        auto* frame = dynamic_cast<TContentFrameTrack*>(aFrame);
        TTrack* track = frame ? frame->Track() : nullptr;
        if (track) {
            // Unhooked before Stop, so a change of route point raised while stopping no longer
            // reaches the routes.
            track->OnIntendedRoutepointChanged = nullptr;
            if (track->TrackingStates().Contains(TTrackingState::tsTracking))
                track->Stop();
            // Must come before RemoveTrackFromMap: BodyInUse counts an active track as in use, and
            // its points would then stay in memory.
            if (TTracks* tracks = TracksList())
                tracks->MarkTrackInactive(track);
            if (fHooks.IsTracking && fHooks.IsTracking() && fHooks.TrackingEnd)
                fHooks.TrackingEnd();
            RemoveTrackFromMap(track);
        }
        if (fProducts)
            fProducts->HideCatalogItemsAndMarks();
        gMapModus = TMapModus::mmNone;
        UpdateTripRecordControl();
        UpdateSearchMenu();
    }
    if (fPreviousPageClosing)
        fPreviousPageClosing(aPage, aType, aFrame);
}

// Swaps the previewed track, as when the selection in a list moves. The same track twice is no
// change, and either side may be null: a null aTrack only ends the preview.
void TFrameMapTracks::PreviewTrack(TTrack* aPrevTrack, TTrack* aTrack) {
    if (aPrevTrack && aTrack && aPrevTrack == aTrack)
        return;
    // Lines of a track with a page belong to that page, so the preview neither removes nor draws
    // them.
    auto hasPage = [this](TTrack* t) {
        return fContext.InfoPane.PageBySubject(TPageType::ptTrack, t) ||
               fContext.InfoPane.PageBySubject(TPageType::ptTrackPlayback, t);
    };
    if (aPrevTrack && !hasPage(aPrevTrack)) {
        // Cleared first, because BodyInUse treats the previewed track as in use and would keep its
        // points.
        if (fPreview == aPrevTrack)
            fPreview = nullptr;
        RemoveTrackFromMap(aPrevTrack);
        gMapModus = TMapModus::mmNone;
    }
    if (aTrack && !hasPage(aTrack) && TrackBodyAvailable(aTrack)) {
        std::weak_ptr<int> alive = fAlive;
        fContext.InfoPane.ConflictingPagesClosedAsync([this, alive, aTrack](bool aClosed) {
            // The track may have been deleted while the conflicting pages were closing, so it is
            // looked up again before use.
            if (alive.expired() || !aClosed || !Listed(aTrack))
                return;
            gMapModus = TMapModus::mmPreviewTrack;
            fPreview = aTrack;
            CreateTrackOnMap(aTrack, true);
            // Fits the route line in view if there are route points, and otherwise the recorded
            // line. A recording with 0 route points and 300 track points thus shows its track
            // line; with neither, the view stays put.
            if (aTrack->RoutepointsCount() > 0 ||
                (aTrack->RoutePoints() && !aTrack->RoutePoints()->IsEmpty()))
                fRoutes.ShowFullShape(RouteLine(aTrack));
            else if (aTrack->TrackPoints() && !aTrack->TrackPoints()->IsEmpty())
                fRoutes.ShowFullShape(TrackLine(aTrack));
        });
    }
    UpdateSearchMenu();
}

// Lines ---------------------------------------------------------------------------------------------

TFrameMapTracks::TLine* TFrameMapTracks::LineOf(const TTrack* aTrack, bool aRoute) const {
    const auto it = fLines.find(aTrack);
    if (it == fLines.end())
        return nullptr;
    return aRoute ? it->second.Route.get() : it->second.Track.get();
}

// Null for a null track, for one not drawn, and for a line already off the map, so callers can
// pass on what GetCurrTrack gives them.
TECShapeLine* TFrameMapTracks::RouteLine(const TTrack* aTrack) const {
    TLine* l = LineOf(aTrack, true);
    return l ? l->Line() : nullptr;
}

TECShapeLine* TFrameMapTracks::TrackLine(const TTrack* aTrack) const {
    TLine* l = LineOf(aTrack, false);
    return l ? l->Line() : nullptr;
}

// Can be called again for a track already drawn: a line that is still on the map is kept and
// refilled, and one that is missing or was removed is made anew.
void TFrameMapTracks::CreateTrackOnMap(TTrack* aTrack, bool aShowBeginEndPOIs) {
    if (!aTrack)
        return;
    if (!aTrack->BodyLoaded() && QFileInfo::exists(aTrack->FullFilename()))
        aTrack->LoadFromFile(true);
    TLines& lines = fLines[aTrack];
    TECShapes* group = fContext.Shapes.Group(TrackGroupName());
    if (!lines.Route || !lines.Route->Line()) {
        TECShapeLine* line = group->Lines().AddLine();
        line->SetName(QStringLiteral("trackroute"));
        fRoutes.UpdateRouteShapeAppearance(line);
        // Assigning destroys the previous adapter, which the track may still point to, so
        // SetRouteShape has to follow at once. The same goes for the track line below.
        lines.Route = std::make_unique<TLine>(line);
        aTrack->SetRouteShape(lines.Route.get());
    }
    if (!lines.Track || !lines.Track->Line()) {
        TECShapeLine* line = group->Lines().AddLine();
        line->SetName(QStringLiteral("track"));
        UpdateTrackShapeAppearance(line);
        lines.Track = std::make_unique<TLine>(line);
        aTrack->SetTrackShape(lines.Track.get());
    }
    // Fills the lines through the adapters just set. The begin and end points come after this, as
    // they need at least two points in the line.
    aTrack->UpdateShapes();
    if (aShowBeginEndPOIs)
        PutBeginEndPoints(aTrack);
}

// Marks the ends of the line that matters for the type: the route line for a track or man
// overboard, the track line for a recording. A line of 5 points gets its marks at 0 and 4; with
// fewer than 2 points there are none.
void TFrameMapTracks::PutBeginEndPoints(TTrack* aTrack) {
    const TTrackType type = aTrack->TrackType();
    if ((type == TTrackType::tsTrack || type == TTrackType::tsTrackMoB) && aTrack->RoutePoints() &&
        aTrack->RoutePoints()->Count() >= 2) {
        TECShapeLine* line = RouteLine(aTrack);
        TRoutePoints* points = aTrack->RoutePoints();
        if (line && line->Count() >= 2) {
            for (TECShapePOI* p :
                 {fRouteEdit.CreateOrShapeBVEPoint(line, 0, TPointType::bveBegin, points->First()),
                  fRouteEdit.CreateOrShapeBVEPoint(line, line->Count() - 1, TPointType::bveEnd,
                                                   points->Last())})
                if (p)
                    p->BringToFront();
        }
    } else if (type == TTrackType::tsTrackRecording && aTrack->TrackPoints() &&
               aTrack->TrackPoints()->Count() >= 2) {
        TECShapeLine* line = TrackLine(aTrack);
        if (line && line->Count() >= 2) {
            for (TECShapePOI* p :
                 {fRouteEdit.CreateOrShapeBVEPoint(line, 0, TPointType::bveBegin, nullptr),
                  fRouteEdit.CreateOrShapeBVEPoint(line, line->Count() - 1, TPointType::bveEnd, nullptr)})
                if (p) {
                    // The ends of a recording have no route point behind them, so the tag is
                    // emptied.
                    p->SetTagObject(nullptr);
                    p->BringToFront();
                }
        }
    }
}

// Takes both lines off the chart and forgets the adapters. The track must still exist, as its
// shape pointers are read.
void TFrameMapTracks::RemoveTrackShapes(TTrack* aTrack) {
    if (!aTrack)
        return;
    const auto it = fLines.find(aTrack);
    if (it == fLines.end())
        return;
    for (TLine* l : {it->second.Route.get(), it->second.Track.get()}) {
        TECShapeLine* line = l ? l->Line() : nullptr;
        if (!line)
            continue;
        line->Remove();
    }
    // Detached before the erase below, which destroys the adapters. The comparison leaves a shape
    // alone that someone else has set since.
    if (aTrack->RouteShape() == it->second.Route.get())
        aTrack->SetRouteShape(nullptr);
    if (aTrack->TrackShape() == it->second.Track.get())
        aTrack->SetTrackShape(nullptr);
    fLines.erase(it);
}

// Decides whether the points of a track must stay in memory: one page, preview, running state or
// active mark is enough.
bool TFrameMapTracks::BodyInUse(const TTrack* aTrack) const {
    if (!aTrack)
        return false;
    if (fContext.InfoPane.PageBySubject(TPageType::ptTrack, aTrack) ||
        fContext.InfoPane.PageBySubject(TPageType::ptTrackPlayback, aTrack))
        return true;
    if (aTrack == fPreview)
        return true;
    if (aTrack->TrackingStates().Contains(TTrackingState::tsTracking) ||
        aTrack->TrackingStates().Contains(TTrackingState::tsMoB))
        return true; // a running recording, man overboard or followed route
    if (TTracks* tracks = TracksList())
        if (tracks->IsTrackActive(aTrack))
            return true;
    return false;
}

// Removes the lines and then frees the points if nothing uses them. A track with unsaved changes
// keeps its points, since they could not be read back from its file. Callers end the page's or
// preview's hold first, or the points stay.
void TFrameMapTracks::RemoveTrackFromMap(TTrack* aTrack) {
    if (OnTracking)
        OnTracking(aTrack);
    RemoveTrackShapes(aTrack);
    fRoutes.RemoveWptGeofence();
    // The points stay while anything else still works with them (the trip recorder, a page).
    if (aTrack && Listed(aTrack) && !BodyInUse(aTrack) && !aTrack->HasChanged())
        aTrack->ClearBody();
}

// Compares before it sets, so a line that already looks right is not redrawn, and several changes
// cost one Update.
void TFrameMapTracks::UpdateTrackShapeAppearance(TECShapeLine* aLine) {
    const TTrackSettings* settings = TrackSettings();
    if (!aLine || !settings)
        return;
    bool changed = false;
    if (aLine->Weight() != settings->TrackThickness()) {
        aLine->SetWeight(settings->TrackThickness());
        changed = true;
    }
    if (aLine->Color() != settings->TrackFillColor()) {
        aLine->SetColor(settings->TrackFillColor());
        changed = true;
    }
    if (aLine->BorderSize() != settings->TrackStrokeThickness()) {
        aLine->SetBorderSize(settings->TrackStrokeThickness());
        changed = true;
    }
    if (aLine->BorderColor() != settings->TrackStrokeColor()) {
        aLine->SetBorderColor(settings->TrackStrokeColor());
        changed = true;
    }
    if (changed)
        aLine->Update();
}

// Restyles the track of the active page; with no such page the line is null and nothing happens.
void TFrameMapTracks::UpdateTrackAppearance() {
    UpdateTrackShapeAppearance(TrackLine(GetCurrTrack()));
}

void TFrameMapTracks::UpdateTrackShapeEndPoints(TTrack* aTrack) {
    TECShapeLine* line = RouteLine(aTrack);
    if (!line)
        return;
    // Old markers go first, otherwise a second call would put new ones on top of them.
    line->Shapes().Markers().Clear();
    line->Shapes().setVisible(true);
    fRoutes.UpdateShapeEndPoints(line, aTrack->Waypoints());
}

void TFrameMapTracks::SetVisibleTrackShapeVIAPoints(TTrack* aTrack, bool aVisible) {
    TECShapeLine* line = RouteLine(aTrack);
    if (!line)
        return;
    TECShapeList& markers = line->Shapes().Markers();
    // Via points are known by the start of their marker name, so the markers at the begin and end
    // stay as they are.
    for (int i = 0; i < markers.Count(); ++i)
        if (TECShapeMarker* m = markers.getMarker(i); m && m->Name().startsWith(QStringLiteral("route_via")))
            m->SetVisible(aVisible);
    if (fContext.Refresh)
        fContext.Refresh(QStringLiteral("TFrameMap.SetVisibleTrackShapeVIAPoints"), false);
}

bool TFrameMapTracks::ViaPointsShown(const TTrack* aTrack) const {
    TECShapeLine* line = RouteLine(aTrack);
    if (!line)
        return false;
    const TECShapeList& markers = line->Shapes().Markers();
    // With two markers there is nothing between begin and end. From three on, for example 5, the
    // marker at index 1 speaks for the rest, because the via points are shown and hidden together.
    if (markers.Count() <= 2)
        return false;
    const TECShapeMarker* second = markers.getMarker(1);
    return second && second->Visible();
}

// The page's requests --------------------------------------------------------------------------------

void TFrameMapTracks::DoShowTrack(TObject*, TTrack* aTrack) {
    fRoutes.ShowFullShape(TrackLine(aTrack));
}

void TFrameMapTracks::DoShowTrackRoute(TObject*, TTrack* aTrack) {
    fRoutes.ShowFullShape(RouteLine(aTrack));
}

// Closes the sender's page after the pane has agreed; PageClosing then stops the track. The page
// may vanish during the question, hence the guard.
void TFrameMapTracks::DoStopTrackRoute(TObject* Sender, TTrack*) {
    auto* frame = dynamic_cast<TCustomContentFrame*>(Sender);
    QWidget* page = frame ? fContext.InfoPane.PageByFrame(frame) : nullptr;
    if (!page)
        return;
    QPointer<QWidget> guard(page);
    std::weak_ptr<int> alive = fAlive;
    fContext.InfoPane.CanCloseTrackAsync(
        page,
        [this, alive, guard](bool aYes) {
            if (aYes && !alive.expired() && guard)
                fContext.InfoPane.ClosePage(guard, false);
        },
        false);
}

void TFrameMapTracks::DeleteTrack(TTrack* aTrack) {
    if (!Listed(aTrack))
        return;
    QWidget* page = fContext.InfoPane.PageBySubject(TPageType::ptTrackPlayback, aTrack);
    if (!page)
        page = fContext.InfoPane.PageBySubject(TPageType::ptTrack, aTrack);
    // Looks the track up again, since a question or the closing of the page can come between the
    // request and this call.
    auto trash = [aTrack] {
        if (!Listed(aTrack))
            return;
        aTrack->SaveToTrash();
        if (TTracks* tracks = TracksList())
            tracks->RefreshTracks();
    };
    if (!page) {
        // Without a page the track may still be previewed; its lines leave the chart before it
        // goes to the trash.
        if (fPreview == aTrack) {
            fPreview = nullptr;
            RemoveTrackFromMap(aTrack);
        }
        trash();
        return;
    }
    // The page may ask first and refuse: the track goes to the trash only once it has closed.
    QPointer<QWidget> guard(page);
    std::weak_ptr<int> alive = fAlive;
    fContext.InfoPane.CanCloseTrackAsync(
        page,
        [this, alive, guard, trash](bool aYes) {
            if (!aYes || alive.expired() || !guard)
                return;
            // Closing comes first because PageClosing still works with the track and its lines.
            fContext.InfoPane.ClosePage(guard, false);
            trash();
        },
        false);
}

void TFrameMapTracks::DoDeleteTrack(TObject*, TTrack* aTrack, bool aWithConfirmation) {
    if (!aWithConfirmation) {
        DeleteTrack(aTrack);
        return;
    }
    std::weak_ptr<int> alive = fAlive;
    // If the NotifyAsk hook is unset no question appears and nothing is deleted.
    NotifyAsk(TMsgDlgType::mtConfirmation, InlineText(QStringLiteral("Weet je het zeker?")),
              [this, alive, aTrack](int aResult) {
                  if (aResult == cModalYes && !alive.expired())
                      DeleteTrack(aTrack);
              });
}

void TFrameMapTracks::DoMakeMapImage(TObject* Sender) {
    auto* frame = dynamic_cast<TContentFrameTrack*>(Sender);
    TTrack* track = frame ? frame->Track() : GetCurrTrack();
    if (!track)
        return;
    // Prefers the recorded line, but one with 0 or 1 points has no extent to fit, so the route
    // line is taken instead.
    TECShapeLine* line = TrackLine(track);
    if (!line || line->Count() < 2)
        line = RouteLine(track);
    if (line)
        fRoutes.ShowFullShape(line);
    // Grabbed after the fit so that the picture shows the line; with no line at all, the chart is
    // taken as it stands.
    track->SetMapImage(fContext.Map.grab().toImage());
}

void TFrameMapTracks::DoShowViaPoints(TObject*, TTrack* aTrack, bool aVisible) {
    SetVisibleTrackShapeVIAPoints(aTrack, aVisible);
}

void TFrameMapTracks::DoTitleChange(TObject* Sender) {
    auto* frame = dynamic_cast<TContentFrameTrack*>(Sender);
    QWidget* page = frame ? fContext.InfoPane.PageByFrame(frame) : nullptr;
    if (!page)
        return;
    fContext.InfoPane.PageControl->setTabText(fContext.InfoPane.PageControl->indexOf(page),
                                              frame->GetTitle());
}

void TFrameMapTracks::DoRequestPointsOnRoute(TObject* Sender, TWaypoints* aWaypoints) {
    // Without a keeper no scan starts.
    RequestPointsOnRoute(fHooks.KeepPointsOnRouteScan, Sender, aWaypoints,
                         Settings ? Settings->RouteSettings() : nullptr);
}

// Updates the open track page, active or not, and then checks for arrival at the intended point.
// Without a route point to head for, the work ends after the update.
void TFrameMapTracks::GPSChange(TDateTime aDateTimeUTC, double aLat, double aLng, double aSoG, double aCoG,
                                double aCtS) {
    TContentFrameTrack* page = TrackPage();
    if (!page || !page->Track())
        return;
    page->Update(aDateTimeUTC, aLat, aLng, aSoG, aCoG, aCtS);
    TTrack* track = page->Track();
    const TWaypoint* intended = track->RoutePoints() ? track->RoutePoints()->IntendedRoutepoint() : nullptr;
    if (!intended)
        return;
    const double radius = TrackSettings() ? TrackSettings()->WptCircleRadius() : 250;
    // The distance is turned into metres to match the radius: 0.1 nautical mile is 185.2 m and
    // lies within a circle of 250, while 0.2 is 370.4 m and does not.
    const double metres =
        LOXODROOMVERHEID(aLat, aLng, intended->Latitude(), intended->Longitude()) * cMetresPerNM;
    // Moves on by one point per fix at most; if the next point is within the circle as well, the
    // following fix takes it.
    if (metres <= radius)
        page->SetNextRoutepoint();
}
