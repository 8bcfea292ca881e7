/*
 * Paints a note row in two passes: the style draws the item without its text, then the title, the
 * flattened note text, the date and the arrow go on top. The title comes from the item's display
 * text, the note text and date from the two extra roles the list fills in.
 */
#include "uNotesListDelegate.h"

#include <QApplication>
#include <QPainter>

void TNotesListDelegate::paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
                               const QModelIndex& aIndex) const {
    QStyleOptionViewItem option(aOption);
    initStyleOption(&option, aIndex);
    const QString title = option.text;
    // Emptied so the style draws only the item's background and state; otherwise the title would
    // appear twice.
    option.text.clear();
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &option, aPainter, option.widget);

    aPainter->save();
    // The 24 on the right keep the texts clear of the arrow, which is drawn 8 from the row's edge.
    const QRect box = option.rect.adjusted(8, 4, -24, -4);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor text = selected ? option.palette.highlightedText().color() : option.palette.text().color();
    QFont bold = option.font;
    bold.setBold(true);
    aPainter->setFont(bold);
    aPainter->setPen(text);
    const QFontMetrics boldMetrics(bold);
    // drawText at a point takes the baseline, hence the ascent added to the top.
    aPainter->drawText(box.topLeft() + QPoint(0, boldMetrics.ascent()),
                       boldMetrics.elidedText(title, Qt::ElideRight, box.width()));
    QFont small = option.font;
    aPainter->setFont(small);
    const QFontMetrics metrics(small);
    QColor detail = text;
    detail.setAlpha(170);
    aPainter->setPen(detail);
    const QString detailText = aIndex.data(cDetailRole).toString().simplified();
    aPainter->drawText(box.topLeft() + QPoint(0, boldMetrics.height() + metrics.ascent() + 2),
                       metrics.elidedText(detailText, Qt::ElideRight, box.width()));
    const QString date = aIndex.data(cDateRole).toString();
    aPainter->drawText(box, Qt::AlignRight | Qt::AlignBottom, date);
    aPainter->setPen(text);
    aPainter->drawText(option.rect.adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter,
                       QStringLiteral("›"));
    aPainter->restore();
}
