#pragma once

// The user-layers page ("Mijn plaatsen"): the user's own notes and the user layers made or
// imported, each shown or hidden on the chart from here, deleted to the trash, imported in a
// batch with one list of what went wrong, made and edited in the user-layer dialog, restored
// from the trash, and exported into the shares folder as GPX or as a collection file whose
// recipients' permissions the export dialog sets.
//
// The dialogs never wait: the edit and the collection export report their outcome through a
// callback once the dialog has closed.
//
// Main thread only. The import events of the collections are bound to the page only for the
// duration of one import.

#include "uDesignTexts.h"
#include "uFrameSettings_customlist.h"

#include <QStringList>

#include <cstdint>
#include <functional>

class QButtonGroup;
class QPushButton;
class QRadioButton;
class TCalloutPopup;
class QToolButton;
class TNoteCollection;
class TNoteCollections;
class TTrashedItem;
class TUserLayer;

using TNoteCollectionPageEvent = std::function<void(TObject* Sender, TNoteCollection* aCollection)>;
// The outcome of a dialog-driven action: true when the user confirmed and the result was
// saved.
using TUserLayerDone = std::function<void(bool aDone)>;

class TFrameSettings_UserLayers : public TFrameSettings_Customlist {
public:
    explicit TFrameSettings_UserLayers(QWidget* aOwner = nullptr);
    ~TFrameSettings_UserLayers() override;

    static TFrameSettings_UserLayers* Edit(QWidget* aOwner, TNoteCollections* aUserLayers);
    static void Register();

    TNoteCollections* UserLayers() const { return fUserLayers; }
    void SetUserLayers(TNoteCollections* aValue);

    void Display() override;
    int SortCompare(const QListWidgetItem* aItem1, const QListWidgetItem* aItem2) const override;
    void DoAfterSort() override;
    bool CanDeleteItem(QListWidgetItem* aItem) override;
    void DeleteCheckedItems() override;
    int DeleteTagObject(TObject* aObject) override;
    void SelectItemStyle(QListWidgetItem* aItem) override;
    void UnSelectItemStyle(QListWidgetItem* aItem) override;

    bool GetItemTagObjectVisibility(QListWidgetItem* aItem) const;
    bool SetItemTagObjectVisibility(QListWidgetItem* aItem, bool aValue);
    bool ToggleItemTagObjectVisibility(QListWidgetItem* aItem);

    // Writes the layer as GPX into the shares folder under a name of its own and shows it in
    // the file manager; false when writing failed.
    bool ExportLayer_GPX(TNoteCollection* aLayer);
    // Opens the export dialog on a copy of the layer named after it in the shares folder; on
    // OK the copy is written there and shown in the file manager. aDone gets false on Cancel
    // or when the copy could not be written (the layer itself is never touched).
    void ExportLayer_NTE(TNoteCollection* aLayer, TUserLayerDone aDone = nullptr);
    // Opens the user-layer dialog on the layer; on OK its changes go into the layer, which is
    // saved and reported through OnLayerChanged. aDone gets false on Cancel or when the
    // layer's file is missing ("Bestand niet gevonden").
    void EditLayer(TNoteCollection* aLayer, TUserLayerDone aDone = nullptr);
    // The new-layer dialog; on OK the layer joins the collections under a file name of its
    // own, visible, saved and selected.
    void btnNewUserLayerClick();
    void btnEditLayerClick();
    void btnShowLayerListClick();
    // The trash of user layers; a restored layer the collections accept shows in the list.
    void btnShowTrashClick();
    void DoAfterItemRestore(TObject* Sender, TTrashedItem* aItem);
    void btnBackClick();
    // The import of the chosen files (what the open dialog hands on).
    void ImportFiles(const QStringList& aFiles);
    // The lines of the last import's problems, as shown in "Import fout".
    const QStringList& ImportErrors() const { return fImportErrors; }
    // The HTML of the "Import fout" message for aLines, file names shown as text.
    static QString ImportErrorHTML(const QStringList& aLines);

    // The item pop-up's state for the selected item and its delete action.
    void ItemPopup_Show();
    void ItemPopup_Hide();
    // The selected layer's button that opens the item pop-up (none for the user's own notes).
    QToolButton* ItemMoreButton(QListWidgetItem* aItem) const;
    // The item pop-up: a callout to the right of the selected item.
    TCalloutPopup* PopupItem = nullptr;
    QPushButton* btnDeleteLayer = nullptr;
    QPushButton* btnExportLayer = nullptr;
    QPushButton* btnShowLayerList = nullptr;
    QPushButton* btnEditLayer = nullptr;
    QPushButton* btnSaveOnline = nullptr; // hidden, without function
    QButtonGroup* ExportFormat = nullptr;
    QRadioButton* rbNTE = nullptr;
    QRadioButton* rbGPX = nullptr;
    QPushButton* btnNewUserLayer = nullptr;
    QPushButton* btnCreateUserLayer = nullptr;
    QPushButton* btnImport2 = nullptr;
    QPushButton* btnShowTrash2 = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnShowTrash = nullptr;
    void btnDeleteLayerClick();
    void btnExportLayerClick();
    void btnImportClick();

    TNoteCollectionPageEvent OnRemoveNoteCollectionFromMap;
    TNoteCollectionPageEvent OnLayerChanged;
    TNoteCollectionPageEvent OnShowUserCollection;
    TNoteCollectionPageEvent OnBeforeEditLayer;

protected:
    void TranslateDesignTexts() override;

private:
    static TNoteCollection* CollectionOf(const QListWidgetItem* aItem);
    void StyleItem(QListWidgetItem* aItem, bool aSelected);
    void BindImportEvents(bool aBind);
    void CreateButtons();
    void CreateItemPopup();
    void TranslateActions();
    // The selected item's text, detail and picture after its collection changed.
    void RefreshItem(QListWidgetItem* aItem);

    TNoteCollections* fUserLayers = nullptr;
    QStringList fImportErrors;
    std::uint32_t fCountFilesToImport = 0;
    TDesignTexts fTexts;
};
