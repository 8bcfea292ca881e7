/*
 * Keeps a tab's colours as a list of three in the tab's own data, so they follow the tab when it
 * moves, and paints them over what the style has drawn. Setting or clearing colours changes that
 * data and asks for a repaint; the paint event reads it back tab by tab. Tab data is therefore
 * taken and cannot hold anything else.
 */
#include "uInfoPanePageControl.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QVariantList>

void TInfoPaneTabBar::SetTabColours(int aIndex, const TTabColours& aColours) {
    setTabData(aIndex, QVariantList{aColours.Color, aColours.ActiveColor, aColours.ActiveTextColor});
    update();
}

void TInfoPaneTabBar::ClearTabColours(int aIndex) {
    setTabData(aIndex, QVariant());
    update();
}

std::optional<TTabColours> TInfoPaneTabBar::TabColours(int aIndex) const {
    const QVariantList list = tabData(aIndex).toList();
    // A tab that was cleared or never coloured gives an empty list.
    if (list.size() != 3)
        return std::nullopt;
    return TTabColours{list[0].value<QColor>(), list[1].value<QColor>(), list[2].value<QColor>()};
}

void TInfoPaneTabBar::paintEvent(QPaintEvent* aEvent) {
    QTabBar::paintEvent(aEvent);
    // The coloured tabs are drawn over the style's: their fill, then caption and picture as the
    // style lays them out. The close buttons are widgets of their own and stay on top.
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
        const std::optional<TTabColours> colours = TabColours(i);
        if (!colours)
            continue;
        QStyleOptionTab option;
        initStyleOption(&option, i);
        if (!option.rect.intersects(aEvent->rect()))
            continue;
        const bool active = i == currentIndex();
        painter.fillRect(option.rect, active ? colours->ActiveColor : colours->Color);
        // An invalid ActiveTextColor keeps the style's caption colour.
        if (active && colours->ActiveTextColor.isValid())
            option.palette.setColor(foregroundRole(), colours->ActiveTextColor);
        style()->drawControl(QStyle::CE_TabBarTabLabel, &option, &painter, this);
    }
}

TInfoPanePageControl::TInfoPanePageControl(QWidget* aParent)
    : QTabWidget(aParent), fTabs(new TInfoPaneTabBar(this)) {
    // QTabWidget needs its tab bar set before the first page is added.
    setTabBar(fTabs);
}
