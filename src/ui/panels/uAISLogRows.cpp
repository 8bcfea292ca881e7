/*
 * Measures and paints the rows of the log for two list models, one chronological and one grouped.
 * Each delegate takes its font heights once in its constructor; sizeHint turns them and the
 * model's line count into a row height, and paint later places text in the rectangle built from
 * that height. The two must therefore agree on paddings and fonts: a change to one usually needs
 * the same change in the other. Both delegates share the height formula and the background
 * drawing, and neither keeps anything about a single row.
 */
#include "uAISLogRows.h"

#include "uAISLogModel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned cBorder = 0xFFD0D0D0;
constexpr unsigned cSelectedBorder = 0xFF2D7FF9;

// Rounds up, so a row never loses part of its last line to a cut-off fraction.
int Ceil(float aValue) {
    return static_cast<int>(std::ceil(aValue));
}

// Height of a row with a header line and aLines body lines.
float EntryHeight(float aHeader, float aBody, int aLines, float aMinimum) {
    // 8 above the header, 6 between header and body, 2 extra per body line and 12 below. With a
    // header of 16, a body line of 14 and 3 lines this is 16 + 14 + 48 + 12 = 90. An empty body
    // still counts as one line.
    return std::max(aMinimum,
                    aHeader + 8 + 6 + static_cast<float>(std::max(1, aLines)) * (aBody + 2) + 8 + 4);
}

} // namespace

QFont AISLogFont(int aPixelSize, bool aBold) {
    QFont font;
    font.setPixelSize(aPixelSize);
    font.setBold(aBold);
    return font;
}

// H gives the height above the baseline and g the depth below it, so the result depends on the
// font alone and not on the text of a row.
float AISLogTextHeight(const QFont& aFont) {
    return static_cast<float>(QFontMetricsF(aFont).boundingRect(QStringLiteral("Hg")).height());
}

void AISLogFillRow(QPainter& aPainter, const QRectF& aRect, unsigned aFill, unsigned aBorder,
                   double aRadius) {
    // Drawn without smoothing: a smoothed rounded rectangle as wide as a row costs several
    // times more to fill, and the log repaints its rows with every message.
    aPainter.save();
    aPainter.setRenderHint(QPainter::Antialiasing, false);
    aPainter.setPen(QPen(QColor::fromRgba(aBorder), 1));
    aPainter.setBrush(QColor::fromRgba(aFill));
    // Without smoothing, a 1 pixel outline extends one pixel past the rectangle's right and
    // bottom; taking that pixel off keeps the border inside the row and off its neighbour.
    aPainter.drawRoundedRect(aRect.adjusted(0, 0, -1, -1), aRadius, aRadius);
    aPainter.restore();
}

// ---- TAISLogListItem ----

TAISLogListItem::TAISLogListItem(QObject* aParent)
    : QAbstractItemDelegate(aParent), fHeaderFont(AISLogFont(13, true)), fBodyFont(AISLogFont(12, false)),
      fH1(AISLogTextHeight(fHeaderFont)), fH2(AISLogTextHeight(fBodyFont)) {}

float TAISLogListItem::CalcItemHeight(int aLines) const {
    return EntryHeight(fH1, fH2, aLines, 52);
}

// Expects the rectangle already inset by the row's padding, and starts the body 4 pixels under the
// header line.
QRectF TAISLogListItem::_CalcBodyRect(const QRectF& aContentRect) const {
    return aContentRect.adjusted(0, fH1 + 4, 0, 0);
}

QSize TAISLogListItem::sizeHint(const QStyleOptionViewItem&, const QModelIndex& aIndex) const {
    const auto* model = dynamic_cast<const TAISLogVisibleListModel*>(aIndex.model());
    // An invalid index has no model, so the cast yields null and the fixed height is used; the
    // same happens for a model of another type.
    if (!model || !aIndex.isValid())
        return QSize(0, 60);
    return QSize(0, Ceil(CalcItemHeight(model->LineCount(aIndex.row()))));
}

void TAISLogListItem::paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
                            const QModelIndex& aIndex) const {
    const auto* model = dynamic_cast<const TAISLogVisibleListModel*>(aIndex.model());
    if (!model || !aIndex.isValid())
        return;
    const TAISLogItemData& item = model->Item(aIndex.row());
    const QRectF r = aOption.rect;
    const bool selected = aOption.state.testFlag(QStyle::State_Selected);
    // Selection changes only the border; the fill stays the entry's own colour.
    AISLogFillRow(*aPainter, r, item.BackColor, selected ? cSelectedBorder : cBorder);
    const QRectF content = r.adjusted(8, 8, -8, -8);
    aPainter->save();
    // The height counts body lines, not wrapped ones, so a narrow view can wrap text past the
    // row's end. The clip cuts it there, and restore lifts the clip before the next row is
    // painted.
    aPainter->setClipRect(r);
    aPainter->setPen(Qt::black);
    aPainter->setFont(fHeaderFont);
    aPainter->drawText(content, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item.HeaderText);
    aPainter->setFont(fBodyFont);
    // Line ends are reduced to a single \n on a copy; the model's text stays as it is.
    aPainter->drawText(_CalcBodyRect(content), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       QString(item.BodyText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    aPainter->restore();
}

// ---- TAISGroupedRowListItem ----

TAISGroupedRowListItem::TAISGroupedRowListItem(QObject* aParent)
    : QAbstractItemDelegate(aParent), fMMSIFont(AISLogFont(13, true)), fMessageFont(AISLogFont(12, true)),
      fBodyFont(AISLogFont(11, false)), fMMSIHeight(AISLogTextHeight(fMMSIFont)),
      fMessageHeight(AISLogTextHeight(fMessageFont)), fBodyHeight(AISLogTextHeight(fBodyFont)) {}

QSize TAISGroupedRowListItem::sizeHint(const QStyleOptionViewItem&, const QModelIndex& aIndex) const {
    const auto* model = dynamic_cast<const TAISGroupedListModel*>(aIndex.model());
    if (!model || !aIndex.isValid())
        return QSize(0, 30);
    float height = 30;
    // Headers are one line with 20 pixels of padding and a minimum: an MMSI font height of 16
    // gives 36, one of 12 gives the minimum of 34. Entries grow with their lines, and their header
    // line uses the message font, hence fMessageHeight.
    switch (model->Row(aIndex.row()).Kind()) {
    case TAISGroupedVisibleRowKind::gvrkMMSIHeader:
        height = std::max(34.0f, fMMSIHeight + 8 + 8 + 4);
        break;
    case TAISGroupedVisibleRowKind::gvrkMessageHeader:
        height = std::max(30.0f, fMessageHeight + 8 + 8 + 4);
        break;
    case TAISGroupedVisibleRowKind::gvrkItem:
        height = EntryHeight(fMessageHeight, fBodyHeight, model->LineCount(aIndex.row()), 46);
        break;
    }
    return QSize(0, Ceil(height));
}

void TAISGroupedRowListItem::paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
                                   const QModelIndex& aIndex) const {
    const QRectF r = aOption.rect;
    const bool selected = aOption.state.testFlag(QStyle::State_Selected);
    const auto* model = dynamic_cast<const TAISGroupedListModel*>(aIndex.model());
    // A row that cannot be resolved still gets a plain background, where TAISLogListItem draws
    // nothing.
    if (!model || !aIndex.isValid()) {
        AISLogFillRow(*aPainter, r, 0xFFF8F8F8, selected ? cSelectedBorder : cBorder);
        return;
    }
    const TAISGroupedVisibleRow& row = model->Row(aIndex.row());
    unsigned fill = 0xFFF8F8F8;
    unsigned border = cBorder;
    int indent = 0;
    // Settles colours and indent first, since the background must be down before the text that the
    // second switch draws over it.
    switch (row.Kind()) {
    case TAISGroupedVisibleRowKind::gvrkMMSIHeader:
        fill = 0xFFE6EEF8;
        border = 0xFF8EA9C1;
        break;
    case TAISGroupedVisibleRowKind::gvrkMessageHeader:
        fill = 0xFFF2F4F7;
        border = 0xFFC4CBD4;
        indent = cMessageIndent;
        break;
    case TAISGroupedVisibleRowKind::gvrkItem:
        fill = row.ItemData().BackColor;
        indent = cItemIndent;
        break;
    }
    AISLogFillRow(*aPainter, r, fill, selected ? cSelectedBorder : border);
    // The indent moves only the text while the background keeps the full width: message headers
    // start at 8 + 18 = 26 pixels, entries at 8 + 36 = 44.
    const QRectF content = r.adjusted(8 + indent, 8, -8, -8);
    aPainter->save();
    aPainter->setClipRect(r);
    aPainter->setPen(Qt::black);
    switch (row.Kind()) {
    case TAISGroupedVisibleRowKind::gvrkMMSIHeader: {
        const QString prefix = row.MMSIExpanded() ? QStringLiteral("[-] ") : QStringLiteral("[+] ");
        aPainter->setFont(fMMSIFont);
        aPainter->drawText(
            content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QStringLiteral("%1MMSI %2  (%3 messages)").arg(prefix, row.MMSI()).arg(row.MMSITotalCount()));
        break;
    }
    case TAISGroupedVisibleRowKind::gvrkMessageHeader: {
        const QString prefix = row.MessageExpanded() ? QStringLiteral("[-] ") : QStringLiteral("[+] ");
        aPainter->setFont(fMessageFont);
        aPainter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           QStringLiteral("%1Msg %2 - %3  (%4 messages)")
                               .arg(prefix)
                               .arg(row.MessageType())
                               .arg(AISMessageDescription(row.MessageType()))
                               .arg(row.MessageTotalCount()));
        break;
    }
    case TAISGroupedVisibleRowKind::gvrkItem: {
        aPainter->setFont(fMessageFont);
        aPainter->drawText(content, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                           row.ItemData().HeaderText);
        aPainter->setFont(fBodyFont);
        aPainter->drawText(
            content.adjusted(0, fMessageHeight + 4, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
            QString(row.ItemData().BodyText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        break;
    }
    }
    aPainter->restore();
}
