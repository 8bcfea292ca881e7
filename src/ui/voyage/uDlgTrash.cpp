/*
 * Lists the trashed routes, tracks and user layers, or one kind of them, and restores the selected
 * ones or empties the trash. The first show starts a load on a pool thread, which passes its
 * finished TTrash to the main thread, where Display builds the list from it. List entries hold
 * bare pointers into that TTrash, so the list is cleared before the TTrash is replaced or
 * released. Restoring runs in timer slices, and emptying may first wait for a sync; CloseQuery
 * keeps the dialog open during both, and both end in a new Display. Results tells the opener what
 * has been done.
 */
#include "uDlgTrash.h"

#include "uDM_Language.h"
#include "uDlgYesNo.h"
#include "uFMX.GraphicsUtils.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uPalette.h"
#include "uSettingsObject.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <typeinfo>

namespace {

// Becomes null by itself when the dialog is destroyed, so Current() never returns a dangling
// pointer. A later ShowTrash replaces it.
QPointer<TDlgTrash> gDlgTrash;

// Entries carry their trash item; headers carry a mark of their own.
constexpr int cRoleItem = Qt::UserRole;
constexpr int cRoleHeader = Qt::UserRole + 1;
// The second text line of an entry, read by the delegate's paint.
constexpr int cRoleDetail = Qt::UserRole + 2;

const QColor cTitleColor(0x42, 0x4F, 0x78);
const QColor cDetailColor(0x80, 0x86, 0x99);
const QColor cHeaderBack(0xE8, 0xEA, 0xF0);
const QColor cSelectedBack(0xD6, 0xE8, 0xFA);

// Entries show the title with the detail line under it; group headers are a grey band.
class TTrashEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The role decides the height, since headers and entries differ; only the width comes from the
    // base class.
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
        const bool header = aIndex.data(cRoleHeader).toBool();
        return {QStyledItemDelegate::sizeHint(aOption, aIndex).width(),
                header ? TDlgTrash::cHeaderHeight : TDlgTrash::cEntryHeight};
    }

    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override {
        // The view uses one painter for all rows, so font and pen are put back at the end.
        aPainter->save();
        const QRect r = aOption.rect;
        QFont font = aOption.font;
        if (aIndex.data(cRoleHeader).toBool()) {
            aPainter->fillRect(r, cHeaderBack);
            font.setBold(true);
            aPainter->setFont(font);
            aPainter->setPen(cTitleColor);
            aPainter->drawText(r.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                               aIndex.data(Qt::DisplayRole).toString());
        } else {
            if (aOption.state & QStyle::State_Selected)
                aPainter->fillRect(r, cSelectedBack);
            const QRect text = r.adjusted(12, 4, -8, -4);
            // The title gets the upper half and the detail line the rest, including an odd pixel:
            // a text height of 41 is split into 20 and 21.
            const int half = text.height() / 2;
            font.setBold(true);
            aPainter->setFont(font);
            aPainter->setPen(cTitleColor);
            aPainter->drawText(QRect(text.left(), text.top(), text.width(), half),
                               Qt::AlignLeft | Qt::AlignVCenter,
                               aPainter->fontMetrics().elidedText(aIndex.data(Qt::DisplayRole).toString(),
                                                                  Qt::ElideRight, text.width()));
            font.setBold(false);
            // The smaller font must be on the painter before the detail is elided, because
            // elidedText measures with the painter's current font. The same holds for the bold
            // title above.
            font = ScaledFont(font, 0.9);
            aPainter->setFont(font);
            aPainter->setPen(cDetailColor);
            aPainter->drawText(QRect(text.left(), text.top() + half, text.width(), text.height() - half),
                               Qt::AlignLeft | Qt::AlignVCenter,
                               aPainter->fontMetrics().elidedText(aIndex.data(cRoleDetail).toString(),
                                                                  Qt::ElideRight, text.width()));
            aPainter->setPen(TPalette::Divider);
            aPainter->drawLine(r.bottomLeft(), r.bottomRight());
        }
        aPainter->restore();
    }
};

QString TitleByType(TTrashType aType) {
    switch (aType) {
    case TTrashType::ttAll:
        return InlineText(QStringLiteral("Prullenbak"));
    case TTrashType::ttRoute:
        return InlineText(QStringLiteral("Routes in de prullenbak"));
    case TTrashType::ttTrack:
        return InlineText(QStringLiteral("Tracks in de prullenbak"));
    case TTrashType::ttUserlayer:
        return InlineText(QStringLiteral("Mijn gegevens in de prullenbak"));
    }
    // Only reached with a value outside the enumeration. Having no default case lets a compiler
    // report a kind that was not handled.
    return {};
}

// The title of a one-kind dialog with its count.
QString CountTitleByType(TTrashType aType) {
    switch (aType) {
    case TTrashType::ttRoute:
        return InlineText(QStringLiteral("Routes in de prullenbak"));
    case TTrashType::ttTrack:
        return InlineText(QStringLiteral("Tracks in de prullenbak"));
    case TTrashType::ttUserlayer:
        return InlineText(QStringLiteral("Gegevens in de prullenbak"));
    // FillKind asks for a counted title only in a one-kind dialog; with all kinds the counts stand
    // in the group headers. This case falls through to the plain title.
    case TTrashType::ttAll:
        break;
    }
    return InlineText(QStringLiteral("Prullenbak"));
}

QString EmptyTextByType(TTrashType aType) {
    switch (aType) {
    case TTrashType::ttAll:
        return InlineText(QStringLiteral("De prullenbak is leeg"));
    case TTrashType::ttRoute:
        return InlineText(QStringLiteral("Geen routes in de prullenbak"));
    case TTrashType::ttTrack:
        return InlineText(QStringLiteral("Geen tracks in de prullenbak"));
    case TTrashType::ttUserlayer:
        return InlineText(QStringLiteral("Geen gegevens in de prullenbak"));
    }
    return {};
}

} // namespace

TDlgTrash::TDlgTrash(QWidget* aOwner) : TDlgCustom(aOwner, 480, 520) {
    setObjectName(QStringLiteral("DlgTrash"));
    tcTrash = new QStackedWidget(rectBackground);
    tiContent = new QWidget(tcTrash);
    auto* content = new QVBoxLayout(tiContent);
    content->setContentsMargins(0, 0, 0, 0);
    lbTrash = new QListWidget(tiContent);
    lbTrash->setObjectName(QStringLiteral("lbTrash"));
    lbTrash->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbTrash->setFrameShape(QFrame::NoFrame);
    lbTrash->setItemDelegate(new TTrashEntryDelegate(lbTrash));
    // Headers and entries differ in height, so the view may not take the first row's size for all
    // rows.
    lbTrash->setUniformItemSizes(false);
    content->addWidget(lbTrash, 1);
    tiNoContent = new QWidget(tcTrash);
    auto* empty = new QVBoxLayout(tiNoContent);
    lblNoContent = new QLabel(tiNoContent);
    lblNoContent->setObjectName(QStringLiteral("lblNoContent"));
    lblNoContent->setAlignment(Qt::AlignCenter);
    lblNoContent->setTextFormat(Qt::PlainText);
    lblNoContent->setStyleSheet(
        QStringLiteral("color: %1; font-size: 15px;").arg(CssColor(TPalette::TitleText)));
    empty->addWidget(lblNoContent);
    tcTrash->addWidget(tiContent);
    tcTrash->addWidget(tiNoContent);
    rectBackgroundLayout->addWidget(tcTrash, 1);

    lblProblem = new QLabel(rectBackground);
    lblProblem->setObjectName(QStringLiteral("lblProblem"));
    lblProblem->setTextFormat(Qt::PlainText);
    lblProblem->setWordWrap(true);
    lblProblem->setStyleSheet(
        QStringLiteral("background: %1; color: white; border-radius: 6px; padding: 4px 8px;")
            .arg(CssColor(TPalette::WarningFill)));
    lblProblem->hide();
    rectBackgroundLayout->addWidget(lblProblem);

    pbRestore = new QProgressBar(rectBackground);
    pbRestore->setObjectName(QStringLiteral("pbRestore"));
    pbRestore->setTextVisible(false);
    pbRestore->setFixedHeight(10);
    rectBackgroundLayout->addWidget(pbRestore);

    layoutButtons = new QWidget(rectBackground);
    layoutButtons->setObjectName(QStringLiteral("layoutButtons"));
    auto* buttons = new QHBoxLayout(layoutButtons);
    buttons->setContentsMargins(0, 4, 0, 0);
    btnPermanentDelete = new QPushButton(layoutButtons);
    btnPermanentDelete->setObjectName(QStringLiteral("btnPermanentDelete"));
    SetButtonStyle(btnPermanentDelete, QStringLiteral("pro_btnroundrect_red"));
    btnRestore = new QPushButton(layoutButtons);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    SetButtonStyle(btnRestore, QStringLiteral("pro_btnroundrect_green"));
    buttons->addWidget(btnPermanentDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnRestore);
    rectBackgroundLayout->addWidget(layoutButtons);

    actSelectAll = new QAction(this);
    actSelectAll->setShortcut(QKeySequence::SelectAll);
    // The shortcut works while the focus is on the dialog or on one of its children, such as the
    // list.
    actSelectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(actSelectAll);

    pbRestore->hide();
    pbRestore->setValue(0);
    FRestoreTimer = new QTimer(this);
    // The pause between two restore slices, in which the event loop can repaint the dialog and the
    // bar. RestoreItemsTick stops the timer on entry and starts it again only when items are left.
    FRestoreTimer->setInterval(10);
    FRestoreTimer->setSingleShot(false);
    layoutClose->hide();

    connect(FRestoreTimer, &QTimer::timeout, this,
            [this] { RunLogged("TDlgTrash.RestoreItemsTick", [this] { RestoreItemsTick(); }); });
    connect(lbTrash, &QListWidget::itemSelectionChanged, this, [this] { UpdateRestoreButton(); });
    connect(btnRestore, &QPushButton::clicked, this,
            [this] { RunLogged("TDlgTrash.btnRestoreClick", [this] { btnRestoreClick(); }); });
    connect(btnPermanentDelete, &QPushButton::clicked, this, [this] {
        RunLogged("TDlgTrash.btnPermanentDeleteClick", [this] { btnPermanentDeleteClick(); });
    });
    connect(actSelectAll, &QAction::triggered, this, [this] {
        if (!Restoring())
            SelectAll();
    });
}

TDlgTrash::~TDlgTrash() {
    // Set first: a QPointer to the dialog still holds while this destructor runs, so the load
    // result and the emptying step check this flag as well.
    fDestroying = true;
    FRestoreTimer->stop();
    FRestoreItems.clear();
    // The list's entries point into the trash list: they go first.
    lbTrash->clear();
    fTrash.reset();
}

TDlgTrash* TDlgTrash::ShowTrash(TTrashType aTrashType, TTrashItemRestored aDoAfterItemRestore,
                                TTrashRequestSync aDoRequestSync, TTrashResultsProc aOnClosed,
                                QWidget* aOwner) {
    auto* dialog = new TDlgTrash(aOwner);
    // Kind and handlers are set before ShowAsync, because showing the dialog starts the load.
    dialog->SetTrashType(aTrashType);
    dialog->OnAfterItemRestore = std::move(aDoAfterItemRestore);
    dialog->OnRequestSync = std::move(aDoRequestSync);
    gDlgTrash = dialog;
    dialog->ShowAsync([dialog, onClosed = std::move(aOnClosed)](TModalResult) {
        // The results are read while the dialog still exists and are handed on as a value, so the
        // opener need not touch the dialog.
        const TTrashResults results = dialog->Results();
        if (onClosed)
            onClosed(results);
    });
    return dialog;
}

TDlgTrash* TDlgTrash::Current() {
    return gDlgTrash.data();
}

// Both results can be present: restoring two items and then emptying the trash gives trRestored
// and trEmptied. The set is empty when neither was done. trEmptied tells that emptying ran to its
// end, even if some files were kept.
TTrashResults TDlgTrash::Results() const {
    TTrashResults results;
    if (fRestoredItemsCount > 0)
        results.Include(TTrashResult::trRestored);
    if (fEmptied)
        results.Include(TTrashResult::trEmptied);
    return results;
}

// Replaces the folders from the settings. It takes effect at the next LoadTrashAsync, so for the
// first load it must be called before the dialog is shown.
void TDlgTrash::SetSources(const TTrashSources& aValue) {
    fSources = aValue;
    fHasSources = true;
}

void TDlgTrash::showEvent(QShowEvent* aEvent) {
    TDlgCustom::showEvent(aEvent);
    // A show event also comes when a hidden window returns; only the first one loads the trash.
    if (!fShownOnce) {
        fShownOnce = true;
        FormShow();
    }
}

void TDlgTrash::FormShow() {
    ShowLoadingTrash();
    LoadTrashAsync();
}

void TDlgTrash::SetTitleByType() {
    lblTitle->setText(TitleByType(fTrashType));
}

// Shows the loading page without starting a load. Display comes here too while a load is running,
// which renews the texts in the current language.
void TDlgTrash::ShowLoadingTrash() {
    fLoadingTrash = true;
    lbTrash->setUpdatesEnabled(false);
    lbTrash->clear();
    lbTrash->setUpdatesEnabled(true);
    SetTitleByType();
    lblNoContent->setText(InlineText(QStringLiteral("Prullenbak laden...")));
    tcTrash->setCurrentWidget(tiNoContent);
    UpdateRestoreButton();
}

void TDlgTrash::LoadTrashAsync() {
    // Each load takes a new number, and a result is used only if its number is still the latest.
    // If load 2 starts while load 1 is running, the result of load 1 finds 2 here and is dropped,
    // whichever finishes first.
    const int generation = ++fLoadGeneration;
    // Folders and units are read here, on the main thread: the task reads nothing but files.
    const TTrashSources sources = fHasSources ? fSources : TTrashSources::FromSettings(Settings);
    fLoadingTrash = true;
    // The task only carries this pointer along; it is tested and used on the main thread, where
    // the dialog lives and dies.
    QPointer<TDlgTrash> dialog(this);
    QThreadPool::globalInstance()->start([dialog, generation, sources] {
        // Shared, because it passes from the task to the queued call and then to the dialog. If
        // the result is dropped, the last reference frees it.
        auto trash = std::make_shared<TTrash>(sources);
        try {
            trash->Refresh();
        } catch (const std::exception& e) {
            Log(Format(QStringLiteral("TDlgTrash.LoadTrashAsync: EXCEPTION in Trash.Refresh: %s: %s"),
                       {QString::fromLatin1(typeid(e).name()), QString::fromUtf8(e.what())}),
                TLogLevel::llInfo);
            // An empty pointer tells the queued call below that the load failed.
            trash.reset();
        }
        // Posted to the application object rather than the dialog, which may be gone by the time
        // the task ends.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [dialog, generation, trash] {
                if (!dialog || dialog->fDestroying || generation != dialog->fLoadGeneration)
                    return; // gone, or a newer load is on its way
                if (!trash) {
                    // The flag must go off here as well, or a later Display would put the loading
                    // text back over this message.
                    dialog->fLoadingTrash = false;
                    dialog->lblNoContent->setText(
                        InlineText(QStringLiteral("Prullenbak kon niet worden geladen")));
                    dialog->tcTrash->setCurrentWidget(dialog->tiNoContent);
                    return;
                }
                RunLogged("TDlgTrash.LoadTrashAsync", [&] {
                    // The entries point into the previous TTrash, so they go before fTrash is
                    // replaced. fLoadingTrash has to be false before Display, which otherwise
                    // shows the loading page again.
                    dialog->lbTrash->clear();
                    dialog->fTrash = trash;
                    dialog->AttachTrashHandlers();
                    dialog->fLoadingTrash = false;
                    dialog->Display();
                });
            },
            Qt::QueuedConnection);
    });
}

void TDlgTrash::AttachTrashHandlers() {
    if (!fTrash)
        return;
    fTrash->OnLog = [this](const QString& aValue, TLogLevel aLevel) { DoLog(aValue, aLevel); };
    fTrash->OnItemRestored = [this](TObject* Sender, TTrashedItem* aItem) { DoItemRestored(Sender, aItem); };
}

void TDlgTrash::DoItemRestored(TObject*, TTrashedItem* aItem) {
    if (OnAfterItemRestore)
        OnAfterItemRestore(this, aItem);
}

void TDlgTrash::DoLog(const QString& aValue, TLogLevel aLevel) {
    ::Log(aValue, aLevel);
}

QListWidgetItem* TDlgTrash::AddHeader(const QString& aTitle) {
    auto* header = new QListWidgetItem(aTitle, lbTrash);
    header->setData(cRoleHeader, true);
    // Without flags a header cannot be selected or clicked, so it is never part of what gets
    // restored.
    header->setFlags(Qt::NoItemFlags);
    header->setSizeHint(QSize(0, cHeaderHeight));
    return header;
}

// Adds the entries of one kind, with a header above them if the dialog shows all kinds. A kind
// other than the dialog's own adds nothing, so Display can call all the fill methods without
// checking.
void TDlgTrash::FillKind(TTrashType aKind) {
    if (!fTrash || (fTrashType != TTrashType::ttAll && fTrashType != aKind))
        return;
    // Counted beforehand, so that an empty kind leaves no header behind.
    int count = 0;
    for (int i = 0; i < fTrash->Count(); ++i)
        count += TTrash::IsOfType(fTrash->Items(i), aKind) ? 1 : 0;
    if (count == 0)
        return;
    QListWidgetItem* header =
        fTrashType == TTrashType::ttAll ? AddHeader(TTrashTypeHelper::ToString(aKind)) : nullptr;
    int added = 0;
    for (int i = 0; i < fTrash->Count(); ++i) {
        TTrashedItem* item = fTrash->Items(i);
        if (!TTrash::IsOfType(item, aKind))
            continue;
        auto* entry = new QListWidgetItem(item->Title(), lbTrash);
        // Stored as void* from a TTrashedItem*; ItemOf casts back to that same type, and the two
        // have to stay in step.
        entry->setData(cRoleItem, QVariant::fromValue(static_cast<void*>(item)));
        entry->setData(cRoleDetail, item->Detail());
        entry->setSizeHint(QSize(0, cEntryHeight));
        ++added;
    }
    if (added == 0)
        return;
    // With three tracks, a dialog for all kinds gets (3) behind the group header and a tracks
    // dialog gets it behind its title. When nothing was added, the plain title set by Display
    // stays.
    if (header)
        header->setText(Format(QStringLiteral("%s (%d)"), {TTrashTypeHelper::ToString(aKind), added}));
    else
        lblTitle->setText(Format(QStringLiteral("%s (%d)"), {CountTitleByType(fTrashType), added}));
}

// Rebuilds the whole list from fTrash, after a load, a restore, an emptying or a language change.
// The selection is lost in this, so the buttons are updated last.
void TDlgTrash::Display() {
    TDlgCustom::Display();
    btnPermanentDelete->setText(InlineText(QStringLiteral("Leeg de prullenbak")));
    actSelectAll->setText(InlineText(QStringLiteral("Selecteer alles")));
    if (fLoadingTrash) {
        ShowLoadingTrash();
        return;
    }
    if (!fTrash)
        return; // not loaded yet, or the load failed: the page says which
    // Repainting is held back while the list is empty or half filled.
    lbTrash->setUpdatesEnabled(false);
    lbTrash->clear();
    SetTitleByType();
    FillRoutes();
    FillTracks();
    FillUserLayers();
    lbTrash->setUpdatesEnabled(true);
    ShowCorrectTabsheet();
    UpdateRestoreButton();
}

// Picks the page by what the trash holds for this dialog's kind. In a tracks dialog a trash with
// only routes therefore counts as empty.
void TDlgTrash::ShowCorrectTabsheet() {
    bool hasItems = false;
    if (fTrash) {
        switch (fTrashType) {
        case TTrashType::ttAll:
            hasItems = !fTrash->IsEmpty();
            break;
        case TTrashType::ttRoute:
            hasItems = fTrash->HasRoutes();
            break;
        case TTrashType::ttTrack:
            hasItems = fTrash->HasTracks();
            break;
        case TTrashType::ttUserlayer:
            hasItems = fTrash->HasUserLayers();
            break;
        }
    }
    if (hasItems) {
        tcTrash->setCurrentWidget(tiContent);
        return;
    }
    lblNoContent->setText(EmptyTextByType(fTrashType));
    tcTrash->setCurrentWidget(tiNoContent);
}

TTrashedItem* TDlgTrash::ItemOf(const QListWidgetItem* aEntry) {
    // Null for a header, which has no item role, and for an entry whose pointer btnRestoreClick
    // has taken out.
    return aEntry ? static_cast<TTrashedItem*>(aEntry->data(cRoleItem).value<void*>()) : nullptr;
}

bool TDlgTrash::IsHeader(const QListWidgetItem* aEntry) {
    return aEntry && aEntry->data(cRoleHeader).toBool();
}

int TDlgTrash::SelectedItemsCount() const {
    int count = 0;
    for (const QListWidgetItem* entry : lbTrash->selectedItems())
        count += IsHeader(entry) ? 0 : 1;
    return count;
}

// Called after each change of selection or content. With no or one entry selected the button has
// no number; with three it reads "Terugzetten (3)".
void TDlgTrash::UpdateRestoreButton() {
    const int selected = SelectedItemsCount();
    btnRestore->setEnabled(selected > 0 && !Restoring() && !FEmptyingTrash);
    btnRestore->setText(selected < 2 ? InlineText(QStringLiteral("Terugzetten"))
                                     : Format(InlineText(QStringLiteral("Terugzetten (%d)")), {selected}));
    // The round style's padding comes on top of the text.
    btnRestore->setMinimumWidth(btnRestore->fontMetrics().horizontalAdvance(btnRestore->text()) + 40);
    // Emptying needs an item of the dialog's own kind. The loop ends at the first match and does
    // not run at all without a trash.
    bool hasItems = false;
    for (int i = 0; fTrash && !hasItems && i < fTrash->Count(); ++i)
        hasItems = TTrash::IsOfType(fTrash->Items(i), fTrashType);
    btnPermanentDelete->setEnabled(hasItems && !fLoadingTrash);
}

void TDlgTrash::SelectAll() {
    // Keeps the list from reporting a selection change for each entry; the buttons are updated
    // once, by hand, at the end.
    const QSignalBlocker blocker(lbTrash);
    for (int i = 0; i < lbTrash->count(); ++i) {
        QListWidgetItem* entry = lbTrash->item(i);
        if (!IsHeader(entry))
            entry->setSelected(true);
    }
    lbTrash->viewport()->update();
    UpdateRestoreButton();
}

// Locks the list as well as the buttons, so the selection cannot change during a restore.
void TDlgTrash::SetBusy(bool aBusy) {
    lbTrash->setEnabled(!aBusy);
    layoutButtons->setEnabled(!aBusy);
    btnOK->setEnabled(!aBusy);
}

void TDlgTrash::ShowProblem(const QString& aText) {
    // An empty text hides the strip, which is how a new action clears the previous message.
    lblProblem->setText(aText);
    lblProblem->setVisible(!aText.isEmpty());
}

// ---- restoring -------------------------------------------------------------------------------

void TDlgTrash::btnRestoreClick() {
    if (fLoadingTrash || FEmptyingTrash || Restoring() || !fTrash)
        return;
    for (QListWidgetItem* entry : lbTrash->selectedItems()) {
        TTrashedItem* item = ItemOf(entry);
        // Passes over entries without an item and items the trash no longer holds.
        if (!item || !fTrash->Contains(item))
            continue;
        FRestoreItems.push_back(item);
        // From here only FRestoreItems refers to the item. The entry stays visible, but ItemOf
        // gives null for it until Display rebuilds the list.
        entry->setData(cRoleItem, QVariant::fromValue(static_cast<void*>(nullptr)));
    }
    if (FRestoreItems.empty())
        return;
    FRestoreIndex = 0;
    // Failures count per run, for the message at the end. fRestoredItemsCount is not reset, since
    // Results covers the whole life of the dialog.
    fRestoreFailures = 0;
    ShowProblem(QString());
    SetBusy(true);
    pbRestore->setMaximum(static_cast<int>(FRestoreItems.size()));
    pbRestore->setValue(0);
    pbRestore->show();
    // The first slice runs from the event loop, after this click has been handled.
    FRestoreTimer->start();
}

void TDlgTrash::RestoreItemsTick() {
    // Stopped during the slice, so that a slow item, or an event loop run inside a restore, cannot
    // start a second slice within this one.
    FRestoreTimer->stop();
    try {
        QElapsedTimer watch;
        watch.start();
        // The time is looked at only between items: an item once begun is finished, even if it
        // runs past the slice.
        while (FRestoreIndex < FRestoreItems.size() && watch.elapsed() < cRestoreSliceMs) {
            TTrashedItem* item = FRestoreItems[FRestoreIndex];
            ++FRestoreIndex;
            if (fTrash && fTrash->RestoreItem(item))
                ++fRestoredItemsCount;
            else
                ++fRestoreFailures;
        }
        pbRestore->setValue(static_cast<int>(FRestoreIndex));
        if (FRestoreIndex >= FRestoreItems.size())
            FinishRestoringItems();
        else
            FRestoreTimer->start();
    } catch (...) {
        // An exception ends the run, but the dialog must be unlocked first, or it could not be
        // closed any more. The exception then goes on to RunLogged around the tick.
        FinishRestoringItems();
        throw;
    }
}

void TDlgTrash::FinishRestoringItems() {
    FRestoreTimer->stop();
    // The run's state is cleared before Display, so that UpdateRestoreButton sees an idle dialog.
    FRestoreItems.clear();
    FRestoreIndex = 0;
    pbRestore->hide();
    SetBusy(false);
    Display();
    // Shown after Display, which leaves the strip alone. Without failures it stays hidden, as
    // btnRestoreClick has cleared it.
    if (fRestoreFailures == 1)
        ShowProblem(InlineText(QStringLiteral("1 item kon niet worden teruggezet")));
    else if (fRestoreFailures > 1)
        ShowProblem(
            Format(InlineText(QStringLiteral("%d items konden niet worden teruggezet")), {fRestoreFailures}));
}

// ---- emptying --------------------------------------------------------------------------------

void TDlgTrash::btnPermanentDeleteClick() {
    if (fLoadingTrash || !fTrash || FEmptyingTrash || Restoring())
        return;
    // Every file goes for good: the user says so first.
    QPointer<TDlgTrash> self(this);
    // The answer comes in a callback, and the dialog may have gone by then, hence the guarded
    // pointer.
    TDlgConfirm::Confirm(this, InlineText(QStringLiteral("Leeg de prullenbak")),
                         InlineText(QStringLiteral("Wil je alles in de prullenbak definitief verwijderen?")),
                         [self](TModalResult aResult) {
                             if (!self || aResult != TModalResult::mrOk)
                                 return;
                             RunLogged("TDlgTrash.btnPermanentDeleteClick", [&] { self->EmptyNow(); });
                         });
}

void TDlgTrash::EmptyNow() {
    // Checked again, because the state may have changed between the question and its answer.
    if (fLoadingTrash || !fTrash || FEmptyingTrash || Restoring())
        return;
    // Blocks closing, restoring and a second emptying until recover has run, so each way out of
    // the steps below must pass through it.
    FEmptyingTrash = true;
    ShowProblem(QString());
    layoutButtons->setEnabled(false);
    btnOK->setEnabled(false);
    // Sets fixed values only, so running it twice after an exception does no harm. It uses the
    // dialog directly; completion therefore tests its guarded pointer before calling it.
    auto recover = [this] {
        FEmptyingTrash = false;
        layoutButtons->setEnabled(true);
        btnOK->setEnabled(true);
    };
    // May run much later, when the sync has ended, so it first checks that the dialog is still
    // there.
    auto completion = [self = QPointer<TDlgTrash>(this), recover] {
        if (!self || self->fDestroying)
            return;
        try {
            // The number of files that could not be removed: 0 shows no message, 1 the singular
            // one, 4 the plural one with its number.
            const int kept = self->fTrash ? self->fTrash->EmptyTrash(self->fTrashType) : 0;
            self->fEmptied = true;
            recover();
            // The list still shows the old entries until this queued call runs. A message set
            // below survives it, because Display does not touch the strip.
            self->QueueDisplay();
            if (kept == 1)
                self->ShowProblem(InlineText(
                    QStringLiteral("1 bestand kon niet worden verwijderd en staat nog in de prullenbak")));
            else if (kept > 1)
                self->ShowProblem(
                    Format(InlineText(QStringLiteral(
                               "%d bestanden konden niet worden verwijderd en staan nog in de prullenbak")),
                           {kept}));
        } catch (...) {
            recover();
            throw;
        }
    };
    // After the click has been handled.
    QMetaObject::invokeMethod(
        this,
        [this, recover, completion] {
            RunLogged("TDlgTrash.btnPermanentDeleteClick", [&] {
                try {
                    // When routes are among the things to be deleted, a sync is asked for first
                    // and the deletion waits for its completion. Tracks or user layers alone are
                    // deleted at once.
                    if (fTrashType == TTrashType::ttAll || fTrashType == TTrashType::ttRoute)
                        RequestSync([completion] { RunLogged("TDlgTrash.EmptyTrash", completion); });
                    else
                        completion();
                } catch (...) {
                    // Covers a sync request that throws: completion may then never run, and the
                    // dialog would stay locked.
                    recover();
                    throw;
                }
            });
        },
        Qt::QueuedConnection);
}

void TDlgTrash::RequestSync(std::function<void()> aOnComplete) {
    // Without a sync handler the completion runs straight away, so emptying also works for an
    // opener that passes none.
    if (OnRequestSync)
        OnRequestSync(this, TSyncOptions{}, std::move(aOnComplete));
    else if (aOnComplete)
        aOnComplete();
}

void TDlgTrash::QueueDisplay() {
    // Bound to the dialog: a destroyed dialog drops the call.
    QMetaObject::invokeMethod(
        this, [this] { RunLogged("TDlgTrash.Display", [this] { Display(); }); }, Qt::QueuedConnection);
}

// ---- closing ---------------------------------------------------------------------------------

bool TDlgTrash::CloseQuery() const {
    return !Restoring() && !FEmptyingTrash;
}

void TDlgTrash::done(int aResult) {
    // A refused close is not remembered; the user has to close again once the work is done.
    if (!CloseQuery())
        return;
    TDlgCustom::done(aResult);
}
