#include "uFormMain_Trash.h"

#include "uDlgTrash.h"
#include "uFormMain.h"
#include "uGuardedCall.h"
#include "uTrash.h"

#include <QPointer>

TDlgTrash* ShowMainTrash(TFormMain& aOwner) {
    if (TDlgTrash::Current())
        return nullptr;
    const QPointer<TFormMain> owner(&aOwner);
    // No route sync is asked before routes are deleted for good until the window runs one of
    // its own; without a handler the dialog deletes them at once.
    return TDlgTrash::ShowTrash(
        TTrashType::ttAll,
        [owner](TObject*, TTrashedItem* aItem) {
            if (owner)
                RunLogged("TFormMain.DoAfterItemRestore",
                          [&] { AddRestoredDocument(owner->SettingsRoot(), aItem); });
        },
        nullptr, nullptr, &aOwner);
}
