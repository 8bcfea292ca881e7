#pragma once

// The map frame of the main window: it owns the map control, shows the base chart and its
// overlays (TChartSources), keeps and restores the view, zooms, centres (on the own ship with
// look-ahead), turns the map for the map-up modes and through the rotation dial, and handles
// tile errors (TTileErrorGuard). Exactly one exists, reachable as FrameMap.
//
// Life cycle: constructed hidden on the no-map page → Initialize (first show of the main
// window; still no map) → ShowMap during the delayed start-up → CloseQueryAsync, whose answer
// comes exactly once and is true only after the view has been stored.
//
// Main thread only. The frame shows no messages itself: questions go through OnNotifyAsk.

#include "uChartSources.h"
#include "uChartViewGlobals.h"
#include "uDM_NMEAEngine.h"
#include "uDateTime.h"
#include "uDialogTypes.h"
#include "uECMapShapes.h"
#include "uECNativeMap.h"
#include "uECNativeScaleMap.h"
#include "uFloatingFrames.h"
#include "uFrameFloatCustom.h"
#include "uInfoPane.h"
#include "uMapContext.h"
#include "uMapMeasure.h"
#include "uMapPopupMenu.h"
#include "uMarkerTypes.h"
#include "uPageTypes.h"
#include "uPropertyID.h"
#include "uShipMarker.h"
#include "uThreadPointsOnRoute.h"
#include "uTileErrorGuard.h"
#include "uUnitsAndFormats.h"
#include "uUpdateTypes.h"

#include <QAction>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

class QDial;
class QFrame;
class QKeyEvent;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QToolButton;
class QTabWidget;
class QLabel;
class QMenu;
class QVariantAnimation;
class TMapSettings;
class TCustomContentFrame;
class TECCluster;
class TFrameInfobox;
class TFrameInfoboxCustom;
class TFrameStatusbar;
class TAISListener_Map;
class TFrameMapLayers;
class TFrameMapWatch;
class TFrameMapAIS;
class TFrameMapBarometer;
class TFrameMapNotes;
class TFrameMapRoutes;
class TFrameMapTracks;
class TFrameMapRouteRequests;
class TFrameMapAdvisedRoutes;
class TRouteEditMode;
class TMapTool;
class TMapTools;
class TMapToolPlaceNote;
class TRoute;
class TContentFrameRoute;
class TFrameFloat_Terminal;
class TFrameSearchbar;
class TSearchResult;
class IAISListener;
class TSourceIDs;
class TCloseAnswer;
class TDlgHomePort;
class TNoteCollection;
class TFrameMapNotices;
class TFrameMapNautiloft;
class TNautiloft;
class TCatalogItem;
enum class TSensorKind : std::uint8_t;

// What the frame knows of the own ship: fed by the own-ship display. Setting it shows, hides
// and places the ship marker.
struct TOwnShipFix {
    bool Present = false;       // an own-ship object exists (its marker is made when shown)
    bool MarkerVisible = false; // the marker is shown (inside the chart)
    double Latitude = 0;
    double Longitude = 0;
    double CoG = 0;
    bool CoGKnown = false; // the course over ground has an origin
};

class TFrameMap : public QWidget {
    Q_OBJECT
public:
    using TMapCursorChangeEvent = std::function<void(QObject* Sender, double aLatitude, double aLongitude)>;
    using TMapUpDisplayEvent =
        std::function<void(QObject* Sender, TMapUpMode aMode, float aAngle, bool aEnabled)>;
    // A question for the notification bar; the callback gets the modal result (6 Yes).
    using TOnNotificationAskEvent = std::function<void(
        QObject* Sender, TMsgDlgType aNotificationType, const QString& aText,
        std::function<void(int aModalResult)> aOnResult, TAudioType aAudioType, const QString& aAudioFile)>;
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    // A message for the notification bar.
    using TOnNotificationEvent =
        std::function<void(QObject* Sender, TMsgDlgType aNotificationType, const QString& aText,
                           TAudioType aAudioType, const QString& aAudioFile, bool aAutoHide, int& aResult)>;
    using TShowInstrumentsEvent = std::function<void(QObject* Sender, int aInstrumentSet)>;

    static constexpr int cShowMapDelayMs = 5000;
    static constexpr int cModalYes = 6;

    explicit TFrameMap(QWidget* aOwner = nullptr);
    ~TFrameMap() override;

    void Initialize();
    // Whether the close asks the user about what is still running (a route sailed, a replay, the
    // anchor watch) or, for a stop the system asks for, stops it all without asking.
    enum class TCloseQuestions { cqAsk, cqNone };
    void CloseQueryAsync(std::function<void(bool)> aOnResult) {
        CloseQueryAsync(TCloseQuestions::cqAsk, std::move(aOnResult));
    }
    void CloseQueryAsync(TCloseQuestions aQuestions, std::function<void(bool)> aOnResult);
    // The close question for these warnings: one as a sentence, several as a list.
    static QString CloseQuestion(const QStringList& aWarnings);

    // Chart sources.
    void InitializeOverlays();
    bool SetTileServer(TOverlay* aOverlay);
    void ShowOverlay(TOverlay* aOverlay);
    void ShowOpenSeamap(bool aEnable);
    void ShowOpenStreetMap();
    void ShowZevro();
    void ShowSatellite();
    bool IsCurrentTileServer(const TOverlay* aOverlay) const {
        return fChartSources.IsCurrentTileServer(aOverlay);
    }
    TOverlay* GetCurrentTileServerOverlay() const { return fChartSources.GetCurrentTileServerOverlay(); }
    void UpdateBtnMapTypes(TOverlay* aOverlay);
    void imgMapTypesClick();
    void lbMapTypesItemClick(QListWidgetItem* aItem);
    void UpdateMapCopyright();
    void PrepareLocalCache();
    void SetMaxDaysInCache();
    bool ClearCache();
    void EnablePrechargingTiles();
    void ResetInitialize();
    void ResetFinalize();
    TChartSources& ChartSources() { return fChartSources; }
    TTileErrorGuard& TileErrors() { return fTileErrors; }
    // Asks whether a host answers on port 80; the answer on the main thread.
    std::function<void(const QString& aHost, std::function<void(bool)>)> CheckHostAsync;

    // Showing and the view.
    void ShowMap(bool aDelayed);
    void HideMap();
    void DoShowMap();
    void MapActivate() { Map->SetActive(true); }
    void MapDeactivate() { Map->SetActive(false); }
    bool MapShown() const;
    QRectF MapBounds() const;
    bool InMapBounds(double aLat, double aLng) const;
    void RestoreView(TMapSettings* aMapSettings);
    void StoreView(TMapSettings* aMapSettings);

    void Zoom(int aLevel);
    void ZoomIn() { Zoom(Map->Zoom() + 1); }
    void ZoomOut() { Zoom(Map->Zoom() - 1); }
    void ZoomTo(int aZoom) { Zoom(aZoom); }
    void UpdateZoomInfo();

    bool MapCenter(double aLat, double aLng);
    void MapCenterOnMap(double aLat, double aLng);
    void MapReCenter();
    void SetKeepCentered();
    void SetOwnShipFix(const TOwnShipFix& aFix);
    const TOwnShipFix& OwnShipFix() const { return fShipFix; }
    void LocateOnMap(double aLat, double aLng);
    void LocateMarker(TECShapeMarker* aMarker);
    static bool HasPosition(const TECShape* aShape);

    TMapUpMode MapUpMode() const { return fMapUpMode; }
    void SetMapUpMode(TMapUpMode Value, bool aInitialize = false);
    void CycleMapUpMode();
    bool CanUseCourseUp() const;
    void NotifyMapUpDisplay(double aRotationAngle);
    void MapRotate(double aValue, bool aAnimate);
    void ShowRotateMapDial();
    void DoDialChange_Map();
    void DoDialDblClick_Map();

    void MapRefresh(const QString& aSource, bool aForced);
    void MoveMouseTo(double aLat, double aLng);
    double DiagonalDistanceMapKM() const { return fDiagonalDistanceMapKM; }
    bool IsAnimating() const { return fIsAnimating; }

    // Shape groups. A group is made on first use by name; these z-orders are set, every other
    // group keeps the default.
    static constexpr int cMeasureZIndex = TMapMeasure::cGroupZIndex;
    static constexpr int cMapPointersZIndex = 0x7FFFFFFE;
    static constexpr int cNoticesZIndex = 0x7FFFFFFD;
    TECMapShapes& Shapes() { return *fShapes; }
    TECShapes* ShapesGroup(const QString& aName) { return fShapes->Group(aName); }

    // The own ship and the map pointers.
    TShipMarker& ShipMarker() { return *fShip; }
    void ShipShow() { fShip->ShipShow(); }
    void ShipHide() { fShip->ShipHide(); }
    bool ShipVisible() const { return fShip->ShipVisible(); }
    // A new fix: marker and vector move, the AIS targets learn the ship's position, the chart
    // turns in course-up and re-centres. Speed and course to steer are not used here.
    void UpdateBoatPosition(double aLat, double aLng, double aSoG, double aCoG, double aCtS);
    bool TryGetShipPosition(double& aLat, double& aLng) const {
        return fShip->TryGetShipPosition(aLat, aLng);
    }
    // One fix of the own ship (uFrameMap_Fix.cpp): outside the chart only the ship is hidden;
    // inside, the marker moves, the course-up choice is announced when it changed, every
    // active track gets the point, OnFixDispatched follows and the fix is plotted.
    void GPSChange(TDateTime aDateTime, double aLat, double aLng, double aSoG, double aCoG, double aCtS);
    using TFixEvent = std::function<void(TDateTime aDateTime, double aLat, double aLng, double aSoG,
                                         double aCoG, double aCtS)>;
    // For the track page and the floating frames that follow the ship, in their order.
    TFixEvent OnFixDispatched;
    int FixCount() const { return fFixCount; } // fixes handed to GPSChange
    void NMEAEngineStateChange(TEngineStates aStates);
    void ReceiveThreadState(int aSourceID, TReadingThreadState aState);
    void SensorChanged(TSensorKind aKind);
    void DeviceRemoval(const TSourceIDs& aIDs);
    // The mini barometer's warning: set when a weather station goes, cleared by new samples.
    bool BarometerWarning() const { return fBarometerWarning; }
    std::function<void(bool aWarning)> OnBarometerWarningChanged;
    void Ship_Rotate(double aAngle);
    void ShowRotateShipDial();
    void DoDialChange_Ship();
    void DoDialDblClick_Ship();
    void SetPlotFixes(bool aValue);
    bool PlotFixes() const { return fPlotFixes; }
    void PlotFix(double aLat, double aLng);
    int PlottedFixes() const;
    // Writes the changed active routes and tracks; from another thread it is queued to the
    // main thread, where they are changed.
    void Save();
    // Made again should a clear of all groups have taken them.
    TECShapePOI* MapPointer();
    TECShapeMarker* MapTarget();
    void ShowMapPointer(double aLat, double aLng);
    void HideMapPointer();
    void ShowMapTarget(double aLat, double aLng);
    void HideMapTarget();
    // The route editor's shadow line with the target at its far end (uFrameMap_Ship.cpp).
    void ShowShadowLineAndTarget();
    void HideShadowLineAndTarget();

    // The ship's look and vector as the ship settings say, and what the typed command shows of
    // it (uFrameMap_Ship.cpp).
    TECShapeMarker* ShipCreate(double aLat, double aLng, std::int16_t aAngle) {
        return fShip->ShipCreate(aLat, aLng, aAngle);
    }
    void VectorShow() { fShip->VectorShow(); }
    void VectorHide() { fShip->VectorHide(); }
    void ShowHideVector() { fShip->ShowHideVector(); }
    void UpdateVector(double aCourse) { fShip->UpdateVector(aCourse); }
    void UpdateVectorLength() { fShip->UpdateVectorLength(); }
    void UpdateVectorAppearance() { fShip->UpdateVectorAppearance(); }
    void UpdateBoatAppearance() { fShip->UpdateBoatAppearance(); }
    // UpdateBoatPosition with the last fix stored in the ship settings.
    void UpdateLastBoatPosition();
    // A message box with the marker's name, position and angle; nothing without a marker.
    void Ship_Info();
    // A device that arrives changes nothing on the map.
    void DeviceArrival(TNMEASource*, TDeviceArrivalState) {}

    // Following a navigation track and recording a trip: the flag is set or cleared first, then
    // the event is raised (when assigned). Recording also refreshes the trip-record button.
    void TrackingBegin();
    void TrackingEnd();
    void RecordingBegin();
    void RecordingEnd();
    bool IsTracking() const { return fIsTracking; }
    bool IsRecording() const { return fIsRecording; }
    TNotifyEvent OnBeforeTracking;
    TNotifyEvent OnAfterTracking;
    TNotifyEvent OnBeforeRecording;
    TNotifyEvent OnAfterRecording;
    // The trip-record button stands only while the ship is visible, no trip is recorded and no
    // track or track-playback page is open; the button bar on the right then takes the height
    // of its visible buttons.
    void UpdateTripRecordControl();
    void SetRectButtonsRightHeight();
    void btnTripRecordClick();
    // The anchor watch, man overboard and the trip recorder (uFrameMapWatch).
    TFrameMapWatch& Watch() { return *fWatch; }
    // The AIS target list and cards (uFrameMapAIS).
    TFrameMapAIS& AIS() { return *fAIS; }
    // The control-bar barometer and its dial window.
    TFrameMapBarometer& BarometerView() { return *fBarometerView; }
    // The note collections on the chart and the note-collection window (uFrameMapNotes).
    TFrameMapNotes& Notes() { return *fNotes; }
    QWidget* rectButtonsRight = nullptr;
    QToolButton* btnTripRecord = nullptr;
    // The outline of the chart's bounds in "_boundingrectangles"; false removes it.
    void ShowMapBounds(bool aValue);
    TECShapeLine* MapBoundingShape() const;

    // Routes on the chart (uFrameMapRoutes.h), new routes and their determination
    // (uFrameMapRouteRequests.h) and editing a route on its line (uRouteEditMode.h).
    TFrameMapRoutes& Routes() { return *fRoutes; }
    // Tracks on the chart and the page of a route being sailed (uFrameMapTracks.h).
    TFrameMapTracks& Tracks() { return *fTracks; }
    TFrameMapRouteRequests& RouteRequests() { return *fRouteRequests; }
    TRouteEditMode& RouteEdit() { return *fRouteEdit; }
    // The version 2 planner's route alternatives and their chooser (uFrameMapAdvisedRoutes.h).
    TFrameMapAdvisedRoutes& AdvisedRoutes() { return *fAdvisedRoutesView; }
    // Panels of the window stand over the top of the map area down to aBottom (in the map
    // controls' coordinates; 0 when none): what the frame floats over the chart stays below.
    void SetCoveredTop(int aBottom);
    int CoveredTop() const { return fCoveredTop; }
    void DisplayRouteAsync(TRoute* aRoute, std::function<void(TContentFrameRoute* aFrame)> aOnDone);
    void PreviewRoute(TRoute* aPrevious, TRoute* aRoute);
    void AddRoute();
    void AddRouteHomePort();

    // The data layers: loading, clearing, hiding and the marker handlers (uFrameMapLayers.h).
    TFrameMapLayers& DataLayers() { return *fDataLayers; }

    // The scale bar and the measuring tool.
    TECNativeScaleMap& ScaleMap() { return fScaleMap; }
    void DoNotifyScale(TECNativeScaleMap* Sender);
    TMapMeasure& MapMeasure() { return fMapMeasure; }
    bool Measuring() const;
    void actMeasureDistanceExecute();
    // What the mouse and keys do on the chart (uMapTools.h): one tool at a time.
    TMapTools& MapTools() { return *fMapTools; }
    TMapTool* RouteEditTool() const { return fRouteEditTool; }
    TMapTool* MeasureTool() const { return fMeasureTool; }
    TMapToolPlaceNote* PlaceNoteTool() const { return fPlaceNoteTool; }
    TMapTool* ChooseAlternativeTool() const { return fChooseAlternativeTool; }

    // Route results of the map's routing engine reach the route post-processing through this
    // observer; its add, change and error all go to OnRouteRequestResult.
    TNativeMapObserver& RequestObserver() { return fRequestObserver; }
    std::function<void(TECThreadDataRoute* aData)> OnRouteRequestResult;
    // The AIS targets on the map: a listener subscribed to the AIS manager while the frame
    // holds it (nil unsubscribes).
    void SetAISListener_Map(std::shared_ptr<IAISListener> aListener);
    IAISListener* AISListener_Map() const { return fAISListener_Map.get(); }
    // The AIS targets on the chart (made with the frame); null when another listener was set.
    TAISListener_Map* AISMarkers() const { return fAISMarkers; }
    // Copies the display options of the AIS settings to the AIS markers and redraws them.
    void ApplyAISSettings();

    // Info boxes over the chart (one at a time, made by class from the marker's layer kind).
    // The class for a layer kind: null shows no box (AIS targets). Notices register theirs.
    using TInfoboxMaker = std::function<TFrameInfoboxCustom*(QWidget* aOwner)>;
    void RegisterInfoboxClass(TGroupType aGroupType, std::type_index aClass, TInfoboxMaker aMaker);
    TFrameInfoboxCustom* InfoboxFactory(std::type_index aClass, const TInfoboxMaker& aMaker);
    void InfoboxShow(const std::shared_ptr<TECShape>& aItem);
    void InfoboxShow(const TECShapeArray& aItems);
    void InfoboxHide();
    TFrameInfoboxCustom* Infobox() const { return fInfobox; }
    // Marker events of the info box (more, inspect, route), bound by the marker parts.
    std::function<void(TObject* Sender, TECShape* aShape)> OnMarkerDblClick;
    std::function<void(TObject* Sender, TECShapeMarker* aMarker)> OnMarkerInspect;
    std::function<void(TObject* Sender, TECShapeMarker* aMarker)> OnRouteFromInfobox;
    // A route is being determined (route requests then wait).
    std::function<bool()> RouteRequestRunning;

    // Notifications and questions, relayed to the main window's notification bar.
    void Notify(TMsgDlgType aNotificationType, const QString& aText, TAudioType aAudioType,
                const QString& aAudioFile, bool aAutoHide, int& aResult);
    void Notify(TMsgDlgType aNotificationType, const QString& aText, TAudioType aAudioType,
                const QString& aAudioFile);
    void Notify(const QString& aText);
    void Notify(TMsgDlgType aNotificationType, const QString& aText, bool aAutoHide);
    void NotifyAsk(TMsgDlgType aNotificationType, const QString& aText, std::function<void(int)> aOnResult,
                   TAudioType aAudioType = TAudioType::atNone, const QString& aAudioFile = QString());
    void DoNotify(TObject* Sender, TMsgDlgType aNotificationType, const QString& aText, TAudioType aAudioType,
                  const QString& aAudioFile, bool aAutoHide, int& aResult);
    void DoNotifyAsk(TObject* Sender, TMsgDlgType aNotificationType, const QString& aText,
                     std::function<void(int)> aOnResult, TAudioType aAudioType, const QString& aAudioFile);

    // The marker status bar in the bottom control strip.
    void StatusbarShow(const std::shared_ptr<TECShape>& aItem);
    void StatusbarHide();
    void StatusbarPositionUpdate();
    TFrameStatusbar* Statusbar() const { return fStatusbar; }
    bool StatusbarCanDisplay() const { return fStatusbarCanDisplay; }
    // The short description under the marker's name (the marker layers install theirs).
    static QString MarkerShortDescription(const TECShapeMarker* aMarker);

    // Floating windows over the chart (uFloatingFrames.h); the frame forwards.
    static constexpr int cCloseFloatingFrameMs = TFloatingFrames::cCloseFloatingFrameMs;
    static void RegisterFloatFrameClass(std::type_index aClass, TFloatFrameClass aInfo) {
        TFloatingFrames::RegisterFloatFrameClass(aClass, std::move(aInfo));
    }
    template <typename T> T* FrameFloatFactory() { return fFloatingFrames->FrameFloatFactory<T>(); }
    TFloatingFrames& FloatingFrames() { return *fFloatingFrames; }
    // The output window of typed commands: the open one, or a new one below the search bar
    // (or where it stands, before it is made) with its width (uFrameMap_Terminal.cpp).
    TFrameFloat_Terminal* GetTerminal();
    void timerCloseFloatingFrameTimer() { fFloatingFrames->timerCloseFloatingFrameTimer(); }
    void RePositionFloatFrame(TFrameFloatCustom* aFrame) { fFloatingFrames->RePositionFloatFrame(aFrame); }
    void PositionFloatFrame(TFrameFloatCustom* aFrame) { fFloatingFrames->PositionFloatFrame(aFrame); }
    void PositionFloatFrame(TFrameFloatCustom* aFrame, double aLat, double aLng, double aOffsetX = 0,
                            double aOffsetY = 0) {
        fFloatingFrames->PositionFloatFrame(aFrame, aLat, aLng, aOffsetX, aOffsetY);
    }
    void PositionFloatFrame(TFrameFloatCustom* aFrame, const TECCluster* aCluster) {
        fFloatingFrames->PositionFloatFrame(aFrame, aCluster);
    }
    void PositionFloatFrame(TFrameFloatCustom* aFrame, const TECShape* aShape) {
        fFloatingFrames->PositionFloatFrame(aFrame, aShape);
    }
    void PositionFloatFrameXY(TFrameFloatCustom* aFrame, double aX, double aY) {
        fFloatingFrames->PositionFloatFrameXY(aFrame, aX, aY);
    }
    void PositionBottomCentre(TFrameFloatCustom* aFrame) { fFloatingFrames->PositionBottomCentre(aFrame); }
    void RepositionMapAttachedFrames();
    TFrameFloatCustom* FloatingFrame() const { return fFloatingFrames->FloatingFrame(); }

    // The info pane beside the chart and its pages (uInfoPane.h); the frame forwards.
    TInfoPane& InfoPane() { return *fInfoPane; }
    const TInfoPane& InfoPane() const { return *fInfoPane; }
    static constexpr int cTabStripWidth = TInfoPane::cTabStripWidth;
    static constexpr int cInfoPaneAnimationMs = TInfoPane::cInfoPaneAnimationMs;
    TShowInstrumentsEvent OnShowInstruments;
    // Drop distances of an attachable window from its map position, in pixels.
    static constexpr int cAttachDistance = TFloatingFrames::cAttachDistance;
    static constexpr int cDetachDistance = TFloatingFrames::cDetachDistance;
    QWidget* AddPage(TCustomContentFrame* aFrame, const QString& aCaption) {
        return fInfoPane->AddPage(aFrame, aCaption);
    }
    void ShowInfoPane(bool aShow, bool aPermanent, bool aAnimate, std::function<void()> aOnComplete) {
        fInfoPane->ShowInfoPane(aShow, aPermanent, aAnimate, std::move(aOnComplete));
    }
    void DoHideInfoPane(TObject* Sender) { fInfoPane->DoHideInfoPane(Sender); }
    TPageType PageType(QWidget* aPage) const { return fInfoPane->PageType(aPage); }
    TCustomContentFrame* GetContentFrame(QWidget* aPage) const { return fInfoPane->GetContentFrame(aPage); }
    TCustomContentFrame* GetContentFrame(int aPageIndex) const {
        return fInfoPane->GetContentFrame(aPageIndex);
    }
    TCustomContentFrame* GetContentFrame(TPageType aType) const { return fInfoPane->GetContentFrame(aType); }
    QWidget* PageByMarker(const TECShapeMarker* aMarker) const { return fInfoPane->PageByMarker(aMarker); }
    QWidget* PageByFrame(const TCustomContentFrame* aFrame) const { return fInfoPane->PageByFrame(aFrame); }
    QWidget* PageByType(TPageType aType) const { return fInfoPane->PageByType(aType); }
    bool PageExists(TPageType aType) const { return fInfoPane->PageExists(aType); }
    bool IsPageClosing(QWidget* aPage) const { return fInfoPane->IsPageClosing(aPage); }
    void ClosePage(QWidget* aPage, bool aDeferred) { fInfoPane->ClosePage(aPage, aDeferred); }
    void ConflictingPagesClosedAsync(std::function<void(bool)> aOnResult) {
        fInfoPane->ConflictingPagesClosedAsync(std::move(aOnResult));
    }
    void ChangePage() { fInfoPane->ChangePage(); }
    void PageControlBeforeClosePage(int aIndex) { fInfoPane->PageControlBeforeClosePage(aIndex); }
    void PageControlClick() { fInfoPane->PageControlClick(); }
    void itemCloseTabClick() { fInfoPane->itemCloseTabClick(); }
    void itemCloseOtherTabsClick() { fInfoPane->itemCloseOtherTabsClick(); }
    int PaneWidthOf(TMapModus aMode) const { return fInfoPane->PaneWidthOf(aMode); }
    bool InfoPaneVisible() const { return fInfoPane->InfoPaneVisible(); }
    bool InfoPaneCollapsed() const { return fInfoPane->InfoPaneCollapsed(); }
    bool InfoPaneAnimating() const { return fInfoPane->InfoPaneAnimating(); }
    int PageCount() const { return fInfoPane->PageCount(); }
    QWidget* ActivePage() const { return fInfoPane->ActivePage(); }
    QString LogActivePage() const { return fInfoPane->LogActivePage(); }
    void SetSplitterMinSize(int aValue) { fInfoPane->SetSplitterMinSize(aValue); }

    // A marker's details page (uFrameMap_Details.cpp): opened once per marker, an open one is
    // made active again. Markers whose kind has no panel get none.
    void DisplayDetails(TECShapeMarker* aMarker);
    // The search bar at the top left (uFrameMap_Search.cpp); typed commands go to OnRunCommand.
    TFrameSearchbar* SearchBar() const { return fSearchBar; }
    void ResizeSearchbar();
    void EmptySearchbar();
    void actShowSearchbarExecute();
    void StoreSearchHistory();
    void DisplayDetails(TSearchResult& aSearchResult);
    std::function<void(const QString& aCommand)> OnRunCommand;
    TNotifyEvent OnSearchbarResized;
    // Tab colours by page type, and a marker page's picture.
    void SetPageAttributes(QWidget* aPage);
    // The route button of a marker's details page goes where the info box's does.
    void DoRouteClick(TObject* Sender, TECShapeMarker* aMarker);

    // The form.
    QStackedWidget* tcMain = nullptr;
    QWidget* tiMain = nullptr;
    QWidget* tiNoMap = nullptr;
    QWidget* layoutMain = nullptr;
    QWidget* layoutMapControls = nullptr;
    QWidget* layoutMap = nullptr;
    TECNativeMap* Map = nullptr;
    QLabel* lblCopyrightMap = nullptr;
    QToolButton* imgMapTypes = nullptr;
    QToolButton* sbZoomIn = nullptr;
    QToolButton* sbZoomOut = nullptr;
    QLabel* txtZoomLevel = nullptr;
    QWidget* layoutDial = nullptr;
    QDial* arcDial = nullptr;
    QLabel* lblDialValue = nullptr;
    QLabel* lblDialSource = nullptr;
    QFrame* popupMapTypes = nullptr;
    QListWidget* lbMapTypes = nullptr;
    QTimer timerShowMap;
    QAction* actRefreshMap = nullptr;
    QAction* actRefreshMapForced = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actZoomOut = nullptr;
    QAction* actMeasureDistance = nullptr;
    QWidget* layoutScale = nullptr;
    QFrame* rectScale = nullptr;
    QFrame* lineLeft = nullptr;
    QFrame* lineRightNM = nullptr;
    QFrame* lineRightKM = nullptr;
    QLabel* lblScaleNM = nullptr;
    QLabel* lblScaleKM = nullptr;
    QToolButton* btnMeasureDistance = nullptr;

    TMapCursorChangeEvent OnMapCursorChange;
    TNotifyEvent OnMapMove;
    TMapUpDisplayEvent OnMapUpDisplayChanged;
    TOnNotificationEvent OnNotify;
    TOnNotificationAskEvent OnNotifyAsk;
    TNotifyEvent OnAfterLoadOverlays;
    TNotifyEvent OnShipVisibilityChanged;

    // The controls over the chart (uFrameMap_Controls.cpp): the bottom strip (scale bar and the
    // button strip), the right column (zoom and the button bar) and the rotation dial, laid
    // out on every resize of the map area; the strips take the size of their visible buttons.
    void ResizeControlsOnMap();
    void SetRectButtonsWidth();
    // After ship, engine or chart-source changes: the trip-record button, the watch buttons (only
    // with a ship), the map-up display with the present rotation, the map-type button (only with
    // a choice: more than one chart, or any detail layer), then the strips measured again.
    void SetButtons();
    void actMoreExecute();
    bool MoreInfoOpen() const;
    QWidget* layoutControls = nullptr;
    QWidget* rectButtons = nullptr;
    QToolButton* btnMore = nullptr;
    QToolButton* btnNotes = nullptr;
    QToolButton* btnAnchorWatch = nullptr;
    QToolButton* btnMoB = nullptr;
    QWidget* layoutRight = nullptr;
    QWidget* rectZoom = nullptr;
    QWidget* rectMoreInfo = nullptr;
    QVariantAnimation* aniMoreInfo = nullptr;
    QAction* actTakeNote = nullptr;
    QAction* actShowSearchbar = nullptr;
    QAction* actStartMoB = nullptr;
    QAction* actShowNotes = nullptr;
    QAction* actMore = nullptr;
    QAction* actRouteDestination = nullptr;
    QAction* actStartAnchorwatch = nullptr;
    QAction* actRouteEditEnd = nullptr;
    QAction* actRouteNew = nullptr;
    // The search bar's width follows the map area (the search bar registers itself).
    std::function<void(QObject* Sender, double aWidth)> OnControlsWidthChanged;

    // Language, units and scale (uFrameMap_Controls.cpp).
    void UpdateLanguage();
    void UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats);
    void DoRequestUnitsAndFormats(TObject* Sender, TUnitsAndFormatsRec& aRec) {
        TFloatingFrames::DoRequestUnitsAndFormats(Sender, aRec);
    }
    void UpdateScale(float aValue);
    void SetMouseWheelZoom(bool aValue);
    // The system the scale computer and the measuring tool follow.
    TMeasureSystem ScaleSystem() const { return fScaleSystem; }

    // The popup menu of the chart (uMapPopupMenu.h).
    TMapPopupMenu& PopupMenu() { return *fPopupMenu; }
    void ShowPopupMenu(QMenu* aMenu, double aLat, double aLng, QObject* aTagObject);
    void MapMapRightClick(double aLat, double aLng);
    const TMapPopupContext& MapPopupContext() const { return fMapPopupContext; }
    void popupMapPopup();
    void itemCopyPositionToClipboardClick();
    void itemSetHomePortClick();
    // The open home-port dialog (null when none is open).
    TDlgHomePort* HomePortDialog() const;
    // The route of the active page has an editable line (the route editing sets it).
    std::function<bool()> ActiveRouteEditable;
    // A new item for a user layer at the popup's position (the notes part binds it).
    std::function<void(TNoteCollection* aLayer, double aLat, double aLng)> OnNewUserLayerItem;

    // The page kinds (uPageTypes.h): the feature folders fill in their row.
    TPageTypes& PageTypes() { return fInfoPane->PageTypes(); }
    QWidget* PageBySubject(TPageType aType, const void* aSubject) const {
        return fInfoPane->PageBySubject(aType, aSubject);
    }
    template <typename T> T* GetContentFrameAs(TPageType aType) const {
        return fInfoPane->GetContentFrameAs<T>(aType);
    }
    void CanClosePageAsync(QWidget* aPage, bool aForce, std::function<void(bool)> aOnResult) {
        fInfoPane->CanClosePageAsync(aPage, aForce, std::move(aOnResult));
    }

    // The windows and work that the program's close asks about, stops and cleans up, in the
    // order added (uFrameMap_Close.cpp).
    using TCloseHook = TMapCloseHook;
    void AddCloseHook(TCloseHook aHook);
    // Points-on-route scans started from the map: terminated and waited for at close.
    void AddPointsOnRouteThread(std::unique_ptr<TGetPointsOnRouteThread> aThread);
    int PointsOnRouteThreadCount() const { return static_cast<int>(fGetPointsOnRouteThreads.size()); }
    std::function<void()> OnStoreSearchHistory;

    // The notices to mariners on the chart and in the info pane (uFrameMapNotices.h).
    TFrameMapNotices& MapNotices() { return *fNotices; }
    void DisplayNotices();
    void DisplayNoticesAndMarkers();
    void DisplayNoticeMarkers();
    void HideNoticeMarkers();
    TECShapeMarker* NoticeMarkerByHash(const QString& aHashMD5) const;
    void UpdateNoticeConsumers();
    void InitializeUpdate(TUpdateType aUpdateType);
    void UpdateProgress(const QString& aMsg, TUpdateType aUpdateType, bool aLastMsg);
    void FinalizeUpdate(TUpdateType aUpdateType);
    // The webshop products on the chart (uFrameMapNautiloft.h).
    TFrameMapNautiloft& MapNautiloft() { return *fNautiloftItems; }
    // What a chart feature is made with (uMapContext.h): the map, the shapes, the info pane,
    // the floating windows and the frame's notify, centring and covered-top hooks.
    TMapContext MapContext();
    void SetNautiloft(TNautiloft* aValue);
    void NLF_ShowCatalogItem(TCatalogItem* aItem);
    void NLF_HideCatalogItem(TCatalogItem* aItem);
    void NLF_HideCatalogItems();
    // A changed cruising speed reaches the open route page.
    void UpdateNominalSpeed();
    // The open route page and then the open track page list their points along the route
    // again (a changed corridor, pictures of locks and bridges assessed anew).
    void UpdatePointsOnRoute();

    // The settings the chart shows (the ship's look and vector, keep-centred, the cache, the
    // mouse wheel, units and formats, chart sources, route services, AIS, notices, the
    // cruising speed): the frame hears them from the settings tree itself.
    void SettingChanged(TObject* Sender, TPropID aProperty);

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void CreateInfoPane();
    void CreateMapTools();
    void CreateFeatureTools();
    void UpdateMarkerPagePictures();

    // Hooks the info box's buttons to the frame's events and sets what every kind of box shows;
    // returns the box as the full info box when it is one, else nullptr.
    TFrameInfobox* WireInfobox();

    TFrameInfoboxCustom* fInfobox = nullptr;
    std::type_index fInfoboxClass = typeid(void);
    std::map<TGroupType, std::pair<std::type_index, TInfoboxMaker>> fInfoboxClasses;
    TFrameStatusbar* fStatusbar = nullptr;
    bool fStatusbarCanDisplay = false;
    std::unique_ptr<TFloatingFrames> fFloatingFrames;
    TInfoPane* fInfoPane = nullptr; // a child object of the frame
    void CreateAISMarkers();
    void CreateControls();
    void CreateActions();
    void BindMapEvents();
    void PlaceControls();
    void DoForceCloseAndFinish(std::shared_ptr<TCloseAnswer> aAnswer);
    void DoCleanupAndFinish(std::shared_ptr<TCloseAnswer> aAnswer);
    void ForceCloseStep(std::shared_ptr<TCloseAnswer> aAnswer, std::vector<TPageType> aOrder,
                        std::size_t aIndex);
    void CreateControlStrip();
    void CreateMoreActions();
    std::unique_ptr<TMapPopupMenu> fPopupMenu;
    TMapPopupContext fMapPopupContext;
    std::vector<TCloseHook> fCloseHooks;
    std::vector<std::unique_ptr<TGetPointsOnRouteThread>> fGetPointsOnRouteThreads;
    TMeasureSystem fScaleSystem = TMeasureSystem::msNautical;
    QPointer<QWidget> fHomePortDialog;
    void SetKeepCenteredOff();
    bool ShipInView() const;

    void MapMapMouseDown(double aLat, double aLng);
    void MapMapMouseUp(double aLat, double aLng);
    bool MapKeyPan(const QKeyEvent& aKey);
    void KeepInViewAfterResize();
    void MapMapMouseMove(double aLat, double aLng);
    void MapChangeMapBounds();
    void MapChangeMapZoom();
    void MapMapClick(double aLat, double aLng);
    void CreateMapPointers();
    void CreateScaleBar();
    void CreateDataLayers();
    void PlaceDataLayerControls();
    void CreateRightButtons();
    void PlaceRightButtons();

    QFrame* fScaleBase = nullptr; // the scale bar's base line
    std::unique_ptr<TECMapShapes> fShapes;
    std::unique_ptr<TShipMarker> fShip;
    std::weak_ptr<TECShape> fMapPointer;
    std::weak_ptr<TECShape> fMapTarget;
    std::weak_ptr<TECShape> fMapBoundingShape;
    TECNativeScaleMap fScaleMap;
    TMapMeasure fMapMeasure{true};
    TNativeMapObserver fRequestObserver;
    std::shared_ptr<IAISListener> fAISListener_Map;
    TAISListener_Map* fAISMarkers = nullptr; // owned through fAISListener_Map
    TChartSources fChartSources;
    TTileErrorGuard fTileErrors;
    TMapUpMode fMapUpMode = TMapUpMode::mumNorthUp;
    bool fMapUpDisplayEnabled = false;
    double fDiagonalDistanceMapKM = 0;
    bool fIsAnimating = false;
    int fPopupGeneration = 0;
    bool fMouseDown = false;
    QSize fLastMapSize;
    bool fKeyPanning = false; // an arrow key holds the chart, as a pressed mouse button does
    TLatLng fMapCenterAtMouseDown;
    TLatLng fMapCenterAtMouseUp;
    bool fDialUpdating = false;
    TOwnShipFix fShipFix;
    void SetBarometerWarning(bool aValue);
    int fFixCount = 0;
    bool fStartingNAVSource = false;
    bool fBarometerWarning = false;
    bool fDestroying = false; // the destructor runs: no layout of parts that may be gone
    bool fPlotFixes = false;
    bool fIsTracking = false;
    bool fIsRecording = false;
    std::weak_ptr<TECShape> fPlotLine;
    void CreateSearchbar();
    TFrameSearchbar* fSearchBar = nullptr; // a child of layoutMapControls
    std::unique_ptr<TFrameMapWatch> fWatch;
    std::unique_ptr<TFrameMapAIS> fAIS;
    std::unique_ptr<TRouteEditMode> fRouteEdit;
    std::unique_ptr<TFrameMapRouteRequests> fRouteRequests;
    std::unique_ptr<TFrameMapRoutes> fRoutes;
    std::unique_ptr<TFrameMapTracks> fTracks;
    std::unique_ptr<TFrameMapAdvisedRoutes> fAdvisedRoutesView;
    int fCoveredTop = 0;
    std::unique_ptr<TFrameMapBarometer> fBarometerView;
    std::unique_ptr<TFrameMapNotes> fNotes;
    std::unique_ptr<TFrameMapLayers> fDataLayers; // first to go: a running load stops
    std::unique_ptr<TFrameMapNotices> fNotices;
    std::unique_ptr<TFrameMapNautiloft> fNautiloftItems;
    std::shared_ptr<TPropertyNotifyEvent> fSettingsSubscription;
    // Last in, first out: the tools refer to the route editing, the measuring, the notes, the
    // route alternatives and the shapes.
    std::unique_ptr<TMapTools> fMapTools;
    TMapTool* fRouteEditTool = nullptr;          // owned by fMapTools
    TMapTool* fMeasureTool = nullptr;            // owned by fMapTools
    TMapToolPlaceNote* fPlaceNoteTool = nullptr; // owned by fMapTools
    TMapTool* fChooseAlternativeTool = nullptr;  // owned by fMapTools
};

extern TFrameMap* FrameMap;
