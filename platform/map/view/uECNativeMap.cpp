/*
 * Runs a zoomable, turnable tile map widget: input, view changes, tile requests and painting.
 * Setters and input handlers change the view and call ViewChanging, which collects change flags,
 * asks for a repaint and queues one TurnEnd. TurnEnd tells the tile cache of a new server, gives
 * the loader the list of missing tiles and raises the events. The loader's answers come back
 * through OnTileResults, which updates the failure table and repaints the squares concerned. While
 * an animation runs, tile looks are skipped and events are held until it ends.
 */
#include "uECNativeMap.h"

#include "QfmxVersion.h"
#include "uECGeofenceLayer.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int cDragThreshold = 3;          // pixels before a press becomes a drag
constexpr int cDragTileLookInterval = 200; // ms between tile looks while dragging
constexpr int cMaxTileTries = 5;           // a tile that failed this often waits for a reload
constexpr int cKeyPanPixels = 100;
const QColor cBackground(0xE8, 0xE8, 0xE8);
constexpr int cMaxPaintParts = 24; // beyond that, a paint goes through its outline at once

std::chrono::milliseconds TileRetryDelay(int aFailures) {
    using namespace std::chrono_literals;
    // One second, doubled with each failure: 1, 2, 4, 8 and so on, up to 60 seconds from the
    // seventh. The inner limit keeps the shift small however long the count grows. The count must
    // be at least 1, so callers raise it before asking.
    return std::min<std::chrono::milliseconds>(1000ms * (1 << std::min(aFailures - 1, 6)), 60000ms);
}

} // namespace

TECNativeMap::TECNativeMap(QWidget* aParent)
    : QWidget(aParent), fAnimation(
                            this, [this](const TECMapView& aView) { ApplyAnimationFrame(aView); },
                            [this] { AnimationFinished(); }),
      fUserAgent(QByteArrayLiteral(QFMX_PRODUCT_NAME "/" QFMX_VERSION_TEXT " (" QFMX_COMPANY_NAME ")")),
      fErrorTile(DefaultErrorTile()) {
    setMouseTracking(true);
    setFocusPolicy(Qt::WheelFocus);
    // Qt then does not clear the widget before a paint, so Render has to cover the dirty area
    // itself, with base tiles or with the background colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    fView.SetSize(size());
    fBaseLayer = fNextLayer++;
    fRetryTimer.setSingleShot(true);
    connect(&fRetryTimer, &QTimer::timeout, this, [this] { UpdateWantedTiles(); });
    fWantedTimer.setSingleShot(true);
    connect(&fWantedTimer, &QTimer::timeout, this, [this] { UpdateWantedTiles(); });
    fGeofenceLayer = std::make_unique<TECGeofenceLayer>(fGeofences);
    // The list holds a bare pointer while fGeofenceLayer owns the object. Being first in the list,
    // it is painted beneath layers added later with the same ZIndex.
    fPaintLayers.push_back(fGeofenceLayer.get());
    fGeofences.OnChanged = [this] { Invalidate(); };
}

TECNativeMap::~TECNativeMap() {
    // The loader goes first, while the tile memory and the other members its callback reaches
    // still exist.
    ClearTileThreads();
    fPaintLayers.clear();
}

// ---- activity ----

void TECNativeMap::SetActive(bool aValue) {
    if (fActive == aValue)
        return;
    fActive = aValue;
    if (fActive)
        EnsureLoader();
    else if (fLoader)
        fLoader->SetWanted({});
    ViewChanging(chNone);
}

void TECNativeMap::SetTileThreads(TTileThreads aValue) {
    if (fTileThreads == aValue)
        return;
    fTileThreads = aValue;
    // The loader takes its thread setting at construction, so a new setting means a new loader.
    // Its list starts empty and is filled at the turn end that ViewChanging queues. Without a
    // loader the value just waits for EnsureLoader.
    if (fLoader) {
        ClearTileThreads();
        if (fActive)
            EnsureLoader();
        ViewChanging(chNone);
    }
}

void TECNativeMap::ClearTileThreads() {
    if (fLoader) {
        fLoader->Stop();
        fLoader.reset();
    }
}

void TECNativeMap::SetOnlyLocal(bool aValue) {
    if (fOnlyLocal == aValue)
        return;
    fOnlyLocal = aValue;
    // What was missing offline may be there now, and the other way round.
    fFailures.clear();
    ViewChanging(chNone);
}

void TECNativeMap::EnsureLoader() {
    if (!fLoader)
        fLoader = std::make_unique<TTileLoader>(
            fMemory, static_cast<int>(fTileThreads) + 1,
            [this](std::vector<TTileResult>& aResults) { OnTileResults(aResults); });
}

// ---- view ----

int TECNativeMap::Zoom() const {
    return static_cast<int>(std::lround(fView.ZoomF()));
}

void TECNativeMap::SetZoom(int aZoom) {
    SetZoomF(aZoom);
}

void TECNativeMap::SetZoomF(double aZoom) {
    fAnimation.Stop();
    const double old = fView.ZoomF();
    fView.SetZoomF(aZoom);
    // Compared after setting, because the view may limit the zoom: a request beyond the limit that
    // changes nothing raises no event.
    if (fView.ZoomF() != old)
        ViewChanging(chZoomed);
}

void TECNativeMap::ZoomAround(double aLatitude, double aLongitude, int aZoom) {
    // Called for its effect: it brings the view to the widget's present size, on which the pixel
    // positions below depend.
    View();
    fAnimation.Stop();
    const double old = fView.ZoomF();
    fView.ZoomAroundPixel(fView.LatLngToXY(aLatitude, aLongitude), aZoom);
    if (fView.ZoomF() != old)
        ViewChanging(chZoomed | chMoved);
}

void TECNativeMap::AnimateZoomAround(double aLatitude, double aLongitude, double aZoom) {
    View();
    ZoomAroundControlPixel(fView.MapToControl(fView.LatLngToXY(aLatitude, aLongitude)), aZoom, true);
}

// Zooms while the map point under aControlPixel stays where it is. With aAnimate the view is
// changed later, by ApplyAnimationFrame. The flags are set now all the same, and RaiseViewEvents
// holds them until the animation ends.
void TECNativeMap::ZoomAroundControlPixel(const QPointF& aControlPixel, double aZoom, bool aAnimate) {
    View();
    const QPointF mapPixel = fView.ControlToMap(aControlPixel);
    if (aAnimate) {
        fAnimation.ZoomAround(fView, fView.XYToWorld(mapPixel), mapPixel, aZoom);
        ViewChanging(chZoomed | chMoved);
        return;
    }
    fAnimation.Stop();
    const double old = fView.ZoomF();
    fView.ZoomAroundPixel(mapPixel, aZoom);
    if (fView.ZoomF() != old)
        ViewChanging(chZoomed | chMoved);
}

void TECNativeMap::SetMinZoom(int aValue) {
    const double old = fView.ZoomF();
    // A minimum above the present maximum takes the maximum with it: minimum 15 on limits 3 to 12
    // gives 15 to 15. SetMaxZoom does the same downwards. The zoom counts as changed only if the
    // new limits moved it.
    fView.SetZoomLimits(aValue, std::max(aValue, fView.MaxZoom()));
    ViewChanging(fView.ZoomF() != old ? chZoomed : chNone);
}

void TECNativeMap::SetMaxZoom(int aValue) {
    const double old = fView.ZoomF();
    fView.SetZoomLimits(std::min(aValue, fView.MinZoom()), aValue);
    ViewChanging(fView.ZoomF() != old ? chZoomed : chNone);
}

void TECNativeMap::setCenter(double aLatitude, double aLongitude) {
    fAnimation.Stop();
    fView.SetCenter(aLatitude, aLongitude);
    ViewChanging(chMoved);
}

void TECNativeMap::AnimateCenter(double aLatitude, double aLongitude) {
    QPointF delta = LatLngToWorld(aLatitude, NormalizeLongitude(aLongitude)) - fView.CenterWorld();
    // World x runs over 1 for the whole way round, so taking off the nearest whole number leaves
    // at most half a world: 0.9 to the right becomes 0.1 to the left.
    delta.setX(delta.x() - std::round(delta.x())); // across 180° when that is shorter
    fAnimation.Glide(fView, fView.CenterWorld() + delta);
    ViewChanging(chMoved);
}

void TECNativeMap::SetRotationAngle(double aDegrees) {
    if (fRotationAnimation) {
        // The animated way takes whole degrees, so 12.6 turns to 13. Set directly, the fraction is
        // passed on to the view.
        AnimateRotation(static_cast<int>(std::lround(aDegrees)));
        return;
    }
    fAnimation.Stop();
    fView.SetRotationAngle(aDegrees);
    ViewChanging(chTurned);
}

void TECNativeMap::AnimateRotation(int aDegrees) {
    View();
    fAnimation.Rotate(fView, aDegrees);
    // Marked even when the angle does not change, so the end is always reported.
    ViewChanging(chTurned);
}

void TECNativeMap::SetDrawOversize(bool aValue) {
    fDrawOversize = aValue;
    // The flag is needed twice: the view gets it here, and Render reads fDrawOversize to decide
    // whether a turned map needs the background filled first.
    fView.SetCoverTurned(aValue);
    ViewChanging(chNone);
}

// Gives the view with its size brought up to date. A widget's size can change before its
// resizeEvent arrives, for instance while it is hidden, and pixel conversions in between would use
// the old size.
const TECMapView& TECNativeMap::View() const {
    if (fView.Size() != QSizeF(size()))
        fView.SetSize(size());
    return fView;
}

TLatLng TECNativeMap::ControlToLatLng(const QPointF& aControlPixel) const {
    const QPointF mapPixel = View().ControlToMap(aControlPixel);
    return fView.XYToLatLng(mapPixel.x(), mapPixel.y());
}

double TECNativeMap::NorthEastLatitude() const {
    double neLat, neLng, swLat, swLng;
    View().Bounds(neLat, neLng, swLat, swLng);
    return neLat;
}

double TECNativeMap::NorthEastLongitude() const {
    double neLat, neLng, swLat, swLng;
    View().Bounds(neLat, neLng, swLat, swLng);
    return neLng;
}

double TECNativeMap::SouthWestLatitude() const {
    double neLat, neLng, swLat, swLng;
    View().Bounds(neLat, neLng, swLat, swLng);
    return swLat;
}

double TECNativeMap::SouthWestLongitude() const {
    double neLat, neLng, swLat, swLng;
    View().Bounds(neLat, neLng, swLat, swLng);
    return swLng;
}

void TECNativeMap::fitBounds(double aNELat, double aNELng, double aSWLat, double aSWLng) {
    // The zoom that fits depends on the widget's size, so the size is refreshed before fitting.
    View();
    fAnimation.Stop();
    fView.FitBounds(aNELat, aNELng, aSWLat, aSWLng);
    ViewChanging(chMoved | chZoomed);
}

void TECNativeMap::SetBoundingBox(double aNELat, double aNELng, double aSWLat, double aSWLng) {
    fBoxNELat = aNELat;
    fBoxNELng = aNELng;
    fBoxSWLat = aSWLat;
    fBoxSWLng = aSWLng;
}

void TECNativeMap::BoundingBox(double& aNELat, double& aNELng, double& aSWLat, double& aSWLng) const {
    aNELat = fBoxNELat;
    aNELng = fBoxNELng;
    aSWLat = fBoxSWLat;
    aSWLng = fBoxSWLng;
}

// ---- batching: one repaint, one tile look and one round of events per turn ----

void TECNativeMap::BeginUpdate() {
    ++fUpdateCount;
}

void TECNativeMap::EndUpdate() {
    // An EndUpdate too many is ignored, so the count cannot wrap or go below zero. Blocks may be
    // nested: the outermost end repaints once, and only if something asked for it meanwhile. Tile
    // looks and events are not held by a batch.
    if (fUpdateCount == 0)
        return;
    if (--fUpdateCount == 0 && fRepaintHeld) {
        fRepaintHeld = false;
        update();
    }
}

void TECNativeMap::Invalidate() {
    if (fUpdateCount > 0)
        fRepaintHeld = true;
    else
        update();
}

void TECNativeMap::InvalidateRegion(const QRegion& aRegion) {
    if (fUpdateCount > 0)
        fRepaintHeld = true; // the whole map then
    else
        update(aRegion);
}

// Notes what changed and makes sure one TurnEnd follows, however often it is called. A handler
// that sets the centre and then the zoom gets one tile look and one ViewChanged, with both flags
// set. chNone asks for a repaint and a tile look without an event of its own.
void TECNativeMap::ViewChanging(unsigned aChange) {
    fChanges |= aChange;
    Invalidate();
    if (!fTurnEndPosted) {
        fTurnEndPosted = true;
        QMetaObject::invokeMethod(this, &TECNativeMap::TurnEnd, Qt::QueuedConnection);
    }
}

void TECNativeMap::TurnEnd() {
    // Cleared first, so that a change made by a handler called from here queues another turn end
    // instead of being lost.
    fTurnEndPosted = false;
    // The local tile cache has to know the new server before UpdateWantedTiles hands out jobs that
    // use it.
    if (fServerDirty) {
        fServerDirty = false;
        ServerChanged();
    }
    UpdateWantedTiles();
    RaiseViewEvents();
}

void TECNativeMap::RaiseViewEvents() {
    unsigned changes = fChanges;
    // Taken and cleared before the handlers run: what they change belongs to the next round.
    fChanges = chNone;
    if (fAnimation.Running()) {
        // Reported once when the animation ends (that is how the end of a turn is seen).
        fChangesHeld |= changes;
        return;
    }
    changes |= fChangesHeld;
    fChangesHeld = chNone;
    if (changes == chNone)
        return;
    emit ViewChanged();
    if ((changes & chZoomed) && OnChangeMapZoom)
        OnChangeMapZoom(this);
    if ((changes & chMoved) && OnMapMove)
        OnMapMove(this);
    // Bounds depend on size and angle as well as on centre and zoom, so this follows whatever flag
    // was set, also chSized and chTurned, which have no event of their own here.
    if (OnChangeMapBounds)
        OnChangeMapBounds(this);
}

void TECNativeMap::ApplyAnimationFrame(const TECMapView& aView) {
    // The comparisons must come before the setters below, which make both views equal.
    unsigned change = chNone;
    if (aView.ZoomF() != fView.ZoomF())
        change |= chZoomed;
    if (aView.CenterWorld() != fView.CenterWorld())
        change |= chMoved;
    if (aView.RotationAngle() != fView.RotationAngle())
        change |= chTurned;
    fView.SetZoomF(aView.ZoomF());
    fView.SetCenterWorld(aView.CenterWorld());
    fView.SetRotationAngle(aView.RotationAngle());
    ViewChanging(change);
}

void TECNativeMap::AnimationFinished() {
    // Adds no change of its own. The queued turn end finds the animation over, looks for the tiles
    // skipped meanwhile and lets out the events held back.
    ViewChanging(chNone);
}

void TECNativeMap::resizeEvent(QResizeEvent* aEvent) {
    QWidget::resizeEvent(aEvent);
    fView.SetSize(size());
    ViewChanging(chSized);
}

// ---- tiles ----

void TECNativeMap::SetTileServer(TTileServer aKind) {
    // Memory and failures are cleared under the old layer number, before it is replaced. Answers
    // still under way for the old server carry that number, and OnTileResults drops them as
    // unknown.
    fMemory.RemoveLayer(fBaseLayer);
    ForgetFailures(fBaseLayer);
    fServer = TNativeMapServer::ForKind(aKind);
    fBaseLayer = fNextLayer++;
    // The caller fills the server's information within this turn; the local tile cache
    // hears of the change once it is complete.
    fServerDirty = true;
    ViewChanging(chNone);
}

void TECNativeMap::ServerChanged() {
    if (fLocalTileCache)
        fLocalTileCache->doChangeTileServer(this, Snapshot(fServer));
    fObservers.NotifyChangeTileServer(this);
}

TECRouting& TECNativeMap::Routing() {
    if (!fRouting) {
        fRouting = std::make_unique<TECRouting>(&fObservers);
        fRouting->SetUserAgent(fUserAgent);
    }
    return *fRouting;
}

void TECNativeMap::SetLocalCache(const QString& aFolder) {
    if (fLocalCache == aFolder)
        return;
    fLocalCache = aFolder;
    fServer.LocalCache = aFolder;
    // Failures of overlays go too: Snapshot puts this folder into their servers as well, so a tile
    // missing before may be found there.
    fFailures.clear();
    fServerDirty = true;
    ViewChanging(chNone);
}

// Takes ownership: the caller must neither delete aCache nor pass the same pointer here again,
// since each call starts a separate reference count.
void TECNativeMap::SetLocalTileCache(TCustomTileCache* aCache) {
    SetLocalTileCache(std::shared_ptr<TCustomTileCache>(aCache));
}

void TECNativeMap::SetLocalTileCache(std::shared_ptr<TCustomTileCache> aCache) {
    // Tile threads still inside the old object keep it alive through their own reference.
    fLocalTileCache = std::move(aCache);
    ServerChanged();
    // Overlay jobs are made without the local tile cache, so only base tiles can fare differently
    // now.
    ForgetFailures(fBaseLayer);
    ViewChanging(chNone);
}

void TECNativeMap::SetPrechargingTiles(bool aValue) {
    fPrecharging = aValue;
    ViewChanging(chNone);
}

TECOverlayTileLayer* TECNativeMap::AddOverlayTileLayer(TTileAddressCallback aCallback, const QString& aName,
                                                       int aMaxZoom, int aMinZoom, TTileServer aKind) {
    TNativeMapServer server = TNativeMapServer::ForKind(aKind);
    TTileServerInfo& info = server.TileServerInfo;
    info.Name = aName;
    info.MinZoom = aMinZoom;
    info.MaxZoom = aMaxZoom;
    info.Copyright.clear();
    if (aCallback)
        info.GetTileFilename = [callback = std::move(aCallback)](QString& aUrl, int aX, int aY, int aZ) {
            aUrl = callback(aX, aY, aZ);
        };
    auto layer = std::make_unique<TECOverlayTileLayer>(fNextLayer++, aName, std::move(server),
                                                       [this] { ViewChanging(chNone); });
    TECOverlayTileLayer* added = fOverlays.Add(std::move(layer));
    ViewChanging(chNone);
    // fOverlays keeps the layer. The pointer serves as a handle for the caller, to be given up
    // after RemoveOverlayTileLayer.
    return added;
}

void TECNativeMap::RemoveOverlayTileLayer(TECOverlayTileLayer* aLayer) {
    // A pointer not in the list is ignored without being followed, so removing a layer twice does
    // no harm. The layer's number is read below before Remove lets the layer go.
    if (fOverlays.IndexOf(aLayer) < 0)
        return;
    fMemory.RemoveLayer(aLayer->Id());
    ForgetFailures(aLayer->Id());
    fOverlays.Remove(aLayer);
    ViewChanging(chNone);
}

// Jobs outlive the call that makes them, so they get a constant copy of the server. The map can
// then change its own server while tile threads still read the old data. The map's cache folder
// goes into the copy, for overlays too.
std::shared_ptr<const TNativeMapServer> TECNativeMap::Snapshot(const TNativeMapServer& aServer) const {
    auto copy = std::make_shared<TNativeMapServer>(aServer);
    copy->LocalCache = fLocalCache;
    return copy;
}

void TECNativeMap::ForgetFailures(int aLayer) {
    for (auto it = fFailures.begin(); it != fFailures.end();)
        it = it->first.Layer == aLayer ? fFailures.erase(it) : std::next(it);
}

TTileMark TECNativeMap::MarkOf(const TTileKey& aKey) const {
    const auto found = fFailures.find(aKey);
    return found == fFailures.end() ? TTileMark::tmNone : found->second.Mark;
}

void TECNativeMap::ReloadTiles() {
    View();
    std::vector<std::pair<int, int>> layers; // layer, tile zoom
    int tileZoom = 0;
    const TTileServerInfo& info = fServer.TileServerInfo;
    if (fServer.HasTiles() && TileZoomFor(fView.ZoomF(), info.MinZoom, info.MaxZoom, true, tileZoom))
        layers.emplace_back(fBaseLayer, tileZoom);
    for (int i = 0; i < fOverlays.Count(); ++i) {
        const TECOverlayTileLayer* layer = fOverlays.Item(i);
        if (layer->Visible() &&
            TileZoomFor(fView.ZoomF(), layer->MinZoom(), layer->MaxZoom(), false, tileZoom))
            layers.emplace_back(layer->Id(), tileZoom);
    }
    // Only tiles in view are dropped, without the precharging ring. The mark in fRefresh makes the
    // next job for the tile a refresh, and it stays until an answer other than a cancellation
    // arrives.
    for (const auto& [layer, zoom] : layers)
        for (const TTileKey& key : VisibleTiles(fView, layer, zoom, 0)) {
            fMemory.Remove(key);
            fRefresh.insert(key);
        }
    fFailures.clear();
    fComposed.Clear();
    ViewChanging(chNone);
}

// Works out which tiles in view are neither in memory nor barred by a failure and hands them to
// the loader, base layer first. During an animation nothing is asked for; AnimationFinished brings
// the look that was missed.
void TECNativeMap::UpdateWantedTiles() {
    View();
    if (!fActive || !fLoader || fAnimation.Running())
        return;
    if (fPressed && fDragged && fSinceWanted.isValid() && fSinceWanted.elapsed() < cDragTileLookInterval) {
        // 150 ms after the last look the timer is set to 50 ms. One already running is left alone,
        // as restarting it at each mouse move would put the look off for as long as the mouse
        // moves.
        if (!fWantedTimer.isActive())
            fWantedTimer.start(static_cast<int>(cDragTileLookInterval - fSinceWanted.elapsed()));
        return;
    }
    fWantedTimer.stop();
    fSinceWanted.start();
    const auto now = std::chrono::steady_clock::now();
    auto nextRetry = std::chrono::steady_clock::time_point::max();
    // Precharging asks for one more ring of tiles around the view.
    const int ring = fPrecharging ? 1 : 0;
    std::vector<TTileJob> jobs;
    auto add = [&](int aLayer, int aTileZoom, const std::shared_ptr<const TNativeMapServer>& aServer,
                   const std::shared_ptr<TCustomTileCache>& aLocal) {
        for (const TTileKey& key : VisibleTiles(fView, aLayer, aTileZoom, ring)) {
            if (fMemory.Contains(key))
                continue;
            if (const auto failed = fFailures.find(key); failed != fFailures.end()) {
                if (failed->second.Final)
                    continue;
                if (now < failed->second.RetryAt) {
                    // Tiles whose pause is not over are left out, but the earliest of their times
                    // is kept to set the retry timer below.
                    nextRetry = std::min(nextRetry, failed->second.RetryAt);
                    continue;
                }
            }
            TTileJob job;
            job.Key = key;
            job.Server = aServer;
            job.LocalTileCache = aLocal;
            job.OnlyLocal = fOnlyLocal;
            job.MaxDaysInCache = fMaxDaysInCache;
            job.UserAgent = fUserAgent;
            job.Refresh = fRefresh.count(key) != 0;
            jobs.push_back(std::move(job));
        }
    };
    int tileZoom = 0;
    const TTileServerInfo& info = fServer.TileServerInfo;
    if (fServer.HasTiles() && TileZoomFor(fView.ZoomF(), info.MinZoom, info.MaxZoom, true, tileZoom))
        add(fBaseLayer, tileZoom, Snapshot(fServer), fLocalTileCache);
    for (int i = 0; i < fOverlays.Count(); ++i) {
        const TECOverlayTileLayer* layer = fOverlays.Item(i);
        if (layer->Visible() && layer->Opacity() > 0 && layer->TileServer().HasTiles() &&
            TileZoomFor(fView.ZoomF(), layer->MinZoom(), layer->MaxZoom(), false, tileZoom))
            add(layer->Id(), tileZoom, Snapshot(layer->TileServer()), nullptr);
    }
    // Handed over even when empty, so that the loader does not go on with tiles no longer wanted.
    fLoader->SetWanted(std::move(jobs));
    if (nextRetry != std::chrono::steady_clock::time_point::max()) {
        // The cast cuts off fractions: 1000.6 ms left would become 1000 and the timer could fire
        // just before the retry is due. The extra millisecond puts it after.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextRetry - now).count() + 1;
        // A running timer is replaced only by an earlier time. If it fires earlier than needed,
        // the look it starts sets it again.
        if (!fRetryTimer.isActive() || fRetryTimer.remainingTime() > wait)
            fRetryTimer.start(static_cast<int>(wait));
    }
}

QString TECNativeMap::LayerName(int aLayer) const {
    if (aLayer == fBaseLayer)
        return fServer.TileServerInfo.Name;
    for (int i = 0; i < fOverlays.Count(); ++i)
        if (fOverlays.Item(i)->Id() == aLayer)
            return fOverlays.Item(i)->Name();
    return QString();
}

void TECNativeMap::OnTileResults(std::vector<TTileResult>& aResults) {
    bool timedOut = false, retry = false;
    // What the arrived tiles change: their own squares only, so that a cold frame, whose tiles
    // come a few at a time, does not draw the whole map again for each few. A turned view is
    // drawn again as a whole.
    QRegion changed;
    bool repaintAll = false;
    // Collects the screen squares to draw again. Tiles of the precharging ring lie outside the
    // widget, so their clipped rectangle is empty and they cause no repaint.
    const auto repaint = [&](const TTileKey& aKey) {
        if (repaintAll)
            return;
        if (fView.RotationAngle() != 0) {
            repaintAll = true;
            return;
        }
        const QRect rect = TileScreenRect(View(), aKey) & QRect(QPoint(0, 0), size());
        if (!rect.isEmpty())
            changed += rect;
    };
    const auto now = std::chrono::steady_clock::now();
    std::vector<TTileErrorInfo> errors;
    for (const TTileResult& result : aResults) {
        bool known = result.Key.Layer == fBaseLayer;
        for (int i = 0; i < fOverlays.Count() && !known; ++i)
            known = fOverlays.Item(i)->Id() == result.Key.Layer;
        if (!known)
            continue; // a layer that changed or went meanwhile
        // A cancelled tile was not fetched, so its refresh mark has to stay for the next job. The
        // composed picture is forgotten by position alone, without the layer, because it holds the
        // base and the overlays of that square together.
        if (result.Outcome != TTileOutcome::toCancelled) {
            fRefresh.erase(result.Key);
            fComposed.Forget(result.Key.Z, result.Key.X, result.Key.Y);
        }
        switch (result.Outcome) {
        case TTileOutcome::toLoaded:
            fFailures.erase(result.Key);
            repaint(result.Key);
            break;
        case TTileOutcome::toFailed: {
            TFailure& failure = fFailures[result.Key];
            // A count from another kind of failure does not carry over: after several passing
            // failures the first real one counts as 1 and waits one second.
            if (failure.Mark != TTileMark::tmFailed)
                failure = TFailure{};
            ++failure.Count;
            // A tile the server says it has not is not asked for again this session: only a
            // reload or another source asks again.
            failure.Final = result.Missing || failure.Count >= cMaxTileTries;
            // Failures 1 to 4 are followed by pauses of 1, 2, 4 and 8 seconds. The fifth is final,
            // and UpdateWantedTiles then passes the tile over whatever the time.
            failure.RetryAt = now + TileRetryDelay(failure.Count);
            retry = retry || !failure.Final;
            timedOut = timedOut || result.TimedOut;
            errors.push_back(
                {result.Key.X, result.Key.Y, result.Key.Z, result.ErrorCode, LayerName(result.Key.Layer)});
            repaint(result.Key);
            break;
        }
        case TTileOutcome::toNoTile:
            // Final from the first answer, so the tile is not asked for again until its entry is
            // cleared. It is still repainted, as its mark has changed.
            fFailures[result.Key] = TFailure{1, true, {}, TTileMark::tmNoTile};
            repaint(result.Key);
            break;
        case TTileOutcome::toLater: {
            // A passing failure: asked again after a growing pause, however long it lasts.
            TFailure& failure = fFailures[result.Key];
            if (failure.Mark != TTileMark::tmLater)
                failure = TFailure{0, false, {}, TTileMark::tmLater};
            ++failure.Count;
            // The pause grows to a minute but the entry never becomes final here. Neither an error
            // nor a repaint follows from this outcome.
            failure.RetryAt = now + TileRetryDelay(failure.Count);
            retry = true;
            break;
        }
        case TTileOutcome::toCancelled:
            break;
        }
    }
    if (repaintAll)
        Invalidate();
    else if (!changed.isEmpty())
        InvalidateRegion(changed);
    if (retry)
        UpdateWantedTiles(); // sets the retry timer for the earliest retry
    // Handlers are called after the loop and the repaint, since one that changes the server or a
    // layer also changes the failure table and the layers used above. The error they get lives in
    // a local list, so its pointer is good only during the call.
    for (const TTileErrorInfo& error : errors)
        if (OnErrorConnexion)
            OnErrorConnexion(&error);
    if (timedOut && OnTilesTimeout)
        OnTilesTimeout(this);
}

int TECNativeMap::TilesPending() const {
    return fLoader ? fLoader->Pending() : 0;
}

bool TECNativeMap::TilesSettled() const {
    // Covers work queued, delayed by a drag, held by an animation or still with the loader. Tiles
    // waiting for a retry do not count, so a map with failed tiles can be settled too.
    return !fTurnEndPosted && !fWantedTimer.isActive() && !fAnimation.Running() && TilesPending() == 0;
}

// ---- painting ----

void TECNativeMap::AddPaintLayer(TECMapPaintLayer* aLayer) {
    // Null and repeated layers are ignored. The list does not own what it holds: a layer must be
    // taken out with RemovePaintLayer before it is destroyed.
    if (!aLayer || std::find(fPaintLayers.begin(), fPaintLayers.end(), aLayer) != fPaintLayers.end())
        return;
    fPaintLayers.push_back(aLayer);
    Invalidate();
}

void TECNativeMap::RemovePaintLayer(TECMapPaintLayer* aLayer) {
    fPaintLayers.erase(std::remove(fPaintLayers.begin(), fPaintLayers.end(), aLayer), fPaintLayers.end());
    Invalidate();
}

void TECNativeMap::PaintTiles(QPainter& aPainter, const QRegion& aDirty) {
    const TTileServerInfo& info = fServer.TileServerInfo;
    const bool hasBase = fServer.HasTiles();
    // Smooth scaling is left out while the map moves. The repaint asked for when a drag or an
    // animation ends draws it smoothly again.
    const bool still = !fDragged && !fAnimation.Running();
    std::vector<TTileLayerPaint> overlays;
    for (int i = 0; i < fOverlays.Count(); ++i) {
        const TECOverlayTileLayer* layer = fOverlays.Item(i);
        if (!layer->Visible() || layer->Opacity() <= 0)
            continue;
        TTileLayerPaint overlay;
        overlay.Layer = layer->Id();
        overlay.MinZoom = layer->MinZoom();
        overlay.MaxZoom = layer->MaxZoom();
        overlay.Opacity = layer->Opacity();
        overlay.MarkOf = [this](const TTileKey& aKey) { return MarkOf(aKey); };
        overlay.Smooth = still;
        overlays.push_back(std::move(overlay));
    }
    TTileLayerPaint base;
    if (hasBase) {
        base.Layer = fBaseLayer;
        base.MinZoom = info.MinZoom;
        base.MaxZoom = info.MaxZoom;
        // The server's own error tile is used if it has one, otherwise the map's. Only the address
        // is kept, which is enough as both outlive this paint.
        base.ErrorTile = info.ErrorTile.isNull() ? &fErrorTile : &info.ErrorTile;
        base.MarkOf = [this](const TTileKey& aKey) { return MarkOf(aKey); };
        base.Smooth = still;
        base.Background = &cBackground;
    } else {
        fComposed.Clear();
    }
    const auto paintTiles = [&](const QRect& aArea) {
        for (TTileLayerPaint& overlay : overlays)
            overlay.Area = aArea;
        if (hasBase) {
            base.Area = aArea;
            // Receives the tiles fComposed has drawn with their overlays, so that the layer passes
            // after it leave them out and do not draw them twice. The set is local, so the Skip
            // pointers to it are cleared again before it goes.
            std::unordered_set<qint64> composed;
            fComposed.Paint(aPainter, fView, fMemory, base, overlays, composed);
            base.Skip = &composed;
            PaintTileLayer(aPainter, fView, fMemory, base);
            for (TTileLayerPaint& overlay : overlays) {
                overlay.Skip = &composed;
                PaintTileLayer(aPainter, fView, fMemory, overlay);
                overlay.Skip = nullptr;
            }
            base.Skip = nullptr;
        } else {
            for (const TTileLayerPaint& overlay : overlays)
                PaintTileLayer(aPainter, fView, fMemory, overlay);
        }
    };
    // A paint of a few separate parts (the squares of tiles that came in) draws its tiles part
    // by part, each clipped to its own rectangle: the raster engine copies a tile's rows
    // straight into a rectangle, but goes span by span through an outline of several, which
    // costs some four times as much a pixel. Each pixel is still drawn once. A fractional
    // pixel ratio could make neighbouring parts overlap by a device pixel and a turned view
    // would need the parts turned back: those, and a paint of many small parts, are drawn in
    // one go through the outline.
    const qreal ratio = aPainter.device() ? aPainter.device()->devicePixelRatio() : 1.0;
    const bool byPart = fView.RotationAngle() == 0 && ratio == std::floor(ratio) && aDirty.rectCount() > 1 &&
                        aDirty.rectCount() <= cMaxPaintParts;
    if (byPart) {
        for (const QRect& part : aDirty) {
            aPainter.save();
            // Intersecting keeps the clip the painter came with. Saving and restoring around each
            // part is needed, as otherwise the next part would be cut down to nothing by this one.
            aPainter.setClipRect(part, Qt::IntersectClip);
            paintTiles(part);
            aPainter.restore();
        }
    } else {
        paintTiles(QRect());
    }
}

// Paints the background where needed, then the tiles, then the paint layers in ZIndex order, all
// but the background in the turned coordinates. An inactive map shows the background alone.
void TECNativeMap::Render(QPainter& aPainter, const QRegion& aDirty) {
    View();
    const bool hasBase = fActive && fServer.HasTiles();
    // The base chart paints every pixel itself, unless there is none or a turned view is
    // allowed to leave its corners.
    if (!hasBase || (fView.RotationAngle() != 0 && !fDrawOversize))
        aPainter.fillRect(QRect(QPoint(0, 0), size()), cBackground);
    if (!fActive)
        return;
    aPainter.save();
    if (fView.RotationAngle() != 0) {
        const QPointF half(width() / 2.0, height() / 2.0);
        // Turns about the widget's middle: at 800 by 600 the point (400, 300) stays in place.
        aPainter.translate(half);
        aPainter.rotate(fView.RotationAngle());
        aPainter.translate(-half);
    }
    PaintTiles(aPainter, aDirty);
    // A copy is sorted, so fPaintLayers keeps the order of adding, which decides between equal
    // ZIndex values through the stable sort. It also lets a layer change the list while it paints.
    std::vector<TECMapPaintLayer*> layers = fPaintLayers;
    std::stable_sort(layers.begin(), layers.end(), [](const TECMapPaintLayer* a, const TECMapPaintLayer* b) {
        return a->ZIndex() < b->ZIndex();
    });
    for (TECMapPaintLayer* layer : layers) {
        aPainter.save();
        layer->PaintMap(aPainter, *this);
        aPainter.restore();
    }
    aPainter.restore();
}

void TECNativeMap::paintEvent(QPaintEvent* aEvent) {
    QPainter painter(this);
    Render(painter, aEvent->region());
}

QImage TECNativeMap::ScreenShot() {
    // At least one pixel, because a painter cannot work on an empty image. The picture shows the
    // tiles in memory at this moment and waits for none.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    Render(painter);
    return image;
}

// ---- interaction ----

void TECNativeMap::mousePressEvent(QMouseEvent* aEvent) {
    fPressed = true;
    fDragged = false;
    fPressButton = aEvent->button();
    fPressPos = fLastPos = aEvent->position();
    fVelocity = {};
    fMoveClock.start();
    if (fAnimation.Running())
        fAnimation.Stop(); // the user takes hold of a gliding map
    const TLatLng position = ControlToLatLng(aEvent->position());
    fMouseLatLng = position;
    if (OnMapMouseDown)
        OnMapMouseDown(this, position.Latitude, position.Longitude);
}

void TECNativeMap::mouseMoveEvent(QMouseEvent* aEvent) {
    View();
    const QPointF pos = aEvent->position();
    if (fPressed && fPressButton == Qt::LeftButton && fDraggingEnabled) {
        // The distance is the sum of both directions, so a move of 2 across and 1 down already
        // starts a drag. Smaller shakes of the hand still count as a click.
        if (!fDragged && (pos - fPressPos).manhattanLength() >= cDragThreshold)
            fDragged = true;
        if (fDragged) {
            const QPointF delta = pos - fLastPos;
            const qint64 elapsed = fMoveClock.restart();
            // Pixels per millisecond over the last step. Two events within the same millisecond
            // keep the earlier speed instead of dividing by zero.
            if (elapsed > 0)
                fVelocity = delta / static_cast<double>(elapsed);
            fView.PanByControlPixels(delta);
            ViewChanging(chMoved);
        }
    }
    fLastPos = pos;
    // Worked out after the pan, so the position reported fits the map as it now lies under the
    // mouse.
    const TLatLng position = ControlToLatLng(pos);
    fMouseLatLng = position;
    if (OnMapMouseMove)
        OnMapMouseMove(this, position.Latitude, position.Longitude);
}

void TECNativeMap::mouseReleaseEvent(QMouseEvent* aEvent) {
    // The release that ends a double click has no mousePressEvent before it, as Qt sends the
    // double click event in its place. It stops here and raises no second click.
    if (!fPressed)
        return;
    fPressed = false;
    const bool dragged = fDragged;
    fDragged = false;
    const TLatLng position = ControlToLatLng(aEvent->position());
    if (OnMapMouseUp)
        OnMapMouseUp(this, position.Latitude, position.Longitude);
    if (!dragged) {
        if (aEvent->button() == Qt::LeftButton && OnMapClick)
            OnMapClick(this, position.Latitude, position.Longitude);
        else if (aEvent->button() == Qt::RightButton && OnMapRightClick)
            OnMapRightClick(this, position.Latitude, position.Longitude);
        return;
    }
    const double speed = std::hypot(fVelocity.x(), fVelocity.y());
    // The glide needs more than 0.3 pixels per millisecond and a last move under 80 ms ago, so a
    // map held still before letting go stays put.
    if (fInertia && speed > 0.3 && fMoveClock.elapsed() < 80) {
        TECMapView target = fView;
        // Tried on a copy to find the goal: 300 ms at the last speed, so 1 pixel per millisecond
        // glides 300 pixels. The real view is moved by the animation.
        target.PanByControlPixels(fVelocity * 300.0);
        QPointF delta = target.CenterWorld() - fView.CenterWorld();
        delta.setX(delta.x() - std::round(delta.x())); // the short way across 180°
        fAnimation.Glide(fView, fView.CenterWorld() + delta);
    }
    ViewChanging(chNone); // the drag is over: the tiles it wants are looked at now
}

void TECNativeMap::mouseDoubleClickEvent(QMouseEvent* aEvent) {
    if (aEvent->button() != Qt::LeftButton || !fDoubleClickZoom)
        return;
    // Starts from the zoom a running animation is heading for, so a second double click on the way
    // from 10 to 11 leads to 12 and not to a value in between.
    const double target = std::round(fAnimation.TargetZoom(fView.ZoomF())) + 1;
    ZoomAroundControlPixel(aEvent->position(), target, fZoomAnimation);
}

void TECNativeMap::wheelEvent(QWheelEvent* aEvent) {
    if (!fMouseWheelZoom) {
        aEvent->ignore();
        return;
    }
    // A notch of a common wheel is 120, while fine wheels and touchpads send less. Three events of
    // 50 add up to 150: one step, with 30 kept. Downwards the signs follow, so -150 gives -1 and
    // keeps -30.
    fWheelRemainder += aEvent->angleDelta().y();
    const int steps = fWheelRemainder / 120;
    fWheelRemainder %= 120;
    if (steps == 0)
        return;
    const double target = std::round(fAnimation.TargetZoom(fView.ZoomF())) + steps;
    const QPointF pixel = fWheelOnMouse ? aEvent->position() : QPointF(width() / 2.0, height() / 2.0);
    ZoomAroundControlPixel(pixel, target, fZoomAnimation);
}

void TECNativeMap::keyPressEvent(QKeyEvent* aEvent) {
    View();
    const QPointF centre(width() / 2.0, height() / 2.0);
    switch (aEvent->key()) {
    case Qt::Key_Left:
        // Pans the content to the right, which brings what lies to the left into view. The other
        // arrow keys work the same way.
        fView.PanByControlPixels({cKeyPanPixels, 0});
        ViewChanging(chMoved);
        break;
    case Qt::Key_Right:
        fView.PanByControlPixels({-cKeyPanPixels, 0});
        ViewChanging(chMoved);
        break;
    case Qt::Key_Up:
        fView.PanByControlPixels({0, cKeyPanPixels});
        ViewChanging(chMoved);
        break;
    case Qt::Key_Down:
        fView.PanByControlPixels({0, -cKeyPanPixels});
        ViewChanging(chMoved);
        break;
    case Qt::Key_Plus:
    // On many keyboards the plus sign shares its key with the equals sign, so this zooms in
    // without shift.
    case Qt::Key_Equal:
        ZoomAroundControlPixel(centre, std::round(fAnimation.TargetZoom(fView.ZoomF())) + 1, fZoomAnimation);
        break;
    case Qt::Key_Minus:
        ZoomAroundControlPixel(centre, std::round(fAnimation.TargetZoom(fView.ZoomF())) - 1, fZoomAnimation);
        break;
    default:
        QWidget::keyPressEvent(aEvent);
    }
}

bool TECNativeMap::event(QEvent* aEvent) {
    if (aEvent->type() != QEvent::Gesture)
        return QWidget::event(aEvent);
    auto* gestures = static_cast<QGestureEvent*>(aEvent);
    auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture));
    if (!pinch)
        return QWidget::event(aEvent);
    const QPointF centre = mapFromGlobal(pinch->centerPoint().toPoint());
    const QPinchGesture::ChangeFlags changed = pinch->changeFlags();
    // The factor is the change since the last gesture event, and a zoom level doubles the scale:
    // factor 2 adds one level, 0.5 takes one off. Zero is kept out because its logarithm is
    // infinite. The fingers set the pace, so nothing is animated.
    if (fTouchZoom && (changed & QPinchGesture::ScaleFactorChanged) && pinch->scaleFactor() > 0)
        ZoomAroundControlPixel(centre, fView.ZoomF() + std::log2(pinch->scaleFactor()), false);
    if (fTouchRotate && (changed & QPinchGesture::RotationAngleChanged)) {
        fAnimation.Stop();
        // The gesture's angle counts from its start, so only the difference to the last event is
        // added: 12 after 10 turns the map by 2 more degrees.
        fView.SetRotationAngle(fView.RotationAngle() + pinch->rotationAngle() - pinch->lastRotationAngle());
        ViewChanging(chTurned);
    }
    gestures->accept(pinch);
    return true;
}
