#include "uRouteListItems.h"

#include "uFMX.GraphicsUtils.h"
#include "uRouteUiSettings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidgetItem>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

QSize TRouteItemDelegate::sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const {
    return {QStyledItemDelegate::sizeHint(aOption, aIndex).width(), cRowHeight};
}

void TRouteItemDelegate::paint(QPainter* aPainter, const QStyleOptionViewItem& aOption,
                               const QModelIndex& aIndex) const {
    QStyleOptionViewItem option = aOption;
    initStyleOption(&option, aIndex);
    const bool selected = aIndex.data(cRouteStyleRole).toString() == QLatin1String(cRouteItemSelected);
    const QString title = option.text;
    option.text.clear();
    // The list's own highlight stays out: the selected look is the page's.
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    aPainter->save();
    if (selected)
        aPainter->fillRect(option.rect, SelectedBackground());
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &option, aPainter, widget);

    QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget).adjusted(8, 6, -4, -6);
    if (selected)
        text.setRight(option.rect.right() - cButtonsWidth);
    QFont titleFont = option.font;
    titleFont.setBold(true);
    titleFont = ScaledFont(titleFont, 1.1);
    const QFontMetrics titleMetrics(titleFont);
    aPainter->setFont(titleFont);
    aPainter->setPen(option.palette.color(QPalette::Text));
    const QRect titleRect(text.left(), text.top(), text.width(), titleMetrics.height());
    aPainter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                       titleMetrics.elidedText(title, Qt::ElideRight, titleRect.width()));

    int left = text.left();
    const int lineTop = titleRect.bottom() + 4;
    const QFontMetrics detailMetrics(option.font);
    if (aIndex.data(cRouteTagRole).toInt() == 1) {
        // The cloud mark of a route stored with the account.
        const int h = detailMetrics.height();
        QPainterPath cloud;
        cloud.addEllipse(QRectF(left, lineTop + h * 0.35, h * 0.6, h * 0.55));
        cloud.addEllipse(QRectF(left + h * 0.3, lineTop + h * 0.1, h * 0.7, h * 0.75));
        cloud.addEllipse(QRectF(left + h * 0.7, lineTop + h * 0.35, h * 0.6, h * 0.55));
        aPainter->setRenderHint(QPainter::Antialiasing);
        aPainter->fillPath(cloud.simplified(), UploadedColor());
        left += h * 3 / 2 + 4;
    }
    aPainter->setFont(option.font);
    aPainter->setPen(DetailColor());
    const QRect detailRect(left, lineTop, text.right() - left, detailMetrics.height());
    aPainter->drawText(detailRect, Qt::AlignLeft | Qt::AlignVCenter,
                       detailMetrics.elidedText(aIndex.data(cRouteDetailRole).toString(), Qt::ElideRight,
                                                detailRect.width()));
    aPainter->restore();
}

namespace {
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

TRouteItemButtons::TRouteItemButtons(QListWidgetItem* aItem, QWidget* aParent)
    : QWidget(aParent), fItem(aItem) {
    // Clicks beside the buttons reach the list below (QWidget passes them on to its parent).
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(8);
    row->addStretch(1);
    btnAction = RoundButton(this, QStringLiteral("btnAction"), RouteText("Start"), QColor(0x2E, 0x7D, 0x32));
    btnMore =
        RoundButton(this, QStringLiteral("btnMore"), QStringLiteral("\u22EF"), QColor(0x5C, 0x6B, 0xC0));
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
