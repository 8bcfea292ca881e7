/*
 * Places and paints a window larger than its card, leaving 6 pixels all round for the shadow and
 * 11 more on the left for the arrow. PopupRightOf settles the window's position and fArrowY
 * together; ArrowTip and paintEvent rely on that value afterwards. CardRect uses the same insets
 * as the layout margins, so the body covers exactly the painted card.
 */
#include "uCalloutPopup.h"

#include "uPalette.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

TCalloutPopup::TCalloutPopup(QWidget* aParent) : QFrame(aParent, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(cShadow + cArrowLength, cShadow, cShadow, cShadow);
    fBody = new QFrame(this);
    fBody->setObjectName(QStringLiteral("coBody"));
    fBody->setStyleSheet(QStringLiteral("#coBody { background: transparent; }"));
    outer->addWidget(fBody);
}

QRect TCalloutPopup::CardRect() const {
    return rect().adjusted(cShadow + cArrowLength, cShadow, -cShadow, -cShadow);
}

QPoint TCalloutPopup::ArrowTip() const {
    return QPoint(CardRect().left() - cArrowLength, fArrowY);
}

void TCalloutPopup::PopupRightOf(const QRect& aAnchor) {
    adjustSize();
    const QPoint tip(aAnchor.right() + 1, aAnchor.center().y());
    // Puts the arrow as high as the rounded corner allows, 6 + 6 + 11 = 23 pixels below the
    // window's top: a tip at y 500 gives top 477.
    int top = tip.y() - cShadow - cRadius - cArrowWidth / 2;
    if (const QScreen* screen = QGuiApplication::screenAt(tip)) {
        const QRect room = screen->availableGeometry();
        top = std::clamp(top, room.top(), std::max(room.top(), room.bottom() + 1 - height()));
    }
    // The arrow stays on the straight part of the card's edge.
    const QRect card = rect().adjusted(0, cShadow, 0, -cShadow);
    const int low = card.top() + cRadius + cArrowWidth / 2;
    const int high = std::max(low, card.bottom() - cRadius - cArrowWidth / 2);
    // Taken from the final top, so the arrow still points at the anchor after the screen's edge
    // has shifted the window.
    fArrowY = std::clamp(tip.y() - top, low, high);
    // The tip lies 17 - 11 = 6 pixels, that is cShadow, inside the window's left edge.
    move(tip.x() - cShadow, top);
    show();
    raise();
    update();
}

void TCalloutPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = CardRect();
    QPainterPath shape;
    shape.addRoundedRect(card, cRadius, cRadius);
    QPainterPath arrow;
    arrow.moveTo(card.left() + 1, fArrowY - cArrowWidth / 2.0);
    arrow.lineTo(card.left() - cArrowLength, fArrowY);
    arrow.lineTo(card.left() + 1, fArrowY + cArrowWidth / 2.0);
    arrow.closeSubpath();
    shape = shape.united(arrow);
    // A soft shadow: the shape again, a little lower and wider each time, ever fainter.
    p.setPen(Qt::NoPen);
    // A stroke of width 2 * i reaches i pixels outward, so the passes overlap most close to the
    // card.
    for (int i = cShadow; i >= 1; --i) {
        p.setBrush(TPalette::CalloutShade);
        QPainterPathStroker stroker;
        stroker.setWidth(2.0 * i);
        stroker.setJoinStyle(Qt::RoundJoin);
        p.drawPath(stroker.createStroke(shape.translated(0, 2)).united(shape.translated(0, 2)));
    }
    p.setBrush(Qt::white);
    p.setPen(QPen(TPalette::Border, 1));
    p.drawPath(shape);
}
