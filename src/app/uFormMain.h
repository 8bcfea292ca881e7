#pragma once

// The main window: the place where the running system is assembled and taken down again.
//
// Life cycle (main thread throughout):
//   constructed — the boat-data engine with its sources and filter, the settings root (only
//     the general and application groups loaded), the AIS manager, the map frame in
//     layoutMain, the own-ship and AIS objects on the engine's navigation values;
//   first shown — window bounds (a stored position off every display is moved onto one), the
//     AIS group, the map frame initialised; a 50 ms one-shot timer then runs
//   the delayed start-up — chart sources and the last view, the my-ship, route, track,
//     note-collection and account groups, the first chart and the marker layers, routes and
//     tracks, auto-save, the NMEA sources marked to start with the program;
//   running — auto-save every interval in a pool task under the save lock;
//   closing — two passes: the first close request asks the map frame and is refused; when the
//     map frame agrees the window closes itself again and the confirmed pass stops the engine,
//     stores the AIS names and the window bounds and makes the final save. A close request
//     while the map frame's answer is pending is ignored.
//
// The window is freed at process exit, after the shutdown steps.

#include "uChartViewGlobals.h"
#include "uDateTime.h"
#include "uDialogTypes.h"
#include "uFatalError.h"
#include "uFixDispatch.h"
#include "uFormFilePlaybackControls.h"
#include "uInstrumentStrip.h"
#include "uLoggingTypes.h"
#include "uPropertyID.h"
#include "uSavedStates.h"
#include "uUpdateTypes.h"

#include <QMainWindow>
#include <QPointer>
#include <QRegion>
#include <QTimer>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>

class QAction;
class QCheckBox;
class QFrame;
class QProgressBar;
class QPushButton;
class TAISManager;
class TFileReadingThread;
class TFrameMap;
class TNMEAEngine;
class TNMEASource;
class TObject;
class TSettings;
class TActionExecuteHook;
class TAccountSessionStart;
class TFormMainCommands;
class TFormMainLayerLoading;
class TFormMainEngineEvents;
class TFormMainMonitors;
class TFormMainSideBar;
class TFormMainNautiloft;
class TReadingThread;
class TRouteSyncController;
class TFormMainUpdates;
class TFormMainReset;
enum class TCommand : std::int32_t;
enum class TSensorKind : std::uint8_t;

class TFormMain : public QMainWindow {
public:
    TFormMain();
    ~TFormMain() override;

    // The client area: the map frame, the question overlay and the close overlay.
    QWidget* layoutMain = nullptr;
    QWidget* fModalOverlay = nullptr;
    QWidget* rectClose = nullptr;
    QProgressBar* pbClose = nullptr;

    QTimer timerDelayedStartup;
    QTimer timerAutoSave;
    QTimer timerUpdate;
    // Made here, disabled; the update orchestration and the night refresh bind and start them.
    QTimer timerDeferredNtMUpdate;
    QTimer timerNightRefresh;
    QTimer timerReloadDataLayersAfterUpdate;

    TApplicationExceptionPolicy& ExceptionPolicy() { return fExceptionPolicy; }
    TFrameMap* FrameMap() const { return fFrameMap; }
    TNMEAEngine* Engine() const { return fEngine.get(); }
    TSettings* SettingsRoot() const { return fSettings.get(); }

    // States, for the log and the tests.
    bool IsClosing() const { return fIsClosing; }
    bool CloseConfirmed() const { return fCloseConfirmed; }
    bool CloseQueryPending() const { return fCloseQueryPending; }
    bool AutoSaveRunning() const { return fAutoSaveTask != nullptr; }
    bool DelayedStartupDone() const { return fDelayedStartupDone; }
    bool StartRefused() const { return fStartRefused; }

    void timerAutoSaveTimer();
    void DelayedStartup();
    // What follows the version's verdict: settings, layers, sources and the start-up trigger.
    void DelayedStartupContinue();
    // The chart's marker layers and the note collections, searched by the search bar.
    void RegisterSearchSources();
    // The data layers anew after a data update: their settings group read again, the saved
    // visibilities restored, then loaded onto the chart.
    void ReloadDataLayers();

    // Queued to the main thread by the auto-save task around its work.
    void AutoSave_Start();
    void AutoSave_End();

    // Moves the window onto an attached display (see uFormPlacement.h).
    void EnsureVisible();

    // The form's close query: false refuses the close.
    bool FormCloseQuery();

    // The instrument strip and the own ship's fixes (uFormMain_Navigation.cpp).
    TInstrumentStrip* Strip() const { return fStrip; }
    TInstruments Instruments() const { return fInstruments; }
    void InitializeInstruments();
    void ShowInstruments(TInstruments aInstruments);
    void IncludeInstrument(TInstrument aInstrument);
    void ExcludeInstrument(TInstrument aInstrument);
    void ClearInstruments(TInstruments aInstruments);
    // Language, mask and unit of the listed value instruments from the general settings.
    void SetInstrumentsFormat(std::initializer_list<TInstrument> aInstruments);
    void SetButtons();
    // One changed navigation value of the own ship; the fix it belongs to is handled once.
    void DoNavigationDataChange(TObject* Sender, TDateTime aUTCDateTime, double aLat, double aLng,
                                double aSoG, double aCoG, double aCtS);
    void DoNavigationFix(const TNavigationFix& aFix);
    const TFixDispatch& FixDispatch() const { return fFixDispatch; }
    void DoMapUpDisplayChanged(QObject* Sender, TMapUpMode aMode, float aAngle, bool aEnabled);
    void DoShipVisibilityChanged(QObject* Sender);
    void DoBeforeGPSTracking(QObject* Sender);
    void DoAfterGPSTracking(QObject* Sender);
    void DoMapCursorChange(QObject* Sender, double aLat, double aLng);
    void btnShipCenterClick();
    void rectGPSClick();
    void rectSoGClick();

    // The AIS button's pop-up (uFormMain_AIS.cpp).
    QFrame* popupAIS = nullptr;
    QPushButton* btnAISList = nullptr;
    QCheckBox* cbAIS_ShowTargets = nullptr;
    QCheckBox* cbAIS_ShowMovingTargetsOnly = nullptr;
    QCheckBox* cbAISShowLabel_Name = nullptr;
    QCheckBox* cbAISShowLabel_CoG = nullptr;
    QCheckBox* cbAISShowLabel_SoG = nullptr;
    QCheckBox* cbAISShowLabel_Trail = nullptr;
    void rectAISClick();
    void btnAISListClick();
    void cbAIS_ShowTargetsChange();
    void cbAIS_ShowMovingTargetsOnlyChange();
    void cbAISShowLabel_NameChange();
    void cbAISShowLabel_CoGChange();
    void cbAISShowLabel_SoGChange();
    void cbAISShowLabel_TrailChange();

    // The notification bar for every part of the window.
    void Notify(TMsgDlgType aType, const QString& aText);
    void Notify(TMsgDlgType aType, const QString& aText, TModalResult& aResult);
    void Notify(TMsgDlgType aType, const QString& aText, TAudioType aAudioType, const QString& aAudioFile);
    void DoNotify(QObject* Sender, TMsgDlgType aType, const QString& aText, TAudioType aAudioType,
                  const QString& aAudioFile, bool aAutoHide, TModalResult& aResult);
    void DoNotifyAsk(QObject* Sender, TMsgDlgType aType, const QString& aText,
                     std::function<void(int aModalResult)> aOnResult, TAudioType aAudioType,
                     const QString& aAudioFile);
    void NotifyUpdate(const QString& aText);
    // Shown as a warning after the current work (a typed command) has finished.
    void NotifyCmd(const QString& aText);

    // Starting and stopping sources, and the playback windows of recorded NMEA files
    // (uFormMain_Playback.cpp).
    void DoStartSource(TObject* Sender, TNMEASource* aSource);
    // What follows a source's start: the own-ship settings and a file's playback window.
    void SourceStarted(TNMEASource* aSource, TReadingThread* aThread);
    void DoStopSource(TObject* Sender, TNMEASource* aSource);
    void ShowFilePlaybackControls(TFileReadingThread* aThread);
    void HideFilePlaybackControls(TNMEASource* aSource);
    // A file reader that stopped takes its playback window with it.
    void DoFileReaderStopped(TObject* Sender, int aSourceID, TReadingThreadState aState);
    TFormFilePlaybackControls* FilePlaybackControlsByID(std::int32_t aSourceID) const;
    const TListFilePlaybackControls& ListFilePlaybackControls() const { return fListFilePlaybackControls; }
    // The window's small services (uFormMain_Services.cpp): the caption, the start-up switches
    // and timer states put aside around data updates and resets, the log handlers other
    // components are bound to, the action hook, and offline working.
    void SetAppCaption();
    void SaveStartupStates();
    void DisableStartupStates();
    void RestoreStartupStates();
    const std::optional<QStringList>& StartupStates() const { return fStartupStates; }
    void SaveTimerStates();
    void RestoreTimerStates();
    const std::optional<QStringList>& TimerStates() const { return fTimerStates; }
    void DoLog(const QString& aText, TLogLevel aLevel);
    void DoLog(TObject* Sender, const QString& aText);
    void DoUpdateLog(TObject* Sender, const QString& aText, TUpdateType aUpdateType, bool aFlag);
    void DoActionExecute(QAction* aAction, bool& aHandled);
    void DoSensorChanged(TObject* Sender, TSensorKind aKind);
    void rectMapUpModeClick();
    void rectInternetClick();
    void SetOfflineWorking(bool aValue, bool aRefreshMap, const QString& aLogMessage);
    void UpdateInternetInstrument();

    // The window's language (uFormMain_Language.cpp): everything translated into the language
    // engine's current language; the switch to the next of the user's languages (not stored).
    QAction* actSwitchLanguage = nullptr;
    void Translate();
    void Translate_NMEAEngine();
    void TranslateNotices();
    // The settings' change callback: what the window does for each changed setting.
    void DoSettingChanged(TObject* Sender, TPropID aProperty);
    void SwitchLanguage();
    // Before a full data update: the timers and the work in the background stop.
    void StopTimers();
    void StopBkGndTasks();
    // The notices for a simulated position.
    void StartGPSSimulation();
    void StopGPSSimulation();

    // Carries out one typed command (uFormMain_Commands.cpp).
    void ExecCommand(TCommand aCmd, const QString& aArgument, const QString& aValue);
    TFormMainCommands& Commands() { return *fCommands; }
    // The reactions to the boat-data engine's events (uFormMain_EngineEvents.cpp).
    TFormMainEngineEvents& EngineEvents() { return *fEngineEvents; }
    TFormMainMonitors* Monitors() const { return fMonitors.get(); }
    // The side bar with its menus and pages (uFormMain_SideBar.h).
    TFormMainSideBar* SideBar() const { return fSideBar.get(); }
    // The route sync with the account (uFormMain_RouteSync.h).
    TRouteSyncController* RouteSync() const { return fRouteSync.get(); }
    // The account's session of this run (uAccountSessionStart.h): null once the window closes.
    TAccountSessionStart* AccountSession() const { return fAccountSession.get(); }
    // The update orchestration and the resets (uFormMain_Updates.h, uFormMain_Reset.h).
    TFormMainUpdates* Updates() const { return fUpdates.get(); }
    TFormMainReset* Reset() const { return fReset.get(); }
    // Called once the window has accepted its close: the program ends with its main window,
    // whatever dialog is still open.
    std::function<void()> OnClosed;
    // A stop the system asks for (log-out, shutdown, SIGTERM): the window closes without a
    // question, as if every question of the close had been answered yes, and with the saves
    // of a normal close. A route sync or an update that cannot be interrupted is waited for;
    // the close is tried again until it goes through.
    void SystemStop();
    bool SystemStopRequested() const { return fSystemStop; }
    // The webshop catalogue (uFormMain_Nautiloft.h): null before the delayed start-up.
    TFormMainNautiloft* NautiloftPart() const { return fNautiloftPart.get(); }

protected:
    void showEvent(QShowEvent* aEvent) override;
    void closeEvent(QCloseEvent* aEvent) override;

private:
    // What the main thread knows of a running auto-save: it ends once, on its pool thread.
    struct TAutoSaveTask {
        std::mutex Lock;
        std::condition_variable Ended;
        bool Finished = false;
        void SetFinished();
        // Waits up to aMs for the end; true when it has ended.
        bool WaitFor(int aMs);
    };

    void AfterConstruction();
    // The steps of AfterConstruction, in their order.
    void CreateAISManager();
    void InstallFactories();
    void LoadStartupSettings();
    void CreateFrameMap();
    void CreateModalOverlay();
    void CreateCloseProgress();
    void CreateRouteSync();
    void CreateUpdates();
    void CreateEngine();
    void CreateOverlays();
    void FormShow();
    void PlaceOnDisplay();
    void timerDelayedStartupTimer();
    void CheckDocumentsFolder();
    void AutoStartNMEASources();
    void HandleStartupTrigger();
    void StartupTriggerChecked(bool aServicesAvailable);
    void LoadLayersOnMap();
    void StartNoticesAndNautiloft();
    void StartAccountSession();

    void ConfirmedClose();
    void StopEngine();
    void LogNMEASettings();
    void FinalSave();
    void SaveDirectly();
    void SetCloseProgress(int aValue);
    void ProcessQueuedCalls();

    void DoNotifyAsk(QObject* Sender, const QString& aText, std::function<void(int aModalResult)> aOnResult);
    void ShowModalOverlay(bool aOn);
    // The controls over the chart (its buttons, the scale, the dial, the search bar, the
    // strip), in layoutMain's coordinates: the notification bar keeps clear of them and the
    // overlay of a question leaves them free.
    QRegion ChartControlsRegion() const;

    void CreateInstrumentStrip();
    void CreateAISPopup();
    void BindNavigation();
    void PlaceStrip();
    std::function<void()> PlaceStripCall();

    // Playback windows (uFormMain_Playback.cpp).
    bool StopRequestClosesPlayback(TObject* Sender) const;
    void RemoveFilePlaybackControls(TFormFilePlaybackControls* aWindow);

    TInstrumentStrip* fStrip = nullptr;
    TInstruments fInstruments = DefaultInstruments;
    // Every value instrument shows its plain number, without its maritime mask (the typed
    // format command's switch).
    bool fFormatDouble = false;
    TFixDispatch fFixDispatch{[this](const TNavigationFix& aFix) { DoNavigationFix(aFix); }};
    TApplicationExceptionPolicy fExceptionPolicy;
    std::unique_ptr<TNMEAEngine> fEngine;
    std::unique_ptr<TSettings> fSettings;
    std::unique_ptr<TAISManager> fAISManager;
    TFrameMap* fFrameMap = nullptr;
    std::shared_ptr<TAutoSaveTask> fAutoSaveTask;
    bool fShownOnce = false;
    bool fDelayedStartupDone = false;
    // The admin tasks ended this version's support: the window closed at start-up.
    bool fStartRefused = false;
    bool fIsClosing = false;
    bool fCloseConfirmed = false;
    bool fCloseQueryPending = false;
    bool fClosed = false;
    bool fSystemStop = false;
    QTimer fSystemStopRetry;
    // Cleared when the window goes: an answer that comes after that finds no window.
    std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
    TListFilePlaybackControls fListFilePlaybackControls;

    // The window's small services (uFormMain_Services.cpp).
    void BindServices();
    TNamedTimers StateTimers();
    std::optional<QStringList> fStartupStates;
    std::optional<QStringList> fTimerStates;
    TActionExecuteHook* fActionHook = nullptr;
    std::unique_ptr<TFormMainCommands> fCommands;
    std::unique_ptr<TFormMainEngineEvents> fEngineEvents;
    std::unique_ptr<TFormMainMonitors> fMonitors;
    // Outlives the side bar, whose catalogue page holds a view of its catalogue.
    std::unique_ptr<TFormMainNautiloft> fNautiloftPart;
    std::unique_ptr<TFormMainSideBar> fSideBar;
    // The map frame's layer loading seen in the overlay and the pages (uFormMain_LayerLoading.h).
    std::unique_ptr<TFormMainLayerLoading> fLayerLoading;
    std::unique_ptr<TRouteSyncController> fRouteSync;
    std::unique_ptr<TAccountSessionStart> fAccountSession;
    std::unique_ptr<TFormMainUpdates> fUpdates;
    std::unique_ptr<TFormMainReset> fReset;
};

extern TFormMain* FormMain;
