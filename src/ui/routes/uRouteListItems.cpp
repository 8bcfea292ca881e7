/*
 * Draws the rows of a list through a delegate and supplies a widget with two round buttons for a
 * row. Painting and the hint both get their rectangles from LayoutRow, so a change to the row's
 * geometry belongs there. Whether a row counts as selected is read from its cRouteStyleRole data,
 * not from the view's own selection state. The space for the buttons is only reserved here,
 * through cButtonsWidth; the delegate neither creates nor places them.
 */
#include "uRouteListItems.h"

#include "uFMX.GraphicsUtils.h"
#include "uPalette.h"
#include "uRouteUiSettings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QListWidgetItem>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QToolTip>

// The height is fixed at cRowHeight whatever the font; only the width comes from the base class.
QSize TRouteItemDelegate::sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const {
    return {QStyledItemDelegate::sizeHint(aOption, aIndex).width(), cRowHeight};
}

namespace {

// The places of a row's texts and of its cloud mark, shared by the painting and the hint.
struct TRouteRowLayout {
    QRect Text;
    QRect Title;
    QFont TitleFont;
    QRect Mark; // empty for a row that is not uploaded
    int DetailLeft = 0;
    int LineTop = 0;
};

// Works from the style's text rectangle, so whatever the style places beside the text keeps its
// room. aOption must already be filled by initStyleOption, as both callers do.
TRouteRowLayout LayoutRow(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex, bool aSelected) {
    TRouteRowLayout layout;
    const QWidget* widget = aOption.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    layout.Text = style->subElementRect(QStyle::SE_ItemViewItemText, &aOption, widget).adjusted(8, 6, -4, -6);
    // The text stops before the buttons: two of 38 pixels, a gap of 8 and a right margin of 8 take
    // 92 of the 96 reserved. A wider button or gap needs a larger cButtonsWidth.
    if (aSelected)
        layout.Text.setRight(aOption.rect.right() - TRouteItemDelegate::cButtonsWidth);
    QFont titleFont = aOption.font;
    titleFont.setBold(true);
    layout.TitleFont = ScaledFont(titleFont, 1.1);
    const QFontMetrics titleMetrics(layout.TitleFont);
    layout.Title = QRect(layout.Text.left(), layout.Text.top(), layout.Text.width(), titleMetrics.height());
    // QRect::bottom() is the last row inside the rectangle, so adding 4 leaves three blank rows. A
    // title at top 6 with height 20 ends at 25, and the detail line starts at 29.
    layout.LineTop = layout.Title.bottom() + 4;
    layout.DetailLeft = layout.Text.left();
    // The mark is sized from the font height in whole numbers. With h = 15 it is 20 wide, and the
    // detail text moves right by 22 + 4 = 26, clear of the mark. For another tag value Mark stays
    // empty, which the callers use as the test for "no mark".
    if (aIndex.data(cRouteTagRole).toInt() == 1) {
        const int h = QFontMetrics(aOption.font).height();
        layout.Mark = QRect(layout.Text.left(), layout.LineTop, h * 4 / 3, h);
        layout.DetailLeft += h * 3 / 2 + 4;
    }
    return layout;
}

} // namespace

// Layers the row from back to front: the tinted background, what the style draws, then the title,
// the mark and the detail text.
void TRouteItemDelegate::paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
                               const QModelIndex& aIndex) const {
    QStyleOptionViewItem option = aOption;
    initStyleOption(&option, aIndex);
    const bool selected = aIndex.data(cRouteStyleRole).toString() == QLatin1String(cRouteItemSelected);
    // The title is kept before option.text is cleared. With the text left in, the style would draw
    // it too, under the bold title painted below.
    const QString title = option.text;
    option.text.clear();
    // The list's own highlight stays out: the selected look is the page's.
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    // The painter belongs to the view, so the font, pen and antialiasing set below must not leak
    // into what is painted next. An early return would have to restore it as well.
    aPainter->save();
    if (selected)
        aPainter->fillRect(option.rect, SelectedBackground());
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &option, aPainter, widget);

    const TRouteRowLayout layout = LayoutRow(option, aIndex, selected);
    const QFontMetrics titleMetrics(layout.TitleFont);
    aPainter->setFont(layout.TitleFont);
    aPainter->setPen(option.palette.color(QPalette::Text));
    aPainter->drawText(layout.Title, Qt::AlignLeft | Qt::AlignVCenter,
                       titleMetrics.elidedText(title, Qt::ElideRight, layout.Title.width()));

    const QFontMetrics detailMetrics(option.font);
    if (!layout.Mark.isEmpty()) {
        // The cloud mark of a route stored with the account.
        const int left = layout.Mark.left();
        const int lineTop = layout.LineTop;
        const int h = detailMetrics.height();
        // The three ellipses span 1.3 h in width, just inside the 4/3 h of the mark's rectangle,
        // so the hint area covers the whole cloud.
        QPainterPath cloud;
        cloud.addEllipse(QRectF(left, lineTop + h * 0.35, h * 0.6, h * 0.55));
        cloud.addEllipse(QRectF(left + h * 0.3, lineTop + h * 0.1, h * 0.7, h * 0.75));
        cloud.addEllipse(QRectF(left + h * 0.7, lineTop + h * 0.35, h * 0.6, h * 0.55));
        aPainter->setRenderHint(QPainter::Antialiasing);
        // The ellipses overlap, and a painter path fills by the odd-even rule by default, which
        // would leave holes in the overlaps. simplified() merges them into one outline first.
        aPainter->fillPath(cloud.simplified(), UploadedColor());
    }
    aPainter->setFont(option.font);
    aPainter->setPen(DetailColor());
    const QRect detailRect(layout.DetailLeft, layout.LineTop, layout.Text.right() - layout.DetailLeft,
                           detailMetrics.height());
    aPainter->drawText(detailRect, Qt::AlignLeft | Qt::AlignVCenter,
                       detailMetrics.elidedText(aIndex.data(cRouteDetailRole).toString(), Qt::ElideRight,
                                                detailRect.width()));
    aPainter->restore();
}

QRect TRouteItemDelegate::UploadedMarkRect(const QStyleOptionViewItem& aOption,
                                           const QModelIndex& aIndex) const {
    QStyleOptionViewItem option = aOption;
    initStyleOption(&option, aIndex);
    const bool selected = aIndex.data(cRouteStyleRole).toString() == QLatin1String(cRouteItemSelected);
    // The selected state moves only the right edge of the text, while the mark hangs on its left
    // edge and the title's height, so selecting a row does not shift the mark.
    return LayoutRow(option, aIndex, selected).Mark;
}

bool TRouteItemDelegate::helpEvent(QHelpEvent* aEvent, QAbstractItemView* aView,
                                   const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) {
    // An empty rectangle contains no point, so a row without the mark falls through to the base
    // class and its ordinary tooltip handling.
    if (aEvent && aEvent->type() == QEvent::ToolTip &&
        UploadedMarkRect(aOption, aIndex).contains(aEvent->pos())) {
        QToolTip::showText(aEvent->globalPos(), RouteText("Datum laatst geupload"), aView);
        return true;
    }
    return QStyledItemDelegate::helpEvent(aEvent, aView, aOption, aIndex);
}

namespace {
// The radius of 19 in the style sheet is half the fixed size of 38, which makes the button a
// circle; change the two together. The parent owns the button, and the caller puts it into a
// layout.
QToolButton* RoundButton(QWidget* aParent, const QString& aStyle, const QString& aText,
                         const QColor& aColor) {
    auto* button = new QToolButton(aParent);
    button->setProperty("styleLookup", aStyle);
    button->setText(aText);
    button->setFixedSize(38, 38);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border-radius: 19px; border: none; color: white; "
                                         "font-weight: bold; background: %1; }")
                              .arg(aColor.name()));
    return button;
}
} // namespace

// The item is only remembered, not owned. The stretch in front pushes both buttons to the right
// edge. The callbacks are looked up at the moment of the click, so they can be set or replaced
// after construction, and a click with none set does nothing.
TRouteItemButtons::TRouteItemButtons(QListWidgetItem* aItem, QWidget* aParent)
    : QWidget(aParent), fItem(aItem) {
    // Clicks beside the buttons reach the list below (QWidget passes them on to its parent).
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(8);
    row->addStretch(1);
    btnAction = RoundButton(this, QStringLiteral("btnAction"), RouteText("Start"), TPalette::ActiveGreen);
    btnMore =
        RoundButton(this, QStringLiteral("btnMore"), QStringLiteral("\u22EF"), TPalette::MoreButtonFill);
    btnMore->setToolTip(RouteText("Meer opties"));
    row->addWidget(btnAction);
    row->addWidget(btnMore);
    connect(btnAction, &QToolButton::clicked, this, [this] {
        if (OnStartClick)
            OnStartClick(btnAction);
    });
    connect(btnMore, &QToolButton::clicked, this, [this] {
        if (OnMoreClick)
            OnMoreClick();
    });
}
