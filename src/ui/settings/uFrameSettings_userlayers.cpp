#include "uFrameSettings_userlayers.h"

#include "uCalloutPopup.h"
#include "uDM_Language.h"
#include "uDirectories.h"
#include "uDlgMessage.h"
#include "uFMX.ShellUtils.h"
#include "uFileUtils.h"
#include "uFormat.h"
#include "uGPXIO.h"
#include "uGlobalParams.h"
#include "uGuardedCall.h"
#include "uHTMLText.h"
#include "uLogging.h"
#include "uNoteCollections.h"
#include "uPalette.h"
#include "uSettingsFactory.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

TFrameSettings_UserLayers::TFrameSettings_UserLayers(QWidget* aOwner) : TFrameSettings_Customlist(aOwner) {
    SetSettingsType(TSettingsType::stUserLayers);
    SetSortEnabled(true);
    SetEditEnabled(true);
    SetMoreEnabled(true);
    CreateItemPopup();
    TranslateActions();
    connect(btnDeleteLayer, &QPushButton::clicked, this, [this] { btnDeleteLayerClick(); });
    connect(btnEditLayer, &QPushButton::clicked, this, [this] {
        RunLogged("TFrameSettings_UserLayers.btnEditLayerClick", [this] { btnEditLayerClick(); });
    });
    connect(btnExportLayer, &QPushButton::clicked, this, [this] {
        RunLogged("TFrameSettings_UserLayers.btnExportLayerClick", [this] { btnExportLayerClick(); });
    });
    connect(btnShowLayerList, &QPushButton::clicked, this, [this] { btnShowLayerListClick(); });
    CreateButtons();
}

void TFrameSettings_UserLayers::CreateItemPopup() {
    PopupItem = new TCalloutPopup(this);
    PopupItem->setObjectName(QStringLiteral("PopupItem"));
    auto* items = new QVBoxLayout(PopupItem->Body());
    items->setContentsMargins(4, 4, 4, 4);
    items->setSpacing(0);
    auto button = [this, items](QPushButton*& aButton, const char* aName, QStyle::StandardPixmap aIcon) {
        aButton = new QPushButton(PopupItem->Body());
        aButton->setObjectName(QString::fromLatin1(aName));
        aButton->setProperty("styleLookup", QStringLiteral("pro_btnPopupAction"));
        aButton->setIcon(style()->standardIcon(aIcon));
        aButton->setFlat(true);
        aButton->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 10px;"));
        aButton->setCursor(Qt::PointingHandCursor);
        items->addWidget(aButton);
    };
    button(btnDeleteLayer, "btnDeleteLayer", QStyle::SP_TrashIcon);
    button(btnEditLayer, "btnEditLayer", QStyle::SP_FileDialogDetailedView);
    button(btnShowLayerList, "btnShowLayerList", QStyle::SP_FileDialogListView);
    auto* line = new QFrame(PopupItem->Body());
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::Divider)));
    items->addWidget(line);
    button(btnExportLayer, "btnExportLayer", QStyle::SP_DialogSaveButton);
    // The export formats below their button, one of them chosen.
    auto* formats = new QWidget(PopupItem->Body());
    auto* row = new QHBoxLayout(formats);
    row->setContentsMargins(28, 0, 0, 4);
    ExportFormat = new QButtonGroup(formats);
    ExportFormat->setObjectName(QStringLiteral("ExportFormatUserLayers"));
    for (QRadioButton** radio : {&rbNTE, &rbGPX}) {
        *radio = new QRadioButton(formats);
        ExportFormat->addButton(*radio);
        row->addWidget(*radio);
    }
    row->addStretch(1);
    items->addWidget(formats);
    rbGPX->setChecked(true);
    button(btnSaveOnline, "btnSaveOnline", QStyle::SP_ArrowUp);
    btnSaveOnline->setVisible(false);
}

void TFrameSettings_UserLayers::CreateButtons() {
    btnNewUserLayer = new QPushButton(lbSettingsHeader);
    btnNewUserLayer->setObjectName(QStringLiteral("btnNewUserLayer"));
    btnNewUserLayer->setProperty("styleLookup", QStringLiteral("pro_btnlabel"));
    btnNewUserLayer->setFlat(true);
    btnNewUserLayer->setCursor(Qt::PointingHandCursor);
    if (auto* header = qobject_cast<QHBoxLayout*>(lbSettingsHeader->layout()))
        header->insertWidget(0, btnNewUserLayer);
    fTexts.Set(btnNewUserLayer, QStringLiteral("Nieuw"));

    // The no-content tab, below its "Geen gegevens gevonden".
    fTexts.Set(lblNoContent, QStringLiteral("Geen gegevens gevonden"));
    if (auto* empty = qobject_cast<QVBoxLayout*>(tiNoContent->layout())) {
        empty->insertStretch(0, 1);
        auto make = [this, empty](QPushButton*& aButton, const char* aName, const QString& aCaption) {
            aButton = new QPushButton(tiNoContent);
            aButton->setObjectName(QString::fromLatin1(aName));
            aButton->setProperty("styleLookup", QStringLiteral("pro_btnPopupAction"));
            aButton->setCursor(Qt::PointingHandCursor);
            empty->addWidget(aButton, 0, Qt::AlignHCenter);
            fTexts.Set(aButton, aCaption);
        };
        make(btnCreateUserLayer, "btnCreateUserLayer", QStringLiteral("Maak eigen set gegevens"));
        make(btnImport2, "btnImport2", QStringLiteral("Importeer gegevens"));
        make(btnShowTrash2, "btnShowTrash2", QStringLiteral("Toon verwijderde gegevens"));
        empty->addStretch(2);
    }

    // The list pop-up's own actions, after the base's multi-delete.
    auto popupButton = [this](QPushButton*& aButton, const char* aName, QStyle::StandardPixmap aIcon,
                              const QString& aCaption) {
        aButton = new QPushButton(coList);
        aButton->setObjectName(QString::fromLatin1(aName));
        aButton->setProperty("styleLookup", QStringLiteral("pro_btnPopupAction"));
        aButton->setIcon(style()->standardIcon(aIcon));
        aButton->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 10px;"));
        aButton->setCursor(Qt::PointingHandCursor);
        coList->layout()->addWidget(aButton);
        fTexts.Set(aButton, aCaption);
    };
    popupButton(btnShowTrash, "btnShowTrash", QStyle::SP_TrashIcon,
                QStringLiteral("Toon verwijderde collecties"));
    popupButton(btnImport, "btnImport", QStyle::SP_DialogOpenButton, QStringLiteral("Importeer collectie"));

    connect(btnNewUserLayer, &QPushButton::clicked, this, [this] {
        RunLogged("TFrameSettings_UserLayers.btnNewUserLayerClick", [this] { btnNewUserLayerClick(); });
    });
    connect(btnCreateUserLayer, &QPushButton::clicked, this, [this] {
        RunLogged("TFrameSettings_UserLayers.btnNewUserLayerClick", [this] { btnNewUserLayerClick(); });
    });
    for (QPushButton* button : {btnImport, btnImport2})
        connect(button, &QPushButton::clicked, this, [this] { btnImportClick(); });
    for (QPushButton* button : {btnShowTrash, btnShowTrash2})
        connect(button, &QPushButton::clicked, this, [this] {
            RunLogged("TFrameSettings_UserLayers.btnShowTrashClick", [this] { btnShowTrashClick(); });
        });
}

void TFrameSettings_UserLayers::TranslateActions() {
    btnDeleteLayer->setText(InlineText(QStringLiteral("Verwijder deze collectie")));
    btnEditLayer->setText(InlineText(QStringLiteral("Bewerk deze collectie")));
    btnShowLayerList->setText(InlineText(QStringLiteral("Toon alle items")));
    rbNTE->setText(InlineText(QStringLiteral("Quillmere")));
    rbGPX->setText(InlineText(QStringLiteral("GPX")));
    btnExportLayer->setText(InlineText(QStringLiteral("Exporteer deze collectie")));
    btnSaveOnline->setText(InlineText(QStringLiteral("Bewaar online bij je account")));
}

void TFrameSettings_UserLayers::btnShowLayerListClick() {
    ItemPopup_Hide();
    TNoteCollection* layer = CollectionOf(SelectedItem());
    if (!layer)
        return;
    if (layer->FileAvailable()) {
        if (OnShowUserCollection)
            OnShowUserCollection(this, layer);
    } else {
        TDlgMessage::Msg(layer->Name(), InlineText(QStringLiteral("Bestand niet gevonden")));
    }
}

TFrameSettings_UserLayers::~TFrameSettings_UserLayers() {
    BeginDestroy();
    ItemPopup_Hide();
    BindImportEvents(false);
}

void TFrameSettings_UserLayers::TranslateDesignTexts() {
    TFrameSettings_Customlist::TranslateDesignTexts();
    fTexts.Apply();
    if (btnDeleteLayer)
        TranslateActions();
}

TFrameSettings_UserLayers* TFrameSettings_UserLayers::Edit(QWidget* aOwner, TNoteCollections* aUserLayers) {
    auto* page = new TFrameSettings_UserLayers(aOwner);
    if (aOwner && aOwner->layout())
        aOwner->layout()->addWidget(page);
    page->SetUserLayers(aUserLayers);
    page->show();
    return page;
}

void TFrameSettings_UserLayers::Register() {
    RegisterSettingsPage(
        TSettingsType::stUserLayers,
        [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
            return Edit(qobject_cast<QWidget*>(aOwner), dynamic_cast<TNoteCollections*>(aObject));
        },
        [](TObject* aObject) { return dynamic_cast<TNoteCollections*>(aObject) != nullptr; });
}

void TFrameSettings_UserLayers::SetUserLayers(TNoteCollections* aValue) {
    fUserLayers = aValue;
    Display();
}

TNoteCollection* TFrameSettings_UserLayers::CollectionOf(const QListWidgetItem* aItem) {
    return dynamic_cast<TNoteCollection*>(TagObjectOf(aItem));
}

void TFrameSettings_UserLayers::Display() {
    const TSortOrder order = fUserLayers ? fUserLayers->SortOrder() : TSortOrder::soNone;
    DisplayList(order, [this] {
        if (!fUserLayers)
            return;
        for (TNoteCollection* collection : fUserLayers->NoteCollections()) {
            auto* item = AddItem(QStringLiteral("%1 (%2)").arg(collection->Name()).arg(collection->Count()),
                                 collection);
            item->setToolTip(collection->Description());
            item->setIcon(QIcon(QPixmap::fromImage(collection->Bitmap())));
            StyleItem(item, false);
        }
    });
}

int TFrameSettings_UserLayers::SortCompare(const QListWidgetItem* aItem1,
                                           const QListWidgetItem* aItem2) const {
    const TNoteCollection* a = CollectionOf(aItem1);
    const TNoteCollection* b = CollectionOf(aItem2);
    if (!a || !b)
        return 0;
    const bool aOwn = dynamic_cast<const TUserNotes*>(a) != nullptr;
    const bool bOwn = dynamic_cast<const TUserNotes*>(b) != nullptr;
    if (aOwn != bOwn)
        return aOwn ? -1 : 1;
    int result = 0;
    if (SortOrder() == TSortOrder::soAZ)
        result = QString::localeAwareCompare(a->Name(), b->Name());
    else if (SortOrder() == TSortOrder::soZA)
        result = QString::localeAwareCompare(b->Name(), a->Name());
    if (result == 0)
        result = QString::localeAwareCompare(a->Filename(), b->Filename());
    return result;
}

void TFrameSettings_UserLayers::DoAfterSort() {
    if (fUserLayers)
        fUserLayers->SetSortOrder(SortOrder());
}

bool TFrameSettings_UserLayers::CanDeleteItem(QListWidgetItem* aItem) {
    const TNoteCollection* collection = CollectionOf(aItem);
    return collection && (paramExpertModus || collection->CanDelete());
}

int TFrameSettings_UserLayers::DeleteTagObject(TObject* aObject) {
    const int result = TFrameSettings_Customlist::DeleteTagObject(aObject);
    auto* collection = dynamic_cast<TNoteCollection*>(aObject);
    if (!collection || !fUserLayers)
        return result;
    if (OnRemoveNoteCollectionFromMap)
        OnRemoveNoteCollectionFromMap(this, collection);
    const QString name = collection->Name();
    const QString file = collection->Filename();
    collection->SaveToTrash();
    if (fUserLayers->Remove(collection) < 0)
        Log(Format(QStringLiteral("Unable to delete NoteCollection %s (%s)"), {name, file}),
            TLogLevel::llInfo);
    else
        delete collection; // the group no longer holds it; its file is in the trash
    return result;
}

void TFrameSettings_UserLayers::DeleteCheckedItems() {
    TFrameSettings_Customlist::DeleteCheckedItems();
    if (!fUserLayers)
        return;
    for (TNoteCollection* collection : fUserLayers->NoteCollections())
        collection->Tag = 0;
    for (int i = 0; i < lbSettings->count(); ++i) {
        QListWidgetItem* item = lbSettings->item(i);
        if (TNoteCollection* collection = CollectionOf(item))
            collection->Tag = item->checkState() == Qt::Checked && CanDeleteItem(item) ? 1 : 0;
    }
    std::size_t index = 0;
    while (index < fUserLayers->NoteCollections().size()) {
        TNoteCollection* collection = fUserLayers->NoteCollections()[index];
        if (collection->Tag == 1)
            DeleteTagObject(collection);
        else
            ++index;
    }
    Display();
}

void TFrameSettings_UserLayers::StyleItem(QListWidgetItem* aItem, bool aSelected) {
    const TNoteCollection* collection = CollectionOf(aItem);
    if (!collection)
        return;
    const bool own = dynamic_cast<const TUserNotes*>(collection) != nullptr;
    aItem->setData(Qt::UserRole + 1,
                   own ? (aSelected ? QStringLiteral("pro_listboxitem_userlayer_selected")
                                    : QStringLiteral("pro_listboxitem_userlayer_unselected"))
                       : (aSelected ? QStringLiteral("pro_listboxitem_layer_selected")
                                    : QStringLiteral("pro_listboxitem_layer_unselected")));
    // The accessory: a check mark while the collection is on the chart.
    QFont font = aItem->font();
    font.setBold(aSelected);
    aItem->setFont(font);
    aItem->setText(QStringLiteral("%1 (%2)%3")
                       .arg(collection->Name())
                       .arg(collection->Count())
                       .arg(collection->Visible() ? QStringLiteral("  ✓") : QString()));
}

void TFrameSettings_UserLayers::SelectItemStyle(QListWidgetItem* aItem) {
    TFrameSettings_Customlist::SelectItemStyle(aItem);
    StyleItem(aItem, true);
    // A selected layer (not the user's own notes) carries the button of its item pop-up.
    const TNoteCollection* collection = CollectionOf(aItem);
    if (!collection || dynamic_cast<const TUserNotes*>(collection) || lbSettings->itemWidget(aItem))
        return;
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 8, 0);
    h->addStretch(1);
    auto* more = new QToolButton(row);
    more->setObjectName(QStringLiteral("btnMore"));
    more->setText(QStringLiteral("\u22EF"));
    more->setAutoRaise(true);
    more->setCursor(Qt::PointingHandCursor);
    h->addWidget(more);
    connect(more, &QToolButton::clicked, this, [this] { ItemPopup_Show(); });
    lbSettings->setItemWidget(aItem, row);
}

void TFrameSettings_UserLayers::UnSelectItemStyle(QListWidgetItem* aItem) {
    TFrameSettings_Customlist::UnSelectItemStyle(aItem);
    StyleItem(aItem, false);
    if (QWidget* row = aItem ? lbSettings->itemWidget(aItem) : nullptr) {
        row->hide(); // the list frees it later
        lbSettings->removeItemWidget(aItem);
    }
}

QToolButton* TFrameSettings_UserLayers::ItemMoreButton(QListWidgetItem* aItem) const {
    QWidget* row = aItem ? lbSettings->itemWidget(aItem) : nullptr;
    return row ? row->findChild<QToolButton*>(QStringLiteral("btnMore")) : nullptr;
}

bool TFrameSettings_UserLayers::GetItemTagObjectVisibility(QListWidgetItem* aItem) const {
    const TNoteCollection* collection = CollectionOf(aItem);
    return collection && collection->Visible();
}

bool TFrameSettings_UserLayers::SetItemTagObjectVisibility(QListWidgetItem* aItem, bool aValue) {
    TNoteCollection* collection = CollectionOf(aItem);
    if (!collection)
        return false;
    collection->SetVisible(aValue);
    StyleItem(aItem, aItem == SelectedItem());
    return collection->Visible();
}

bool TFrameSettings_UserLayers::ToggleItemTagObjectVisibility(QListWidgetItem* aItem) {
    return SetItemTagObjectVisibility(aItem, !GetItemTagObjectVisibility(aItem));
}

void TFrameSettings_UserLayers::ItemPopup_Show() {
    TNoteCollection* layer = CollectionOf(SelectedItem());
    if (!layer)
        return;
    btnExportLayer->setEnabled(paramExpertModus || layer->CanShare());
    btnDeleteLayer->setEnabled(paramExpertModus || layer->CanDelete());
    // Right of the selected row, pointing at its "more" button (at the row's right edge).
    QRect anchor = lbSettings->visualItemRect(SelectedItem());
    if (const QToolButton* more = ItemMoreButton(SelectedItem()); more && more->isVisible())
        anchor = QRect(more->mapTo(lbSettings->viewport(), QPoint(0, 0)), more->size());
    anchor.moveTopLeft(lbSettings->viewport()->mapToGlobal(anchor.topLeft()));
    PopupItem->PopupRightOf(anchor);
}

void TFrameSettings_UserLayers::ItemPopup_Hide() {
    if (PopupItem)
        PopupItem->hide();
}

void TFrameSettings_UserLayers::btnDeleteLayerClick() {
    // After the click handler: the deletion frees the item the pop-up belongs to.
    QTimer::singleShot(0, this, [this] {
        ItemPopup_Hide();
        QListWidgetItem* item = SelectedItem();
        if (!item || !CanDeleteItem(item))
            return;
        DeleteItem(item);
        Display();
        UpdateTotals();
    });
}

void TFrameSettings_UserLayers::btnExportLayerClick() {
    ItemPopup_Hide();
    TNoteCollection* layer = CollectionOf(SelectedItem());
    if (!layer || !(paramExpertModus || layer->CanShare()))
        return;
    if (rbNTE->isChecked())
        ExportLayer_NTE(layer);
    else
        ExportLayer_GPX(layer);
}

bool TFrameSettings_UserLayers::ExportLayer_GPX(TNoteCollection* aLayer) {
    if (!aLayer)
        return false;
    const QString base = QDir(gSharesDir).filePath(QFileInfo(aLayer->Filename()).completeBaseName());
    const QString target = UniqueFilename(base, QStringLiteral(".GPX"));
    try {
        QDir().mkpath(gSharesDir);
        TGPXIO::ExportCollectionToFile(aLayer, target, TGPXExportMode::gemFullFidelity);
    } catch (const std::exception&) {
        LogError(
            Format(QStringLiteral("TFrameSettings_UserLayers.ExportLayer_GPX: : unable to export '%s' (%s)"),
                   {aLayer->Name(), target}));
        return false;
    }
    ShowInExplorer(target);
    return true;
}

void TFrameSettings_UserLayers::btnImportClick() {
    QTimer::singleShot(0, this, [this] {
        ListPopup_Hide();
        const QStringList files = QFileDialog::getOpenFileNames(
            this, InlineText(QStringLiteral("Importeer een collectie")), QString(),
            InlineText(
                QStringLiteral("GPX-bestanden (*.gpx);;Collectie bestanden (*.nte);;Alle bestanden (*)")));
        if (!files.isEmpty())
            ImportFiles(files);
    });
}

QString TFrameSettings_UserLayers::ImportErrorHTML(const QStringList& aLines) {
    QString html = QStringLiteral("<FONT face=\"Arial\" size=\"12\" color=\"black\"><UL>");
    // The lines carry file names: they are shown as text, never read as markup.
    for (const QString& line : aLines)
        html = QStringLiteral("%1<LI type=\"circle\" color=\"black\">%2</LI>").arg(html, HTMLEscape(line));
    return html + QStringLiteral("</UL></FONT>");
}

void TFrameSettings_UserLayers::BindImportEvents(bool aBind) {
    if (!fUserLayers)
        return;
    TNoteCollections& c = *fUserLayers;
    if (!aBind) {
        c.OnImportCollections_Begin = nullptr;
        c.OnImportCollections_End = nullptr;
        c.OnImportCollections_Progress = nullptr;
        c.OnImportCollections_Error = nullptr;
        c.OnImportCollection_Begin = nullptr;
        c.OnImportCollection_End = nullptr;
        c.OnImportCollection_Progress = nullptr;
        c.OnImportCollection_Error = nullptr;
        return;
    }
    c.OnImportCollections_Begin = [this](TObject*) {
        fImportErrors.clear();
        Log(QStringLiteral("Import Begin"), TLogLevel::llInfo);
    };
    c.OnImportCollections_Progress = [this](TObject*, const QString& aFilename) {
        Log(Format(QStringLiteral("'%s' being imported"), {aFilename}), TLogLevel::llInfo);
        QApplication::processEvents();
    };
    c.OnImportCollections_Error = [this](TObject*, int aCode, const QString& aMsg) {
        switch (aCode) {
        case TNoteCollections::cErrNothingImported:
            fImportErrors << InlineText(QStringLiteral("Importeren niet gelukt"));
            break;
        case TNoteCollections::cErrSomeImported:
            fImportErrors << Format(InlineText(QStringLiteral("%s bestanden geimporteerd")), {aMsg});
            break;
        case TNoteCollections::cErrFileNotFound:
            fImportErrors << Format(InlineText(QStringLiteral("Bestand '%s' niet gevonden")), {aMsg});
            break;
        case TNoteCollections::cErrUnsupportedFormat:
            fImportErrors << Format(
                InlineText(QStringLiteral("Het formaat voor bestand '%s' is niet ondersteund")), {aMsg});
            break;
        case TNoteCollections::cErrNotImported:
            fImportErrors << Format(InlineText(QStringLiteral("'%s' kon niet worden geimporteerd")), {aMsg});
            break;
        default:
            fImportErrors << aMsg;
        }
    };
    c.OnImportCollections_End = [this](TObject*) {
        Log(QStringLiteral("Import End"), TLogLevel::llInfo);
        if (!fImportErrors.isEmpty())
            TDlgMessage::Msg(InlineText(QStringLiteral("Import fout")), ImportErrorHTML(fImportErrors));
    };
    c.OnImportCollection_Error = [this](TObject*, TNoteCollection*, int aCode, const QString&) {
        if (aCode == TNoteCollections::cErrNotImported)
            Log(InlineText(QStringLiteral("Het bestand kon niet worden geimporteerd")), TLogLevel::llError);
    };
    c.OnImportCollection_End = [this](TObject*, TNoteCollection* aCollection) {
        if (!aCollection)
            return;
        aCollection->SetName(aCollection->Name().isEmpty()
                                 ? InlineText(QStringLiteral("Geïmporteerde collectie"))
                                 : Format(QStringLiteral("%s (Geïmporteerd)"), {aCollection->Name()}));
        aCollection->SetVisible(true);
        Display();
        BeginListUpdate();
        if (QListWidgetItem* item = SelectItemByTagObject(aCollection))
            lbSettings->scrollToItem(item);
        EndListUpdate();
        // Off and on again, so the chart draws it afresh.
        aCollection->SetVisible(false);
        aCollection->SetVisible(true);
        // A single file: the user names and describes what came in.
        if (fCountFilesToImport == 1) {
            QPointer<TFrameSettings_UserLayers> page(this);
            EditLayer(aCollection, [page](bool aDone) {
                if (page && aDone)
                    page->RefreshItem(page->SelectedItem());
            });
        }
    };
}

void TFrameSettings_UserLayers::ImportFiles(const QStringList& aFiles) {
    if (!fUserLayers || aFiles.isEmpty())
        return;
    BindImportEvents(true);
    fCountFilesToImport = static_cast<std::uint32_t>(aFiles.size());
    RunLogged("TFrameSettings_UserLayers.ImportFiles", [&] { fUserLayers->ImportCollections(aFiles); });
    BindImportEvents(false);
}
