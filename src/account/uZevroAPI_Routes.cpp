/*
 * Carries a planned route sync from its lists to the logged totals. Execute optionally loads both
 * lists through PrepareLists and calls SyncRoutes, which needs both, plans when no plan is
 * installed, runs the actions and ends in AfterSync even when an action raises. The lists and the
 * plan are handed out as plain pointers: fLock guards the moment of reading or replacing them, not
 * their later use, so they must not be replaced while a run is working on them. fMainLock and
 * fMainDone serve the separate handshake in OnMain. Both are plain mutexes, so no method that
 * takes fLock may be called while it is held.
 */
#include "uZevroAPI_Routes.h"

#include "uDeviceUtils.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLocalRoutes.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uRouteTypes.h"
#include "uZevroAPIDataModule.h"
#include "uZevroAPI_RemoteRoutesTypes.h"
#include "uZevroAPI_RouteActions.h"
#include "uZevroAPI_Utils.h"

#include <QDir>
#include <QTemporaryDir>

#include <array>

namespace {

// Runs in the base class initializer, so a missing module raises before any field exists or a
// thread could start.
TZevroAPIDataModule* SyncModule(TZevroAPIDataModule* aModule) {
    TZevroAPIDataModule* module = aModule ? aModule : ZevroAPIDataModule;
    if (!module)
        throw EQuillError(QStringLiteral("Unable to sync routes, API module missing."));
    return module;
}

QString Braced(const QUuid& aValue) {
    return GUIDToBracedText(aValue);
}

} // namespace

// The getter returns a copy made under the lock. For the events this matters: callers take the
// copy, test it and call it after the lock is released, so a handler may read or set properties of
// this object without blocking on fLock, and replacing an event in the meantime does not disturb a
// call under way.
#define QFMX_SYNC_PROPERTY(TYPE, NAME, FIELD)                                                                \
    TYPE TZevroAPI_SyncRoutes::NAME() const {                                                                \
        std::lock_guard guard(const_cast<std::mutex&>(fLock));                                               \
        return FIELD;                                                                                        \
    }                                                                                                        \
    void TZevroAPI_SyncRoutes::Set##NAME(TYPE aValue) {                                                      \
        std::lock_guard guard(fLock);                                                                        \
        FIELD = std::move(aValue);                                                                           \
    }

QFMX_SYNC_PROPERTY(TRouteServices*, RouteServices, fRouteServices)
QFMX_SYNC_PROPERTY(TSyncOptions, Options, fOptions)
QFMX_SYNC_PROPERTY(TSyncConvention, SyncConvention, fSyncConvention)
QFMX_SYNC_PROPERTY(TRouteConvention, KMZExportConvention, fKMZExportConvention)
QFMX_SYNC_PROPERTY(TSyncStatus, SyncStatus, fSyncStatus)
QFMX_SYNC_PROPERTY(QString, ComputerName, fComputerName)
QFMX_SYNC_PROPERTY(TSyncNotifyEvent, OnSyncNeeded, fOnSyncNeeded)
QFMX_SYNC_PROPERTY(TSyncProgressEvent, OnProgress, fOnProgress)
QFMX_SYNC_PROPERTY(TSyncNotifyEvent, OnBeforeSync, fOnBeforeSync)
QFMX_SYNC_PROPERTY(TSyncNotifyEvent, OnAfterSync, fOnAfterSync)
QFMX_SYNC_PROPERTY(TSyncActionStatusEvent, OnBeforeSyncAction, fOnBeforeSyncAction)
QFMX_SYNC_PROPERTY(TSyncActionStatusEvent, OnAfterSyncAction, fOnAfterSyncAction)

#undef QFMX_SYNC_PROPERTY

TZevroAPI_SyncRoutes::TZevroAPI_SyncRoutes(bool aCreateSuspended, TZevroAPIDataModule* aModule)
    : TZevroAPI_Custom(SyncModule(aModule)), fSyncConvention(TSyncConvention::scZevro),
      fKMZExportConvention(TRouteConvention::rcZevro), fComputerName(GetComputerName()) {
    // Must stay the last step, since the new thread reads the fields at once. With
    // aCreateSuspended false the run does not wait for the caller's setters, so a caller that has
    // lists, options or events to install creates the object suspended and starts it afterwards.
    if (!aCreateSuspended)
        Start();
}

TZevroAPI_SyncRoutes::~TZevroAPI_SyncRoutes() {
    // Terminated before the run's wait for the main thread is let go: it then finds itself
    // stopped at its next action instead of starting one (an upload after the close).
    Terminate();
    {
        // Set under the lock that OnMain waits with, so the change cannot fall between the test of
        // its condition and its sleep, where the notification would be missed.
        std::lock_guard guard(fMainLock);
        fStopping = true;
    }
    fMainDone.notify_all();
    // The run uses the lists through plain pointers, so it has to be over before they are freed.
    // The actions go first because they refer to records of the local list.
    StopAndWait();
    std::lock_guard guard(fLock);
    fActions.reset();
    fLocalRoutes.reset();
    fRemoteRoutes.reset();
}

TRemoteRoutes* TZevroAPI_SyncRoutes::RemoteRoutes() const {
    std::lock_guard guard(const_cast<std::mutex&>(fLock));
    return fRemoteRoutes.get();
}

// The copy is built before fLock is taken, so the module's monitor is never requested while fLock
// is held; PrepareLists takes the two in the order monitor, then fLock. An installed plan stays in
// place here, and SyncRoutes does not replace it, so call BuildActions to plan against the new
// copy.
void TZevroAPI_SyncRoutes::SetRemoteRoutes(const TRemoteRoutes* aValue) {
    std::unique_ptr<TRemoteRoutes> copy;
    if (aValue) {
        copy = std::make_unique<TRemoteRoutes>();
        std::lock_guard monitor(Module()->Monitor());
        copy->CopyFrom(*aValue);
    }
    std::lock_guard guard(fLock);
    fRemoteRoutes = std::move(copy);
}

TLocalRoutes* TZevroAPI_SyncRoutes::LocalRoutes() const {
    std::lock_guard guard(const_cast<std::mutex&>(fLock));
    return fLocalRoutes.get();
}

void TZevroAPI_SyncRoutes::SetLocalRoutes(std::unique_ptr<TLocalRoutes> aValue) {
    std::lock_guard guard(fLock);
    // Clearing a list that is already empty ends here and leaves fActions as it is.
    if (aValue.get() == fLocalRoutes.get())
        return;
    fActions.reset(); // they refer to the records of the old list
    fLocalRoutes = std::move(aValue);
}

TSyncActions* TZevroAPI_SyncRoutes::Actions() const {
    std::lock_guard guard(const_cast<std::mutex&>(fLock));
    return fActions.get();
}

void TZevroAPI_SyncRoutes::PrepareInBackground(const QString& aRootDir) {
    std::lock_guard guard(fLock);
    FBackgroundRootDir = aRootDir;
}

void TZevroAPI_SyncRoutes::SyncLog(const QString& aMessage, TLogLevel aLevel) {
    if (IsMainThread()) {
        if (const TZevroWorkerLogEvent onLog = OnLog())
            RunLogged("TZevroAPI_SyncRoutes.Log", [&] { onLog(aMessage, aLevel); });
    } else {
        QueueLog(aMessage, aLevel);
    }
}

// Off the main thread, the call is queued and this thread sleeps until it is done. Whichever side
// takes fMainLock first decides: the queued call marks itself Running and will be waited for, or
// the stopped wait marks it Cancelled and it returns without calling aCall.
void TZevroAPI_SyncRoutes::OnMain(const char* aWhere, const std::function<void()>& aCall) {
    if (IsMainThread()) {
        RunLogged(aWhere, aCall);
        return;
    }
    // The run waits for the main thread, unless the main thread is destroying this object
    // (and so waits for the run): then the call is dropped, never run after the wait ended.
    struct TState {
        bool Running = false;
        bool Done = false;
        bool Cancelled = false;
    };
    // Shared with the queued call, which can still be pending when a cancelled wait has left this
    // function. aCall, by contrast, is captured by reference and belongs to the waiting caller, so
    // it may be used only once Running has been set.
    auto state = std::make_shared<TState>();
    QueueGuarded([this, state, aWhere, &aCall] {
        {
            std::lock_guard guard(fMainLock);
            if (state->Cancelled)
                return;
            state->Running = true;
        }
        RunLogged(aWhere, aCall);
        {
            std::lock_guard guard(fMainLock);
            state->Done = true;
        }
        fMainDone.notify_all();
    });
    std::unique_lock guard(fMainLock);
    // Stopping alone does not end the wait: a call that is already Running still uses aCall and
    // the caller's variables, so it is waited for until Done. The wait returns with fMainLock
    // held, which makes the test and the Cancelled mark below one step.
    fMainDone.wait(guard, [&] { return state->Done || (fStopping && !state->Running); });
    if (!state->Done)
        state->Cancelled = true;
}

// Without both lists the result is an empty plan, not null, and soDeleteAllRemote stays set for a
// later attempt.
TSyncActions* TZevroAPI_SyncRoutes::BuildActions() {
    TLocalRoutes* local = LocalRoutes();
    TRemoteRoutes* remote = RemoteRoutes();
    std::unique_ptr<TSyncActions> actions;
    if (local && remote) {
        const bool deleteAll = Options().Contains(TSyncOption::soDeleteAllRemote);
        actions = PlanSyncActions(*local, *remote, deleteAll);
        if (deleteAll) {
            std::lock_guard guard(fLock);
            // The option holds for one plan only, so a later plan on this object does not delete
            // everything again. It is taken out of fOptions itself rather than by writing back an
            // earlier copy, which would undo option changes made meanwhile. The copy SyncRoutes
            // took at its start still contains it.
            fOptions.Exclude(TSyncOption::soDeleteAllRemote);
        }
    } else {
        actions = std::make_unique<TSyncActions>();
    }
    std::lock_guard guard(fLock);
    fActions = std::move(actions);
    return fActions.get();
}

void TZevroAPI_SyncRoutes::Execute() {
    NameThread("ZevroSyncRoutes");
    if (Options().Contains(TSyncOption::soLogDetailed))
        SyncLog(QStringLiteral("SyncRoutes Threaded"));
    QString folder;
    {
        std::lock_guard guard(fLock);
        folder = FBackgroundRootDir;
    }
    // An empty folder means the caller has installed the lists itself.
    if (!folder.isEmpty())
        PrepareLists();
    SyncRoutes();
}

// Leaves no exception to the caller: a failure is logged and both lists are cleared, which
// SyncRoutes then reports as an aborted run.
void TZevroAPI_SyncRoutes::PrepareLists() {
    try {
        auto local = std::make_unique<TLocalRoutes>();
        {
            std::lock_guard guard(fLock);
            local->SetRootDir(FBackgroundRootDir);
        }
        local->Update();
        SetLocalRoutes(std::move(local));

        TZevroAPIDataModule* module = Module();
        // Held from taking the event out until the list is copied, so other code that takes the
        // monitor sees neither the missing event nor a half-replaced list. SetRemoteRoutes locks
        // it again on this thread, so it has to be a lock that one thread can take twice.
        std::lock_guard monitor(module->Monitor());
        // The list event belongs to whoever installed it; it must not run on this thread.
        TZevroNotifyEvent saved = module->OnRoutesListRetrieved;
        module->OnRoutesListRetrieved.Clear();
        bool listed = false;
        try {
            listed = module->GetMyRoutesList() && module->Status() == 200;
        } catch (...) {
            // The event has to be put back on this path too, before the outer handler clears the
            // lists; otherwise its owner would get no further list notifications.
            module->OnRoutesListRetrieved = saved;
            throw;
        }
        module->OnRoutesListRetrieved = saved;
        // A failed request or a status other than 200 gives null, not an empty list. The
        // difference matters: null aborts the run, while an empty list counts as an account
        // without routes and is planned against.
        SetRemoteRoutes(listed ? &module->RemoteRoutes() : nullptr);
    } catch (const std::exception& e) {
        SyncLog(Format("Unable to prepare route sync (%s)", {ExceptionClassName(e)}), TLogLevel::llError);
        SetLocalRoutes(nullptr);
        SetRemoteRoutes(nullptr);
    } catch (...) {
        SyncLog(QStringLiteral("Unable to prepare route sync (unknown)"), TLogLevel::llError);
        SetLocalRoutes(nullptr);
        SetRemoteRoutes(nullptr);
    }
}

void TZevroAPI_SyncRoutes::SyncRoutes() {
    SetSyncStatus(TSyncStatus::ssInProgress);
    // One snapshot serves the whole run, so options changed by a handler or by BuildActions do not
    // alter it halfway.
    const TSyncOptions options = Options();
    const bool detailed = options.Contains(TSyncOption::soLogDetailed);
    SyncLog(QStringLiteral("SyncRoutes start"));
    if (detailed)
        SyncLog(Format("SyncRoutes options: %s", {ToString(options)}));

    const bool noRemote = RemoteRoutes() == nullptr;
    const bool noLocal = LocalRoutes() == nullptr;
    if (noRemote || noLocal) {
        if (noRemote)
            SyncLog(QStringLiteral("SyncRoutes aborted: no remote routes found"), TLogLevel::llError);
        if (noLocal)
            SyncLog(QStringLiteral("SyncRoutes aborted: no local routes found"), TLogLevel::llError);
        SetSyncStatus(TSyncStatus::ssFailed);
        {
            std::lock_guard guard(fLock);
            // Gives OnAfterSync handlers a list from Actions() on this path as well.
            if (!fActions)
                fActions = std::make_unique<TSyncActions>();
        }
        // Called directly because finalStep does not exist yet; this also keeps the status at
        // ssFailed, where finalStep would set ssFinished.
        AfterSync(options);
        return;
    }

    // Runs on a normal return, after a stop and while an action's exception passes through, so
    // ssFinished means that the run ended, not that its actions succeeded. Nothing may escape from
    // AfterSync here, since an exception leaving a destructor ends the program.
    struct TFinally {
        TZevroAPI_SyncRoutes* Self;
        TSyncOptions Options;
        ~TFinally() {
            Self->SetSyncStatus(TSyncStatus::ssFinished);
            Self->AfterSync(Options);
        }
    } finalStep{this, options};

    // A plan installed beforehand with BuildActions is used as it stands.
    if (!Actions())
        BuildActions();
    BeforeSync(options);
    if (!options.Contains(TSyncOption::soOnlyCheck)) {
        ExecuteActions(options);
    } else if (Actions()->Count() > 0) {
        SyncLog(QStringLiteral("SyncRoutes end: sync recommended"));
        if (const TSyncNotifyEvent onSyncNeeded = OnSyncNeeded())
            onSyncNeeded(this);
    }
}

// The folder is made at the first upload or remote update and shared by the later ones. If making
// it fails, the error is logged once, no second attempt follows and each transfer gets an empty
// path.
QString TZevroAPI_SyncRoutes::KMZFolder(TSyncOptions aOptions) {
    if (!fKMZFolder) {
        // Private to this user (0700); the exports are made in it, never in the shared folder.
        fKMZFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qfmx-sync-XXXXXX"));
        if (!fKMZFolder->isValid())
            LogError(Format("TZevroAPI_SyncRoutes: unable to make a temporary folder (%s)",
                            {fKMZFolder->errorString()}));
    }
    // Removal happens when fKMZFolder is destroyed with this object, not at the end of a run; the
    // options of the latest transfer decide.
    fKMZFolder->setAutoRemove(!aOptions.Contains(TSyncOption::soKeepKMZ));
    return fKMZFolder->isValid() ? fKMZFolder->path() : QString();
}

void TZevroAPI_SyncRoutes::ExecuteActions(TSyncOptions aOptions) {
    // A working copy that RunSyncAction keeps up to date from action to action; fRemoteRoutes
    // itself stays as it was when planned.
    TRemoteRoutes known;
    known.CopyFrom(*RemoteRoutes());
    TSyncActions* actions = Actions();
    const int max = actions->Count() - 1;
    int position = 0;
    const bool detailed = aOptions.Contains(TSyncOption::soLogDetailed);
    // Two passes over the same list, with position counting across both. With five actions and
    // remote deletes at indexes 1 and 3, the order is 1, 3, 0, 2, 4, while progress reports
    // positions 0 to 4 with a maximum of 4.
    for (const bool deletes : {true, false}) {
        for (int i = 0; i < actions->Count(); ++i) {
            TSyncAction* action = actions->Items(i);
            if ((action->Action() == TSynchronizationAction::saRemoteDelete) != deletes)
                continue;
            if (Terminated())
                return; // the rest stays not executed (-1)
            Module()->ClearDebugParameters();
            if (const TSyncProgressEvent onProgress = OnProgress())
                OnMain("TZevroAPI_SyncRoutes.OnProgress", [&] { onProgress(this, position, max); });
            if (detailed)
                SyncLog(Format("Action %d: %s", {position, ToString(action->Action())}));
            ExecuteAction(action, known, aOptions);
            ++position;
        }
    }
}

void TZevroAPI_SyncRoutes::ExecuteAction(TSyncAction* aAction, TRemoteRoutes& aKnownRoutes,
                                         TSyncOptions aOptions) {
    TSyncActionContext context;
    context.Module = Module();
    context.LocalRoutes = LocalRoutes();
    {
        // Read in one block so the four values belong together. LocalRoutes() takes fLock itself
        // and therefore has to stay outside it, and the lock is released before any handler or
        // transfer runs.
        std::lock_guard guard(fLock);
        context.RouteServices = fRouteServices;
        context.SyncConvention = fSyncConvention;
        context.KMZExportConvention = fKMZExportConvention;
        context.ComputerName = fComputerName;
    }
    context.Options = aOptions;
    const bool transfer = aAction->Action() == TSynchronizationAction::saUpload ||
                          aAction->Action() == TSynchronizationAction::saRemoteUpdate;
    if (transfer)
        context.KMZFolder = KMZFolder(aOptions);
    context.Log = [this](const QString& aMessage, TLogLevel aLevel) { SyncLog(aMessage, aLevel); };

    if (const TSyncActionStatusEvent onBefore = OnBeforeSyncAction())
        OnMain("TZevroAPI_SyncRoutes.OnBeforeSyncAction", [&] { onBefore(this, aAction); });
    // An exception from here skips OnAfterSyncAction and the remaining actions, then reaches the
    // caller of SyncRoutes after its final step.
    RunSyncAction(context, *aAction, aKnownRoutes);
    if (const TSyncActionStatusEvent onAfter = OnAfterSyncAction())
        OnMain("TZevroAPI_SyncRoutes.OnAfterSyncAction", [&] { onAfter(this, aAction); });
}

void TZevroAPI_SyncRoutes::BeforeSync(TSyncOptions aOptions) {
    // The listing uses the three pointers without a null test; SyncRoutes has made sure of the
    // lists and the plan before it calls this.
    if (aOptions.Contains(TSyncOption::soLogDetailed)) {
        TLocalRoutes* local = LocalRoutes();
        TRemoteRoutes* remote = RemoteRoutes();
        TSyncActions* actions = Actions();
        SyncLog(QString());
        SyncLog(QStringLiteral("LOCAL ROUTES USED"));
        for (int i = 0; i < local->Count(); ++i)
            SyncLog(Format("%s (%s)", {local->Items(i)->LocalRouteFilename(),
                                       Braced(local->Items(i)->RemoteRoute().ID)}));
        if (local->Count() == 0)
            SyncLog(QStringLiteral("No local routes used"));
        SyncLog(QString());
        SyncLog(QStringLiteral("REMOTE ROUTES USED"));
        for (int i = 0; i < remote->Count(); ++i)
            SyncLog(Format("%s (%s)", {remote->Items(i)->Filename, Braced(remote->Items(i)->ID)}));
        if (remote->Count() == 0)
            SyncLog(QStringLiteral("No remote routes used"));
        SyncLog(QString());
        SyncLog(QStringLiteral("SYNC ACTIONS"));
        for (int i = 0; i < actions->Count(); ++i) {
            const TSyncAction* action = actions->Items(i);
            const QString localID = Braced(action->SyncData()->LocalRouteID);
            const QString remoteID = Braced(action->SyncData()->RemoteRoute().ID);
            switch (action->Action()) {
            case TSynchronizationAction::saRemoteDelete:
                SyncLog(Format("  REMOTE DELETE: %s", {remoteID}));
                break;
            case TSynchronizationAction::saRemoteUpdate:
                SyncLog(Format("  REMOTE UPDATE: Local: %s  Remote: %s", {localID, remoteID}));
                break;
            case TSynchronizationAction::saDownload:
                SyncLog(Format("  DOWNLOAD     : Remote: %s", {remoteID}));
                break;
            case TSynchronizationAction::saUpload:
                SyncLog(Format("  UPLOAD       : Local: %s", {localID}));
                break;
            case TSynchronizationAction::saLocalDelete:
                SyncLog(Format("  LOCAL DELETE : %s", {localID}));
                break;
            case TSynchronizationAction::saLocalUpdate:
                SyncLog(Format("  LOCAL UPDATE : Local: %s  Remote: %s", {localID, remoteID}));
                break;
            // These kinds print no line, so a plan made up only of them shows neither an action
            // nor the message for an empty plan.
            case TSynchronizationAction::saNoUpdate:
            case TSynchronizationAction::saNone:
                break;
            }
        }
        if (actions->Count() == 0)
            SyncLog(QStringLiteral("No sync actions to perform"));
        SyncLog(QString());
    }
    if (const TSyncNotifyEvent onBeforeSync = OnBeforeSync())
        OnMain("TZevroAPI_SyncRoutes.OnBeforeSync", [&] { onBeforeSync(this); });
}

// Expects the final status to be set already, since it is logged and visible to the handler. It
// copes with a missing plan by reporting totals of zero.
void TZevroAPI_SyncRoutes::AfterSync(TSyncOptions aOptions) {
    TSyncActions* actions = Actions();
    const bool check = aOptions.Contains(TSyncOption::soOnlyCheck);
    // One slot for each action kind, indexed by the enum value, so the values must stay within 0
    // to 7; a further kind needs a larger array.
    std::array<int, 8> counts{};
    int failed = 0;
    const int total = actions ? actions->Count() : 0;
    for (int i = 0; i < total; ++i) {
        const TSyncAction* action = actions->Items(i);
        // A check counts what is planned, whatever the status. After a real run only finished
        // actions count under their kind: three uploads with one unfinished and one finished
        // download give total=4, uploaded=2, downloaded=1, failed=1. Actions left out by a stop
        // also land in failed.
        if (check || action->Status() == cSyncDone)
            ++counts[static_cast<size_t>(action->Action())];
        else
            ++failed;
    }
    auto count = [&counts](TSynchronizationAction aKind) { return counts[static_cast<size_t>(aKind)]; };
    using SA = TSynchronizationAction;
    const QString status = ToString(SyncStatus());
    if (check)
        SyncLog(
            Format("SyncRoutes check end: total=%d; unchanged=%d; upload=%d; download=%d; remoteUpdate=%d; "
                   "remoteDelete=%d; localUpdate=%d; localDelete=%d; status=%s",
                   {total, count(SA::saNoUpdate), count(SA::saUpload), count(SA::saDownload),
                    count(SA::saRemoteUpdate), count(SA::saRemoteDelete), count(SA::saLocalUpdate),
                    count(SA::saLocalDelete), status}));
    else
        SyncLog(
            Format("SyncRoutes end: total=%d; unchanged=%d; uploaded=%d; downloaded=%d; remoteUpdated=%d; "
                   "remoteDeleted=%d; localUpdated=%d; localDeleted=%d; failed=%d; status=%s",
                   {total, count(SA::saNoUpdate), count(SA::saUpload), count(SA::saDownload),
                    count(SA::saRemoteUpdate), count(SA::saRemoteDelete), count(SA::saLocalUpdate),
                    count(SA::saLocalDelete), failed, status}));
    if (aOptions.Contains(TSyncOption::soLogDetailed)) {
        SyncLog(QString());
        SyncLog(QStringLiteral("SYNC ACTIONS RESULTS"));
        for (int i = 0; i < total; ++i) {
            const TSyncAction* action = actions->Items(i);
            const TLocalRoute* record = action->SyncData();
            SyncLog(Format("%d. Action: %s; Local: %s (%s); Remote: %s (%s); Status: %d, Error: %s",
                           {i, ToString(action->Action()), record->LocalRouteName,
                            record->LocalRouteFilename(), record->RemoteRoute().Name,
                            record->RemoteRoute().Filename, action->Status(), action->ErrorMessage()}));
        }
        if (total == 0)
            SyncLog(QStringLiteral("Sync OK: there were no sync actions executed."));
    }
    if (const TSyncNotifyEvent onAfterSync = OnAfterSync())
        OnMain("TZevroAPI_SyncRoutes.OnAfterSync", [&] { onAfterSync(this); });
}
