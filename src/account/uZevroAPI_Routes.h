#pragma once

// One route sync run between the routes folder and the routes stored with the user's cloud
// account: it plans one action per route, reports the plan, runs the remote deletes first and
// then the rest, and counts the outcomes. A run takes place on the object's own thread
// (Start) or on the caller's (SyncRoutes).
//
// Events: log lines are queued to the main thread; the progress, before/after-sync and
// before/after-action events run on the main thread while the run waits for them (at once
// when the run itself is on the main thread); OnSyncNeeded runs on the running thread.
// The run works on its own copy of the stored routes, so a later route-list request of the
// account client cannot pull them away underneath it.

#include "uZevroAPI_Custom.h"
#include "uZevroAPI_SyncTypes.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class TLocalRoutes;
class TRemoteRoutes;
class TRouteServices;
class QTemporaryDir;
enum class TRouteConvention;

using TSyncProgressEvent = std::function<void(TObject* Sender, int aPosition, int aMax)>;
using TSyncActionStatusEvent = std::function<void(TObject* Sender, TSyncAction* aAction)>;
using TSyncNotifyEvent = std::function<void(TObject* Sender)>;
// How the route list page asks the main window for a run.
using TSyncRequestEvent =
    std::function<void(TObject* Sender, TSyncOptions aOptions, std::function<void()> aOnComplete)>;

class TZevroAPI_SyncRoutes final : public TZevroAPI_Custom {
public:
    // aModule: the account client (the program's one instance when none is given).
    explicit TZevroAPI_SyncRoutes(bool aCreateSuspended = true, TZevroAPIDataModule* aModule = nullptr);
    ~TZevroAPI_SyncRoutes() override;

    TRouteServices* RouteServices() const;
    void SetRouteServices(TRouteServices* aValue);
    TSyncOptions Options() const;
    void SetOptions(TSyncOptions aValue);
    TSyncConvention SyncConvention() const;
    void SetSyncConvention(TSyncConvention aValue);
    TRouteConvention KMZExportConvention() const;
    void SetKMZExportConvention(TRouteConvention aValue);
    TSyncStatus SyncStatus() const;
    void SetSyncStatus(TSyncStatus aValue);
    // The run's copy of the stored routes (none until set).
    TRemoteRoutes* RemoteRoutes() const;
    // Copies aValue (none clears); the account client's own list is read under its lock.
    void SetRemoteRoutes(const TRemoteRoutes* aValue);
    TLocalRoutes* LocalRoutes() const;
    // The object owns the list; setting a new one frees the actions planned on the old one.
    void SetLocalRoutes(std::unique_ptr<TLocalRoutes> aValue);
    TSyncActions* Actions() const;
    // The computer's name that de-duplicated route names get ("<name> - <computer>").
    QString ComputerName() const;
    void SetComputerName(QString aValue);

    void SetOnSyncNeeded(TSyncNotifyEvent aValue);
    TSyncNotifyEvent OnSyncNeeded() const;
    void SetOnProgress(TSyncProgressEvent aValue);
    TSyncProgressEvent OnProgress() const;
    void SetOnBeforeSync(TSyncNotifyEvent aValue);
    TSyncNotifyEvent OnBeforeSync() const;
    void SetOnAfterSync(TSyncNotifyEvent aValue);
    TSyncNotifyEvent OnAfterSync() const;
    void SetOnBeforeSyncAction(TSyncActionStatusEvent aValue);
    TSyncActionStatusEvent OnBeforeSyncAction() const;
    void SetOnAfterSyncAction(TSyncActionStatusEvent aValue);
    TSyncActionStatusEvent OnAfterSyncAction() const;

    // The thread loads both lists itself: the folder's route files and the account's list.
    void PrepareInBackground(const QString& aRootDir);
    // Plans the actions with the decision table and installs them.
    TSyncActions* BuildActions();
    // One run on the calling thread. An exception out of an action ends the run (after the
    // status and OnAfterSync) and reaches the caller.
    void SyncRoutes();

protected:
    void Execute() override;

private:
    void PrepareLists();
    void ExecuteActions(TSyncOptions aOptions);
    void ExecuteAction(TSyncAction* aAction, TRemoteRoutes& aKnownRoutes, TSyncOptions aOptions);
    void BeforeSync(TSyncOptions aOptions);
    void AfterSync(TSyncOptions aOptions);
    QString KMZFolder(TSyncOptions aOptions);
    // At once on the main thread, else queued.
    void SyncLog(const QString& aMessage, TLogLevel aLevel = TLogLevel::llInfo);
    // Runs aCall on the main thread and waits for it.
    void OnMain(const char* aWhere, const std::function<void()>& aCall);

    std::unique_ptr<TRemoteRoutes> fRemoteRoutes;
    std::unique_ptr<TLocalRoutes> fLocalRoutes;
    QString FBackgroundRootDir;
    TRouteServices* fRouteServices = nullptr;
    std::unique_ptr<TSyncActions> fActions;
    TSyncOptions fOptions;
    TSyncStatus fSyncStatus = TSyncStatus::ssInProgress;
    TSyncConvention fSyncConvention;
    TRouteConvention fKMZExportConvention;
    QString fComputerName;
    std::unique_ptr<QTemporaryDir> fKMZFolder;
    std::mutex fMainLock;
    std::condition_variable fMainDone;
    bool fStopping = false;
    TSyncNotifyEvent fOnBeforeSync;
    TSyncNotifyEvent fOnAfterSync;
    TSyncProgressEvent fOnProgress;
    TSyncActionStatusEvent fOnAfterSyncAction;
    TSyncActionStatusEvent fOnBeforeSyncAction;
    TSyncNotifyEvent fOnSyncNeeded;
};
