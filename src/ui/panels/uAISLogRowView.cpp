/*
 * Draws a long list of rows of unequal height through a delegate and keeps the list's geometry
 * itself. Model signals lead to Appended, RemovedFirst or Relayout, which keep fTops, fBase and
 * fEnd in step with the model, then refresh the scroll bar range and ask for a repaint. Painting,
 * hit testing and scrolling all read those sums, so rows are measured only when they arrive or on
 * a full Relayout. Nothing is laid out until both a model and a delegate are set, in either order.
 */
#include "uAISLogRowView.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>

TAISLogRowView::TAISLogRowView(QWidget* aParent) : QAbstractScrollArea(aParent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    fRepaintTimer.setSingleShot(true);
    fRepaintTimer.setInterval(33);
    // When the interval ends with a request waiting, it is painted and a new interval starts, so a
    // steady stream keeps its pace. With none waiting the timer stays idle and the next request
    // paints at once.
    connect(&fRepaintTimer, &QTimer::timeout, this, [this] {
        if (fRepaintPending) {
            fRepaintPending = false;
            viewport()->update();
            fRepaintTimer.start();
        }
    });
}

void TAISLogRowView::RequestRepaint() {
    if (fRepaintTimer.isActive()) {
        fRepaintPending = true;
        return;
    }
    viewport()->update();
    fRepaintTimer.start();
}

// Marks the whole viewport for repainting instead of shifting its pixels, so scrolling falls under
// the same interval as new messages.
void TAISLogRowView::scrollContentsBy(int, int) {
    RequestRepaint();
}

void TAISLogRowView::SetModel(QAbstractItemModel* aModel) {
    if (fModel)
        disconnect(fModel, nullptr, this, nullptr);
    fModel = aModel;
    if (fModel) {
        connect(fModel, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& p, int first, int last) {
                    // Only top-level rows are shown; a change below a valid parent does not touch
                    // the geometry.
                    if (p.isValid())
                        return;
                    // fTops has not grown yet, so RowCount() is still the count before the
                    // insertion: with 5 rows, first == 5 means an append, while a smaller first
                    // shifts later rows and needs a full Relayout.
                    if (first == RowCount())
                        Appended(first, last);
                    else
                        Relayout();
                });
        connect(fModel, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex& p, int first, int last) {
                    if (p.isValid())
                        return;
                    if (first == 0)
                        RemovedFirst(last - first + 1);
                    else
                        Relayout();
                });
        connect(fModel, &QAbstractItemModel::modelReset, this, [this] { Relayout(); });
        connect(fModel, &QAbstractItemModel::layoutChanged, this, [this] { Relayout(); });
        connect(fModel, &QAbstractItemModel::dataChanged, this, [this] { viewport()->update(); });
    }
    Relayout();
}

void TAISLogRowView::SetDelegate(QAbstractItemDelegate* aDelegate) {
    fDelegate = aDelegate;
    Relayout();
}

int TAISLogRowView::RowTop(int aRow) const {
    return static_cast<int>(fTops[static_cast<std::size_t>(aRow)] - fBase);
}

// A row ends where the next one starts; the last row has no successor and ends at fEnd.
int TAISLogRowView::RowHeight(int aRow) const {
    const auto i = static_cast<std::size_t>(aRow);
    const std::int64_t next = i + 1 < fTops.size() ? fTops[i + 1] : fEnd;
    return static_cast<int>(next - fTops[i]);
}

int TAISLogRowView::RowAt(int aContentY) const {
    if (aContentY < 0 || aContentY >= ContentHeight())
        return -1;
    const std::int64_t y = aContentY + fBase;
    // upper_bound finds the first row starting below y, and the one before it contains y. With
    // tops 0, 52, 122 and fEnd 174, y = 60 finds index 2 and so gives row 1.
    const auto it = std::upper_bound(fTops.begin(), fTops.end(), y);
    return static_cast<int>(it - fTops.begin()) - 1;
}

int TAISLogRowView::MeasureRow(const QStyleOptionViewItem& aOption, int aRow) const {
    // At least 1 pixel, so the tops rise strictly and RowAt can reach every row. Callers check
    // fModel and fDelegate first.
    return std::max(1, fDelegate->sizeHint(aOption, fModel->index(aRow, 0)).height());
}

// Measures every row again from zero and drops the selection, as row numbers may no longer mean
// the same entries.
void TAISLogRowView::Relayout() {
    fTops.clear();
    fBase = 0;
    fEnd = 0;
    fSelected = -1;
    if (fModel && fDelegate) {
        QStyleOptionViewItem option;
        option.initFrom(this);
        const int count = fModel->rowCount();
        for (int row = 0; row < count; ++row) {
            fTops.push_back(fEnd);
            fEnd += MeasureRow(option, row);
        }
    }
    UpdateScrollBar();
    RequestRepaint();
}

void TAISLogRowView::Appended(int aFirst, int aLast) {
    if (!fModel || !fDelegate)
        return;
    QStyleOptionViewItem option;
    option.initFrom(this);
    for (int row = aFirst; row <= aLast; ++row) {
        fTops.push_back(fEnd);
        fEnd += MeasureRow(option, row);
    }
    UpdateScrollBar();
    RequestRepaint();
}

// No remaining top is rewritten: fBase moves to the first one left. Dropping one row from tops 0,
// 52, 122 sets fBase to 52, and a selected row 2 becomes row 1; a selection among the dropped rows
// is cleared.
void TAISLogRowView::RemovedFirst(int aCount) {
    // The rows below move up by the height taken away; the view keeps showing the same rows
    // where it can, as a list whose top row is cut off does.
    const int before = ContentHeight();
    for (int i = 0; i < aCount && !fTops.empty(); ++i)
        fTops.pop_front();
    if (fTops.empty())
        fBase = fEnd = 0;
    else
        fBase = fTops.front();
    const int removed = before - ContentHeight();
    if (fSelected >= 0)
        fSelected = fSelected - aCount >= 0 ? fSelected - aCount : -1;
    QScrollBar* bar = verticalScrollBar();
    // Worked out before UpdateScrollBar, whose smaller range may clamp the bar. With content 174,
    // page 100 and value 74, dropping 52 pixels gives 22, which is also the new maximum; reading
    // the bar after the clamp would subtract 52 from 22 and jump to the top.
    const int value = std::max(0, bar->value() - removed);
    UpdateScrollBar();
    bar->setValue(value);
    RequestRepaint();
}

void TAISLogRowView::UpdateScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    bar->setPageStep(page);
    bar->setRange(0, std::max(0, ContentHeight() - page));
}

// Does not call OnRowClicked, so moving the selection by key or by code is not reported as a
// click.
void TAISLogRowView::SelectRow(int aRow) {
    if (aRow < -1 || aRow >= RowCount())
        return;
    fSelected = aRow;
    if (aRow >= 0)
        EnsureVisible(aRow);
    RequestRepaint();
}

void TAISLogRowView::ClearSelection() {
    fSelected = -1;
    RequestRepaint();
}

void TAISLogRowView::EnsureVisible(int aRow) {
    if (aRow < 0 || aRow >= RowCount())
        return;
    QScrollBar* bar = verticalScrollBar();
    const int top = RowTop(aRow);
    const int bottom = top + RowHeight(aRow);
    const int page = viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + page)
        bar->setValue(std::min(top, bottom - page));
}

bool TAISLogRowView::IsNearBottom() const {
    return ScrollPosition() + viewport()->height() + 20 >= ContentHeight();
}

// Reaches the bottom by selecting the last row, so an earlier selection is replaced.
void TAISLogRowView::ScrollToBottom() {
    if (RowCount() > 0)
        SelectRow(RowCount() - 1);
}

int TAISLogRowView::ScrollPosition() const {
    return verticalScrollBar()->value();
}

void TAISLogRowView::paintEvent(QPaintEvent*) {
    if (!fDelegate || !fModel || fTops.empty())
        return;
    QPainter painter(viewport());
    const int offset = ScrollPosition();
    const int width = viewport()->width();
    const int height = viewport()->height();
    QStyleOptionViewItem option;
    option.initFrom(this);
    // Starts at the row crossing the upper edge, which may begin above it, and stops at the first
    // row below the view. RowAt gives -1 for an offset outside the content; painting then starts
    // at row 0.
    for (int row = std::max(0, RowAt(offset)); row < RowCount(); ++row) {
        const int top = RowTop(row) - offset;
        if (top >= height)
            break;
        option.rect = QRect(0, top, width, RowHeight(row));
        option.state =
            row == fSelected ? (QStyle::State_Enabled | QStyle::State_Selected) : QStyle::State_Enabled;
        fDelegate->paint(&painter, option, fModel->index(row, 0));
    }
}

void TAISLogRowView::resizeEvent(QResizeEvent* aEvent) {
    QAbstractScrollArea::resizeEvent(aEvent);
    UpdateScrollBar();
}

void TAISLogRowView::mousePressEvent(QMouseEvent* aEvent) {
    if (aEvent->button() != Qt::LeftButton)
        return;
    const int row = RowAt(static_cast<int>(aEvent->position().y()) + ScrollPosition());
    if (row < 0)
        return;
    SelectRow(row);
    if (OnRowClicked)
        OnRowClicked(row);
}

void TAISLogRowView::keyPressEvent(QKeyEvent* aEvent) {
    switch (aEvent->key()) {
    case Qt::Key_Down:
        // With nothing selected, -1 + 1 picks row 0; on the last row it stays there; in an empty
        // list it passes -1, which SelectRow takes as no selection.
        SelectRow(std::min(RowCount() - 1, fSelected + 1));
        return;
    case Qt::Key_Up:
        if (fSelected > 0)
            SelectRow(fSelected - 1);
        return;
    case Qt::Key_Home:
        if (RowCount() > 0)
            SelectRow(0);
        return;
    case Qt::Key_End:
        ScrollToBottom();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(aEvent);
    }
}
