#pragma once

// A vertical list of rows of differing heights that a delegate draws over an item model, for
// long lists that grow at the end and shrink at the top many times a second (the AIS log).
// Row tops are kept as running sums, so appending a row or dropping the first one costs the
// same however long the list is, and painting touches only the rows in view. Repaints are
// made at most about 30 times a second, however fast messages arrive. One row can be
// selected; a click selects the row under the mouse and reports it.

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QStyleOptionViewItem;

class TAISLogRowView : public QAbstractScrollArea {
public:
    explicit TAISLogRowView(QWidget* aParent = nullptr);

    void SetModel(QAbstractItemModel* aModel);
    void SetDelegate(QAbstractItemDelegate* aDelegate);

    int RowCount() const { return static_cast<int>(fTops.size()); }
    // Top and height of a row in content coordinates.
    int RowTop(int aRow) const;
    int RowHeight(int aRow) const;
    int ContentHeight() const { return static_cast<int>(fEnd - fBase); }
    int RowAt(int aContentY) const; // -1 outside every row

    int SelectedRow() const { return fSelected; }
    // Selects a row (-1 for none) and brings it into view; a row outside the list is ignored.
    void SelectRow(int aRow);
    void ClearSelection();
    void EnsureVisible(int aRow);

    // True when the view reaches to within 20 pixels of the bottom of its content.
    bool IsNearBottom() const;
    void ScrollToBottom();
    int ScrollPosition() const;

    // A click on a row, after it was selected.
    std::function<void(int aRow)> OnRowClicked;

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void scrollContentsBy(int aDx, int aDy) override;

private:
    void Relayout();
    void Appended(int aFirst, int aLast);
    void RemovedFirst(int aCount);
    int MeasureRow(const QStyleOptionViewItem& aOption, int aRow) const;
    void UpdateScrollBar();
    // Repaints now, or at the end of the current repaint interval when one was made in it.
    void RequestRepaint();

    QPointer<QAbstractItemModel> fModel;
    QAbstractItemDelegate* fDelegate = nullptr;
    std::deque<std::int64_t> fTops; // absolute; a row's top in the view is its entry - fBase
    std::int64_t fBase = 0;
    std::int64_t fEnd = 0;
    int fSelected = -1;
    QTimer fRepaintTimer;
    bool fRepaintPending = false;
};
