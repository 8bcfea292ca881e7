#pragma once

// How a note looks in a notes list: the title in bold, the text below it on one line and the
// creation date at the bottom right, with the "more" arrow on the right. Main thread only.

#include <QStyledItemDelegate>

class TNotesListDelegate : public QStyledItemDelegate {
public:
    static constexpr int cDetailRole = Qt::UserRole + 1;
    static constexpr int cDateRole = Qt::UserRole + 2;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
               const QModelIndex& aIndex) const override;
};
