#pragma once

// The main window's side of the data and program updates: when a run starts and which update
// types it fetches, the answers to the update service's events, and what the rest of the window
// does around a run — the status-bar update instrument, the progress texts, timers, background
// work and boat-data sources paused for a full run, the chart hidden and shown for first-time
// and reset runs, the data layers reloaded, new notices and tile servers taken in — and the
// scheduling of the next check: 24 hours after a success; after a failure two retries
// (UpdateStartInterval + 5 and + 10 seconds), then automatic updates paused for the session;
// 15 minutes while the service cannot be reached.
//
// A request is asked through RequestUpdate with its trigger: while a run is busy the request is
// turned away and the busy run keeps its own trigger (it ends as what it was started as). No run
// starts while the window closes.
//
// Main thread only: the service raises its events here, synchronously or queued.

#include "uGlobal.h"
#include "uUpdateTypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QTimer;
class TDM_UpdateService;
class TFormMain;
class TObject;

class TFormMainUpdates {
public:
    static inline const TUpdateTypes cRegularUpdates{
        TUpdateType::utNews, TUpdateType::utTips,  TUpdateType::utApplication, TUpdateType::utMicroMessage,
        TUpdateType::utNtM,  TUpdateType::utTasks, TUpdateType::utAreaCatalog, TUpdateType::utNautiloft};
    static inline const TUpdateTypes cStartupUpdatesWithoutNtM{
        TUpdateType::utNews,        TUpdateType::utTips,         TUpdateType::utDataset,
        TUpdateType::utApplication, TUpdateType::utMicroMessage, TUpdateType::utTSD,
        TUpdateType::utTasks,       TUpdateType::utAreaCatalog,  TUpdateType::utNautiloft};
    static inline const TUpdateResetTriggers cAskWhenUnavailableTriggers{
        TUpdateResetTrigger::urtUpdateParam, TUpdateResetTrigger::urtFirstTimeUseParam,
        TUpdateResetTrigger::urtResetParam, TUpdateResetTrigger::urtInitialData};
    static constexpr int cDayMs = 86400000;
    static constexpr int cUnavailableMs = 900000;
    static constexpr int cMaxTries = 3;
    // The sound of the question about a new version.
    static inline const QString cNewVersionSound = QStringLiteral(":/sounds/route_notice.wav");

    explicit TFormMainUpdates(TFormMain& aOwner);
    ~TFormMainUpdates();
    TFormMainUpdates(const TFormMainUpdates&) = delete;
    TFormMainUpdates& operator=(const TFormMainUpdates&) = delete;

    // The program's update service (made when there is none yet), its events bound and its
    // addresses set (delayed start-up).
    void StartService();
    void BindService(TDM_UpdateService* aService);
    TDM_UpdateService* Service() const { return fService; }

    // A run is on its way: the service runs one, or a start is being prepared.
    bool Busy() const;
    // An update run itself is on its way (what a close waits for; an open question is not).
    bool RunBusy() const;
    // Sets the trigger and starts the update, unless a run is busy (the request is then turned
    // away: the busy run's trigger stays, a timer request switches the timer off). False when
    // turned away.
    bool RequestUpdate(TUpdateResetTrigger aTrigger, TUpdateTypes aTypes);

    void PerformUpdate(TUpdateTypes aTypes);
    void DoRequestUpdate(TObject* Sender);
    void ScheduleUpdateRetry(bool aServiceUnavailable);
    void PerformUpdate_Nautiloft();

    void timerUpdateTimer();
    void timerDeferredNtMUpdateTimer();
    void timerReloadDataLayersAfterUpdateTimer();

    // The service's events.
    void DoGetMessageUpdate(TObject* Sender, std::int32_t aCode, QString& aMsg);
    void DoNotifyUpdate(TObject* Sender, const QString& aMsg, TUpdateType aUpdateType, bool aLastMsg,
                        TUpdateNotifyState aNotifyState);
    void DoBeginFetchUpdates(TObject* Sender);
    void DoEndFetchUpdates(TObject* Sender);
    void DoBeginUpdate(TObject* Sender, TUpdateType aUpdateType, std::int32_t aTag);
    void DoEndUpdate(TObject* Sender, TUpdateType aUpdateType, std::int32_t aTag);
    void DoAbortUpdate(TObject* Sender, TUpdateType aUpdateType, std::int32_t aTag);

    // The short text of the bar's update line for a type (empty: none shown).
    static QString ShortProgressText(TUpdateType aUpdateType, const QString& aMsg);
    // The bar's update line: the short text as plain text inside the fixed lines.
    static QString UpdateLineText(const QString& aShortText);

    // The bookkeeping, for the log and the tests.
    bool AllowRetries() const { return fAllowRetries; }
    bool UpdateRetrying() const { return fUpdateRetrying; }
    std::int32_t UpdateTryCount() const { return fUpdateTryCount; }
    bool AutoUpdatesPausedForSession() const { return FAutoUpdatesPausedForSession; }
    bool ReloadDataLayersAfterUpdate() const { return fReloadDataLayersAfterUpdate; }
    bool AutoUpdatesOff() const;

    // What other parts of the window show of a run; each is optional.
    // The about page while it is on show (progress, and the end of the run).
    std::function<bool()> AboutPageShown;
    std::function<void(const QString& aMsg, TUpdateType aType, bool aLastMsg, TUpdateNotifyState aState)>
        OnAboutProgress;
    std::function<void(TUpdateNotifyState aState)> OnAboutProgressDone;
    // The map frame's notices: prepare, progress, finish.
    std::function<void()> OnMapNoticesInitializeUpdate;
    std::function<void(const QString& aMsg, TUpdateType aType, bool aLastMsg)> OnMapUpdateProgress;
    std::function<void()> OnMapNoticesFinalizeUpdate;
    // The reset pages while they exist.
    std::function<void(const QString& aMsg, TUpdateType aType, bool aLastMsg)> OnResetProgress;
    // The news at its first unread high-priority item; the inspector hidden; the badges reset.
    std::function<void()> OnShowPriorityNews;
    std::function<void()> OnHideInspector;
    std::function<void()> OnResetBadges;
    // The webshop catalogue's update (and whether its list page is on show).
    std::function<void()> OnPerformUpdateNautiloft;
    std::function<bool()> NautiloftPageShown;
    // The map settings page's area catalogue, when that page is on show.
    std::function<void()> OnRefreshAreaCatalog;
    // Whether the services of a reset answer, asking the user as often as wanted (the reset's).
    std::function<void(std::function<void(bool aAvailable)> aOnResult)> ResetServicesAvailableAsync;
    // The reset is preparing (its question whether the services answer is open).
    std::function<bool()> ResetPreparing;
    // Whether the map frame holds pages (a first-time reload then waits for a restart).
    std::function<bool()> InfoPaneHasPages;

private:
    bool Closing() const;
    // The service's reachability, asked on the service's thread; the answer on the main thread,
    // dropped once this part has gone.
    void CheckAvailableAsync(std::function<void(bool aAvailable)> aOnResult);
    void ContinueUpdate(TUpdateTypes aTypes, bool aAvailable, bool aUserAsked);
    void EnableApp(bool aValue);
    void UpdateBadges();
    void ArmDailyCheck();
    void RestoreAfterRun();
    void EndRun();
    void EndNtM();
    void EndTSD(std::int32_t aTag);
    void AskNewVersion();

    TFormMain& fOwner;
    TDM_UpdateService* fService = nullptr;
    std::unique_ptr<TDM_UpdateService> fOwnService;
    bool fReloadDataLayersAfterUpdate = false;
    bool fHadDataLayersAtUpdateStart = false;
    bool fAllowRetries = false;
    bool fUpdateRetrying = false;
    std::int32_t fUpdateTryCount = 0;
    bool FAutoUpdatesPausedForSession = false;
    // A run is being started (between the request and the service's first event).
    bool fStarting = false;
    // The run the service carries out (between its begin and its end or abort).
    bool fRunActive = false;
    std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};
