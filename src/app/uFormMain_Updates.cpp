/*
 * Runs the main window's updates: it takes requests from timers and commands, asks whether the
 * server answers, starts the service's run and turns the service's events into changes of the map,
 * the timers and the messages. A request goes through RequestUpdate and PerformUpdate to
 * ContinueUpdate; the events then lead through DoBeginUpdate to EndRun or DoAbortUpdate, which
 * restore the window and plan the next check. The global gUpdateResetTrigger says what the current
 * run is for and steers nearly every choice, so it must be set before a start and cleared at the
 * end. fStarting and fRunActive together keep a second run from starting.
 */
#include "uFormMain_Updates.h"

#include "uAppSettings.h"
#include "uAreaDownloadManager.h"
#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uDM_UpdateService.h"
#include "uDateTime.h"
#include "uFormMain.h"
#include "uFormMain_SideBar.h"
#include "uFormat.h"
#include "uFrameInitialize.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameNotification.h"
#include "uGlobalParams.h"
#include "uGuardedCall.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMapSettings.h"
#include "uNewsItems.h"
#include "uNotices.h"
#include "uOverlays.h"
#include "uRoutes.h"
#include "uSettingsObject.h"
#include "uUpdateMessages.h"

#include <QDateTime>
#include <QTabWidget>

namespace {

// Local wall-clock time aMs from now, used for log lines; the timer itself counts its own
// interval.
QString NextCheckText(qint64 aMs) {
    return QDateTime::currentDateTime().addMSecs(aMs).toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"));
}

// First-time and reset runs are treated alike: the map is brought back at their end, GPS-like
// sources are held during the run, and progress is shown over the window.
bool IsFirstTimeOrReset(TUpdateResetTrigger aTrigger) {
    return gFirstTimeTriggers.Contains(aTrigger) || gResetTriggers.Contains(aTrigger);
}

} // namespace

// The timers belong to the window; this part starts and stops them and answers their ticks, so the
// intervals are set where a next check is planned and not here.
TFormMainUpdates::TFormMainUpdates(TFormMain& aOwner) : fOwner(aOwner) {
    QObject::connect(&fOwner.timerUpdate, &QTimer::timeout, &fOwner, [this] { timerUpdateTimer(); });
    QObject::connect(&fOwner.timerDeferredNtMUpdate, &QTimer::timeout, &fOwner,
                     [this] { timerDeferredNtMUpdateTimer(); });
    QObject::connect(&fOwner.timerReloadDataLayersAfterUpdate, &QTimer::timeout, &fOwner,
                     [this] { timerReloadDataLayersAfterUpdateTimer(); });
}

// The flag is cleared before the member itself is destroyed, so a callback that still manages to
// lock its weak pointer while this destructor runs also finds false and does nothing.
TFormMainUpdates::~TFormMainUpdates() {
    *fAlive = false;
    if (fService) {
        // The service tests its events on its own thread and calls them on this one: a run
        // still on its way finds handlers that do nothing, never empty ones.
        fService->OnLog = [](TObject*, const QString&, TUpdateType, bool) {};
        fService->OnNotify = [](TObject*, const QString&, TUpdateType, bool, TUpdateNotifyState) {};
        // The text is cleared instead of left alone, so the caller gets an empty message and not
        // whatever its string held before.
        fService->OnGetMessage = [](TObject*, std::int32_t, QString& aMsg) { aMsg.clear(); };
        fService->OnBeginFetchUpdates = [](TObject*) {};
        fService->OnEndFetchUpdates = [](TObject*) {};
        fService->OnBeginUpdate = [](TObject*, TUpdateType, std::int32_t) {};
        fService->OnEndUpdate = [](TObject*, TUpdateType, std::int32_t) {};
        fService->OnAbortUpdate = [](TObject*, TUpdateType, std::int32_t) {};
    }
    // A reachability question on its way is not waited for: its answer finds this part gone
    // and is dropped, and the service's own end (below, when it is ours) cancels its request.
    if (fOwnService && DM_UpdateService == fOwnService.get())
        DM_UpdateService = nullptr;
}

// A service that exists already is used and stays someone else's; one made here is held by
// fOwnService and taken out of the global again by the destructor. BindService has to come before
// the settings below, because it sets fService.
void TFormMainUpdates::StartService() {
    Log(QStringLiteral("TFormMain.DelayedStartup - initializing update service"));
    if (!DM_UpdateService) {
        fOwnService = std::make_unique<TDM_UpdateService>();
        DM_UpdateService = fOwnService.get();
    }
    BindService(DM_UpdateService);
    const TAppSettings* app = fOwner.SettingsRoot() ? fOwner.SettingsRoot()->AppSettings() : nullptr;
    // A paramMasterURL that is not empty wins over the address in the settings; without either,
    // the service gets an empty address.
    fService->SetMasterURL(!paramMasterURL.isEmpty() ? paramMasterURL : app ? app->UpdateURL() : QString());
    if (app)
        fService->SetMasterControlfile(app->UpdateControlfile());
}

// The handlers hold a bare pointer to this part, which is why the destructor has to replace them.
// With a null service nothing is bound, and PerformUpdate then takes the path for an unreachable
// service.
void TFormMainUpdates::BindService(TDM_UpdateService* aService) {
    fService = aService;
    if (!fService)
        return;
    fService->OnLog = [this](TObject* Sender, const QString& aMsg, TUpdateType aType, bool aLast) {
        fOwner.DoUpdateLog(Sender, aMsg, aType, aLast);
    };
    fService->OnNotify = [this](TObject* Sender, const QString& aMsg, TUpdateType aType, bool aLast,
                                TUpdateNotifyState aState) {
        RunLogged("TFormMain.DoNotifyUpdate", [&] { DoNotifyUpdate(Sender, aMsg, aType, aLast, aState); });
    };
    fService->OnGetMessage = [this](TObject* Sender, std::int32_t aCode, QString& aMsg) {
        DoGetMessageUpdate(Sender, aCode, aMsg);
    };
    fService->OnBeginFetchUpdates = [this](TObject* Sender) { DoBeginFetchUpdates(Sender); };
    fService->OnEndFetchUpdates = [this](TObject* Sender) { DoEndFetchUpdates(Sender); };
    fService->OnBeginUpdate = [this](TObject* Sender, TUpdateType aType, std::int32_t aTag) {
        RunLogged("TFormMain.DoBeginUpdate", [&] { DoBeginUpdate(Sender, aType, aTag); });
    };
    fService->OnEndUpdate = [this](TObject* Sender, TUpdateType aType, std::int32_t aTag) {
        RunLogged("TFormMain.DoEndUpdate", [&] { DoEndUpdate(Sender, aType, aTag); });
    };
    fService->OnAbortUpdate = [this](TObject* Sender, TUpdateType aType, std::int32_t aTag) {
        RunLogged("TFormMain.DoAbortUpdate", [&] { DoAbortUpdate(Sender, aType, aTag); });
    };
    // A newly bound service starts with a clean count: the next PerformUpdate sets the tries back
    // to 0.
    fUpdateRetrying = false;
}

// A close question that is still open counts as closing too, so no run starts underneath it.
bool TFormMainUpdates::Closing() const {
    return fOwner.IsClosing() || fOwner.CloseConfirmed() || fOwner.CloseQueryPending();
}

// The three tests cover successive phases: fStarting from the availability question up to the
// first event, fRunActive from the start of utAll to its end or abort, and IsUpdating for as long
// as the service itself says so.
bool TFormMainUpdates::RunBusy() const {
    return fStarting || fRunActive || (fService && fService->IsUpdating());
}

// A reset that is still being prepared blocks new requests as well, although no run exists yet;
// without the hook there is no such phase.
bool TFormMainUpdates::Busy() const {
    return RunBusy() || (ResetPreparing && ResetPreparing());
}

// Governs the planning of timers only. RequestUpdate does not look at it, so a request made by the
// user still runs while automatic checks are off.
bool TFormMainUpdates::AutoUpdatesOff() const {
    return paramDisableAutoUpdate || FAutoUpdatesPausedForSession;
}

void TFormMainUpdates::EnableApp(bool aValue) {
    if (fOwner.FrameMap())
        fOwner.FrameMap()->setEnabled(aValue);
}

void TFormMainUpdates::UpdateBadges() {
    if (fOwner.SideBar() && fOwner.SideBar()->OnUpdateBadges)
        fOwner.SideBar()->OnUpdateBadges();
}

// Requests -------------------------------------------------------------------------------------

bool TFormMainUpdates::RequestUpdate(TUpdateResetTrigger aTrigger, TUpdateTypes aTypes) {
    // Tested before the trigger is stored; otherwise a refused request would change what the
    // running update does at its end. The return value true means the request was passed on, not
    // that a run began: PerformUpdate can still drop it when the window closes or layers are
    // loading.
    if (Busy()) {
        // The running update keeps what it was started for: it ends as that.
        Log(Format(QStringLiteral("TFormMain.PerformUpdate: %s turned away, an update is running (%s)"),
                   {TUpdateResetTriggerHelper::ToString(aTrigger),
                    TUpdateResetTriggerHelper::ToString(gUpdateResetTrigger)}));
        // The run in progress plans the next check when it ends, so the timer need not keep
        // ticking against it.
        if (aTrigger == TUpdateResetTrigger::urtUpdateTimer)
            fOwner.timerUpdate.stop();
        return false;
    }
    // PerformUpdate and everything after it read the trigger from this global, so it has to be in
    // place before the call.
    gUpdateResetTrigger = aTrigger;
    PerformUpdate(aTypes);
    return true;
}

// Takes up a trigger that is still set, such as one kept when PerformUpdate was postponed by
// loading layers. When idle the global is urtNone, and the request then runs as urtUpdateAbout for
// utAll.
void TFormMainUpdates::DoRequestUpdate(TObject*) {
    if (gUpdateResetTrigger == TUpdateResetTrigger::urtUpdateNtM)
        RequestUpdate(TUpdateResetTrigger::urtUpdateNtM, TUpdateTypes{TUpdateType::utNtM});
    else
        RequestUpdate(gUpdateResetTrigger == TUpdateResetTrigger::urtNone
                          ? TUpdateResetTrigger::urtUpdateAbout
                          : gUpdateResetTrigger,
                      TUpdateTypes{TUpdateType::utAll});
}

// Checks whether a run may start now, then settles availability before handing over to
// ContinueUpdate. Each early return leaves without touching the retry count.
void TFormMainUpdates::PerformUpdate(TUpdateTypes aTypes) {
    if (Closing()) {
        Log(QStringLiteral("TFormMain.PerformUpdate: skipped, the window is closing"));
        // While a run is busy the trigger belongs to that run, which still needs it in EndRun or
        // DoAbortUpdate; only an idle state may clear it.
        if (!Busy())
            gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
        return;
    }
    // The trigger and timerUpdate are left as they are, so a later tick or DoRequestUpdate can try
    // again once the layers are in.
    if (gLayerLoadStatus != TLayerLoadStatus::llsNone ||
        (fOwner.FrameMap() && fOwner.FrameMap()->DataLayers().LayersLoading())) {
        Log(QStringLiteral("TFormMain.PerformUpdate: postponed because layers are loading"));
        return;
    }
    if (Busy()) {
        if (gUpdateResetTrigger == TUpdateResetTrigger::urtUpdateTimer)
            fOwner.timerUpdate.stop();
        return;
    }
    if (OnResetBadges)
        OnResetBadges();
    fOwner.timerUpdate.stop();
    // A run that follows a failed one carries on its count, because fUpdateRetrying is still set;
    // any other run starts from 0. Without this test each retry would look like the first and the
    // limit in ScheduleUpdateRetry would never be reached.
    fAllowRetries = true;
    if (!fUpdateRetrying)
        fUpdateTryCount = 0;
    // With no service there is nothing to ask, so this goes straight to the path for an
    // unreachable one.
    if (!fService) {
        ContinueUpdate(aTypes, false, false);
        return;
    }
    // Whether the server answers is asked off the main thread: the window stays live meanwhile.
    fStarting = true;
    // The user is asked at most once per request. If the first answer is no and the trigger allows
    // a question, going on leads to one more check, whose answer is final; declining ends the
    // request without one.
    CheckAvailableAsync([this, aTypes](bool aAvailable) {
        if (!aAvailable && cAskWhenUnavailableTriggers.Contains(gUpdateResetTrigger) &&
            ResetServicesAvailableAsync) {
            ResetServicesAvailableAsync([this, aTypes](bool aGoOn) {
                if (!aGoOn) {
                    // Passing true for aUserAsked keeps back the warning that the service was not
                    // found, since the user has just answered a question about it.
                    ContinueUpdate(aTypes, false, true);
                    return;
                }
                CheckAvailableAsync([this, aTypes](bool aAgain) { ContinueUpdate(aTypes, aAgain, false); });
            });
            return;
        }
        ContinueUpdate(aTypes, aAvailable, false);
    });
}

// aOnResult captures this part by bare pointer, so the flag has to be tested before it is called;
// an answer that comes too late is dropped.
void TFormMainUpdates::CheckAvailableAsync(std::function<void(bool)> aOnResult) {
    std::weak_ptr<bool> alive = fAlive;
    fService->RequestAvailable(&fOwner, [alive, aOnResult = std::move(aOnResult)](bool aAvailable) {
        if (const auto a = alive.lock(); a && *a)
            aOnResult(aAvailable);
    });
}

// Every availability answer ends here: either the run is started, or the request is closed off as
// unreachable with all that a run's end would otherwise have done for the window.
void TFormMainUpdates::ContinueUpdate(TUpdateTypes aTypes, bool aAvailable, bool aUserAsked) {
    fStarting = false;
    const TUpdateResetTrigger trigger = gUpdateResetTrigger;
    // The question took time during which the user may have begun to close the window, so this is
    // tested again just before the start.
    if (aAvailable && Closing()) {
        Log(QStringLiteral("TFormMain.PerformUpdate: skipped, the window is closing"));
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
        return;
    }
    if (aAvailable) {
        if (trigger == TUpdateResetTrigger::urtUpdateCmd) {
            TModalResult result;
            fOwner.DoNotify(nullptr, TMsgDlgType::mtInformation,
                            InlineText(QStringLiteral("Een minuutje geduld graag...")), TAudioType::atNone,
                            QString(), true, result);
        }
        Log(Format(QStringLiteral("TFormMain.PerformUpdate: triggered by %s"),
                   {TUpdateResetTriggerHelper::ToString(trigger)}));
        // The run begins on the service's task; until its first event the start counts as busy.
        fService->FetchUpdates(aTypes);
        // If the service is updating but has raised no event, started and fStarting are both true,
        // and DoBeginUpdate takes over. If the begin event has already come, fRunActive holds the
        // busy state and fStarting stays false. If neither holds, both are false and the code
        // falls through to the unreachable path.
        const bool started = fService->IsUpdating() || fRunActive;
        fStarting = started && !fRunActive;
        // This catalogue goes through its own hook beside the service's run, so it is asked for
        // even when the run did not start. It is left alone while its page is shown.
        if ((aTypes.Contains(TUpdateType::utAll) || aTypes.Contains(TUpdateType::utNautiloft)) &&
            !(NautiloftPageShown && NautiloftPageShown()))
            PerformUpdate_Nautiloft();
        if (started)
            return;
        // Gone between the question and the start: as unreachable, so that the trigger ends and
        // the next check is planned (else the timer would stay off for good).
        Log(QStringLiteral("TFormMain.PerformUpdate: UpdateService not available"));
    }

    // A reset waiting for its run hears that none comes.
    if (OnResetProgress && trigger == TUpdateResetTrigger::urtResetCmd) {
        QString text;
        DoGetMessageUpdate(nullptr, 2, text);
        OnResetProgress(text, TUpdateType::utAll, true);
    }
    if (gNotificationTriggers.Contains(trigger) && !aUserAsked) {
        fOwner.Notify(TMsgDlgType::mtWarning,
                      InlineText(QStringLiteral("De update service is niet gevonden. Controleer de internet "
                                                "verbinding en probeer het nog eens.")));
    } else if (trigger == TUpdateResetTrigger::urtResetCmdSilent ||
               (trigger == TUpdateResetTrigger::urtResetParam && aUserAsked)) {
        if (NotifyDlg)
            NotifyDlg->NotifyClose(true);
    }
    if (IsFirstTimeOrReset(trigger)) {
        Log(QStringLiteral(
            "TFormMain.PerformUpdate: update service not available, continuing without update"));
        // No run will come, so the steps EndRun would take are done here and the window goes on
        // with the data it has. The timer states are not restored, because DoBeginUpdate never
        // saved them for this request.
        TFrameInitialize::Done();
        EnableApp(true);
        if (fOwner.FrameMap())
            fOwner.FrameMap()->ShowMap(false);
        fOwner.RestoreStartupStates();
    } else if (AboutPageShown && AboutPageShown() && OnAboutProgressDone) {
        OnAboutProgressDone(TUpdateNotifyState::unsFailed);
    }
    // Only an automatic check counts as a failed try. For other triggers one new check is planned
    // without counting, since PerformUpdate has stopped the timer.
    if (trigger == TUpdateResetTrigger::urtUpdateTimer) {
        ScheduleUpdateRetry(true);
    } else if (!AutoUpdatesOff()) {
        fOwner.timerUpdate.setInterval(cUnavailableMs);
        fOwner.timerUpdate.start();
        Log(Format(QStringLiteral("Update service not available. Next check for updates: %s"),
                   {NextCheckText(cUnavailableMs)}));
    }
    gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
}

// Plans the next try after a failure, up to cMaxTries failures in a row. With a start interval of
// 30, the first failure gives 30 + 5 * 1 = 35 seconds and the second 40; an unreachable service
// always waits cUnavailableMs instead. When automatic updates are off the failure is not even
// counted.
void TFormMainUpdates::ScheduleUpdateRetry(bool aServiceUnavailable) {
    if (AutoUpdatesOff())
        return;
    ++fUpdateTryCount;
    if (fUpdateTryCount < cMaxTries) {
        // Tells the next PerformUpdate to keep the count.
        fUpdateRetrying = true;
        int intervalMs = cUnavailableMs;
        if (!aServiceUnavailable) {
            const TAppSettings* app = fOwner.SettingsRoot() ? fOwner.SettingsRoot()->AppSettings() : nullptr;
            const int start = app ? app->UpdateStartInterval() : 30;
            intervalMs = (start + 5 * fUpdateTryCount) * 1000;
        }
        fOwner.timerUpdate.setInterval(intervalMs);
        fOwner.timerUpdate.start();
        Log(Format(QStringLiteral("Update try %d failed. Retry in %d seconds"),
                   {fUpdateTryCount, intervalMs / 1000}));
        return;
    }
    fUpdateRetrying = false;
    // A later successful run does not lift this: EndRun calls ArmDailyCheck, which then finds
    // automatic updates off and stops the timer.
    FAutoUpdatesPausedForSession = true;
    fOwner.timerUpdate.stop();
    Log(Format(QStringLiteral("Update failed after %d attempts. Automatic updates paused until restart."),
               {fUpdateTryCount}));
}

void TFormMainUpdates::PerformUpdate_Nautiloft() {
    if (!OnPerformUpdateNautiloft) {
        Log(QStringLiteral("TFormMain.PerformUpdate_Nautiloft: Nautiloft not available"));
        return;
    }
    OnPerformUpdateNautiloft();
}

// Timers ---------------------------------------------------------------------------------------------

void TFormMainUpdates::timerUpdateTimer() {
    // The tick is skipped without stopping the timer, so the check is put off and not lost.
    if (TAreaDownloadManager::IsDownloading())
        return;
    RequestUpdate(TUpdateResetTrigger::urtUpdateTimer, cRegularUpdates);
}

// Started by EndRun after a run that was begun with parameters. It waits, tick after tick, until
// layers, area downloads and other runs are all done, and only then stops itself.
void TFormMainUpdates::timerDeferredNtMUpdateTimer() {
    if (gLayerLoadStatus != TLayerLoadStatus::llsNone ||
        (fOwner.FrameMap() && fOwner.FrameMap()->DataLayers().LayersLoading()) ||
        TAreaDownloadManager::IsDownloading() || Busy())
        return;
    // Stopped before the test below, so the timer does not tick on for nothing when automatic
    // updates are off.
    fOwner.timerDeferredNtMUpdate.stop();
    if (AutoUpdatesOff())
        return;
    Log(QStringLiteral("TFormMain.timerDeferredNtMUpdateTimer - starting deferred startup NtM update"));
    // Sent as urtUpdateTimer, so a failure is counted and retried like any automatic check; the
    // retry then comes from timerUpdateTimer and asks for cRegularUpdates, not for utNtM alone.
    RequestUpdate(TUpdateResetTrigger::urtUpdateTimer, TUpdateTypes{TUpdateType::utNtM});
}

void TFormMainUpdates::timerReloadDataLayersAfterUpdateTimer() {
    TFrameMap* map = fOwner.FrameMap();
    if (gLayerLoadStatus != TLayerLoadStatus::llsNone || (map && map->DataLayers().LayersLoading()))
        return;
    // Done comes after the reload because EndRun leaves it to this timer when it chooses an
    // immediate reload.
    fOwner.timerReloadDataLayersAfterUpdate.stop();
    fOwner.ReloadDataLayers();
    TFrameInitialize::Done();
    Log(QStringLiteral("Datasets: updates processed"));
}

// The service's events ---------------------------------------------------------------------------

void TFormMainUpdates::DoGetMessageUpdate(TObject*, std::int32_t aCode, QString& aMsg) {
    aMsg = TUpdateMessages::Text(aCode);
}

// An empty result means that no line is shown. Only a data set passes on the service's own
// message; the other types have a fixed text, and types not listed, utAll among them, give
// nothing.
QString TFormMainUpdates::ShortProgressText(TUpdateType aUpdateType, const QString& aMsg) {
    switch (aUpdateType) {
    case TUpdateType::utMaster:
        return InlineText(QStringLiteral("Voorbereiding..."));
    case TUpdateType::utNews:
        return InlineText(QStringLiteral("Nieuws..."));
    case TUpdateType::utTips:
        return InlineText(QStringLiteral("Tips..."));
    case TUpdateType::utDataset:
        return aMsg;
    case TUpdateType::utApplication:
        return InlineText(QStringLiteral("Applicatie..."));
    case TUpdateType::utMicroMessage:
        return InlineText(QStringLiteral("Microbericht"));
    case TUpdateType::utNtM:
        return InlineText(QStringLiteral("Scheepvaartberichten..."));
    case TUpdateType::utTSD:
        return InlineText(QStringLiteral("Kaart services..."));
    case TUpdateType::utTasks:
        return InlineText(QStringLiteral("Administratieve taken..."));
    case TUpdateType::utAreaCatalog:
        return InlineText(QStringLiteral("Kaartgebieden catalogus..."));
    case TUpdateType::utNautiloft:
        return InlineText(QStringLiteral("Nautiloft catalogus..."));
    default:
        return QString();
    }
}

QString TFormMainUpdates::UpdateLineText(const QString& aShortText) {
    // The bar shows its text as HTML whose links run typed commands: a server's text (a data
    // set's progress) is shown as plain text.
    return InlineText(QStringLiteral("Een minuutje geduld graag...")) + QStringLiteral("\r\n") +
           InlineText(QStringLiteral("Bezig met ophalen van:")) + QStringLiteral("\r\n") +
           aShortText.toHtmlEscaped();
}

// The hooks get each message with its original text, whatever the trigger. The line over the
// window is kept for first-time and reset runs and for urtUpdateCmd, so other runs do not cover
// the map with progress.
void TFormMainUpdates::DoNotifyUpdate(TObject*, const QString& aMsg, TUpdateType aUpdateType, bool aLastMsg,
                                      TUpdateNotifyState aNotifyState) {
    if (AboutPageShown && AboutPageShown() && OnAboutProgress)
        OnAboutProgress(aMsg, aUpdateType, aLastMsg, aNotifyState);
    if (OnMapUpdateProgress)
        OnMapUpdateProgress(aMsg, aUpdateType, aLastMsg);
    if (OnResetProgress)
        OnResetProgress(aMsg, aUpdateType, aLastMsg);
    const TUpdateResetTrigger trigger = gUpdateResetTrigger;
    if (!IsFirstTimeOrReset(trigger) && trigger != TUpdateResetTrigger::urtUpdateCmd)
        return;
    const QString shortText = ShortProgressText(aUpdateType, aMsg);
    if (shortText.isEmpty())
        return;
    fOwner.NotifyUpdate(UpdateLineText(shortText));
}

void TFormMainUpdates::DoBeginFetchUpdates(TObject*) {
    fOwner.IncludeInstrument(TInstrument::instrUpdate);
}

void TFormMainUpdates::DoEndFetchUpdates(TObject*) {
    // Raised after the run's end: a new start may already be on its way, it stays busy.
    fOwner.ExcludeInstrument(TInstrument::instrUpdate);
}

// utAll brackets the whole run and the other types are its parts, so the state of the run and of
// the window changes only under utAll.
void TFormMainUpdates::DoBeginUpdate(TObject*, TUpdateType aUpdateType, std::int32_t) {
    TFrameInitialize::TaskStarted(aUpdateType);
    const TUpdateResetTrigger trigger = gUpdateResetTrigger;
    switch (aUpdateType) {
    case TUpdateType::utAll:
        // Takes over from the start phase: fRunActive now keeps RunBusy true until EndRun or
        // DoAbortUpdate.
        fStarting = false;
        fRunActive = true;
        // Must be read before the run brings in new layers: EndRun uses it to tell a first set of
        // layers from a refresh of layers already on the map.
        fHadDataLayersAtUpdateStart = fOwner.FrameMap() && fOwner.FrameMap()->DataLayers().HasDataLayers();
        // Saving has to come first; after StopTimers the states to restore would all read as
        // stopped.
        fOwner.SaveTimerStates();
        fOwner.StopTimers();
        // The layer load stops; the service's own run goes on (its terminate is no stop).
        if (fOwner.FrameMap())
            fOwner.FrameMap()->DataLayers().StopLoadLayers();
        if (OnHideInspector)
            OnHideInspector();
        if (IsFirstTimeOrReset(trigger)) {
            if (fOwner.Engine())
                fOwner.Engine()->PauseSources();
            // A run with urtUpdateParam keeps the map in sight.
            if (trigger != TUpdateResetTrigger::urtUpdateParam && fOwner.FrameMap())
                fOwner.FrameMap()->HideMap();
        }
        break;
    case TUpdateType::utDataset:
        // Cleared here so that only layers downloaded by this run lead to a reload.
        fReloadDataLayersAfterUpdate = false;
        break;
    case TUpdateType::utNtM:
        if (OnMapNoticesInitializeUpdate)
            OnMapNoticesInitializeUpdate();
        break;
    default:
        break;
    }
}

void TFormMainUpdates::DoEndUpdate(TObject*, TUpdateType aUpdateType, std::int32_t aTag) {
    TFrameInitialize::TaskFinished(aUpdateType);
    TSettings* settings = fOwner.SettingsRoot();
    switch (aUpdateType) {
    case TUpdateType::utAll:
        EndRun();
        break;
    case TUpdateType::utDataset:
        // The time is noted even when no layer was downloaded: it records the check, not a change.
        if (settings && settings->Routes())
            settings->Routes()->SetLastUpdatedDateTime(DateTimeFromQt(QDateTime::currentDateTime()));
        Log(Format(QStringLiteral("Datasets: %d layers downloaded."), {aTag}));
        // The reload itself waits for EndRun. With aTag 3 the flag is set; with 0 it stays false
        // and the layers on the map are left in peace.
        if (aTag > 0)
            fReloadDataLayersAfterUpdate = true;
        break;
    case TUpdateType::utMicroMessage:
        if (fOwner.SideBar())
            fOwner.SideBar()->UpdateMicroMessage();
        break;
    case TUpdateType::utNtM:
        EndNtM();
        break;
    case TUpdateType::utTSD:
        EndTSD(aTag);
        break;
    case TUpdateType::utAreaCatalog:
        if (OnRefreshAreaCatalog)
            OnRefreshAreaCatalog();
        break;
    default:
        break;
    }
}

// Shows the question only for a high-priority version that is not installed and that the user has
// not been told about. IsUserInformed is set in the answer, so a question that never got one can
// come back after a later run.
void TFormMainUpdates::AskNewVersion() {
    TSettings* settings = fOwner.SettingsRoot();
    TLocalApp* app = settings && settings->AppSettings() ? settings->AppSettings()->AppInfo() : nullptr;
    if (!app || app->IsInstalled() || app->IsUserInformed() || !app->HighPriority() || !NotifyDlg)
        return;
    std::weak_ptr<bool> alive = fAlive;
    NotifyDlg->NotifyAsk(
        TMsgDlgType::mtCustom,
        InlineText(QStringLiteral("Er is een nieuwe versie beschikbaar. Klik <A href=\"/goto "
                                  "about\">hier</A> voor meer informatie.")),
        [this, alive](TModalResult) {
            // The dialog can outlive this part, so the flag is tested before any member is used;
            // the settings are then fetched afresh instead of kept from the time of the question.
            if (const auto a = alive.lock(); !a || !*a)
                return;
            TSettings* s = fOwner.SettingsRoot();
            if (s && s->AppSettings() && s->AppSettings()->AppInfo())
                s->AppSettings()->AppInfo()->SetIsUserInformed(true);
        },
        TAudioType::atFile, cNewVersionSound);
}

// Undoes what DoBeginUpdate did under utAll. Callers decide about timerUpdate after this call, so
// that their choice holds over any restored timer state.
void TFormMainUpdates::RestoreAfterRun() {
    fOwner.RestoreTimerStates();
    if (fOwner.Engine())
        fOwner.Engine()->ResumeSources();
    fOwner.RestoreStartupStates();
}

void TFormMainUpdates::ArmDailyCheck() {
    if (AutoUpdatesOff()) {
        fOwner.timerUpdate.stop();
        return;
    }
    fOwner.timerUpdate.setInterval(cDayMs);
    fOwner.timerUpdate.start();
    Log(Format(QStringLiteral("Next check for updates: %s"), {NextCheckText(cDayMs)}));
}

// Ends a successful run: state first, then messages and map, then timers, and last the choice of
// how new layers are shown. The trigger is copied because the global is cleared before the end.
void TFormMainUpdates::EndRun() {
    const TUpdateResetTrigger trigger = gUpdateResetTrigger;
    TFrameMap* map = fOwner.FrameMap();
    TSettings* settings = fOwner.SettingsRoot();
    fRunActive = false;
    fStarting = false;
    // Success breaks the row of failures, so the next run counts its tries from 0.
    fUpdateRetrying = false;
    EnableApp(true);
    UpdateBadges();
    if (trigger != TUpdateResetTrigger::urtUpdateAbout && trigger != TUpdateResetTrigger::urtUpdateCmd)
        AskNewVersion();
    if (OnShowPriorityNews && settings && settings->AppSettings()) {
        const auto* news = dynamic_cast<TNewsItems*>(settings->AppSettings()->News());
        if (news && news->HasUnreadHighPriority())
            OnShowPriorityNews();
    }
    if (trigger == TUpdateResetTrigger::urtResetCmd)
        fOwner.Notify(TMsgDlgType::mtInformation,
                      InlineText(QStringLiteral(
                          "De fabrieksinstellingen zijn toegepast en alle bestanden zijn bijgewerkt")));
    if (IsFirstTimeOrReset(trigger) && map)
        map->ShowMap(false);
    // Comes after the map is shown; centre and zoom are taken from the settings as they stand at
    // the end of the run.
    if (trigger == TUpdateResetTrigger::urtUpdateParam && map && settings && settings->MapSettings()) {
        map->MapCenter(settings->MapSettings()->CenterLat(), settings->MapSettings()->CenterLng());
        map->ZoomTo(settings->MapSettings()->Zoomlevel());
    }
    // Closes the progress message, except after urtResetCmd, where it would take away the
    // confirmation given just above.
    if (NotifyDlg && trigger != TUpdateResetTrigger::urtResetCmd)
        NotifyDlg->NotifyClose(false);
    if ((trigger == TUpdateResetTrigger::urtResetCmd || trigger == TUpdateResetTrigger::urtUpdateCmd) &&
        fOwner.SideBar() && settings && settings->AppSettings())
        fOwner.SideBar()->ShowTips(dynamic_cast<TNewsItems*>(settings->AppSettings()->Tips()));
    RestoreAfterRun();
    ArmDailyCheck();
    if (settings && settings->Routes())
        settings->Routes()->SetLastUpdatedDateTime(DateTimeFromQt(QDateTime::currentDateTime()));

    if (fReloadDataLayersAfterUpdate ||
        (trigger == TUpdateResetTrigger::urtInitialData && !fHadDataLayersAtUpdateStart)) {
        fReloadDataLayersAfterUpdate = false;
        // Without the hook the map's own page count decides; without a map there are no open
        // pages.
        const bool pagesOpen = InfoPaneHasPages ? InfoPaneHasPages() : (map && map->PageCount() > 0);
        // Reloads right away if there were no layers before, or in a first-time or reset run with
        // no pages open. Example: a timer run downloads 3 layers while layers are already shown,
        // so atOnce is false and the reload is only marked as pending. On a map that had none, the
        // timer reloads them.
        const bool atOnce = !fHadDataLayersAtUpdateStart || (IsFirstTimeOrReset(trigger) && !pagesOpen);
        if (atOnce) {
            if (map)
                map->InfoboxHide();
            fOwner.timerReloadDataLayersAfterUpdate.start();
        } else {
            gDataLayersReloadPending = true;
            TFrameInitialize::Done();
        }
    } else {
        TFrameInitialize::Done();
    }
    // Started only after RestoreAfterRun, so that restored timer states cannot undo it.
    if ((trigger == TUpdateResetTrigger::urtUpdateParam ||
         trigger == TUpdateResetTrigger::urtFirstTimeUseParam) &&
        !AutoUpdatesOff())
        fOwner.timerDeferredNtMUpdate.start();
    // Cleared before the hook below, so a request made from that hook keeps the trigger it sets.
    gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
    if (AboutPageShown && AboutPageShown() && OnAboutProgressDone)
        OnAboutProgressDone(TUpdateNotifyState::unsSucceeded);
}

// Takes over the fetched notices from the service and merges them into the collection in the
// settings. A result of -2 or 0 means nothing new and -1 means failure, which is also the result
// when there is no collection; 12 gives the text that 12 notices were processed.
void TFormMainUpdates::EndNtM() {
    TSettings* settings = fOwner.SettingsRoot();
    std::unique_ptr<TNotices> fetched = fService ? fService->TakeNotices() : nullptr;
    auto* notices = settings ? dynamic_cast<TNotices*>(settings->Notices()) : nullptr;
    const int result = notices ? notices->UpdateFrom(fetched.get()) : -1;
    fetched.reset();
    QString text;
    TUpdateNotifyState state = TUpdateNotifyState::unsSucceeded;
    if (result == -2 || result == 0) {
        text = InlineText(QStringLiteral("De scheepvaartberichten zijn up-to-date."));
        Log(Format(QStringLiteral("NtM: operation OK, no new messages (code %d)"), {result}));
    } else if (result == -1) {
        text = InlineText(QStringLiteral("De scheepvaartberichten konden niet worden bijgewerkt"));
        Log(QStringLiteral("NtM: no messages received from the server (code -1)"));
        state = TUpdateNotifyState::unsFailed;
    } else {
        text = Format(InlineText(QStringLiteral("%d  scheepvaartberichten zijn verwerkt.")), {result});
        Log(Format(QStringLiteral("NtM: %d notices processed"), {result}));
    }
    if (AboutPageShown && AboutPageShown() && OnAboutProgress)
        OnAboutProgress(text, TUpdateType::utNtM, true, state);
    if (OnMapUpdateProgress)
        OnMapUpdateProgress(text, TUpdateType::utNtM, true);
    // Raised for a failed merge too, so it always answers the initialise hook from DoBeginUpdate
    // once this point is reached.
    if (OnMapNoticesFinalizeUpdate)
        OnMapNoticesFinalizeUpdate();
}

// A tag of 0 or less leaves the map untouched. Otherwise the overlays are reloaded first, because
// the map then builds on them and takes its default tile server from them.
void TFormMainUpdates::EndTSD(std::int32_t aTag) {
    if (aTag <= 0)
        return;
    TSettings* settings = fOwner.SettingsRoot();
    TFrameMap* map = fOwner.FrameMap();
    if (settings && settings->Overlays())
        settings->Overlays()->ReloadOverlays();
    if (map) {
        map->InitializeOverlays();
        if (settings && settings->Overlays())
            map->SetTileServer(settings->Overlays()->GetDefaultTileserver());
        map->ShowMap(true);
    }
    Log(QStringLiteral("Tileservers: updates processed"));
}

// Only an abort of utAll ends the run; an aborted part changes nothing here. fUpdateRetrying is
// left as it is, so repeated failures add up towards the limit.
void TFormMainUpdates::DoAbortUpdate(TObject*, TUpdateType aUpdateType, std::int32_t aTag) {
    if (aUpdateType != TUpdateType::utAll)
        return;
    const TUpdateResetTrigger trigger = gUpdateResetTrigger;
    fRunActive = false;
    fStarting = false;
    fOwner.ExcludeInstrument(TInstrument::instrUpdate);
    TFrameInitialize::Done();
    EnableApp(true);
    UpdateBadges();
    if (AboutPageShown && AboutPageShown() && OnAboutProgressDone)
        OnAboutProgressDone(TUpdateNotifyState::unsFailed);
    if (trigger == TUpdateResetTrigger::urtResetCmd)
        fOwner.Notify(
            TMsgDlgType::mtInformation,
            InlineText(QStringLiteral("Het terugzetten van de fabrieksinstelling werd afgebroken.")));
    if (IsFirstTimeOrReset(trigger) && fOwner.FrameMap())
        fOwner.FrameMap()->ShowMap(false);
    RestoreAfterRun();
    // RestoreAfterRun may have set the timer going again, so it is stopped here; when retries are
    // allowed, ScheduleUpdateRetry starts it at the end with its own interval.
    if (fAllowRetries || AutoUpdatesOff())
        fOwner.timerUpdate.stop();
    else
        ArmDailyCheck();
    // urtResetCmd is left out because it has already had its own message above.
    if (aTag == -1 && gNotificationTriggers.Contains(trigger) && trigger != TUpdateResetTrigger::urtResetCmd)
        fOwner.Notify(TMsgDlgType::mtError,
                      InlineText(QStringLiteral("De update is afgebroken. Probeer het later nog eens.")));
    // Cleared before the retry is planned: the retry comes in as urtUpdateTimer, whatever the
    // failed run was started for.
    gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
    TFrameInitialize::Done();
    if (fAllowRetries)
        ScheduleUpdateRetry(false);
}
