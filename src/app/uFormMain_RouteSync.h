#pragma once

// The main window's side of the route sync: the one place a sync starts (the routes page, the
// trash dialog, "/SYNC" and a route import all come here), its refusals, the worker's events
// on the main thread, the routes that arrived from the account made ready for the route list,
// and the sync after an import.
//
// A sync first asks the connectivity checker whether the route sync service can be reached,
// without waiting: the request goes on (or is refused) when the answer is there. A foreground
// sync then scans the routes folder on the main thread and asks the account for its list on a
// thread of its own; the sync goes on when that answer is there. While either question is out a
// second request completes at once and a closed route's sync waits, as during a run; while the
// list is on its way the window also refuses to close.
//
// Workers are owned here. A worker is freed once it has ended and nothing still shows it: the
// sync dialog refers to its worker and the result dialog to the worker's actions.
//
// The routes page (when shown) takes part through the hooks of TPageHooks; an empty hook is a
// page that is not shown. Main thread only.

#include "uDialogTypes.h"
#include "uLoggingTypes.h"
#include "uZevroAPI_Routes.h"

#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class QObject;
class QWidget;
class TCheckInternet;
class TDlgSync;
class TDlgSyncResult;
class TRemoteRoutes;
class TLocalRoute;
class TRoute;
class TRouteSettings;
class TRoutes;
class TZevroAPIDataModule;
class TRemoteRoutesFetch;

class TRouteSyncController {
public:
    // What the routes page does for a sync, each only while the page is shown.
    struct TPageHooks {
        // Routes marked for deletion are still being deleted.
        std::function<bool()> DeletingRoutes;
        // The page's before-sync look.
        std::function<void()> PrepareForSync;
        // Ends the page's sync look and shows the list again.
        std::function<void()> CancelSync;
        // Attaches the worker (the page hooks its handlers in front of ours); false when the
        // page is not shown and so took nothing.
        std::function<bool(TZevroAPI_SyncRoutes* aWorker)> SetSyncThread;
        // The worker the page shows, or null.
        std::function<TZevroAPI_SyncRoutes*()> SyncThread;
        // Remembers the selection before the route list is reloaded.
        std::function<void()> PrepareForRouteReload;
        // Shows the outcome of aWorker's run and lets go of it.
        std::function<void(TZevroAPI_SyncRoutes* aWorker)> DisplayAfterRouteSync;
    };

    // aOwner: the window the dialogs open over.
    explicit TRouteSyncController(QWidget* aOwner);
    ~TRouteSyncController();
    TRouteSyncController(const TRouteSyncController&) = delete;
    TRouteSyncController& operator=(const TRouteSyncController&) = delete;

    // What the sync works with; the program's own instances while none are set.
    void SetModule(TZevroAPIDataModule* aValue) { fModule = aValue; }
    void SetChecker(TCheckInternet* aValue) { fChecker = aValue; }
    void SetRoutes(TRoutes* aValue) { fRoutes = aValue; }
    void SetRouteSettings(TRouteSettings* aValue) { fRouteSettings = aValue; }
    TZevroAPIDataModule* Module() const;
    TCheckInternet* Checker() const;
    TRoutes* Routes() const;
    TRouteSettings* RouteSettings() const;

    // A message for the user (the notification bar).
    std::function<void(TMsgDlgType aType, const QString& aText)> OnNotify;
    // The worker's log lines; the program log when not set.
    std::function<void(const QString& aText, TLogLevel aLevel)> OnLog;
    // A close of the window is asked for or under way: no import sync starts then.
    std::function<bool()> OnCloseUnderWay;
    TPageHooks Page;

    // The only way a sync starts. aOnComplete runs once when the request is over (at once when
    // it is refused). A background sync lets the worker gather both route lists.
    void SyncRoutes(TSyncOptions aOptions, std::function<void()> aOnComplete, bool ABackgroundPreparation);
    // The routes page's request.
    void DoRequestSync(TObject* Sender, TSyncOptions aOptions, std::function<void()> aOnComplete);
    // The trash dialog's request; only with automatic sync on.
    void DoSyncRoutes(TObject* Sender, TSyncOptions aOptions, std::function<void()> aOnComplete);
    // A worker is held that was started or has not finished, or the service or the account's
    // list is asked for.
    bool IsRouteSyncRunning() const;
    // The routes page imported routes: one background sync follows, however many imports came.
    void DoRoutesImported();
    void StartPendingImportSync();
    // A route saved as its page closed, with automatic sync on: it alone is exchanged with the
    // account (the local list holds that route, the account's list only its stored copy). A
    // request during a run, or while another route waits, waits for the run's end; a newer save
    // of a waiting route replaces the older one. None starts while the window closes.
    void SyncRoute(TRoute* aRoute);
    void StartPendingRouteSync();
    int PendingRouteSyncs() const { return static_cast<int>(fPendingRoutes.size()); }
    // Deletes every route stored with the account.
    void SyncRoutes_DeleteRemote();
    // "/SYNC" with its argument (upper case).
    void ExecSyncCommand(const QString& aArgument);

    // The window may not close: a started worker has not finished, or the account's list is
    // being fetched for a sync. A worker only held for a dialog or the page does not count.
    bool BlocksClose() const;
    // The window goes: queued steps are dropped, finished workers freed.
    void Shutdown();

    // The worker's events.
    void DoSyncProgress(TObject* Sender, int aPosition, int aMax);
    void DoBeforeSync(TObject* Sender);
    void DoAfterSync(TObject* Sender);
    void DoBeforeSyncAction(TObject* Sender, TSyncAction* aAction);
    void DoAfterSyncAction(TObject* Sender, TSyncAction* aAction);
    void DoSyncThreadTerminated(TObject* Sender);

    // State, for the window and the tests.
    TZevroAPI_SyncRoutes* SyncRoutesThread() const { return fSyncRoutesThread; }
    bool ImportSyncPending() const { return FImportSyncPending; }
    bool FetchingRemoteRoutes() const { return fFetch != nullptr; }
    bool AskingService() const { return fAskingService; }
    TDlgSync* SyncDialog() const;
    TDlgSyncResult* ResultDialog() const;
    int WorkerCount() const { return static_cast<int>(fWorkers.size()); }

private:
    struct TPendingStart {
        TSyncOptions Options;
        std::unique_ptr<TLocalRoutes> Local;
        bool ForDialog = false;
        // One closed route: the account's list is cut to its stored copy.
        bool SingleRoute = false;
        QUuid RemoteID;
    };

    void Complete(const std::function<void()>& aOnComplete);
    // Asks whether the route sync service can be reached; aAnswered follows on the main thread
    // unless the window has gone by then.
    void AskService(std::function<void(bool aAvailable)> aAnswered);
    // The rest of a sync request once the service has answered.
    void SyncRoutesAnswered(TSyncOptions aOptions, std::function<void()> aOnComplete,
                            bool ABackgroundPreparation, bool aForDialog, bool aAvailable);
    void PendingRouteSyncAnswered(bool aAvailable);
    // A request refused after the service's answer: the page's sync look ends, the request
    // completes, and the syncs that waited for the question may start.
    void EndRefusedRequest(const std::function<void()>& aOnComplete, bool aCancelPage = true);
    // A request for the open sync dialog that gets no sync object: the dialog still lists the
    // routes on disk (aLocal, or a fresh scan).
    void ShowLocalRoutesInDialog(bool aForDialog, std::unique_ptr<TLocalRoutes> aLocal = nullptr);
    // Queues the import sync and the closed routes' syncs that wait for the current request.
    void QueueWaitingSyncs();
    void CancelPageSync();
    void Notify(TMsgDlgType aType, const QString& aDutch);
    void NotifyFormatted(TMsgDlgType aType, const QString& aDutch, long aNumber);
    void WorkerLog(const QString& aText, TLogLevel aLevel);
    std::unique_ptr<TLocalRoutes> BuildLocalList();
    void FetchRemoteList(TPendingStart aStart);
    void RemoteListArrived();
    void StartWorker(TSyncOptions aOptions, std::unique_ptr<TLocalRoutes> aLocal,
                     const TRemoteRoutes* aRemote, bool aBackground, bool aForDialog);
    void PostProcessRoute(const TSyncAction& aAction);
    void ResetAfterDeleteAll(TZevroAPI_SyncRoutes* aWorker);
    void FinishAfterSync(TObject* Sender);
    // Frees the workers that ended and that nothing shows any more.
    void FreeFinishedWorkers();
    void QueueFreeFinishedWorkers();
    void QueuePendingRouteSync();
    // Runs aCall after aDelayMs on the main thread, unless the window has gone by then.
    void Queue(int aDelayMs, std::function<void()> aCall);

    QWidget* fOwner;
    TZevroAPIDataModule* fModule = nullptr;
    TCheckInternet* fChecker = nullptr;
    TRoutes* fRoutes = nullptr;
    TRouteSettings* fRouteSettings = nullptr;

    std::vector<std::unique_ptr<TZevroAPI_SyncRoutes>> fWorkers;
    // The worker of the current or last sync, one of fWorkers.
    TZevroAPI_SyncRoutes* fSyncRoutesThread = nullptr;
    std::function<void()> fSyncCompleteCallback;
    bool FImportSyncPending = false;
    // Closed routes waiting for their sync, oldest first.
    std::vector<std::unique_ptr<TLocalRoute>> fPendingRoutes;
    // The workers started here, and those whose run deletes every stored route.
    std::set<const TZevroAPI_SyncRoutes*> fStarted;
    std::set<const TZevroAPI_SyncRoutes*> fDeleteAllRuns;

    // The connectivity checker is asked for the route sync service.
    bool fAskingService = false;
    // The account's list on its way for a foreground sync.
    std::unique_ptr<TRemoteRoutesFetch> fFetch;
    std::vector<std::unique_ptr<TRemoteRoutesFetch>> fFetchesDone;
    TPendingStart fPending;

    QPointer<TDlgSync> fSyncDialog;
    QPointer<TDlgSyncResult> fResultDialog;
    // Queued steps run in this context; it goes with the window.
    std::unique_ptr<QObject> fContext;
};

// A route file name the sync may open in the routes folder: a plain name, no separator, no
// "..", not starting with "." or "-".
bool IsPlainRouteFilename(const QString& aName);
