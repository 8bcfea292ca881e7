#include "uFormMain_Trash.h"

#include "uDlgTrash.h"
#include "uFormMain.h"
#include "uFormMain_RouteSync.h"
#include "uGuardedCall.h"
#include "uTrash.h"

#include <QPointer>

TDlgTrash* ShowMainTrash(TFormMain& aOwner) {
    if (TDlgTrash::Current())
        return nullptr;
    const QPointer<TFormMain> owner(&aOwner);
    // Routes are deleted for good only after the account has had its sync (when it syncs
    // automatically), so a route restored elsewhere is not lost.
    return TDlgTrash::ShowTrash(
        TTrashType::ttAll,
        [owner](TObject*, TTrashedItem* aItem) {
            if (owner)
                RunLogged("TFormMain.DoAfterItemRestore",
                          [&] { AddRestoredDocument(owner->SettingsRoot(), aItem); });
        },
        [owner](TObject* aSender, TSyncOptions aOptions, std::function<void()> aOnComplete) {
            if (owner && owner->RouteSync())
                owner->RouteSync()->DoSyncRoutes(aSender, aOptions, std::move(aOnComplete));
            else if (aOnComplete)
                aOnComplete();
        },
        nullptr, &aOwner);
}
