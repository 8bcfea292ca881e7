#include "uFormMain_RoutesPage.h"

#include "uDlgTrash.h"
#include "uFormMain_RouteSync.h"
#include "uFrameSettings_routes.h"
#include "uGlobalParams.h"
#include "uRouteSettings.h"
#include "uServiceQuestion.h"
#include "uTrash.h"

#include <QObject>
#include <QPointer>

namespace {

// The hook that tells which page the controller's hooks belong to.
struct TDeletingRoutesHook {
    QPointer<TFrameSettings_Routes> Page;
    const QObject* Id = nullptr;
    bool operator()() const { return Page && Page->DeletingRoutes(); }
};

} // namespace

void BindRoutesPageSync(TFrameSettings_Routes* aPage, std::function<TRouteSyncController*()> aSync) {
    if (!aPage || !aSync)
        return;
    aPage->OnRequestSync = [aSync](TObject* aSender, TSyncOptions aOptions,
                                   std::function<void()> aOnComplete) {
        if (TRouteSyncController* sync = aSync())
            sync->DoRequestSync(aSender, aOptions, std::move(aOnComplete));
        else if (aOnComplete)
            aOnComplete();
    };
    aPage->OnIsRouteSyncRunning = [aSync] {
        TRouteSyncController* sync = aSync();
        return sync && sync->IsRouteSyncRunning();
    };
    aPage->OnRoutesImported = [aSync](TObject*) {
        if (TRouteSyncController* sync = aSync())
            sync->DoRoutesImported();
    };

    TRouteSyncController* sync = aSync();
    if (!sync)
        return;
    const QPointer<TFrameSettings_Routes> page(aPage);
    TRouteSyncController::TPageHooks& hooks = sync->Page;
    hooks.DeletingRoutes = TDeletingRoutesHook{page, aPage};
    hooks.PrepareForSync = [page] {
        if (page)
            page->PrepareForSync();
    };
    hooks.CancelSync = [page] {
        if (page)
            page->CancelSync();
    };
    hooks.SetSyncThread = [page](TZevroAPI_SyncRoutes* aWorker) {
        if (!page)
            return false;
        page->SetSyncThread(aWorker);
        return true;
    };
    hooks.SyncThread = [page]() -> TZevroAPI_SyncRoutes* { return page ? page->SyncThread() : nullptr; };
    hooks.PrepareForRouteReload = [page] {
        if (page)
            page->PrepareForRouteReload();
    };
    hooks.DisplayAfterRouteSync = [page](TZevroAPI_SyncRoutes* aWorker) {
        if (page)
            page->DisplayAfterRouteSync(aWorker);
    };
    // The page is deleted later than it is replaced, so its going empties only its own hooks.
    QObject::connect(aPage, &QObject::destroyed, [aSync](QObject* aGone) {
        TRouteSyncController* current = aSync();
        if (!current)
            return;
        const auto* hook = current->Page.DeletingRoutes.target<TDeletingRoutesHook>();
        if (hook && hook->Id == aGone)
            current->Page = {};
    });
}

void AskRoutesPageSyncsOnOpen(const TRouteSettings* aSettings, TCheckInternet* aChecker, QObject* aContext,
                              std::function<void(bool aSyncs)> aOnAnswer) {
    if (!aOnAnswer)
        return;
    // Without the automatic sync nothing is asked: the answer is "no", as without a checker.
    const bool autoSync = !paramDisableRouteSync && aSettings && aSettings->EnableAutoSync();
    AskServiceAvailable(autoSync ? aChecker : nullptr, TInternetService::isZevroRouteSyncService, aContext,
                        std::move(aOnAnswer));
}

void DisplayRoutesPageOnOpen(TFrameSettings_Routes* aPage, const TRouteSettings* aSettings,
                             TCheckInternet* aChecker) {
    if (!aPage)
        return;
    // The page is the answer's context: a page closed meanwhile gets none.
    AskRoutesPageSyncsOnOpen(aSettings, aChecker, aPage, [aPage](bool aSyncs) {
        if (aSyncs)
            aPage->SyncAndDisplay();
        else
            aPage->Display();
    });
}

void BindRoutesPageTrash(TFrameSettings_Routes* aPage, QWidget* aOwner) {
    if (!aPage)
        return;
    const QPointer<QWidget> owner(aOwner);
    aPage->OnShowTrash = [owner](TObject*, TRouteTrashItemRestored aRestored, TSyncRequestEvent aRequestSync,
                                 std::function<void(bool)> aDone) {
        // One trash at a time: the open one stays.
        if (TDlgTrash::Current()) {
            if (aDone)
                aDone(false);
            return;
        }
        // The trash hands the restored file; the page takes the name it had in the trash,
        // which for a route restored under a new (unique) name is that name with the mark.
        TTrashItemRestored restored = [aRestored](TObject*, TTrashedItem* aItem) {
            if (!aRestored || !dynamic_cast<TTrashedRoute*>(aItem))
                return;
            const QString file = aItem->Filename();
            aRestored(file.endsWith(QLatin1Char('~')) ? file : file + QLatin1Char('~'));
        };
        TTrashResultsProc closed = [aDone](TTrashResults aResults) {
            if (aDone)
                aDone(aResults.Contains(TTrashResult::trRestored));
        };
        TDlgTrash::ShowTrash(TTrashType::ttRoute, std::move(restored), std::move(aRequestSync),
                             std::move(closed), owner.data());
    };
}
