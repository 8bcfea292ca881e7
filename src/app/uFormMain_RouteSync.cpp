#include "uFormMain_RouteSync.h"

#include "uCheckInternet.h"
#include "uDM_Language.h"
#include "uDlgSync.h"
#include "uDlgSyncResult.h"
#include "uFormat.h"
#include "uGlobalParams.h"
#include "uGuardedCall.h"
#include "uLocalRoutes.h"
#include "uLogging.h"
#include "uRoute.h"
#include "uRouteSettings.h"
#include "uRoutes.h"
#include "uServiceQuestion.h"
#include "uSettingsObject.h"
#include "uZevroAPIDataModule.h"
#include "uZevroAPI_Custom.h"
#include "uZevroAPI_RemoteRoutesTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <utility>

// The account's route list, asked for on a thread of its own so that the window goes on while
// the account service answers. What it found is read on the main thread after the end.
class TRemoteRoutesFetch final : public TZevroAPI_Custom {
public:
    explicit TRemoteRoutesFetch(TZevroAPIDataModule* aModule) : TZevroAPI_Custom(aModule) {}
    ~TRemoteRoutesFetch() override { StopAndWait(); }

    bool Listed = false;
    std::int32_t Status = 0;
    QString ErrorMessage;
    QString ExceptionClass;
    QString ExceptionText;
    bool Raised = false;
    std::unique_ptr<TRemoteRoutes> Remote;

protected:
    void Execute() override {
        NameThread("ZevroRouteList");
        TZevroAPIDataModule* module = Module();
        std::lock_guard monitor(module->Monitor());
        // The list event belongs to whoever installed it; the answer is read here instead.
        const TZevroNotifyEvent saved = module->OnRoutesListRetrieved;
        module->OnRoutesListRetrieved.Clear();
        try {
            Listed = module->GetMyRoutesList();
            Status = module->Status();
            ErrorMessage = module->ErrorMessage();
            if (Listed && Status == 200) {
                Remote = std::make_unique<TRemoteRoutes>();
                Remote->CopyFrom(module->RemoteRoutes());
            }
        } catch (const std::exception& e) {
            Raised = true;
            ExceptionClass = ExceptionClassName(e);
            ExceptionText = ExceptionMessage(e);
        } catch (...) {
            Raised = true;
            ExceptionClass = QStringLiteral("Exception");
            ExceptionText = CurrentExceptionMessage();
        }
        module->OnRoutesListRetrieved = saved;
    }
};

namespace {

const QString cNoInternet = QStringLiteral("Geen internet beschikbaar voor synchronisatie");
const QString cRouteActive = QStringLiteral("Synchronisatie niet mogelijk: er is een route actief");
const QString cSyncStarted = QStringLiteral("Synchronizatie gestart (%d)");
const QString cSyncReady = QStringLiteral("Synchronizatie klaar (%d)");

QString CleanFolder(const QString& aPath) {
    const QFileInfo info(aPath);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

bool IsPlainRouteFilename(const QString& aName) {
    if (aName.isEmpty() || aName.startsWith(QLatin1Char('.')) || aName.startsWith(QLatin1Char('-')))
        return false;
    if (aName.contains(QLatin1Char('/')) || aName.contains(QLatin1Char('\\')) ||
        aName.contains(QStringLiteral("..")) || aName.contains(QChar(0)))
        return false;
    return QFileInfo(aName).fileName() == aName;
}

TRouteSyncController::TRouteSyncController(QWidget* aOwner)
    : fOwner(aOwner), fContext(std::make_unique<QObject>()) {}

TRouteSyncController::~TRouteSyncController() {
    Shutdown();
    // Whatever still runs is stopped and waited for by its own destructor.
    fFetch.reset();
    fFetchesDone.clear();
    fSyncRoutesThread = nullptr;
    fWorkers.clear();
}

TZevroAPIDataModule* TRouteSyncController::Module() const {
    return fModule ? fModule : ZevroAPIDataModule;
}

TCheckInternet* TRouteSyncController::Checker() const {
    return fChecker ? fChecker : CheckInternet;
}

TRoutes* TRouteSyncController::Routes() const {
    if (fRoutes)
        return fRoutes;
    return Settings ? Settings->Routes() : nullptr;
}

TRouteSettings* TRouteSyncController::RouteSettings() const {
    if (fRouteSettings)
        return fRouteSettings;
    return Settings ? Settings->RouteSettings() : nullptr;
}

TDlgSync* TRouteSyncController::SyncDialog() const {
    return fSyncDialog.data();
}

TDlgSyncResult* TRouteSyncController::ResultDialog() const {
    return fResultDialog.data();
}

// Small steps ---------------------------------------------------------------------------------

void TRouteSyncController::Complete(const std::function<void()>& aOnComplete) {
    if (aOnComplete)
        RunLogged("TFormMain.SyncRoutes", [&] { aOnComplete(); });
}

void TRouteSyncController::CancelPageSync() {
    if (Page.CancelSync)
        RunLogged("TFormMain.SyncRoutes", [&] { Page.CancelSync(); });
}

void TRouteSyncController::Notify(TMsgDlgType aType, const QString& aDutch) {
    if (OnNotify)
        OnNotify(aType, InlineText(aDutch));
}

void TRouteSyncController::NotifyFormatted(TMsgDlgType aType, const QString& aDutch, long aNumber) {
    if (OnNotify)
        OnNotify(aType, Format(InlineText(aDutch), {static_cast<qint64>(aNumber)}));
}

void TRouteSyncController::WorkerLog(const QString& aText, TLogLevel aLevel) {
    if (OnLog)
        OnLog(aText, aLevel);
    else
        Log(aText, aLevel);
}

// Starting ------------------------------------------------------------------------------------

bool TRouteSyncController::IsRouteSyncRunning() const {
    if (fFetch || fAskingService)
        return true;
    if (!fSyncRoutesThread)
        return false;
    return fStarted.count(fSyncRoutesThread) > 0 ||
           fSyncRoutesThread->SyncStatus() == TSyncStatus::ssInProgress;
}

bool TRouteSyncController::BlocksClose() const {
    if (fFetch)
        return true;
    return fSyncRoutesThread && fStarted.count(fSyncRoutesThread) > 0 && !fSyncRoutesThread->Finished();
}

void TRouteSyncController::SyncRoutes(TSyncOptions aOptions, std::function<void()> aOnComplete,
                                      bool ABackgroundPreparation) {
    // 1. The routes page is still deleting routes.
    if (Page.DeletingRoutes && Page.DeletingRoutes()) {
        Complete(aOnComplete);
        return;
    }
    // 2. A request during a run (or while the service is asked or the account's list is on its
    // way) completes at once.
    if (fSyncRoutesThread || fFetch || fAskingService) {
        if (IsRouteSyncRunning()) {
            // With only the service asked for, the page's look is not another run's either: a
            // closed route's question may end without one.
            const bool onlyAsking = !fSyncRoutesThread && !fFetch;
            if (onlyAsking || (Page.SyncThread && Page.CancelSync && Page.SyncThread() != fSyncRoutesThread))
                CancelPageSync();
            Complete(aOnComplete);
            return;
        }
        fSyncRoutesThread = nullptr;
        FreeFinishedWorkers();
    }
    // 3. The service, asked without waiting; the dialog it is for is the one open now.
    const bool forDialog = fSyncDialog != nullptr;
    AskService([this, aOptions, aOnComplete = std::move(aOnComplete), ABackgroundPreparation,
                forDialog](bool aAvailable) mutable {
        SyncRoutesAnswered(aOptions, std::move(aOnComplete), ABackgroundPreparation, forDialog, aAvailable);
    });
}

void TRouteSyncController::AskService(std::function<void(bool aAvailable)> aAnswered) {
    if (!fContext) {
        aAnswered(false); // the window has gone: nothing starts any more
        return;
    }
    fAskingService = true;
    // The answer is dropped with the context when the window goes.
    AskServiceAvailable(Checker(), TInternetService::isZevroRouteSyncService, fContext.get(),
                        [this, then = std::move(aAnswered)](bool aAvailable) {
                            fAskingService = false;
                            then(aAvailable);
                        });
}

void TRouteSyncController::EndRefusedRequest(const std::function<void()>& aOnComplete, bool aCancelPage) {
    if (aCancelPage)
        CancelPageSync();
    Complete(aOnComplete);
    QueueWaitingSyncs();
}

void TRouteSyncController::ShowLocalRoutesInDialog(bool aForDialog, std::unique_ptr<TLocalRoutes> aLocal) {
    if (!aForDialog || !fSyncDialog || fSyncDialog->SyncThread())
        return;
    fSyncDialog->ShowLocalRoutes(aLocal ? std::move(aLocal) : BuildLocalList());
}

void TRouteSyncController::QueueWaitingSyncs() {
    if (FImportSyncPending)
        Queue(0, [this] { StartPendingImportSync(); });
    QueuePendingRouteSync();
}

void TRouteSyncController::SyncRoutesAnswered(TSyncOptions aOptions, std::function<void()> aOnComplete,
                                              bool ABackgroundPreparation, bool aForDialog, bool aAvailable) {
    if (!aAvailable) {
        Log(QStringLiteral("TFormMain.SyncRoutes: No internet. Aborted."), TLogLevel::llInfo);
        if (aOptions.Contains(TSyncOption::soInformUser))
            Notify(TMsgDlgType::mtWarning, cNoInternet);
        ShowLocalRoutesInDialog(aForDialog);
        EndRefusedRequest(aOnComplete);
        return;
    }
    // The page may have begun deleting routes, or the dialog closed, while the service was asked.
    if (Page.DeletingRoutes && Page.DeletingRoutes()) {
        EndRefusedRequest(aOnComplete, false);
        return;
    }
    if (aForDialog && !fSyncDialog) {
        Log(QStringLiteral("Sync: sync dialog closed before the service answered"), TLogLevel::llInfo);
        EndRefusedRequest(aOnComplete);
        return;
    }
    // 4. A route in use on the chart.
    TRoutes* routes = Routes();
    if (routes && routes->GetHasActiveRoutes()) {
        Log(QStringLiteral("TFormMain.SyncRoutes: route active, sync skipped"), TLogLevel::llInfo);
        if (aOptions.Contains(TSyncOption::soInformUser))
            Notify(TMsgDlgType::mtWarning, cRouteActive);
        ShowLocalRoutesInDialog(aForDialog);
        EndRefusedRequest(aOnComplete);
        return;
    }
    if (!Module()) {
        Log(QStringLiteral("TFormMain.SyncRoutes: account module missing, sync skipped"), TLogLevel::llError);
        EndRefusedRequest(aOnComplete);
        return;
    }
    // 5.
    if (Page.PrepareForSync)
        RunLogged("TFormMain.SyncRoutes", [&] { Page.PrepareForSync(); });
    fSyncCompleteCallback = std::move(aOnComplete);

    if (ABackgroundPreparation) {
        StartWorker(aOptions, nullptr, nullptr, true, false);
        return;
    }
    // 6. Foreground: the folder now, the account's list from its own thread.
    TPendingStart start;
    start.Options = aOptions;
    start.Local = BuildLocalList();
    start.ForDialog = aForDialog;
    FetchRemoteList(std::move(start));
}

std::unique_ptr<TLocalRoutes> TRouteSyncController::BuildLocalList() {
    LogDetailed(QStringLiteral("Sync: get list of local files - start"));
    auto local = std::make_unique<TLocalRoutes>();
    TRoutes* routes = Routes();
    local->SetRootDir(routes ? routes->RootDir() : QString());
    RunLogged("TFormMain.SyncRoutes", [&] { local->Update(); });
    LogDetailed(QStringLiteral("Sync: get list of local files - end"));
    return local;
}

void TRouteSyncController::FetchRemoteList(TPendingStart aStart) {
    LogDetailed(QStringLiteral("Sync: get list of remote files - start"));
    fPending = std::move(aStart);
    fFetch = std::make_unique<TRemoteRoutesFetch>(Module());
    fFetch->SetOnTerminate([this](TObject*) { RemoteListArrived(); });
    fFetch->Start();
}

void TRouteSyncController::RemoteListArrived() {
    if (!fFetch)
        return;
    // The fetch object is in its own end handler: it goes later.
    TRemoteRoutesFetch* fetch = fFetch.get();
    fFetchesDone.push_back(std::move(fFetch));
    Queue(0, [this] { fFetchesDone.clear(); });

    const TRemoteRoutes* remote = nullptr;
    if (fetch->Raised) {
        Log(Format("Failed to get remote routes: %s: %s", {fetch->ExceptionClass, fetch->ExceptionText}),
            TLogLevel::llError);
        if (TCheckInternet* checker = Checker())
            checker->InvalidateService(TInternetService::isZevroRouteSyncService);
    } else if (!fetch->FatalError().isEmpty()) {
        Log(Format("Failed to get remote routes: %s", {fetch->FatalError()}), TLogLevel::llError);
    } else if (fetch->Listed && fetch->Status == 200) {
        remote = fetch->Remote.get();
        if (fPending.SingleRoute && fetch->Remote)
            fetch->Remote->RemoveExcept(fPending.RemoteID);
    } else if (fetch->Listed) {
        Log(Format("Failed to get remote routes: (%d) %s", {fetch->Status, fetch->ErrorMessage}),
            TLogLevel::llError);
    } else {
        Log(QStringLiteral("Failed to get remote routes"), TLogLevel::llError);
    }
    LogDetailed(QStringLiteral("Sync: get list of remote files - end"));

    TPendingStart start = std::move(fPending);
    fPending = TPendingStart();
    if (start.ForDialog && !fSyncDialog) {
        // The dialog it was meant for closed while the list was on its way.
        Log(QStringLiteral("Sync: sync dialog closed before the remote routes arrived"), TLogLevel::llInfo);
        CancelPageSync();
        Complete(std::exchange(fSyncCompleteCallback, nullptr));
        QueuePendingRouteSync();
        return;
    }
    if (!remote) {
        Log(QStringLiteral("Sync: remote routes not available"), TLogLevel::llInfo);
        ShowLocalRoutesInDialog(start.ForDialog, std::move(start.Local));
        CancelPageSync();
        Complete(std::exchange(fSyncCompleteCallback, nullptr));
        QueuePendingRouteSync();
        return;
    }
    // A close asked for meanwhile was refused; the run itself still goes.
    StartWorker(start.Options, std::move(start.Local), remote, false, start.ForDialog);
}

void TRouteSyncController::StartWorker(TSyncOptions aOptions, std::unique_ptr<TLocalRoutes> aLocal,
                                       const TRemoteRoutes* aRemote, bool aBackground, bool aForDialog) {
    TZevroAPI_SyncRoutes* worker = nullptr;
    try {
        fWorkers.push_back(std::make_unique<TZevroAPI_SyncRoutes>(true, Module()));
        worker = fWorkers.back().get();
    } catch (...) {
        LogCurrentException("TFormMain.SyncRoutes");
        CancelPageSync();
        Complete(std::exchange(fSyncCompleteCallback, nullptr));
        QueuePendingRouteSync();
        return;
    }
    fSyncRoutesThread = worker;

    worker->SetOnLog([this](const QString& aText, TLogLevel aLevel) { WorkerLog(aText, aLevel); });
    worker->SetOnProgress(
        [this](TObject* Sender, int aPosition, int aMax) { DoSyncProgress(Sender, aPosition, aMax); });
    worker->SetOnBeforeSync([this](TObject* Sender) { DoBeforeSync(Sender); });
    worker->SetOnAfterSync([this](TObject* Sender) { DoAfterSync(Sender); });
    worker->SetOnBeforeSyncAction(
        [this](TObject* Sender, TSyncAction* aAction) { DoBeforeSyncAction(Sender, aAction); });
    worker->SetOnAfterSyncAction(
        [this](TObject* Sender, TSyncAction* aAction) { DoAfterSyncAction(Sender, aAction); });

    TRoutes* routes = Routes();
    worker->SetRouteServices(routes ? routes->RouteServices() : nullptr);
    worker->SetRemoteRoutes(aRemote);
    worker->SetLocalRoutes(std::move(aLocal));
    if (aBackground)
        worker->PrepareInBackground(routes ? routes->RootDir() : QString());

    TSyncOptions options = aOptions;
    if (gLogDetailed)
        options.Include(TSyncOption::soLogDetailed);
    worker->SetOptions(options);
    if (options.Contains(TSyncOption::soDeleteAllRemote))
        fDeleteAllRuns.insert(worker);
    if (!aBackground && options.Contains(TSyncOption::soAcionsBeforeSync))
        RunLogged("TFormMain.SyncRoutes", [&] { worker->BuildActions(); });

    bool onPage = false;
    if (Page.SetSyncThread)
        RunLogged("TFormMain.SyncRoutes", [&] { onPage = Page.SetSyncThread(worker); });
    if (!onPage && fSyncDialog && !aBackground && aForDialog) {
        // The user starts the run from the dialog, which runs it on the main thread.
        fSyncDialog->SetSyncThread(worker);
        return;
    }
    worker->SetSyncStatus(TSyncStatus::ssInProgress);
    worker->SetOnTerminate([this](TObject* Sender) { DoSyncThreadTerminated(Sender); });
    fStarted.insert(worker);
    worker->Start();
}

void TRouteSyncController::DoRequestSync(TObject* Sender, TSyncOptions aOptions,
                                         std::function<void()> aOnComplete) {
    DoSyncRoutes(Sender, aOptions, std::move(aOnComplete));
}

void TRouteSyncController::DoSyncRoutes(TObject*, TSyncOptions aOptions, std::function<void()> aOnComplete) {
    TRouteSettings* settings = RouteSettings();
    if (settings && settings->EnableAutoSync())
        SyncRoutes(aOptions, std::move(aOnComplete), false);
    else
        Complete(aOnComplete);
}

void TRouteSyncController::SyncRoutes_DeleteRemote() {
    SyncRoutes(TSyncOptions{TSyncOption::soDeleteAllRemote}, nullptr, false);
}

void TRouteSyncController::ExecSyncCommand(const QString& aArgument) {
    using SO = TSyncOption;
    if (aArgument == QStringLiteral("SILENT")) {
        SyncRoutes({}, nullptr, false);
    } else if (aArgument == QStringLiteral("DELETEREMOTE")) {
        SyncRoutes_DeleteRemote();
    } else if (aArgument == QStringLiteral("NOTIFY")) {
        SyncRoutes({SO::soInformUser}, nullptr, false);
    } else if (aArgument == QStringLiteral("KEEPKMZ")) {
        SyncRoutes({SO::soLogDetailed, SO::soKeepKMZ}, nullptr, false);
    } else if (aArgument == QStringLiteral("LOG")) {
        SyncRoutes({SO::soLogDetailed}, nullptr, false);
    } else {
        if (fSyncDialog)
            return; // one sync dialog at a time
        auto* dialog = new TDlgSync(fOwner, Module(), Checker());
        fSyncDialog = dialog;
        if (fContext)
            QObject::connect(dialog, &QDialog::finished, fContext.get(), [this, dialog] {
                // A closed dialog no longer shows its worker (it frees itself later).
                dialog->SetSyncThread(nullptr);
                if (fSyncDialog == dialog)
                    fSyncDialog = nullptr;
                QueueFreeFinishedWorkers();
            });
        SyncRoutes({SO::soAcionsBeforeSync, SO::soLogDetailed}, nullptr, false);
        // The dialog frees itself when it has closed.
        dialog->ShowAsync(nullptr);
    }
}

// A closed route ------------------------------------------------------------------------------

void TRouteSyncController::SyncRoute(TRoute* aRoute) {
    TRouteSettings* settings = RouteSettings();
    if (!aRoute || paramDisableRouteSync || !settings || !settings->EnableAutoSync())
        return;
    RunLogged("TContentFrameRoute.SyncRoute", [&] {
        if (!aRoute->BodyLoaded())
            aRoute->LoadFromFile(true);
        std::unique_ptr<TLocalRoute> record = LocalRouteOf(*aRoute, aRoute->FullFilename());
        std::erase_if(fPendingRoutes, [&record](const auto& aWaiting) {
            return aWaiting->LocalRouteID == record->LocalRouteID;
        });
        fPendingRoutes.push_back(std::move(record));
    });
    StartPendingRouteSync();
}

void TRouteSyncController::QueuePendingRouteSync() {
    if (!fPendingRoutes.empty())
        Queue(0, [this] { StartPendingRouteSync(); });
}

void TRouteSyncController::StartPendingRouteSync() {
    if (fPendingRoutes.empty())
        return;
    if (OnCloseUnderWay && OnCloseUnderWay()) {
        // The routes are saved; the next sync takes them along.
        Log(Format("TContentFrameRoute.SyncRoute: window closing, %d route(s) not synced",
                   {static_cast<int>(fPendingRoutes.size())}),
            TLogLevel::llInfo);
        fPendingRoutes.clear();
        return;
    }
    if (IsRouteSyncRunning() || (Page.DeletingRoutes && Page.DeletingRoutes()))
        return; // the end of the run queues this again
    if (fSyncRoutesThread) {
        fSyncRoutesThread = nullptr;
        FreeFinishedWorkers();
    }
    // The route waits in the list while the service is asked: a newer save still replaces it.
    AskService([this](bool aAvailable) { PendingRouteSyncAnswered(aAvailable); });
}

void TRouteSyncController::PendingRouteSyncAnswered(bool aAvailable) {
    if (fPendingRoutes.empty()) {
        QueueWaitingSyncs();
        return;
    }
    if (OnCloseUnderWay && OnCloseUnderWay()) {
        StartPendingRouteSync(); // drops them
        return;
    }
    if (Page.DeletingRoutes && Page.DeletingRoutes()) {
        // The routes wait as when the deletion was under way at the request.
        if (FImportSyncPending)
            Queue(0, [this] { StartPendingImportSync(); });
        return;
    }
    if (!aAvailable || !Module()) {
        // The routes stay saved here; an unreachable service is no news to the user. The answer
        // holds for every route that waits.
        for (const auto& waiting : fPendingRoutes)
            LogDetailed(Format("TContentFrameRoute.SyncRoute: service not available, '%s' not synced",
                               {waiting->LocalRouteName}));
        fPendingRoutes.clear();
        QueueWaitingSyncs();
        return;
    }
    std::unique_ptr<TLocalRoute> record = std::move(fPendingRoutes.front());
    fPendingRoutes.erase(fPendingRoutes.begin());
    if (Page.PrepareForSync)
        RunLogged("TContentFrameRoute.SyncRoute", [&] { Page.PrepareForSync(); });
    TPendingStart start;
    start.SingleRoute = true;
    start.RemoteID = record->RemoteRoute().ID;
    start.Local = std::make_unique<TLocalRoutes>();
    start.Local->SetRootDir(record->LocalRoutePath);
    start.Local->Add(std::move(record));
    fSyncCompleteCallback = nullptr;
    FetchRemoteList(std::move(start));
}

// Imports -------------------------------------------------------------------------------------

void TRouteSyncController::DoRoutesImported() {
    TRouteSettings* settings = RouteSettings();
    if (paramDisableRouteSync || !settings || !settings->EnableAutoSync())
        return;
    FImportSyncPending = true;
    Queue(0, [this] { StartPendingImportSync(); });
}

void TRouteSyncController::StartPendingImportSync() {
    if (!FImportSyncPending || (OnCloseUnderWay && OnCloseUnderWay()))
        return;
    if (IsRouteSyncRunning())
        return; // the end of the run queues this again
    if (Page.DeletingRoutes && Page.DeletingRoutes()) {
        Queue(100, [this] { StartPendingImportSync(); });
        return;
    }
    FImportSyncPending = false;
    TRouteSettings* settings = RouteSettings();
    if (!paramDisableRouteSync && settings && settings->EnableAutoSync())
        SyncRoutes({}, nullptr, true);
}

// The worker's events ---------------------------------------------------------------------------

void TRouteSyncController::DoSyncProgress(TObject*, int, int) {}

void TRouteSyncController::DoBeforeSync(TObject* Sender) {
    auto* worker = dynamic_cast<TZevroAPI_SyncRoutes*>(Sender);
    if (!worker || !worker->Options().Contains(TSyncOption::soInformUser))
        return;
    const long id = worker->ThreadID() != 0 ? worker->ThreadID() : static_cast<long>(::gettid());
    NotifyFormatted(TMsgDlgType::mtInformation, cSyncStarted, id);
}

void TRouteSyncController::DoBeforeSyncAction(TObject*, TSyncAction* aAction) {
    if (aAction)
        LogDetailed(Format("SyncAction: %s about to start", {ToString(aAction->Action())}));
}

void TRouteSyncController::DoAfterSyncAction(TObject*, TSyncAction* aAction) {
    if (!aAction)
        return;
    LogDetailed(Format("SyncAction: %s executed", {ToString(aAction->Action())}));
    if (aAction->Action() != TSynchronizationAction::saDownload &&
        aAction->Action() != TSynchronizationAction::saLocalUpdate)
        return;
    RunLogged("TFormMain.DoAfterSyncAction", [&] { PostProcessRoute(*aAction); });
}

void TRouteSyncController::PostProcessRoute(const TSyncAction& aAction) {
    const TLocalRoute* record = aAction.SyncData();
    TRoutes* routes = Routes();
    if (!record || !routes || record->LocalRouteFilename().isEmpty())
        return;
    // The name may come from the account service: only a plain name in the routes folder.
    const QString name = record->LocalRouteFilename();
    if (!IsPlainRouteFilename(name) ||
        CleanFolder(record->LocalRoutePath) != CleanFolder(routes->RootDir())) {
        LogWarning(
            Format("TFormMain.DoAfterSyncAction: route file outside the routes folder skipped: '%s' in '%s'",
                   {name, record->LocalRoutePath}));
        return;
    }
    const QString path = QDir(routes->RootDir()).filePath(name);
    if (!QFileInfo(path).isFile())
        return;

    TRoute route;
    route.SetRouteServices(routes->RouteServices());
    route.DisableUpdate();
    route.SetFilename(path);
    try {
        route.LoadFromFile(true);
    } catch (const std::exception& e) {
        LogError(Format("TFormMain.DoAfterSyncAction: route '%s' not loaded, left as it is (%s)",
                        {path, ExceptionMessage(e)}));
        return;
    }
    if (!route.BodyLoaded()) {
        LogError(Format("TFormMain.DoAfterSyncAction: route '%s' not loaded, left as it is", {path}));
        return;
    }
    TWaypoints* waypoints = route.Waypoints();
    if (waypoints->Count() >= 1)
        waypoints->First()->SetName(InlineText(QStringLiteral("Vertrek punt")));
    if (waypoints->Count() > 1)
        waypoints->Last()->SetName(InlineText(QStringLiteral("Bestemming")));
    // Importing: the save keeps the route's stored modification time.
    route.SetState({TRouteState::rsImporting});
    if (!route.SaveToFile(path))
        LogError(Format("TFormMain.DoAfterSyncAction: route '%s' not saved", {path}));
    route.SetState({});
}

void TRouteSyncController::ResetAfterDeleteAll(TZevroAPI_SyncRoutes* aWorker) {
    // The stored routes are gone: a local route still marked as synced with one of them would
    // be taken for a route deleted elsewhere by the next run and go to the trash. It is a
    // route that was never synced now, so the next run uploads it.
    TSyncActions* actions = aWorker->Actions();
    TRoutes* routes = Routes();
    if (!actions || !routes)
        return;
    std::set<QUuid> deleted;
    for (int i = 0; i < actions->Count(); ++i) {
        const TSyncAction* action = actions->Items(i);
        if (action->Action() == TSynchronizationAction::saRemoteDelete && action->Status() == cSyncDone &&
            action->SyncData())
            deleted.insert(action->SyncData()->RemoteRoute().ID);
    }
    if (deleted.empty())
        return;
    TLocalRoutes local;
    local.SetRootDir(routes->RootDir());
    local.Update();
    int reset = 0;
    for (int i = 0; i < local.Count(); ++i) {
        const TLocalRoute* record = local.Items(i);
        if (record->LocalRouteStatus() != TLocalRouteStatus::lrsSynced ||
            !deleted.count(record->RemoteRoute().ID))
            continue;
        const QString path = record->FullQualifiedFilename();
        RunLogged("TFormMain.DoAfterSync", [&] {
            TRoute route;
            route.SetRouteServices(routes->RouteServices());
            route.DisableUpdate();
            route.SetFilename(path);
            route.LoadFromFile(true);
            if (!route.BodyLoaded())
                return;
            route.SyncData().SetLocalRouteStatus(TLocalRouteStatus::lrsNotSynced);
            route.SyncData().RemoteRoute().Clear();
            route.SetState({TRouteState::rsImporting});
            if (route.SaveToFile(path))
                ++reset;
            route.SetState({});
        });
    }
    Log(Format("Sync: %d local route(s) marked not synced after deleting the stored routes", {reset}));
}

void TRouteSyncController::DoAfterSync(TObject* Sender) {
    auto* worker = dynamic_cast<TZevroAPI_SyncRoutes*>(Sender);
    try {
        if (worker) {
            const bool failed = worker->SyncStatus() == TSyncStatus::ssFailed;
            const TSyncOptions options = worker->Options();
            TRoutes* routes = Routes();
            if (failed) {
                if (TCheckInternet* checker = Checker())
                    checker->InvalidateService(TInternetService::isZevroRouteSyncService);
            }
            if (fDeleteAllRuns.count(worker))
                ResetAfterDeleteAll(worker);
            if (!failed && routes) {
                routes->SetLastSyncedDateTime(NowLocal());
                if (Page.PrepareForRouteReload)
                    Page.PrepareForRouteReload();
                routes->Reload();
            }
            if (Page.DisplayAfterRouteSync)
                Page.DisplayAfterRouteSync(worker);
            if (!failed && options.Contains(TSyncOption::soInformUser)) {
                const long id = worker->ThreadID() != 0 ? worker->ThreadID() : static_cast<long>(::gettid());
                NotifyFormatted(TMsgDlgType::mtInformation, cSyncReady, id);
            }
            if (TSyncActions* actions = worker->Actions()) {
                TDlgSyncResult* shown = nullptr;
                if (actions->HasErrors())
                    shown = TDlgSyncResult::ShowResult(fOwner, actions, 1);
                else if (options.Contains(TSyncOption::soInformUser))
                    shown = TDlgSyncResult::ShowResult(fOwner, actions, 0);
                if (shown && fContext) {
                    // The dialog shows the worker's actions: the worker stays until it closes.
                    fResultDialog = shown;
                    QObject::connect(shown, &QDialog::finished, fContext.get(), [this, shown] {
                        if (fResultDialog == shown)
                            fResultDialog = nullptr;
                        QueueFreeFinishedWorkers();
                    });
                }
            }
        }
    } catch (...) {
        LogCurrentException("TFormMain.DoAfterSync");
    }
    FinishAfterSync(Sender);
}

void TRouteSyncController::FinishAfterSync(TObject* Sender) {
    if (Sender != fSyncRoutesThread)
        return;
    fSyncRoutesThread = nullptr;
    std::function<void()> callback = std::exchange(fSyncCompleteCallback, nullptr);
    if (FImportSyncPending)
        Queue(0, [this] { StartPendingImportSync(); });
    QueuePendingRouteSync();
    Complete(callback);
    QueueFreeFinishedWorkers();
}

void TRouteSyncController::DoSyncThreadTerminated(TObject* Sender) {
    if (Sender && Sender == fSyncRoutesThread) {
        // The run ended without its after-sync event.
        fSyncRoutesThread->SetSyncStatus(TSyncStatus::ssFailed);
        DoAfterSync(Sender);
    }
    QueueFreeFinishedWorkers();
}

// Freeing -------------------------------------------------------------------------------------

void TRouteSyncController::Queue(int aDelayMs, std::function<void()> aCall) {
    if (fContext)
        QTimer::singleShot(aDelayMs, fContext.get(), std::move(aCall));
}

void TRouteSyncController::QueueFreeFinishedWorkers() {
    Queue(0, [this] { FreeFinishedWorkers(); });
}

void TRouteSyncController::FreeFinishedWorkers() {
    for (auto it = fWorkers.begin(); it != fWorkers.end();) {
        TZevroAPI_SyncRoutes* worker = it->get();
        const bool started = fStarted.count(worker) > 0;
        const bool inUse =
            worker == fSyncRoutesThread || (started && !worker->Finished()) ||
            (fSyncDialog && fSyncDialog->SyncThread() == worker) ||
            (fResultDialog && worker->Actions() && fResultDialog->Actions() == worker->Actions()) ||
            (Page.SyncThread && Page.SyncThread() == worker);
        if (inUse) {
            ++it;
            continue;
        }
        fStarted.erase(worker);
        fDeleteAllRuns.erase(worker);
        it = fWorkers.erase(it);
    }
}

void TRouteSyncController::Shutdown() {
    // Queued steps (the import sync, the freeing) and the service's answer are dropped with
    // their context.
    fContext.reset();
    fAskingService = false;
    FImportSyncPending = false;
    fPendingRoutes.clear();
    // The dialogs refer to the workers and their actions: they go first.
    delete fResultDialog.data();
    delete fSyncDialog.data();
    for (auto it = fWorkers.begin(); it != fWorkers.end();) {
        TZevroAPI_SyncRoutes* worker = it->get();
        const bool running = fStarted.count(worker) > 0 && !worker->Finished();
        if (running) {
            ++it;
            continue;
        }
        if (worker == fSyncRoutesThread)
            fSyncRoutesThread = nullptr;
        fStarted.erase(worker);
        fDeleteAllRuns.erase(worker);
        it = fWorkers.erase(it);
    }
}
