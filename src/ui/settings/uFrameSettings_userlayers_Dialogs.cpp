// The user-layers page's actions that go through a dialog: a new layer, editing one, the
// collection-file export and the trash.

#include "uFrameSettings_userlayers.h"

#include "uControlUtils.h"
#include "uDM_Language.h"
#include "uDirectories.h"
#include "uDlgExportUserlayer.h"
#include "uDlgMessage.h"
#include "uDlgNewUserLayer.h"
#include "uDlgTrash.h"
#include "uFMX.ShellUtils.h"
#include "uFileUtils.h"
#include "uFormat.h"
#include "uGlobalParams.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uNoteCollection.h"
#include "uNoteCollections.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStackedWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Callers may pass no callback. Calling an empty std::function throws std::bad_function_call, so
// the test sits here and every exit path can report without checking first.
void Report(const TUserLayerDone& aDone, bool aValue) {
    if (aDone)
        aDone(aValue);
}

} // namespace

void TFrameSettings_UserLayers::RefreshItem(QListWidgetItem* aItem) {
    TNoteCollection* collection = CollectionOf(aItem);
    if (!collection)
        return;
    StyleItem(aItem, aItem == SelectedItem());
    aItem->setToolTip(collection->Description().isEmpty() ? collection->Copyright()
                                                          : collection->Description());
    aItem->setIcon(QIcon(QPixmap::fromImage(collection->Bitmap())));
}

// ShowAsync returns before the user has answered, so everything that needs the answer happens in
// the callback. By then the page or the dialog may be gone; the QPointers turn null in that case
// and the callback does nothing.
void TFrameSettings_UserLayers::btnNewUserLayerClick() {
    auto* dialog = new TDlgNewUserLayer(window());
    dialog->SetIsNew(true);
    QPointer<TFrameSettings_UserLayers> page(this);
    QPointer<TDlgNewUserLayer> guard(dialog);
    dialog->ShowAsync([page, guard](TModalResult aResult) {
        if (!page || !guard || aResult != TModalResult::mrOk || !page->fUserLayers)
            return;
        std::unique_ptr<TUserLayer> layer = guard->UserLayer();
        if (!layer)
            return;
        // release() empties the unique_ptr as the layer goes to the collections, so this plain
        // pointer is kept for the steps that follow.
        TUserLayer* added = layer.get();
        page->fUserLayers->Add(layer.release());
        // The file name has to be set before SaveToFile, and the list filled again by Display
        // before the new layer can be selected in it.
        added->SetFilename(page->fUserLayers->RequestFilename(added->Name()));
        added->SetVisible(true);
        added->SaveToFile();
        page->Display();
        page->SelectItemByTagObject(added);
    });
}

// The header names two cases in which aDone gets false. It also gets false for a null layer, for a
// layer that left the collections meanwhile, when the dialog hands back no layer and when saving
// fails.
void TFrameSettings_UserLayers::EditLayer(TNoteCollection* aLayer, TUserLayerDone aDone) {
    if (!aLayer) {
        Report(aDone, false);
        return;
    }
    if (!aLayer->FileAvailable()) {
        TDlgMessage::Msg(aLayer->Name(), InlineText(QStringLiteral("Bestand niet gevonden")));
        Report(aDone, false);
        return;
    }
    if (OnBeforeEditLayer)
        OnBeforeEditLayer(this, aLayer);
    auto* dialog = new TDlgNewUserLayer(window());
    dialog->SetIsNew(false);
    // The dialog edits a TUserLayer. Another kind of collection is first copied into a temporary
    // one, which ends with this block, so the dialog must not hold on to that pointer.
    if (auto* layer = dynamic_cast<TUserLayer*>(aLayer)) {
        dialog->SetUserLayer(layer);
    } else {
        TUserLayer source;
        source.CopyFrom(aLayer);
        dialog->SetUserLayer(&source);
    }
    // The layer may go while the dialog is open (the collections are refreshed, the page
    // closes): the result then reaches nobody.
    QPointer<TFrameSettings_UserLayers> page(this);
    QPointer<TDlgNewUserLayer> guard(dialog);
    dialog->ShowAsync([page, guard, aLayer, aDone](TModalResult aResult) {
        if (!page || !guard || aResult != TModalResult::mrOk) {
            Report(aDone, false);
            return;
        }
        // The search compares addresses only, so it may be done with a pointer to a layer that has
        // been deleted. The conditional yields a temporary vector, which the const reference keeps
        // alive until the callback ends.
        const auto& held =
            page->fUserLayers ? page->fUserLayers->NoteCollections() : std::vector<TNoteCollection*>{};
        if (page->fUserLayers && std::find(held.begin(), held.end(), aLayer) == held.end()) {
            Report(aDone, false);
            return;
        }
        const bool fieldsChanged = guard->FieldsChanged();
        std::unique_ptr<TUserLayer> edited = guard->UserLayer();
        if (!edited) {
            Report(aDone, false);
            return;
        }
        aLayer->CopyFrom(edited.get());
        // Comes after CopyFrom, so that it works from the new fields, and before SaveToFile, so
        // that what it changes in the layer is saved as well.
        if (fieldsChanged)
            aLayer->PropagateFieldChanges();
        const bool saved = aLayer->SaveToFile();
        // The chart side applies the layer's cluster settings to its group and redraws it.
        if (page->OnLayerChanged)
            page->OnLayerChanged(page, aLayer);
        Report(aDone, saved);
    });
}

void TFrameSettings_UserLayers::btnEditLayerClick() {
    ItemPopup_Hide();
    TNoteCollection* layer = CollectionOf(SelectedItem());
    if (!layer)
        return;
    QPointer<TFrameSettings_UserLayers> page(this);
    // The item is looked up again through its layer instead of being captured, since the list may
    // have been filled anew while the dialog was open.
    EditLayer(layer, [page, layer](bool aDone) {
        if (!page || !aDone)
            return;
        if (QListWidgetItem* item = page->ItemByTagobject(layer))
            page->RefreshItem(item);
    });
}

// The callback shares ownership of the copy, which therefore outlives this method while the dialog
// works on the plain pointer. The callback touches no member of the page, so it needs no QPointer
// to it.
void TFrameSettings_UserLayers::ExportLayer_NTE(TNoteCollection* aLayer, TUserLayerDone aDone) {
    if (!aLayer) {
        Report(aDone, false);
        return;
    }
    // The copy has no collection list: its file name is the full path in the shares folder.
    // A changed collection saves itself when it goes; the copy is written here or not at all.
    std::shared_ptr<TUserLayer> copy(new TUserLayer, [](TUserLayer* aCopy) {
        aCopy->SetHasChanged(false);
        delete aCopy;
    });
    copy->CopyFrom(aLayer);
    // completeBaseName drops only the last suffix: "route.2.nte" gives "route.2", to which
    // UniqueFilename gets ".nte" as a separate argument.
    const QString base = QDir(gSharesDir).filePath(QFileInfo(aLayer->Filename()).completeBaseName());
    copy->SetFilename(UniqueFilename(base, QStringLiteral(".nte")));
    auto* dialog = new TDlgExportUserlayer(window());
    dialog->SetCollection(copy.get());
    dialog->ShowAsync([copy, aDone](TModalResult aResult) {
        if (aResult != TModalResult::mrOk) {
            Report(aDone, false);
            return;
        }
        // The shares folder may not exist yet; mkpath creates it with its parents, and succeeds
        // when it is already there.
        QDir().mkpath(gSharesDir);
        const bool saved = copy->SaveToFile();
        if (!saved)
            LogError(Format(QStringLiteral("TFrameSettings_UserLayers.ExportLayer_NTE: unable to save %s"),
                            {copy->Filename()}));
        ShowInExplorer(copy->Filename());
        Report(aDone, saved);
    });
}

void TFrameSettings_UserLayers::btnShowTrashClick() {
    ListPopup_Hide();
    // A restore can be reported after the page has closed; the QPointer then makes the handler do
    // nothing.
    QPointer<TFrameSettings_UserLayers> page(this);
    TDlgTrash::ShowTrash(
        TTrashType::ttUserlayer,
        [page](TObject* Sender, TTrashedItem* aItem) {
            if (page)
                page->DoAfterItemRestore(Sender, aItem);
        },
        nullptr, nullptr, window());
}

void TFrameSettings_UserLayers::DoAfterItemRestore(TObject*, TTrashedItem* aItem) {
    if (!aItem || !fUserLayers)
        return;
    // The list is filled again only when the collections accept the restored file; otherwise it
    // stays as it was.
    if (fUserLayers->AddRestoredUserLayer(aItem->Filename()))
        Display();
}

void TFrameSettings_UserLayers::btnBackClick() {
    GotoTabAsync(lbSettings->count() == 0 ? tiNoContent : tiList);
}
