/*
 * Builds the filter panel and keeps its widgets in step with the filter objects behind it.
 * SetFilters picks the editable area and category filters and Display rebuilds the widgets from
 * them; after that a check by the user is written back to the tag or area filter, and DoFilter
 * tells the owner through OnFilter. List rows carry raw addresses of categories and tags, so those
 * objects must live as long as the rows. Changes made by code run under signal blockers or the
 * flags fUpdating and fClearingFilter, so that they are not taken for clicks.
 */
#include "uFrameNautiloftFilter.h"

#include "uDM_Language.h"

#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Data roles of a list row: its kind, the index of its category, the address of its TCategory or
// TProductTag, and for a header whether its group is open.
enum TRole { rKind = Qt::UserRole, rGroup, rObject, rOpen };
enum TKind { kHeader = 0, kValue = 1 };

const QString cArrowUp = QStringLiteral("\u25B4");
const QString cArrowDown = QStringLiteral("\u25BE");

} // namespace

TFrameNautiloftFilter::TFrameNautiloftFilter(QWidget* aOwner) : QFrame(aOwner) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(4);

    rectTop = new QFrame(this);
    rectTop->setFixedHeight(32);
    auto* top = new QHBoxLayout(rectTop);
    top->setContentsMargins(4, 0, 4, 0);
    lblCaption = new QLabel(rectTop);
    lblCaption->setTextFormat(Qt::PlainText);
    btnClearFilter = new QToolButton(rectTop);
    btnClearFilter->setProperty("styleLookup", QStringLiteral("actiontoolbutton"));
    btnClearFilter->setText(QStringLiteral("\u2715"));
    btnClearFilter->setAutoRaise(true);
    top->addWidget(lblCaption, 1);
    top->addWidget(btnClearFilter);
    page->addWidget(rectTop);

    layoutAreaFilter = new QWidget(this);
    layoutAreaFilter->setFixedHeight(40);
    auto* area = new QHBoxLayout(layoutAreaFilter);
    area->setContentsMargins(4, 0, 4, 0);
    cbAreaFilter = new QCheckBox(layoutAreaFilter);
    lblFilterArea = new QLabel(layoutAreaFilter);
    lblFilterArea->setTextFormat(Qt::PlainText);
    lblFilterArea->setWordWrap(true);
    area->addWidget(cbAreaFilter);
    area->addWidget(lblFilterArea, 1);
    page->addWidget(layoutAreaFilter);

    layoutCategoryFilter = new QWidget(this);
    auto* categories = new QVBoxLayout(layoutCategoryFilter);
    categories->setContentsMargins(0, 0, 0, 0);
    categories->setSpacing(0);
    rectCategories = new QFrame(layoutCategoryFilter);
    rectCategories->setFixedHeight(28);
    auto* caption = new QHBoxLayout(rectCategories);
    caption->setContentsMargins(4, 0, 4, 0);
    lblCategories = new QLabel(rectCategories);
    lblCategories->setTextFormat(Qt::PlainText);
    caption->addWidget(lblCategories);
    categories->addWidget(rectCategories);
    lbCategoryFilter = new QListWidget(layoutCategoryFilter);
    lbCategoryFilter->setProperty("styleLookup", QStringLiteral("transparentlistboxstyle"));
    lbCategoryFilter->setFrameShape(QFrame::NoFrame);
    lbCategoryFilter->setSelectionMode(QAbstractItemView::NoSelection);
    categories->addWidget(lbCategoryFilter, 1);
    page->addWidget(layoutCategoryFilter, 1);

    connect(btnClearFilter, &QToolButton::clicked, this, [this] { btnClearFilterClick(); });
    connect(cbAreaFilter, &QCheckBox::toggled, this, [this] { cbAreaFilterChange(); });
    connect(lbCategoryFilter, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* aItem) { lbCategoryFilterChangeCheck(aItem); });
    connect(lbCategoryFilter, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* aItem) { lbCategoryFilterItemClick(aItem); });

    UpdateLanguage();
    // layoutAreaFilter->isHidden() is later read as "no area filter is shown", so it has to be
    // true until SetFilters brings one.
    layoutAreaFilter->hide();
    layoutCategoryFilter->hide();
}

TFrameNautiloftFilter::~TFrameNautiloftFilter() {
    // The child widgets die in ~QWidget, after the members of this class are gone. A signal sent
    // at that stage would otherwise run a handler on a half-destroyed panel.
    QObject::disconnect(lbCategoryFilter, nullptr, this, nullptr);
    QObject::disconnect(cbAreaFilter, nullptr, this, nullptr);
}

void TFrameNautiloftFilter::UpdateLanguage() {
    lblCaption->setText(InlineText(QStringLiteral("Stel je filters in")));
    btnClearFilter->setToolTip(InlineText(QStringLiteral("Wis de filters")));
    lblFilterArea->setText(InlineText(QStringLiteral("Selecteer produkten voor het zichtbare kaartgebied")));
    lblCategories->setText(InlineText(QStringLiteral("Filter op categorie")));
}

// A row whose rKind was not set also counts as a header, because an empty QVariant converts to 0,
// which is kHeader.
bool TFrameNautiloftFilter::IsHeader(const QListWidgetItem* aItem) {
    return aItem && aItem->data(rKind).toInt() == kHeader;
}

TProductTag* TFrameNautiloftFilter::TagOf(const QListWidgetItem* aItem) {
    // A header's rObject holds the address of a TCategory, so it must not be read as a
    // TProductTag. Callers use the null to skip headers.
    if (!aItem || IsHeader(aItem))
        return nullptr;
    return reinterpret_cast<TProductTag*>(aItem->data(rObject).value<quintptr>());
}

void TFrameNautiloftFilter::SetFilters(const std::vector<TCustomFilter*>& aFilters) {
    // The pointers are copied, not owned. Filters that are not editable stay in fFilters, where
    // ClearFilters still reaches them, but get no widgets. Of several editable filters of the same
    // type the last one is shown.
    fFilters = aFilters;
    fAreaFilter = nullptr;
    fCategoryFilter = nullptr;
    for (TCustomFilter* filter : fFilters) {
        if (!filter || !filter->Editable())
            continue;
        if (auto* area = dynamic_cast<TAreaFilter*>(filter))
            fAreaFilter = area;
        else if (auto* category = dynamic_cast<TCategoryFilter*>(filter))
            fCategoryFilter = category;
    }
    Display();
}

void TFrameNautiloftFilter::Display() {
    fUpdating = true;
    setUpdatesEnabled(false);
    DisplayAreaFilter(fAreaFilter);
    DisplayCategoryFilter(fCategoryFilter);
    setUpdatesEnabled(true);
    fUpdating = false;
    // Reads the check box and the rows, so it has to follow both Display calls.
    UpdateClearFilterButton();
}

void TFrameNautiloftFilter::DisplayAreaFilter(TAreaFilter* aFilter) {
    layoutAreaFilter->setVisible(aFilter != nullptr);
    if (aFilter) {
        const QSignalBlocker blocker(cbAreaFilter);
        cbAreaFilter->setChecked(aFilter->Active());
    }
}

void TFrameNautiloftFilter::DisplayCategoryFilter(TCategoryFilter* aFilter) {
    layoutCategoryFilter->setVisible(true);
    // The heading is needed only to set the list apart from the area section. isHidden() looks at
    // the widget's own flag; isVisible() would be false for as long as a parent, such as a closed
    // popup, is not shown.
    rectCategories->setVisible(!layoutAreaFilter->isHidden());
    // The rows below are in the list before their data is set, so setting it would emit
    // itemChanged and run the filter while the list is half built. The blocker silences the
    // widget, not its model, so the view still redraws.
    const QSignalBlocker blocker(lbCategoryFilter);
    lbCategoryFilter->clear();
    if (!aFilter)
        return;
    TCategories& categories = aFilter->Categories();
    for (std::size_t index = 0; index < categories.Count(); ++index) {
        TCategory& category = categories[index];
        // Skipped categories leave gaps in the group numbers. That does no harm, as rGroup only
        // has to tell neighbouring groups apart.
        if (!category.HasEnabledItems())
            continue;
        const bool open = category.Expanded();
        if (!category.Displayname().isEmpty()) {
            auto* header = new QListWidgetItem(category.Displayname(), lbCategoryFilter);
            QFont bold = header->font();
            bold.setBold(true);
            header->setFont(bold);
            header->setData(rKind, kHeader);
            header->setData(rGroup, static_cast<int>(index));
            header->setData(rObject, QVariant::fromValue(reinterpret_cast<quintptr>(&category)));
            header->setData(rOpen, open);
            // The plain name is kept apart, because StyleGroupHeader overwrites the row's text
            // with arrow and name.
            header->setData(Qt::UserRole + 10, category.Displayname());
            header->setSizeHint(QSize(0, cHeaderHeight));
            header->setFlags(Qt::ItemIsEnabled);
            StyleGroupHeader(header);
        }
        for (const auto& value : category.CategoryValues()) {
            if (!value->Enabled())
                continue;
            auto* entry = new QListWidgetItem(QStringLiteral("  ") + value->Displayname(), lbCategoryFilter);
            entry->setData(rKind, kValue);
            entry->setData(rGroup, static_cast<int>(index));
            entry->setData(rObject, QVariant::fromValue(reinterpret_cast<quintptr>(value.get())));
            entry->setSizeHint(QSize(0, cValueHeight));
            entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            entry->setCheckState(value->Selected() ? Qt::Checked : Qt::Unchecked);
            // Values of a closed group get rows as well, so DoHeaderClick can open it without a
            // rebuild and their checks still count in HasCategoryFiltersChecked.
            entry->setHidden(!open);
        }
    }
}

void TFrameNautiloftFilter::StyleGroupHeader(QListWidgetItem* aHeader) {
    // An open group shows the arrow up, a closed one the arrow down.
    const bool open = aHeader->data(rOpen).toBool();
    aHeader->setText((open ? cArrowUp : cArrowDown) + QLatin1Char(' ') +
                     aHeader->data(Qt::UserRole + 10).toString());
}

void TFrameNautiloftFilter::DoHeaderClick(QListWidgetItem* aHeader) {
    if (!IsHeader(aHeader))
        return;
    const bool open = !aHeader->data(rOpen).toBool();
    const QSignalBlocker blocker(lbCategoryFilter);
    aHeader->setData(rOpen, open);
    // The state is stored in the category too, so that the next Display rebuilds the group as the
    // user left it.
    if (auto* category = reinterpret_cast<TCategory*>(aHeader->data(rObject).value<quintptr>()))
        category->SetExpanded(open);
    StyleGroupHeader(aHeader);
    const int group = aHeader->data(rGroup).toInt();
    // The values of a group follow its header without a break, so the first row of another group
    // ends the loop. With the header at row 5, values at 6 to 8 and the next header at 9, rows 6
    // to 8 change and 9 stops it.
    for (int row = lbCategoryFilter->row(aHeader) + 1; row < lbCategoryFilter->count(); ++row) {
        QListWidgetItem* item = lbCategoryFilter->item(row);
        if (item->data(rGroup).toInt() != group)
            break;
        item->setHidden(!open);
    }
}

void TFrameNautiloftFilter::lbCategoryFilterItemClick(QListWidgetItem* aItem) {
    if (IsHeader(aItem)) {
        DoHeaderClick(aItem);
        return;
    }
    // A click on the text flips the check; a click on the box itself has flipped it already.
    if (!aItem)
        return;
    // itemClicked carries no position, so the cursor's is used. For a row starting at x = 0, a
    // click at 10 lies within the 22 pixels of the box and is left alone, while one at 60 flips
    // the check here, which leads on to lbCategoryFilterChangeCheck through itemChanged.
    const QPoint at = lbCategoryFilter->viewport()->mapFromGlobal(QCursor::pos());
    const QRect row = lbCategoryFilter->visualItemRect(aItem);
    if (!row.contains(at) || at.x() > row.left() + cCheckBoxWidth)
        aItem->setCheckState(aItem->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TFrameNautiloftFilter::lbCategoryFilterChangeCheck(QListWidgetItem* aItem) {
    // ClearFilters and SetFilter change many rows in one go and update the tags themselves;
    // without this, each changed row would run the filter.
    if (fClearingFilter)
        return;
    if (TProductTag* tag = TagOf(aItem); tag && fCategoryFilter) {
        // The tag must hold the new state before OnFilter runs, and the counters are read after
        // it, so that they show the counts the handler leaves behind.
        tag->SetSelected(aItem->checkState() == Qt::Checked);
        fCategoryFilter->SetFilterOrder(tag);
        DoFilter();
        UpdateFilterCounters();
    }
    UpdateClearFilterButton();
}

void TFrameNautiloftFilter::cbAreaFilterChange() {
    // Display sets the box from the filter; that must not be written back or start a refill.
    if (fUpdating)
        return;
    for (TCustomFilter* filter : fFilters)
        if (auto* area = dynamic_cast<TAreaFilter*>(filter)) {
            area->SetActive(cbAreaFilter->isChecked());
            break;
        }
    DoFilter();
    UpdateClearFilterButton();
}

void TFrameNautiloftFilter::DoFilter() {
    // Calling an empty std::function would throw, so a panel without an owner's handler just skips
    // the call.
    if (OnFilter)
        OnFilter(this);
}

bool TFrameNautiloftFilter::HasCategoryFiltersChecked() const {
    for (int row = 0; row < lbCategoryFilter->count(); ++row) {
        const QListWidgetItem* item = lbCategoryFilter->item(row);
        if (!IsHeader(item) && item->checkState() == Qt::Checked)
            return true;
    }
    return false;
}

void TFrameNautiloftFilter::UpdateClearFilterButton() {
    btnClearFilter->setEnabled((!layoutAreaFilter->isHidden() && cbAreaFilter->isChecked()) ||
                               HasCategoryFiltersChecked());
}

void TFrameNautiloftFilter::UpdateFilterCounters() {
    const bool counting = HasCategoryFiltersChecked();
    // setText emits itemChanged as well, and a mere change of caption would run the filter again.
    const QSignalBlocker blocker(lbCategoryFilter);
    for (int row = 0; row < lbCategoryFilter->count(); ++row) {
        QListWidgetItem* item = lbCategoryFilter->item(row);
        const TProductTag* tag = TagOf(item);
        if (!tag)
            continue;
        QString text = tag->Displayname();
        // Counts appear only while some value is checked: a tag "Charts" with 12 products then
        // reads "Charts (12)", and with 0 products plain "Charts".
        if (counting && tag->ProductCount() > 0)
            text = QStringLiteral("%1 (%2)").arg(tag->Displayname()).arg(tag->ProductCount());
        item->setText(QStringLiteral("  ") + text);
    }
}

void TFrameNautiloftFilter::ClearFilters() {
    for (TCustomFilter* filter : fFilters)
        if (filter)
            filter->Clear();
    // From here the row handler returns at once, so the tags are reset in the loop and OnFilter is
    // called once at the end instead of once per row.
    fClearingFilter = true;
    {
        const QSignalBlocker area(cbAreaFilter);
        cbAreaFilter->setChecked(false);
        for (int row = 0; row < lbCategoryFilter->count(); ++row) {
            QListWidgetItem* item = lbCategoryFilter->item(row);
            if (TProductTag* tag = TagOf(item)) {
                tag->SetSelected(false);
                item->setCheckState(Qt::Unchecked);
            }
        }
    }
    fClearingFilter = false;
    UpdateClearFilterButton();
    DoFilter();
    UpdateFilterCounters();
}

void TFrameNautiloftFilter::SetFilter(const QStringList& aValues) {
    // An empty aValues unchecks the rows of all values. OnFilter is not called and the counters
    // are not redone; that is left to the caller.
    fClearingFilter = true;
    for (int row = 0; row < lbCategoryFilter->count(); ++row) {
        QListWidgetItem* item = lbCategoryFilter->item(row);
        if (TProductTag* tag = TagOf(item)) {
            const bool checked = aValues.contains(tag->Value());
            tag->SetSelected(checked);
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    fClearingFilter = false;
    UpdateClearFilterButton();
}

int TFrameNautiloftFilter::GetMaxHeight() const {
    // Hidden rows are counted too, so the result fits the panel with its groups open. Two headers
    // and five values give 32 + 40 + 28 + 2 * 30 + 5 * 20 = 260, plus the list's margins.
    int height = rectTop->height() + layoutAreaFilter->height() + rectCategories->height();
    for (int row = 0; row < lbCategoryFilter->count(); ++row)
        height += lbCategoryFilter->item(row)->sizeHint().height();
    const QMargins margins = lbCategoryFilter->contentsMargins();
    return height + margins.top() + margins.bottom();
}
