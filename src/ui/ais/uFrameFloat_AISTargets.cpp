/*
 * Keeps a list of AIS targets and a card for one of them in step with the registry. Each target
 * has one row, found through a map from target pointer to row; the row itself carries the pointer
 * back. Registry reports add, refresh or remove rows, and a row then passes the search and filter
 * before the total is counted. A selection, a click or a report leads to one method that sets the
 * current target and fills the card. A shared flag marks selection changes made by code, so that
 * they do not switch the card.
 */
#include "uFrameFloat_AISTargets.h"

#include "uAISIcons.h"
#include "uAISSettings.h"
#include "uAISTargetCard.h"
#include "uConnectivityUtils.h"
#include "uControlUtils.h"
#include "uDM_Language.h"
#include "uFormat.h"
#include "uPalette.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Holds the target's address as an integer. The row does not own the target, so it has to go
// before the target is freed.
constexpr int cTargetRole = Qt::UserRole;
// Holds the finished second line of a row, so painting formats nothing.
constexpr int cDetailRole = Qt::UserRole + 1;
// Fixed row height in pixels; paint splits what is left after its margins into two text lines.
constexpr int cItemHeight = 50;

// A list item: the name over the detail line, with the "more" mark at the right.
class TAISItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The same height for each row, which is what allows setUniformItemSizes on the list.
    QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
        return {QStyledItemDelegate::sizeHint(aOption, aIndex).width(), cItemHeight};
    }

    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override {
        // initStyleOption writes the row's text and state into the option, and the one passed in
        // is const, so a copy is filled.
        QStyleOptionViewItem option = aOption;
        initStyleOption(&option, aIndex);
        const QString name = option.text;
        // Only the item's panel (hover, selection) from the style; the texts are drawn here.
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, aPainter, option.widget);
        // The view uses one painter for its rows; without the save and restore this row's font and
        // pen would carry over to the next.
        aPainter->save();
        // Leaves 24 pixels at the right for the mark. In a row 240 wide and 50 high at x 0 the
        // text runs from x 8 to 215 in two lines of 21 pixels, and the mark's box runs from x 219
        // to 234.
        const QRect r = aOption.rect.adjusted(8, 4, -24, -4);
        const bool selected = aOption.state & QStyle::State_Selected;
        QFont bold = aOption.font;
        bold.setBold(true);
        aPainter->setFont(bold);
        aPainter->setPen(selected ? aOption.palette.highlightedText().color() : TPalette::TitleText);
        aPainter->drawText(QRect(r.left(), r.top(), r.width(), r.height() / 2),
                           Qt::AlignLeft | Qt::AlignVCenter, name);
        aPainter->setFont(aOption.font);
        aPainter->setPen(selected ? aOption.palette.highlightedText().color() : TPalette::CaptionText);
        aPainter->drawText(QRect(r.left(), r.top() + r.height() / 2, r.width(), r.height() / 2),
                           Qt::AlignLeft | Qt::AlignVCenter, aIndex.data(cDetailRole).toString());
        aPainter->drawText(QRect(aOption.rect.right() - 20, aOption.rect.top(), 16, aOption.rect.height()),
                           Qt::AlignCenter, QStringLiteral("\u203A"));
        aPainter->restore();
    }
};

// Equal within a relative tolerance that never drops below 1e-12. For 5000 and 5000.000000001 the
// tolerance is 5e-9 and the difference about 1e-9, so they count as equal; for values below 1 the
// floor applies.
bool SameDistance(double a, double b) {
    const double tolerance = std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
    return std::fabs(a - b) <= tolerance;
}

} // namespace

// Starts without targets, so the empty page shows until SetTargets is called. The detail texts are
// read here once and again in UpdateLanguage, because UpdateItem uses the kept copies.
TFrameFloat_AISTargets::TFrameFloat_AISTargets(QWidget* aOwner, const QString& aName,
                                               const QString& aIniFilename)
    : TFrameFloatCustom(aOwner, aName, aIniFilename) {
    lblTitle->setText(InlineText(QStringLiteral("AIS overzicht")));
    fDetailText = InlineText(QStringLiteral("%s, %s"));
    fDetailDistanceText = InlineText(QStringLiteral("%s, %s, Afstand %s"));
    CreateControls();
    CreateFilterPopup();
    resize(760, 500);
}

TFrameFloat_AISTargets::~TFrameFloat_AISTargets() {
    // Runs before the members are destroyed, so no report can arrive while the item map is being
    // taken down.
    Unsubscribe();
}

void TFrameFloat_AISTargets::CreateControls() {
    auto* page = new QVBoxLayout(tiFullSize);
    page->setContentsMargins(0, 0, 0, 0);
    // Two pages, the list or the "nothing found" text; ShowCorrectTab and the deletion reports
    // switch between them.
    tcList = new QStackedWidget(tiFullSize);
    page->addWidget(tcList);
    tiNoContent = new QWidget(tcList);
    auto* none = new QVBoxLayout(tiNoContent);
    auto* noTargets = new QLabel(InlineText(QStringLiteral("Geen schepen met AIS gevonden")), tiNoContent);
    noTargets->setObjectName(QStringLiteral("lblNoContent"));
    noTargets->setAlignment(Qt::AlignCenter);
    noTargets->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::CaptionText)));
    none->addWidget(noTargets);
    tiList = new QWidget(tcList);
    tcList->addWidget(tiList);
    tcList->addWidget(tiNoContent);

    auto* list = new QHBoxLayout(tiList);
    list->setContentsMargins(4, 4, 4, 4);
    auto* splitter = new QSplitter(Qt::Horizontal, tiList);
    list->addWidget(splitter);
    auto* left = new QWidget(splitter);
    left->setMinimumWidth(20);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* searchBar = new QHBoxLayout;
    edSearch = new QLineEdit(left);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setClearButtonEnabled(true);
    btnFilter = new QToolButton(left);
    btnFilter->setObjectName(QStringLiteral("btnFilter"));
    btnFilter->setIcon(AISFilterIcon());
    btnFilter->setIconSize(QSize(16, 16));
    btnFilter->setToolTip(InlineText(QStringLiteral("Filter")));
    btnFilter->setAutoRaise(true);
    searchBar->addWidget(edSearch, 1);
    searchBar->addWidget(btnFilter);
    leftLayout->addLayout(searchBar);
    lbTargets = new QListWidget(left);
    lbTargets->setObjectName(QStringLiteral("lbTargets"));
    // The view does not take ownership of a delegate; the list as its parent is what frees it.
    lbTargets->setItemDelegate(new TAISItemDelegate(lbTargets));
    lbTargets->setUniformItemSizes(true);
    lbTargets->setSelectionMode(QAbstractItemView::SingleSelection);
    leftLayout->addWidget(lbTargets, 1);
    layoutTotalTargets = new QWidget(left);
    auto* total = new QHBoxLayout(layoutTotalTargets);
    total->setContentsMargins(4, 0, 4, 0);
    lblTotalTargets = new QLabel(layoutTotalTargets);
    lblTotalTargets->setObjectName(QStringLiteral("lblTotalTargets"));
    lblTotalTargets->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::CaptionText)));
    total->addWidget(lblTotalTargets);
    leftLayout->addWidget(layoutTotalTargets);
    Card = new TAISTargetCard(splitter);
    splitter->addWidget(left);
    splitter->addWidget(Card);
    // Extra width goes to the card when the window grows; the list keeps its size.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 360});

    // Also raised when code inserts, removes or re-sorts rows. fSelecting holds those back,
    // otherwise the card would jump to whichever row Qt makes current.
    connect(lbTargets, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* aItem) {
        if (!fSelecting && aItem)
            DisplayCard(TargetOf(aItem));
    });
    // A click on the row that is already current raises no currentItemChanged, yet the card may be
    // showing another target; this brings the clicked one back.
    connect(lbTargets, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* aItem) { DisplayCard(TargetOf(aItem)); });
    connect(edSearch, &QLineEdit::textChanged, this, [this](const QString& aText) {
        // Trimmed, so a search of only spaces counts as no search.
        fSearchText = aText.trimmed();
        ApplyFilter();
        UpdateTotalTargets();
    });
    connect(btnFilter, &QToolButton::clicked, this, [this] { OpenFilterPopup(); });
    // Without a pin handler nothing happens, not even the centring. ShowOnMap tests the current
    // target again after the handler has run.
    Card->OnPin = [this] {
        if (OnPinTarget && fCurrTarget) {
            OnPinTarget(this, fCurrTarget);
            ShowOnMap();
        }
    };
    Card->OnShowOnMap = [this] { ShowOnMap(); };
    Card->OnMoreInfo = [this](int aTag) { MoreInfoClick(aTag); };
    ShowCorrectTab();
    UpdateTotalTargets();
}

void TFrameFloat_AISTargets::CreateFilterPopup() {
    popupFilter = new QFrame(this, Qt::Popup);
    popupFilter->setObjectName(QStringLiteral("popupFilter"));
    popupFilter->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(popupFilter);
    cbMovingOnly = new QCheckBox(InlineText(QStringLiteral("Alleen de varende schepen")), popupFilter);
    cbPinnedOnly = new QCheckBox(InlineText(QStringLiteral("Alleen gepinde schepen")), popupFilter);
    rbSortAZ = new QRadioButton(InlineText(QStringLiteral("Alfabetisch")), popupFilter);
    rbSortDistance = new QRadioButton(InlineText(QStringLiteral("Op afstand tot eigen schip")), popupFilter);
    rbSortAZ->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{cbMovingOnly, cbPinnedOnly, rbSortAZ, rbSortDistance})
        layout->addWidget(w);
    // Only what the user clicks counts, not what the popup is set to when it opens.
    connect(cbMovingOnly, &QCheckBox::clicked, this, [this] { cbMovingOnlyChange(); });
    connect(cbPinnedOnly, &QCheckBox::clicked, this, [this] {
        popupFilter->hide();
        SetShowPinnedOnly(cbPinnedOnly->isChecked());
    });
    // A click on the order that is already on comes here too and sorts again. That is how a list
    // by distance is brought up to date, since changed distances move no rows.
    const auto sortChange = [this] {
        popupFilter->hide();
        Sort(rbSortDistance->isChecked() ? TSortOrder::soDistance : TSortOrder::soAZ);
    };
    connect(rbSortAZ, &QRadioButton::clicked, this, sortChange);
    connect(rbSortDistance, &QRadioButton::clicked, this, sortChange);
    popupFilter->hide();
}

void TFrameFloat_AISTargets::SetDefaultDimensions() {
    TFrameFloatCustom::SetDefaultDimensions();
    fMinWidth = 480;
    fMinHeight = 300;
    fDefMaxHeight = 500;
    fDefMinHeight = 200;
}

void TFrameFloat_AISTargets::UpdateLanguage() {
    TFrameFloatCustom::UpdateLanguage();
    fDetailText = InlineText(QStringLiteral("%s, %s"));
    fDetailDistanceText = InlineText(QStringLiteral("%s, %s, Afstand %s"));
    // A renamed row makes UpdateItem re-sort the whole list during this loop. That is allowed
    // because ForceSort moves the rows but leaves fItems and the row pointers as they are.
    for (auto& [target, item] : fItems)
        UpdateItem(item);
}

void TFrameFloat_AISTargets::UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) {
    TFrameFloatCustom::UpdateUnitsAndFormats(aUnitsAndFormats);
    for (auto& [target, item] : fItems)
        UpdateItem(item);
    // Shows the same target again so that its values are written in the new units; with no current
    // target the card stays empty.
    DisplayCard(fCurrTarget);
}

// Items ---------------------------------------------------------------------------------------

TAISTarget* TFrameFloat_AISTargets::TargetOf(const QListWidgetItem* aItem) {
    // Only turns the stored integer back into a pointer and cannot tell whether the target still
    // exists. That rests on RemoveItem running for each deleted target.
    return aItem ? reinterpret_cast<TAISTarget*>(aItem->data(cTargetRole).value<quintptr>()) : nullptr;
}

QListWidgetItem* TFrameFloat_AISTargets::ItemOf(const TAISTarget* aTarget) const {
    const auto it = fItems.find(aTarget);
    return it == fItems.end() ? nullptr : it->second;
}

// Null is accepted and gives an empty list. The container is kept as a bare pointer and read later
// for its count, so it must outlive its use here.
void TFrameFloat_AISTargets::SetTargets(TAISTargets* aTargets) {
    fTargets = aTargets;
    Display();
}

// Builds all rows anew and drops the current target. The list owns its rows and clear() deletes
// them, so fItems has to be emptied along with it or it would keep dangling pointers.
void TFrameFloat_AISTargets::Display() {
    lbTargets->setUpdatesEnabled(false);
    fSelecting = true;
    lbTargets->clear();
    fItems.clear();
    fSelecting = false;
    if (fTargets) {
        // One sort at the end instead of a sorted insert per target.
        std::vector<QListWidgetItem*> items;
        for (const auto& target : *fTargets) {
            auto* item = new QListWidgetItem;
            item->setData(cTargetRole, QVariant::fromValue(reinterpret_cast<quintptr>(target.get())));
            fItems.emplace(target.get(), item);
            items.push_back(item);
            // The row is not in the list yet, so setting its name does not start a re-sort for
            // each target.
            UpdateItem(item);
        }
        SortItems(items);
        for (QListWidgetItem* item : items)
            lbTargets->addItem(item);
    }
    // Only after the rows are in the list: hiding is a property of the list's row, and an item
    // without a list cannot be hidden.
    ApplyFilter();
    lbTargets->setUpdatesEnabled(true);
    UpdateTotalTargets();
    DisplayCard(nullptr);
    ShowCorrectTab();
}

// A null target or one that already has a row is ignored, so a repeated report makes no second
// row.
void TFrameFloat_AISTargets::AddItem(TAISTarget* aTarget) {
    if (!aTarget || ItemOf(aTarget))
        return;
    QListWidgetItem* selected = lbTargets->currentItem();
    auto* item = new QListWidgetItem;
    item->setData(cTargetRole, QVariant::fromValue(reinterpret_cast<quintptr>(aTarget)));
    fItems.emplace(aTarget, item);
    UpdateItem(item);
    // Into its sorted place: the first row that sorts after it.
    int low = 0, high = lbTargets->count();
    // Binary search that passes over equal rows, so a new one lands after them. Adding Charlie to
    // Alpha, Bravo, Delta: mid 1 is Bravo, low becomes 2; mid 2 is Delta, high becomes 2; Charlie
    // goes in at row 2.
    while (low < high) {
        const int mid = (low + high) / 2;
        if (SortCompare(lbTargets->item(mid), item) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    fSelecting = true;
    lbTargets->insertItem(low, item);
    if (selected)
        lbTargets->setCurrentItem(selected);
    fSelecting = false;
}

// Rewrites a row from its target. Text and detail are set only when they differ, which spares the
// list a repaint on reports that change nothing visible.
void TFrameFloat_AISTargets::UpdateItem(QListWidgetItem* aItem) {
    const TAISTarget* t = TargetOf(aItem);
    if (!t)
        return;
    const QString name = t->DisplayName();
    const bool renamed = aItem->text() != name;
    const TUnitsAndFormatsRec& f = Settings();
    const QString course = BearingToString(t->CoG(), f.FormatCourse, f.Language);
    const QString speed = SpeedToString(t->SoG(), f.FormatSpeed, f.UnitSpeed, f.Language);
    // A distance of exactly 0 is taken as not known and leaves out the distance part: "course,
    // speed" instead of "course, speed, Afstand distance".
    const QString detail =
        t->DistanceToShip() != 0
            ? Format(fDetailDistanceText,
                     {course, speed, DistanceToString(t->DistanceToShip(), f.UnitDistance, f.Language)})
            : Format(fDetailText, {course, speed});
    if (aItem->data(cDetailRole).toString() != detail)
        aItem->setData(cDetailRole, detail);
    if (renamed) {
        aItem->setText(name);
        // Only a row in the list needs to move. Display and AddItem call this with a loose row and
        // find its place themselves.
        if (aItem->listWidget())
            ForceSort();
    }
}

// Deleting a QListWidgetItem also takes it out of its list. The map entry goes first, so ItemOf
// cannot return the dead row while Qt picks a new current one, and fSelecting keeps that choice
// off the card.
void TFrameFloat_AISTargets::RemoveItem(const TAISTarget* aTarget) {
    QListWidgetItem* item = ItemOf(aTarget);
    if (!item)
        return;
    fItems.erase(aTarget);
    fSelecting = true;
    delete item;
    fSelecting = false;
}

// Filter, sort, totals ------------------------------------------------------------------------

bool TFrameFloat_AISTargets::FilterAllows(const TAISTarget* aTarget) const {
    if (!aTarget)
        return false;
    const bool n = fOptions.fNonMovingTargetsHidden, p = fOptions.fShowPinnedOnly;
    if (!n && !p)
        return true;
    // Pinned only: what counts as pinned here is the target's Selected().
    if (!n)
        return aTarget->Selected();
    // Moving only: a speed of exactly 0 is standing still, any other value is moving.
    if (!p)
        return aTarget->SoG() != 0;
    return aTarget->Selected() || aTarget->SoG() != 0;
}

// A row shows only if it passes both the search and the filter. The search looks in the name,
// ignoring case, and not in the detail line: "mar" finds "Maria".
void TFrameFloat_AISTargets::ApplyFilter(QListWidgetItem* aItem) {
    const bool matches = fSearchText.isEmpty() || aItem->text().contains(fSearchText, Qt::CaseInsensitive);
    const bool hidden = !(matches && FilterAllows(TargetOf(aItem)));
    if (aItem->isHidden() != hidden)
        aItem->setHidden(hidden);
}

void TFrameFloat_AISTargets::ApplyFilter() {
    for (int i = 0; i < lbTargets->count(); ++i)
        ApplyFilter(lbTargets->item(i));
}

// A row without a target equals any other. By distance, 80 against 120 gives -1, and distances
// within the tolerance give 0. AddItem searches with this, so it must agree with the order
// SortItems makes.
int TFrameFloat_AISTargets::SortCompare(const QListWidgetItem* aItem1, const QListWidgetItem* aItem2) const {
    const TAISTarget* a = TargetOf(aItem1);
    const TAISTarget* b = TargetOf(aItem2);
    if (!a || !b)
        return 0;
    if (fSortOrder == TSortOrder::soAZ)
        return QString::localeAwareCompare(a->DisplayName(), b->DisplayName());
    if (SameDistance(a->DistanceToShip(), b->DistanceToShip()))
        return 0;
    return a->DistanceToShip() < b->DistanceToShip() ? -1 : 1;
}

void TFrameFloat_AISTargets::SortItems(std::vector<QListWidgetItem*>& aItems) const {
    // The order SortCompare gives, with each item's target and key read once instead of at
    // every comparison: a busy area's list has tens of thousands of rows.
    struct TKeyed {
        QListWidgetItem* Item;
        const TAISTarget* Target;
        QString Name;
        double Distance;
    };
    std::vector<TKeyed> keyed;
    keyed.reserve(aItems.size());
    const bool byName = fSortOrder == TSortOrder::soAZ;
    for (QListWidgetItem* item : aItems) {
        const TAISTarget* target = TargetOf(item);
        keyed.push_back({item, target, target && byName ? target->DisplayName() : QString(),
                         target ? target->DistanceToShip() : 0});
    }
    // Has to stay in step with SortCompare. The sort is stable, so rows with the same name or
    // distance keep their places instead of swapping at each sort.
    std::stable_sort(keyed.begin(), keyed.end(), [byName](const TKeyed& a, const TKeyed& b) {
        if (!a.Target || !b.Target)
            return false;
        if (byName)
            return QString::localeAwareCompare(a.Name, b.Name) < 0;
        return !SameDistance(a.Distance, b.Distance) && a.Distance < b.Distance;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        aItems[i] = keyed[i].Item;
}

// Empties the list and fills it again in order. takeItem hands the row over without deleting it,
// so the pointers in fItems and the remembered selection stay valid.
void TFrameFloat_AISTargets::ForceSort() {
    QListWidgetItem* selected = lbTargets->currentItem();
    lbTargets->setUpdatesEnabled(false);
    fSelecting = true;
    // Taken from the end, which moves no other row; then back in the list's order.
    std::vector<QListWidgetItem*> items;
    items.reserve(static_cast<std::size_t>(lbTargets->count()));
    while (lbTargets->count() > 0)
        items.push_back(lbTargets->takeItem(lbTargets->count() - 1));
    // Rows A, B, C were taken as C, B, A. Turning them back matters for equal rows, which the
    // stable sort leaves in the order it receives.
    std::reverse(items.begin(), items.end());
    SortItems(items);
    for (QListWidgetItem* item : items)
        lbTargets->addItem(item);
    // Taking the rows out lost the current one. It is set again while fSelecting is still on, so
    // the card does not change.
    if (selected) {
        lbTargets->setCurrentItem(selected);
        lbTargets->scrollToItem(selected);
    }
    fSelecting = false;
    lbTargets->setUpdatesEnabled(true);
}

void TFrameFloat_AISTargets::Sort(TSortOrder aOrder) {
    fSortOrder = aOrder;
    // setChecked does not raise clicked, so setting the buttons here does not start another sort.
    rbSortAZ->setChecked(aOrder == TSortOrder::soAZ);
    rbSortDistance->setChecked(aOrder == TSortOrder::soDistance);
    ForceSort();
}

// Counts hidden rows, so call it after ApplyFilter. With 12 rows of which 5 are hidden it reads "7
// van 12 schepen", with none hidden "12 schepen".
void TFrameFloat_AISTargets::UpdateTotalTargets() {
    const int count = lbTargets->count();
    if (count == 0) {
        lblTotalTargets->setText(InlineText(QStringLiteral("Geen schepen gevonden")));
        layoutTotalTargets->setVisible(false);
        return;
    }
    int visible = 0;
    for (int i = 0; i < count; ++i)
        visible += lbTargets->item(i)->isHidden() ? 0 : 1;
    // The items mirror the registry's targets (also while one is being deleted).
    const int total = count;
    lblTotalTargets->setText(visible == total
                                 ? Format(InlineText(QStringLiteral("%d schepen")), {visible})
                                 : Format(InlineText(QStringLiteral("%d van %d schepen")), {visible, total}));
    layoutTotalTargets->setVisible(true);
}

// Goes by the number of targets, not of visible rows: if the filter hides all 12, the list page
// stays with "0 van 12 schepen", and the filter button stays within reach.
void TFrameFloat_AISTargets::ShowCorrectTab() {
    tcList->setCurrentWidget(fTargets && fTargets->Count() > 0 ? tiList : tiNoContent);
}

void TFrameFloat_AISTargets::SetNonMovingTargetsHidden(bool aValue) {
    fOptions.fNonMovingTargetsHidden = aValue;
    ApplyFilter();
    UpdateTotalTargets();
    // The card is told as well, because it shows its target whether or not the filter hides that
    // target's row.
    Card->UpdateHiddenOnMap(fCurrTarget, aValue);
}

void TFrameFloat_AISTargets::SetShowPinnedOnly(bool aValue) {
    fOptions.fShowPinnedOnly = aValue;
    cbPinnedOnly->setChecked(aValue);
    ApplyFilter();
    UpdateTotalTargets();
}

// Sets both boxes from the options at each opening, since SetNonMovingTargetsHidden changes the
// option without touching its box.
void TFrameFloat_AISTargets::OpenFilterPopup() {
    cbMovingOnly->setChecked(fOptions.fNonMovingTargetsHidden);
    cbPinnedOnly->setChecked(fOptions.fShowPinnedOnly);
    popupFilter->adjustSize();
    ShowPopupAt(popupFilter, btnFilter->mapToGlobal(QPoint(0, btnFilter->height())), btnFilter);
}

void TFrameFloat_AISTargets::cbMovingOnlyChange() {
    popupFilter->hide();
    // The setting's change comes back through the chart view to this window and the map.
    if (TAISSettings* ais = ::Settings ? ::Settings->AISSettings() : nullptr)
        ais->SetHideNonMovingTargets(cbMovingOnly->isChecked());
    else
        SetNonMovingTargetsHidden(cbMovingOnly->isChecked());
}

// Card ----------------------------------------------------------------------------------------

void TFrameFloat_AISTargets::DisplayTarget(TAISTarget* aTarget) {
    // The row is selected with fSelecting on, so the card is filled once, by the call below. A
    // target without a row is still shown on the card.
    if (QListWidgetItem* item = ItemOf(aTarget)) {
        fSelecting = true;
        lbTargets->setCurrentItem(item);
        lbTargets->scrollToItem(item);
        fSelecting = false;
    }
    DisplayCard(aTarget);
}

// The only place that sets fCurrTarget, so the card and the pointer change together. The deletion
// report compares against this pointer to know when to clear the card; calling it with the same
// target refreshes the card.
void TFrameFloat_AISTargets::DisplayCard(TAISTarget* aTarget) {
    fCurrTarget = aTarget;
    Card->Display(aTarget, Settings(), fOptions.fNonMovingTargetsHidden);
}

void TFrameFloat_AISTargets::ShowOnMap() {
    if (fCurrTarget && OnShowOnMap)
        OnShowOnMap(this, fCurrTarget);
}

void TFrameFloat_AISTargets::MoreInfoClick(int aTag) {
    if (!fCurrTarget)
        return;
    // The tag of the clicked button chooses the address and the MMSI of the current target
    // completes it.
    TConnectivityUtils::OpenURL(TAISTargetCard::MoreInfoURL(aTag, fCurrTarget->MMSI()));
}

// Registry reports ----------------------------------------------------------------------------

void TFrameFloat_AISTargets::DoTargetAdded(TObject*, TAISTarget* aTarget) {
    // The row must be in the list before it can be filtered, and filtered before the total is
    // counted.
    AddItem(aTarget);
    if (QListWidgetItem* item = ItemOf(aTarget))
        ApplyFilter(item);
    UpdateTotalTargets();
    ShowCorrectTab();
    if (fOptions.fSelectAfterAdd)
        DisplayTarget(aTarget);
}

void TFrameFloat_AISTargets::DoTargetUpdated(TObject*, TAISTarget* aTarget) {
    QListWidgetItem* item = ItemOf(aTarget);
    if (item) {
        UpdateItem(item);
        // A target that stopped, started or was pinned meanwhile follows the filter.
        const bool wasHidden = item->isHidden();
        ApplyFilter(item);
        // A recount walks all rows, so it is done only when the filter just changed whether this
        // row shows.
        if (item->isHidden() != wasHidden)
            UpdateTotalTargets();
    }
    // Does not depend on the row, so the card stays current even while the search or filter hides
    // its target.
    if (aTarget && aTarget == fCurrTarget)
        DisplayCard(fCurrTarget);
    if (fOptions.fSelectAfterUpdate && item)
        DisplayTarget(aTarget);
}

// Rows show nothing of the lifespan, so only the card's lifespan part is redrawn, and only for the
// target it shows.
void TFrameFloat_AISTargets::DoTargetLifespan(TObject*, TAISTarget* aTarget) {
    if (aTarget && aTarget == fCurrTarget && ItemOf(aTarget))
        Card->DisplayLifespan(aTarget, Settings());
}

void TFrameFloat_AISTargets::DoBeforeTargetDelete(TObject*, TAISTarget* aTarget) {
    if (!aTarget)
        return;
    // The card may show a target that is not the selected item (a search or a re-sort moves
    // the selection): it is cleared whenever its own target goes.
    if (aTarget == fCurrTarget)
        DisplayCard(nullptr);
    // The card and the row both hold the bare pointer, so both let go of it within this report,
    // before the target is freed.
    RemoveItem(aTarget);
    UpdateTotalTargets();
    // The registry still counts the target during this report.
    const bool empty = !fTargets || fTargets->Count() <= 1;
    // With a count of 1 the target being deleted is the last one, so the empty page shows; with 2
    // one remains and the list stays. ShowCorrectTab would still see the 1 and keep the list.
    tcList->setCurrentWidget(empty ? tiNoContent : tiList);
}

// Rows and map go together, as in Display, and the card is cleared. The empty page is set directly
// rather than from the registry's count, so it does not matter whether the targets are still
// counted at this moment.
void TFrameFloat_AISTargets::DoDeleteAllTargets() {
    fSelecting = true;
    lbTargets->clear();
    fItems.clear();
    fSelecting = false;
    DisplayCard(nullptr);
    UpdateTotalTargets();
    tcList->setCurrentWidget(tiNoContent);
}
