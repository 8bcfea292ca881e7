#pragma once

// The user-layers page ("Mijn plaatsen"): the user's own notes and the user layers made or
// imported, each shown or hidden on the chart from here, deleted to the trash, imported in a
// batch with one list of what went wrong, and exported as GPX into the shares folder.
//
// Main thread only. The import events of the collections are bound to the page only for the
// duration of one import.

#include "uDesignTexts.h"
#include "uFrameSettings_customlist.h"

#include <QStringList>

#include <cstdint>
#include <functional>

class QMenu;
class TNoteCollection;
class TNoteCollections;

using TNoteCollectionPageEvent = std::function<void(TObject* Sender, TNoteCollection* aCollection)>;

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
    // The import of the chosen files (what the open dialog hands on).
    void ImportFiles(const QStringList& aFiles);
    // The lines of the last import's problems, as shown in "Import fout".
    const QStringList& ImportErrors() const { return fImportErrors; }
    // The HTML of the "Import fout" message for aLines, file names shown as text.
    static QString ImportErrorHTML(const QStringList& aLines);

    // The item pop-up's state for the selected item and its delete action.
    void ItemPopup_Show();
    void ItemPopup_Hide();
    QMenu* PopupItem = nullptr;
    QAction* btnDeleteLayer = nullptr;
    QAction* btnExportLayer = nullptr;
    QAction* btnShowLayerList = nullptr;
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

    TNoteCollections* fUserLayers = nullptr;
    QStringList fImportErrors;
    std::uint32_t fCountFilesToImport = 0;
    TDesignTexts fTexts;
};
