#pragma once

// The map control: a slippy map in Web Mercator with 256-pixel tiles, drawn with QPainter.
//
// The view (centre, fractional zoom, rotation) changes at once and cheaply; what follows a
// change happens once per turn of the event loop: one repaint, one look at which tiles are
// wanted, and the view events. BeginUpdate/EndUpdate brackets hold back repaints until the
// outer end. Tiles come from 4 tile threads (memory → local tile cache → file cache →
// server); painting never waits for them and shows parents or children meanwhile.
//
// Events are raised only when assigned, on the main thread, Sender first. Tile failures
// reach OnErrorConnexion once per failed request, with the tile and its error code (777: no
// connection or no answer in time, an HTTP status as itself, 0: the answer was no picture).
//
// What the program draws on the map (shape groups) hooks in as paint layers: each is drawn
// after the tiles, in map pixels with the view already turned, lowest ZIndex first.

#include "uECCustomTileCache.h"
#include "uECGeofence.h"
#include "uECMapAnimation.h"
#include "uECMapView.h"
#include "uECObservers.h"
#include "uECProjection.h"
#include "uECRouting.h"
#include "uECTileCache.h"
#include "uECTileLayer.h"
#include "uECTileLoader.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TECNativeMap;
class TECGeofenceLayer;

class TECMapPaintLayer {
public:
    virtual ~TECMapPaintLayer() = default;
    virtual int ZIndex() const { return 0; }
    virtual void PaintMap(QPainter& aPainter, const TECNativeMap& aMap) = 0;
};

// The tile of a failed request, as OnErrorConnexion gets it.
struct TTileErrorInfo {
    int X = 0;
    int Y = 0;
    int Z = 0;
    int ErrorCode = 0;
    QString Layer; // name of the layer's tile server
};

class TECNativeMap : public QWidget {
    Q_OBJECT
public:
    using TMapEvent = std::function<void(TECNativeMap* Sender)>;
    using TMapPositionEvent = std::function<void(TECNativeMap* Sender, double aLatitude, double aLongitude)>;
    using TTileErrorEvent = std::function<void(const TTileErrorInfo* Sender)>;

    explicit TECNativeMap(QWidget* aParent = nullptr);
    ~TECNativeMap() override;

    // Activity: inactive, the map draws only its background and loads nothing.
    bool Active() const { return fActive; }
    void SetActive(bool aValue);
    QString Name() const { return objectName(); }
    void SetName(const QString& aName) { setObjectName(aName); }
    TTileThreads TileThreads() const { return fTileThreads; }
    void SetTileThreads(TTileThreads aValue);
    void ClearTileThreads(); // stops and joins the tile threads (before destruction)
    bool OnlyLocal() const { return fOnlyLocal; }
    void SetOnlyLocal(bool aValue);

    // View.
    int Zoom() const;
    void SetZoom(int aZoom); // around the centre
    double ZoomF() const { return fView.ZoomF(); }
    void SetZoomF(double aZoom);
    void ZoomAround(double aLatitude, double aLongitude, int aZoom);
    void AnimateZoomAround(double aLatitude, double aLongitude, double aZoom);
    int MinZoom() const { return fView.MinZoom(); }
    int MaxZoom() const { return fView.MaxZoom(); }
    void SetMinZoom(int aValue);
    void SetMaxZoom(int aValue);
    double Latitude() const { return fView.Latitude(); }
    double Longitude() const { return fView.Longitude(); }
    void setCenter(double aLatitude, double aLongitude);
    void AnimateCenter(double aLatitude, double aLongitude); // glides there, the short way round
    double RotationAngle() const { return fView.RotationAngle(); }
    void SetRotationAngle(double aDegrees); // animated when RotationAnimation is on
    void AnimateRotation(int aDegrees);     // the end is reported by the next OnChangeMapBounds
    bool RotationAnimation() const { return fRotationAnimation; }
    void SetRotationAnimation(bool aValue) { fRotationAnimation = aValue; }
    bool ZoomAnimation() const { return fZoomAnimation; }
    void SetZoomAnimation(bool aValue) { fZoomAnimation = aValue; }
    bool IsAnimating() const { return fAnimation.Running(); }
    bool DrawOversize() const { return fDrawOversize; }
    void SetDrawOversize(bool aValue);

    double NorthEastLatitude() const;
    double NorthEastLongitude() const;
    double SouthWestLatitude() const;
    double SouthWestLongitude() const;
    void fitBounds(double aNELat, double aNELng, double aSWLat, double aSWLng);
    void SetBoundingBox(double aNELat, double aNELng, double aSWLat, double aSWLng);
    void BoundingBox(double& aNELat, double& aNELng, double& aSWLat, double& aSWLng) const;

    // Projection: map pixels (north up) and, for what the user sees, the turned control.
    QPointF LatLngToXY(double aLatitude, double aLongitude) const {
        return View().LatLngToXY(aLatitude, aLongitude);
    }
    TLatLng XYToLatLng(double aX, double aY) const { return View().XYToLatLng(aX, aY); }
    QPointF MapToControl(const QPointF& aMapPixel) const { return View().MapToControl(aMapPixel); }
    QPointF ControlToMap(const QPointF& aControlPixel) const { return View().ControlToMap(aControlPixel); }
    TLatLng ControlToLatLng(const QPointF& aControlPixel) const;
    // The view at the control's current size (a hidden control gets no resize events).
    const TECMapView& View() const;

    // Batching and output.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return fUpdateCount > 0; }
    void Invalidate();                             // one repaint at the next turn of the event loop
    void InvalidateRegion(const QRegion& aRegion); // of that part only
    void Repaint() { Invalidate(); }
    void ReloadTiles();  // drops the shown tiles from memory and fetches them again
    QImage ScreenShot(); // the map as shown, from the tiles in memory; waits for no download
    // aDirty: the part being painted (a paint event's region), none for all of it.
    void Render(QPainter& aPainter, const QRegion& aDirty = QRegion());

    // Tile servers and layers.
    TTileServer TileServer() const { return fServer.Kind; }
    void SetTileServer(TTileServer aKind);
    // The base chart's server; fill TileServerInfo for tsOwnerDraw inside an update bracket.
    TNativeMapServer& NativeMapServer() { return fServer; }
    TTileServerInfo& TileServerInfo() { return fServer.TileServerInfo; }
    QString LocalCache() const { return fLocalCache; }
    void SetLocalCache(const QString& aFolder); // empty: no file cache
    int MaxDaysInCache() const { return fMaxDaysInCache; }
    void SetMaxDaysInCache(int aDays) { fMaxDaysInCache = aDays; }
    TMemoryTileCache& MemoryCache() { return fMemory; }
    int MemoryCacheSize() const { return fMemory.Capacity(); }
    void SetMemoryCacheSize(int aTiles) { fMemory.SetCapacity(aTiles); }
    void ClearCache() { fMemory.Clear(); } // any thread
    std::shared_ptr<TCustomTileCache> LocalTileCache() const { return fLocalTileCache; }
    void SetLocalTileCache(TCustomTileCache* aCache); // the map owns it from now on
    void SetLocalTileCache(std::shared_ptr<TCustomTileCache> aCache);
    QByteArray UserAgent() const { return fUserAgent; }
    void SetUserAgent(const QByteArray& aValue) {
        fUserAgent = aValue;
        if (fRouting) // route downloads say who asks as well
            fRouting->SetUserAgent(aValue);
    }
    bool PrechargingTiles() const { return fPrecharging; }
    void SetPrechargingTiles(bool aValue);
    TECOverlayTileLayer* AddOverlayTileLayer(TTileAddressCallback aCallback, const QString& aName,
                                             int aMaxZoom, int aMinZoom,
                                             TTileServer aKind = TTileServer::tsOSM);
    TECOverlayTileLayers& OverlayTileLayers() { return fOverlays; }
    void RemoveOverlayTileLayer(TECOverlayTileLayer* aLayer);
    int TilesPending() const;  // tiles wanted and not yet answered
    bool TilesSettled() const; // nothing pending and nothing waiting for the next look
    int BaseLayerId() const { return fBaseLayer; }

    // Interaction settings.
    bool MouseWheelZoom() const { return fMouseWheelZoom; }
    void SetMouseWheelZoom(bool aValue) { fMouseWheelZoom = aValue; }
    bool MouseWheelZoomOnMouse() const { return fWheelOnMouse; }
    void SetMouseWheelZoomOnMouse(bool aValue) { fWheelOnMouse = aValue; }
    bool DoubleClickZoom() const { return fDoubleClickZoom; }
    void SetDoubleClickZoom(bool aValue) { fDoubleClickZoom = aValue; }
    bool Dragging() const { return fDraggingEnabled; }
    void SetDragging(bool aValue) { fDraggingEnabled = aValue; }
    bool DragInertia() const { return fInertia; }
    void SetDragInertia(bool aValue) { fInertia = aValue; }
    bool TouchZoom() const { return fTouchZoom; }
    void SetTouchZoom(bool aValue) { fTouchZoom = aValue; }
    bool TouchRotate() const { return fTouchRotate; }
    void SetTouchRotate(bool aValue) { fTouchRotate = aValue; }
    int LongClickTime() const { return fLongClickTime; }
    void SetLongClickTime(int aMilliseconds) { fLongClickTime = aMilliseconds; }
    TLatLng MouseLatLng() const { return fMouseLatLng; }

    // Paint layers (shape groups and the like); not owned, remove before freeing.
    void AddPaintLayer(TECMapPaintLayer* aLayer);
    void RemovePaintLayer(TECMapPaintLayer* aLayer);

    // Route requests (the routing thread starts at the first use and ends with the map), the
    // map's observers (told of finished routes and of tile-server changes) and its circle
    // geofences (drawn under the paint layers added later).
    TECRouting& Routing();
    TNativeMapObservers& Observers() { return fObservers; }
    TECGeofences& Geofences() { return fGeofences; }

    TMapEvent OnChangeMapBounds;
    TMapEvent OnChangeMapZoom;
    TMapEvent OnMapMove;
    TMapEvent OnTilesTimeout;
    TMapPositionEvent OnMapMouseMove;
    TMapPositionEvent OnMapMouseDown;
    TMapPositionEvent OnMapMouseUp;
    TMapPositionEvent OnMapClick;
    TMapPositionEvent OnMapRightClick;
    TTileErrorEvent OnErrorConnexion;

signals:
    // After the view settled for this turn of the event loop (zoom, centre, turn or size).
    void ViewChanged();

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
    void wheelEvent(QWheelEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    bool event(QEvent* aEvent) override;

private:
    enum TChange : unsigned { chNone = 0, chMoved = 1, chZoomed = 2, chTurned = 4, chSized = 8 };
    struct TFailure {
        int Count = 0;
        bool Final = false; // no more tries until a reload or a change of source
        std::chrono::steady_clock::time_point RetryAt{};
        // A failed tile shows the error tile; "no tile here" the plain no-data fill; a tile
        // whose source is busy shows what a tile on its way shows, and is asked for again.
        TTileMark Mark = TTileMark::tmFailed;
    };

    void ViewChanging(unsigned aChange);
    void TurnEnd();
    void RaiseViewEvents();
    void UpdateWantedTiles();
    void EnsureLoader();
    void OnTileResults(std::vector<TTileResult>& aResults);
    void PaintTiles(QPainter& aPainter, const QRegion& aDirty); // of an active map
    std::shared_ptr<const TNativeMapServer> Snapshot(const TNativeMapServer& aServer) const;
    void ServerChanged();
    void ForgetFailures(int aLayer);
    TTileMark MarkOf(const TTileKey& aKey) const;
    void ApplyAnimationFrame(const TECMapView& aView);
    void AnimationFinished();
    void ZoomAroundControlPixel(const QPointF& aControlPixel, double aZoom, bool aAnimate);
    QString LayerName(int aLayer) const;

    mutable TECMapView fView;
    TECMapAnimation fAnimation;
    bool fActive = false;
    bool fOnlyLocal = false;
    TTileThreads fTileThreads = TTileThreads::ttFour;
    bool fRotationAnimation = false;
    bool fZoomAnimation = true;
    bool fDrawOversize = true;
    double fBoxNELat = cMaxMercatorLatitude, fBoxNELng = 180, fBoxSWLat = -cMaxMercatorLatitude,
           fBoxSWLng = -180;

    int fUpdateCount = 0;
    bool fRepaintHeld = false;
    bool fTurnEndPosted = false;
    unsigned fChanges = chNone;
    unsigned fChangesHeld = chNone; // collected while an animation runs

    TNativeMapServer fServer;
    int fBaseLayer = 0;
    int fNextLayer = 1;
    QString fLocalCache;
    int fMaxDaysInCache = 0;
    QByteArray fUserAgent;
    bool fPrecharging = false;
    TMemoryTileCache fMemory;
    std::shared_ptr<TCustomTileCache> fLocalTileCache;
    TECOverlayTileLayers fOverlays;
    std::unique_ptr<TTileLoader> fLoader;
    std::unordered_map<TTileKey, TFailure, TTileKeyHash> fFailures;
    std::unordered_set<TTileKey, TTileKeyHash> fRefresh; // fetched again past the file cache
    bool fServerDirty = false;
    QTimer fRetryTimer;
    QTimer fWantedTimer; // holds back tile looks while a drag runs
    QElapsedTimer fSinceWanted;
    QImage fErrorTile;
    TComposedTiles fComposed;
    std::vector<TECMapPaintLayer*> fPaintLayers;
    TNativeMapObservers fObservers;
    std::unique_ptr<TECRouting> fRouting; // after fObservers, which it tells
    TECGeofences fGeofences{this};
    std::unique_ptr<TECGeofenceLayer> fGeofenceLayer;

    bool fMouseWheelZoom = true;
    bool fWheelOnMouse = true;
    bool fDoubleClickZoom = true;
    bool fDraggingEnabled = true;
    bool fInertia = false;
    bool fTouchZoom = true;
    bool fTouchRotate = true;
    int fLongClickTime = 1500;
    TLatLng fMouseLatLng;
    int fWheelRemainder = 0;
    bool fPressed = false;
    bool fDragged = false;
    Qt::MouseButton fPressButton = Qt::NoButton;
    QPointF fPressPos, fLastPos;
    QPointF fVelocity; // control pixels per millisecond, for the inertia
    QElapsedTimer fMoveClock;
};
