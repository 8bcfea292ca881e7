/*
 * Builds the list page and runs its selection, edit mode, sorting, searching and batch deletion.
 * The list widget keeps only a current row; the selected look is put on and taken off by
 * SelectItem, which clicks, keyboard moves and code all reach. Edit mode gives the rows check
 * boxes and holds SelectItem back until it ends. Two guards stop feedback: the update count mutes
 * re-counts while many rows change, and FUpdatingSelection keeps the select-all box from checking
 * rows when code sets it. Work that must wait for the current event is queued to the main thread.
 */
#include "uFrameSettings_customlist.h"

#include "uControlUtils.h"
#include "uDM_Language.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uMainThread.h"
#include "uPalette.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Rows are 60 pixels high whatever their content; the page's look fills them.
class TRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
        return {QStyledItemDelegate::sizeHint(aOption, aIndex).width(),
                TFrameSettings_Customlist::cRowHeight};
    }
};

QToolButton* HeaderButton(QWidget* aParent, const QString& aStyle) {
    auto* button = new QToolButton(aParent);
    button->setProperty("styleLookup", aStyle);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The item is made without a list, so it belongs to nobody until AddItem hands it over.
TSettingsListItem::TSettingsListItem(TFrameSettings_Customlist* aPage, const QString& aText,
                                     TObject* aTagObject)
    : QListWidgetItem(aText, nullptr, QListWidgetItem::UserType), fPage(aPage), fTagObject(aTagObject) {}

// Sorting in the list widget compares rows with this operator, which passes the question to the
// page's SortCompare.
bool TSettingsListItem::operator<(const QListWidgetItem& aOther) const {
    return fPage->SortCompare(this, &aOther) < 0;
}

int HeaderButtonWidth(int aCaptionWidth) {
    // A caption of 30 pixels gives 50, the minimum, as 30 + 16 is only 46; one of 60 gives 76.
    return std::max(50, aCaptionWidth + 16);
}

TFrameSettings_Customlist::TFrameSettings_Customlist(QWidget* aOwner) : TFrameSettings_Custom(aOwner) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(4);

    rectWarning = new QFrame(this);
    // The style rule selects by this name, so the fill and rounding stay on the frame and are not
    // taken over by the label inside it.
    rectWarning->setObjectName(QStringLiteral("rectWarning"));
    rectWarning->setStyleSheet(
        QStringLiteral("#rectWarning { background: %1; border: none; border-radius: 8px; }")
            .arg(CssColor(TPalette::WarningFill)));
    auto* warning = new QHBoxLayout(rectWarning);
    warning->setContentsMargins(8, 6, 8, 6);
    lblWarning = new QLabel(rectWarning);
    lblWarning->setTextFormat(Qt::PlainText);
    lblWarning->setWordWrap(true);
    lblWarning->setStyleSheet(QStringLiteral("color: white;"));
    warning->addWidget(lblWarning);
    page->addWidget(rectWarning);

    TabControl = new QStackedWidget(this);
    TabControl->setProperty("styleLookup", QStringLiteral("tabcontrolstyle"));
    tiList = new QWidget(TabControl);
    tiNoContent = new QWidget(TabControl);
    TabControl->addWidget(tiList);
    TabControl->addWidget(tiNoContent);
    page->addWidget(TabControl, 1);

    auto* list = new QVBoxLayout(tiList);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    lbSettingsHeader = new QWidget(tiList);
    auto* header = new QHBoxLayout(lbSettingsHeader);
    header->setContentsMargins(4, 0, 4, 0);
    btnEdit = HeaderButton(lbSettingsHeader, QStringLiteral("pro_btnlabel"));
    cbSelection = new QCheckBox(lbSettingsHeader);
    lblSelected = new QLabel(lbSettingsHeader);
    lblSelected->setTextFormat(Qt::PlainText);
    btnSort = HeaderButton(lbSettingsHeader, QStringLiteral("pro_btnlabel"));
    btnMore = HeaderButton(lbSettingsHeader, QStringLiteral("pro_btnMore"));
    btnMore->setText(QStringLiteral("\u22EF"));
    header->addWidget(btnEdit);
    header->addWidget(cbSelection);
    header->addWidget(lblSelected);
    header->addStretch(1);
    header->addWidget(btnSort);
    header->addWidget(btnMore);
    list->addWidget(lbSettingsHeader);

    SearchBox = new QLineEdit(tiList);
    SearchBox->setProperty("styleLookup", QStringLiteral("searchboxstyle"));
    SearchBox->setClearButtonEnabled(true);
    SearchBox->hide();
    list->addWidget(SearchBox);

    lbSettings = new QListWidget(tiList);
    lbSettings->setProperty("styleLookup", QStringLiteral("transparentlistboxstyle"));
    lbSettings->setFrameShape(QFrame::NoFrame);
    lbSettings->setItemDelegate(new TRowDelegate(lbSettings));
    // The list's own selection would paint over the page's selected look: the list only keeps
    // a current row, and the look is the page's.
    lbSettings->setSelectionMode(QAbstractItemView::NoSelection);
    // The view then measures one row and uses its size for all, which holds because the delegate
    // gives every row the same height.
    lbSettings->setUniformItemSizes(true);
    // The selected look is the page's own (SelectItemStyle); the list's highlight stays out.
    QPalette palette = lbSettings->palette();
    palette.setColor(QPalette::Highlight, Qt::transparent);
    palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
    lbSettings->setPalette(palette);
    // Both filters are needed: eventFilter looks for the resize on the list itself, but for mouse
    // presses on its viewport.
    lbSettings->installEventFilter(this);
    lbSettings->viewport()->installEventFilter(this);
    list->addWidget(lbSettings, 1);

    auto* empty = new QVBoxLayout(tiNoContent);
    lblNoContent = new QLabel(tiNoContent);
    lblNoContent->setAlignment(Qt::AlignCenter);
    lblNoContent->setTextFormat(Qt::PlainText);
    empty->addWidget(lblNoContent);

    // As a Qt popup it is a window of its own that closes on a click outside it, yet it is still
    // owned by the page.
    PopupList = new QFrame(this, Qt::Popup);
    auto* popup = new QVBoxLayout(PopupList);
    popup->setContentsMargins(6, 6, 6, 6);
    coList = new QFrame(PopupList);
    coList->setObjectName(QStringLiteral("coList"));
    coList->setStyleSheet(
        QStringLiteral("#coList { background: white; border: 1px solid %1; border-radius: 6px; }")
            .arg(CssColor(TPalette::Border)));
    popup->addWidget(coList);
    auto* body = new QVBoxLayout(coList);
    lblPopupTitle = new QLabel(coList);
    lblPopupTitle->setTextFormat(Qt::PlainText);
    lblPopupTitle->setWordWrap(true);
    btnSelectionDelete = new QPushButton(coList);
    btnSelectionDelete->setProperty("styleLookup", QStringLiteral("pro_btnPopupAction"));
    body->addWidget(lblPopupTitle);
    body->addWidget(btnSelectionDelete);

    popupSort = new QMenu(this);
    itemSort_AZ = popupSort->addAction(QString());
    // The number is the ordinal that DoSortList turns back into a sort order, so it must stay in
    // step with TSortOrder.
    itemSort_AZ->setData(1);
    itemSort_AZ->setCheckable(true);
    itemSort_ZA = popupSort->addAction(QString());
    itemSort_ZA->setData(2);
    itemSort_ZA->setCheckable(true);

    connect(btnEdit, &QToolButton::clicked, this, [this] { btnEditClick(); });
    connect(btnMore, &QToolButton::clicked, this, [this] { btnMoreClick(); });
    connect(btnSort, &QToolButton::clicked, this, [this] { btnSortClick(); });
    connect(popupSort, &QMenu::aboutToShow, this, [this] { popupSortPopup(); });
    connect(itemSort_AZ, &QAction::triggered, this, [this] { DoSortList(itemSort_AZ); });
    connect(itemSort_ZA, &QAction::triggered, this, [this] { DoSortList(itemSort_ZA); });
    connect(cbSelection, &QCheckBox::toggled, this, [this] { cbSelectionChange(); });
    // The list reports any change of row data this way, not just a check mark;
    // lbSettingsChangeCheck therefore skips the reports made during a list update.
    connect(lbSettings, &QListWidget::itemChanged, this, [this] { lbSettingsChangeCheck(); });
    connect(lbSettings, &QListWidget::currentItemChanged, this, [this] { lbSettingsChange(this); });
    connect(btnSelectionDelete, &QPushButton::clicked, this, [this] { btnSelectionDeleteClick(); });
    connect(SearchBox, &QLineEdit::textChanged, this, [this] {
        FilterBySearchText();
        SearchBoxChangeTracking();
    });

    // From here on every control must exist: the texts, and the EditStop that
    // ShowCheckboxes(false) runs, touch most of them.
    TranslateDesignTexts();
    lblSelected->setText(QString());
    lblSelected->hide();
    fSortOrder = TSortOrder::soAZ;
    ShowCheckboxes(false);
    rectWarning->hide();
}

TFrameSettings_Customlist::~TFrameSettings_Customlist() {
    // Makes CanUpdate answer false before any control goes, so handlers that ask it write nothing
    // back.
    BeginDestroy();
    PopupList->hide();
    // The controls go after this class: what they signal on their way out reaches nobody.
    for (QObject* control : std::initializer_list<QObject*>{lbSettings, SearchBox, cbSelection, popupSort})
        QObject::disconnect(control, nullptr, this, nullptr);
    // A queued re-count or batch delete finds the page gone (its guard is cleared now).
    fSelectedItem = nullptr;
    fPrevSelectedItem = nullptr;
}

void TFrameSettings_Customlist::TranslateDesignTexts() {
    // The caption depends on the mode, so a change of language during editing keeps the button
    // that ends it.
    btnEdit->setText(InlineText(fShowCheckboxes ? QStringLiteral("Klaar") : QStringLiteral("Wijzig")));
    btnMore->setToolTip(InlineText(QStringLiteral("Meer opties")));
    btnSort->setText(InlineText(QStringLiteral("Sorteer")));
    lblNoContent->setText(InlineText(QStringLiteral("Geen informatie gevonden")));
    lblPopupTitle->setText(
        InlineText(QStringLiteral("Pas deze acties toe op alle [items] die je hebt geselecteerd")));
    btnSelectionDelete->setText(InlineText(QStringLiteral("Verwijder de [items]")));
    itemSort_AZ->setText(InlineText(QStringLiteral("A - Z")));
    itemSort_ZA->setText(InlineText(QStringLiteral("Z - A")));
}

void TFrameSettings_Customlist::Display() {
    btnSort->setVisible(fSortEnabled);
    btnEdit->setVisible(fEditEnabled);
    btnMore->setVisible(fMoreEnabled);
    UpdateHeaderButtonWidths();
}

void TFrameSettings_Customlist::UpdateLanguage() {
    TFrameSettings_Custom::UpdateLanguage();
    UpdateHeaderButtonWidths();
}

// The widths are fixed, so this must run again after each change of caption, or a longer text
// would be cut off.
void TFrameSettings_Customlist::UpdateHeaderButtonWidths() {
    for (QToolButton* button : {btnEdit, btnSort})
        button->setFixedWidth(HeaderButtonWidth(button->fontMetrics().horizontalAdvance(button->text())));
}

void TFrameSettings_Customlist::ShowWarning(const QString& aWarning) {
    // The warning lies outside the tab stack and so stays readable while everything in the stack
    // is disabled.
    TabControl->setEnabled(false);
    lblWarning->setText(aWarning);
    rectWarning->show();
}

void TFrameSettings_Customlist::HideWarning() {
    TabControl->setEnabled(true);
    rectWarning->hide();
}

// ShowWarning and HideWarning write the same enabled state, so the last call of the three decides.
void TFrameSettings_Customlist::EnableFunctions(bool aValue) {
    TabControl->setEnabled(aValue);
}

// Also reached when the keyboard moves the current row. When SelectItem itself moved it, the row
// is already stored and the call ends early.
void TFrameSettings_Customlist::lbSettingsChange(TObject*) {
    SelectItem(lbSettings->currentItem());
}

void TFrameSettings_Customlist::UpdateControls() {
    btnSort->setVisible(fSortEnabled);
    btnEdit->setEnabled(fEditEnabled);
    btnMore->setEnabled(fMoreEnabled);
}

void TFrameSettings_Customlist::ShowItemCheckBox(QListWidgetItem* aItem, bool aShow) {
    if (aShow) {
        aItem->setFlags(aItem->flags() | Qt::ItemIsUserCheckable);
        // A row that already has a check state keeps it; only a row without one starts unchecked.
        if (!aItem->data(Qt::CheckStateRole).isValid())
            aItem->setCheckState(Qt::Unchecked);
    } else {
        aItem->setFlags(aItem->flags() & ~Qt::ItemIsUserCheckable);
        // Dropping the flag alone would leave the box painted, because the view draws one for any
        // row with a valid check state.
        aItem->setData(Qt::CheckStateRole, QVariant());
    }
}

void TFrameSettings_Customlist::EditStart() {
    // Must come before the flag is set: once fListShowsCheckboxes is true, SelectItem returns
    // without touching the selected look.
    SelectItem(nullptr);
    fListShowsCheckboxes = true;
    // Each change of a row's flags or state is reported by the list; the update pair keeps that
    // from causing a full re-count per row.
    BeginListUpdate();
    for (int i = 0; i < lbSettings->count(); ++i)
        ShowItemCheckBox(lbSettings->item(i), true);
    EndListUpdate();
    cbSelection->show();
    btnEdit->setText(InlineText(QStringLiteral("Klaar")));
    UpdateHeaderButtonWidths();
}

void TFrameSettings_Customlist::EditStop() {
    // SelectItem(nullptr) in EditStart takes away the look but not the list's current row, so the
    // row to select again can still be read here.
    QListWidgetItem* selected = lbSettings->currentItem();
    // Clearing the text also runs the filter, which brings all hidden rows back.
    SearchBox->clear();
    // Has to precede the removal of the boxes, since CheckAllItems skips rows without a check
    // state.
    CheckAllItems(false);
    FUpdatingSelection = true;
    cbSelection->setChecked(false);
    FUpdatingSelection = false;
    BeginListUpdate();
    for (int i = 0; i < lbSettings->count(); ++i)
        ShowItemCheckBox(lbSettings->item(i), false);
    EndListUpdate();
    // Must be false before the SelectItem call below, which would otherwise do nothing.
    fListShowsCheckboxes = false;
    cbSelection->hide();
    btnEdit->setText(InlineText(QStringLiteral("Wijzig")));
    UpdateHeaderButtonWidths();
    SetActiveTab();
    if (selected && ItemInList(selected)) {
        lbSettings->setCurrentItem(selected);
        // Called directly because making the same row current again sends no change notice, and so
        // would not bring the selected look back.
        SelectItem(selected);
    }
}

// A negative result puts the first row before the second. Here all rows are equal; a page that
// wants an order overrides this.
int TFrameSettings_Customlist::SortCompare(const QListWidgetItem*, const QListWidgetItem*) const {
    return 0;
}

bool TFrameSettings_Customlist::CanDeleteItem(QListWidgetItem*) {
    return true;
}

// The result is an index, with -1 for nothing deleted, which DeleteItem reports as false.
int TFrameSettings_Customlist::DeleteTagObject(TObject*) {
    return -1;
}

void TFrameSettings_Customlist::SelectItemStyle(QListWidgetItem*) {}
void TFrameSettings_Customlist::UnSelectItemStyle(QListWidgetItem*) {}

TSettingsListItem* TFrameSettings_Customlist::AddItem(const QString& aText, TObject* aTagObject) {
    auto* item = new TSettingsListItem(this, aText, aTagObject);
    // Done before the row joins the list, so setting its check state sends no change notice. Rows
    // added during editing get their box here.
    if (fListShowsCheckboxes)
        ShowItemCheckBox(item, true);
    lbSettings->addItem(item);
    UnSelectItemStyle(item);
    return item;
}

void TFrameSettings_Customlist::ClearList() {
    // A new row may get the address of a freed one; the page must not take it for the row it
    // had selected.
    fSelectedItem = nullptr;
    fPrevSelectedItem = nullptr;
    // Only the list widget's own signals are muted. Its model still informs the view, so the
    // display stays right while the page hears nothing.
    const QSignalBlocker blocker(lbSettings);
    lbSettings->clear();
}

void TFrameSettings_Customlist::DisplayList(TSortOrder aOrder, const std::function<void()>& aAddItems,
                                            const TObject* aActive) {
    // The qualified name calls this class's version even when a page overrides Display, so a page
    // can call DisplayList from its own Display without endless recursion.
    TFrameSettings_Customlist::Display();
    BeginListUpdate();
    ClearList();
    if (aAddItems)
        aAddItems();
    // With soNone this returns at once and the rows stay in the order in which they were added.
    Sort(aOrder);
    SetActiveTab();
    // Needs the rows in place, because the search box shows only when they do not all fit.
    lbSettingsResize();
    EndListUpdate();
    if (aActive)
        SelectItemByTagObject(aActive);
}

TObject* TFrameSettings_Customlist::TagObjectOf(const QListWidgetItem* aItem) {
    // Null and rows of another item type both give null here, so callers need not test first.
    const auto* item = dynamic_cast<const TSettingsListItem*>(aItem);
    return item ? item->TagObject() : nullptr;
}

bool TFrameSettings_Customlist::DeleteItem(QListWidgetItem* aItem) {
    if (!aItem)
        return false;
    // The object goes first, while the row still knows it; the row's pointer is then cleared so
    // that nothing reads it through the row.
    const int index = DeleteTagObject(TagObjectOf(aItem));
    if (auto* item = dynamic_cast<TSettingsListItem*>(aItem))
        item->SetTagObject(nullptr);
    if (fSelectedItem == aItem)
        fSelectedItem = nullptr;
    // The previous item is looked at again on the next selection; it must not point at a
    // freed row.
    if (fPrevSelectedItem == aItem)
        fPrevSelectedItem = nullptr;
    {
        // The list would make the next row current, and so selected; the page decides that.
        const QSignalBlocker blocker(lbSettings);
        if (lbSettings->currentItem() == aItem)
            lbSettings->setCurrentItem(nullptr);
        // takeItem hands ownership to the caller, so the row has to be deleted here.
        delete lbSettings->takeItem(lbSettings->row(aItem));
    }
    UpdateSelected();
    UpdateControls();
    UpdateTotals();
    // The row is gone in either case; the result tells only whether DeleteTagObject gave an index.
    return index != -1;
}

QListWidgetItem* TFrameSettings_Customlist::ItemByTagobject(const TObject* aObject) const {
    for (int i = 0; i < lbSettings->count(); ++i)
        if (TagObjectOf(lbSettings->item(i)) == aObject)
            return lbSettings->item(i);
    return nullptr;
}

QListWidgetItem* TFrameSettings_Customlist::SelectItemByTagObject(const TObject* aObject) {
    QListWidgetItem* item = ItemByTagobject(aObject);
    if (item)
        SelectItem(item);
    return item;
}

// Compares addresses and never reads through the pointer, so it can also be asked about a row that
// has been freed.
bool TFrameSettings_Customlist::ItemInList(const QListWidgetItem* aItem) const {
    if (!aItem)
        return false;
    for (int i = 0; i < lbSettings->count(); ++i)
        if (lbSettings->item(i) == aItem)
            return true;
    return false;
}

int TFrameSettings_Customlist::CheckedItemsCount() const {
    int count = 0;
    for (int i = 0; i < lbSettings->count(); ++i)
        count += lbSettings->item(i)->data(Qt::CheckStateRole).isValid() &&
                         lbSettings->item(i)->checkState() == Qt::Checked
                     ? 1
                     : 0;
    return count;
}

void TFrameSettings_Customlist::CheckAllItems(bool aValue) {
    BeginListUpdate();
    QListWidgetItem* selected = lbSettings->currentItem();
    {
        // Checking rows must not move the page's selected look about.
        const QSignalBlocker blocker(lbSettings);
        for (int i = 0; i < lbSettings->count(); ++i)
            if (lbSettings->item(i)->data(Qt::CheckStateRole).isValid())
                lbSettings->item(i)->setCheckState(aValue ? Qt::Checked : Qt::Unchecked);
        if (selected)
            lbSettings->setCurrentItem(selected);
        else
            lbSettings->clearSelection();
    }
    lbSettings->viewport()->update();
    EndListUpdate();
    UpdateSelected();
}

int TFrameSettings_Customlist::ItemsVisible() const {
    // Rounds to the nearest whole row: a height of 290 gives 4.83, so 5 rows, and 260 gives 4.33,
    // so 4.
    const int rows = static_cast<int>(std::lround(lbSettings->contentsRect().height() / double(cRowHeight)));
    return std::min(lbSettings->count(), rows);
}

bool TFrameSettings_Customlist::FitsListbox(const QListWidget* aList) const {
    // At a height of 290, 5 rows fit, while 6 do not: ItemsVisible stops at 5.
    return aList && ItemsVisible() == aList->count();
}

void TFrameSettings_Customlist::SetActiveTab() {
    UpdateSelected();
    QWidget* target = lbSettings->count() == 0 ? tiNoContent : tiList;
    if (TabControl->currentWidget() != target)
        GotoTabAsync(target);
}

void TFrameSettings_Customlist::Sort(TSortOrder aOrder) {
    if (aOrder == TSortOrder::soNone)
        return;
    // Stored before sorting, so that a SortCompare that looks at the order finds the new one.
    fSortOrder = aOrder;
    QListWidgetItem* selected = lbSettings->currentItem();
    // Clearing the current row and setting it again after the sort sends two notices, which take
    // the selected look off and put it back.
    lbSettings->setCurrentItem(nullptr);
    // Ascending for both orders: Z - A can come only from SortCompare turning its result round.
    lbSettings->sortItems(Qt::AscendingOrder);
    if (selected) {
        lbSettings->setCurrentItem(selected);
        lbSettings->scrollToItem(selected);
    }
    DoAfterSort();
}

void TFrameSettings_Customlist::DoSortList(QObject* aSender) {
    if (auto* action = qobject_cast<QAction*>(aSender))
        Sort(TSortOrderFromOrdinal(action->data().toInt()));
}

// With A selected, a call for B makes A the previous row, takes its look away, then styles and
// stores B. Telling the list sends a notice that calls this method again with B; that inner call
// makes B the previous row as well and stops, since B is already selected. A later call for C then
// takes the look off B.
void TFrameSettings_Customlist::SelectItem(QListWidgetItem* aItem) {
    // Rows may have been freed since the last call. Both pointers are dropped when their row is no
    // longer listed, before a style method could use them.
    if (fSelectedItem && !ItemInList(fSelectedItem))
        fSelectedItem = nullptr;
    if (fPrevSelectedItem && !ItemInList(fPrevSelectedItem))
        fPrevSelectedItem = nullptr;
    if (fListShowsCheckboxes)
        return;
    if (aItem) {
        if (fPrevSelectedItem != fSelectedItem)
            fPrevSelectedItem = fSelectedItem;
        if (aItem == fSelectedItem)
            return;
        if (fPrevSelectedItem)
            UnSelectItemStyle(fPrevSelectedItem);
        SelectItemStyle(aItem);
        // Stored before the list is told, so that the list's change notice finds it selected.
        fSelectedItem = aItem;
        lbSettings->setCurrentItem(aItem);
    } else {
        fPrevSelectedItem = fSelectedItem;
        if (fPrevSelectedItem)
            UnSelectItemStyle(fPrevSelectedItem);
        fSelectedItem = nullptr;
    }
}

void TFrameSettings_Customlist::UpdateSelected() {
    const int n = lbSettings->count();
    const int c = CheckedItemsCount();
    // An empty list does not count as all checked, so the box stays off and disabled.
    const bool all = n > 0 && c == n;
    // setChecked fires the toggled signal; without this flag, 2 checked rows of 5 would switch the
    // box off and cbSelectionChange would then uncheck those 2.
    FUpdatingSelection = true;
    try {
        cbSelection->setEnabled(n > 0);
        cbSelection->setChecked(all);
        SetSelectionHint(all);
    } catch (...) {
        // Left true, the flag would make the box ignore the user's clicks from then on.
        FUpdatingSelection = false;
        throw;
    }
    FUpdatingSelection = false;
    // 2 checked rows of 5 give "2 van 5"; with none checked the label is hidden.
    lblSelected->setText(c > 0 ? Format(InlineText(QStringLiteral("%d van %d")), {c, n}) : QString());
    lblSelected->setVisible(c > 0);
}

void TFrameSettings_Customlist::ShowCheckboxes(bool aValue) {
    // This is the mode asked for and picks the caption; fListShowsCheckboxes, set inside EditStart
    // and EditStop, is what blocks SelectItem.
    fShowCheckboxes = aValue;
    if (aValue)
        EditStart();
    else
        EditStop();
}

void TFrameSettings_Customlist::SetSelectionHint(bool aValue) {
    cbSelection->setToolTip(
        InlineText(aValue ? QStringLiteral("Selecteer niets") : QStringLiteral("Selecteer alles")));
}

void TFrameSettings_Customlist::ListPopup_Show() {
    PopupList->adjustSize();
    // The pop-up opens with its top left corner at the top right corner of the button.
    PopupList->move(btnMore->mapToGlobal(QPoint(btnMore->width(), 0)));
    PopupList->show();
}

void TFrameSettings_Customlist::ListPopup_Hide() {
    PopupList->hide();
}

// A count and not a flag, so that pairs can nest: an inner end does not switch re-counts on while
// an outer update still runs.
void TFrameSettings_Customlist::BeginListUpdate() {
    ++fListUpdating;
}

void TFrameSettings_Customlist::EndListUpdate() {
    // A surplus end leaves the count at 0; below it, the next begin would not mute anything.
    if (fListUpdating > 0)
        --fListUpdating;
}

void TFrameSettings_Customlist::btnEditClick() {
    ShowCheckboxes(!fShowCheckboxes);
}

void TFrameSettings_Customlist::btnSortClick() {
    popupSort->popup(btnSort->mapToGlobal(QPoint(0, btnSort->height())));
}

void TFrameSettings_Customlist::popupSortPopup() {
    // Set again at each opening, because Qt flips a checkable action when it is clicked, even if
    // its order was already the active one.
    itemSort_AZ->setChecked(fSortOrder == TSortOrder::soAZ);
    itemSort_ZA->setChecked(fSortOrder == TSortOrder::soZA);
}

void TFrameSettings_Customlist::cbSelectionChange() {
    // Reacts to the user's click only; changes made by UpdateSelected and EditStop come with the
    // flag set.
    if (!FUpdatingSelection)
        CheckAllItems(cbSelection->isChecked());
}

void TFrameSettings_Customlist::lbSettingsChangeCheck() {
    if (!ListUpdating())
        UpdateSelected();
}

void TFrameSettings_Customlist::lbSettingsMouseDown(const QPoint& aViewportPos) {
    // Below the last row itemAt gives null, which clears the page's selection.
    SelectItem(lbSettings->itemAt(aViewportPos));
}

void TFrameSettings_Customlist::lbSettingsResize() {
    // Runs on each resize and after each fill; a list that shows all its rows needs no search box.
    SearchBox->setVisible(!FitsListbox(lbSettings));
}

void TFrameSettings_Customlist::btnSelectionDeleteClick() {
    // Later, so that the pop-up's click ends before the list is rebuilt. The page may be
    // closed by then: the guard lets the step run only on a living page.
    QueueToMain([page = QPointer<TFrameSettings_Customlist>(this)] {
        if (!page)
            return;
        RunLogged("TFrameSettings_Customlist.btnSelectionDeleteClick", [&] {
            page->ListPopup_Hide();
            // Reads the check marks, so it must run before Display, with which a page may build
            // its rows anew.
            page->DeleteCheckedItems();
            page->Display();
            page->UpdateControls();
            page->UpdateTotals();
        });
    });
}

void TFrameSettings_Customlist::SearchBoxChangeTracking() {
    // One re-count after a burst of keystrokes: only the latest queued call counts.
    const std::uint64_t ticket = ++fRecountTicket;
    QueueToMain([page = QPointer<TFrameSettings_Customlist>(this), ticket] {
        if (!page || page->fRecountTicket != ticket)
            return;
        RunLogged("TFrameSettings_Customlist.SearchBoxChangeTracking", [&] { page->UpdateSelected(); });
    });
}

void TFrameSettings_Customlist::FilterBySearchText() {
    const QString text = SearchBox->text().trimmed();
    for (int i = 0; i < lbSettings->count(); ++i) {
        QListWidgetItem* item = lbSettings->item(i);
        // Rows are hidden, not removed, so they keep their check marks and still count in the
        // totals. " sluis " is trimmed and finds "Grote Sluis"; an empty text shows every row.
        item->setHidden(!text.isEmpty() && !item->text().contains(text, Qt::CaseInsensitive));
    }
}

bool TFrameSettings_Customlist::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == lbSettings && aEvent->type() == QEvent::Resize)
        lbSettingsResize();
    else if (aWatched == lbSettings->viewport() && aEvent->type() == QEvent::MouseButtonPress)
        lbSettingsMouseDown(static_cast<QMouseEvent*>(aEvent)->position().toPoint());
    // Handling an event above does not consume it: the list still gets the press, which its check
    // boxes need.
    return TFrameSettings_Custom::eventFilter(aWatched, aEvent);
}
