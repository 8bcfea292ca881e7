#pragma once

// The route sync dialog: the local routes and the routes stored with the account side by
// side, each with the icon of its planned action, and the button that runs the sync on the
// main thread. While the run goes on each route is marked done or failed (the error as its
// hint). The sync object stays the caller's: the dialog hooks its events while it has it and
// puts the replaced handlers back when it goes.
//
// Whether the route sync service can be reached is asked without waiting each time the dialog
// is displayed: until the answer is in the button stays off and the warning as it was.
//
// After a run the dialog shows a fresh scan of the routes folder and a fresh list of the
// stored routes, kept by the dialog itself: the sync object keeps the lists its actions refer
// to, so the result dialog can still show them.

#include "uDlgCustom.h"
#include "uServiceQuestion.h"
#include "uZevroAPI_Routes.h"

#include <memory>

class QListWidget;
class QListWidgetItem;
class QProgressBar;
class TCheckInternet;
class TLocalRoutes;
class TRemoteRoutes;
class TSyncItemView;
class TZevroAPIDataModule;

class TDlgSync : public TDlgCustom {
public:
    // aModule and aChecker: the account client and the connectivity checker (the program's
    // own instances when none are given).
    explicit TDlgSync(QWidget* aOwner, TZevroAPIDataModule* aModule = nullptr,
                      TCheckInternet* aChecker = nullptr);
    ~TDlgSync() override;

    TZevroAPI_SyncRoutes* SyncThread() const { return fSyncThread; }
    void SetSyncThread(TZevroAPI_SyncRoutes* aValue);
    // The routes on disk, shown while no sync object is given (a sync refused before it had
    // one, without internet say): the dialog's local list is never empty for want of a run.
    void ShowLocalRoutes(std::unique_ptr<TLocalRoutes> aLocal);
    void HookHandlers();
    void UnHookHandlers();

    QListWidgetItem* LocalListItemByAction(const TSyncAction* aAction) const;
    QListWidgetItem* RemoteListItemByAction(const TSyncAction* aAction) const;
    TSyncItemView* ItemView(QListWidgetItem* aItem) const;

    void btnSyncClick();
    // A question whether the service can be reached is out.
    bool AskingService() const { return fServiceQuestion.Asking(); }

    QWidget* layoutLocal = nullptr;
    QLabel* lblLocalTitle = nullptr;
    QListWidget* lbLocal = nullptr;
    QWidget* layoutRemote = nullptr;
    QLabel* lblRemoteTitle = nullptr;
    QListWidget* lbRemote = nullptr;
    QWidget* layoutCenter = nullptr;
    QWidget* layoutCenterTop = nullptr;
    QWidget* layoutSyncButton = nullptr;
    QPushButton* btnSync = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QWidget* layoutWarning = nullptr;
    QLabel* lblWarning = nullptr;
    QLabel* imgWarning = nullptr;

protected:
    void Display() override;
    void done(int aResult) override;

private:
    TLocalRoutes* ShownLocal() const;
    TRemoteRoutes* ShownRemote() const;
    void FillLists();
    void UpdateConnectivity();
    void SetActionIcons(const TSyncAction* aAction);
    void Log(const QString& aMessage, TLogLevel aLevel);

    void DoLog(const QString& aMessage, TLogLevel aLevel);
    void DoProgress(TObject* Sender, int aPosition, int aMax);
    void DoBeforeSync(TObject* Sender);
    void DoAfterSync(TObject* Sender);
    void DoBeforeSyncAction(TObject* Sender, TSyncAction* aAction);
    void DoAfterSyncAction(TObject* Sender, TSyncAction* aAction);

    TZevroAPIDataModule* fModule;
    TCheckInternet* fChecker;
    TZevroAPI_SyncRoutes* fSyncThread = nullptr;
    bool fHooked = false;
    bool fRunning = false;
    bool fRan = false;
    TServiceQuestion fServiceQuestion;
    std::unique_ptr<TLocalRoutes> fFreshLocal;
    std::unique_ptr<TRemoteRoutes> fFreshRemote;
    TZevroWorkerLogEvent fSyncHandler_OnLog;
    TSyncProgressEvent fSyncHandler_OnProgress;
    TSyncNotifyEvent fSyncHandler_OnBeforeSync;
    TSyncNotifyEvent fSyncHandler_OnAfterSync;
    TSyncActionStatusEvent fSyncHandler_OnBeforeSyncAction;
    TSyncActionStatusEvent fSyncHandler_OnAfterSyncAction;
};
