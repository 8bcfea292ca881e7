/*
 * Paints a rectangle, circle or line as a widget and turns a left press and release on it into a
 * call of OnClick. The setters store the look, and paintEvent reads it at the next repaint. Shapes
 * can be stacked as children of one another: one without hit test passes the mouse on to what lies
 * below, and an aligned one follows its parent's size.
 */
#include "uPickerShapes.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TShape::TShape(QWidget* aParent, TKind aKind) : QWidget(aParent), fKind(aKind) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void TShape::SetFill(const QColor& aColor) {
    fFill = aColor;
    // Only schedules a repaint, so several setters called in a row are normally painted once.
    update();
}

void TShape::SetStroke(const QColor& aColor, double aThickness) {
    fStroke = aColor;
    fThickness = aThickness;
    update();
}

void TShape::SetCornerRadius(double aValue) {
    fRadius = aValue;
    update();
}

void TShape::SetLineType(TLineType aValue, bool aTurned90) {
    fLineType = aValue;
    fTurned = aTurned90;
    update();
}

void TShape::SetHitTest(bool aValue) {
    setAttribute(Qt::WA_TransparentForMouseEvents, !aValue);
}

void TShape::AlignToParentContents() {
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    // A child is not told when its parent changes size, so the shape listens to the parent's
    // events.
    parentWidget()->installEventFilter(this);
}

bool TShape::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == parentWidget() && aEvent->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(aWatched, aEvent);
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QPen pen(Qt::NoPen);
    // Without a valid colour or a thickness above 0 the pen stays NoPen and no outline is drawn.
    if (fStroke.isValid() && fThickness > 0)
        pen = QPen(fStroke, fThickness);
    if (fKind == TKind::skLine) {
        painter.setPen(pen);
        switch (fLineType) {
        case TLineType::ltTop:
            // Runs through the middle of the box: in one 2 pixels high it lies at y = 1, and a
            // stroke of 2 fills the box exactly.
            painter.drawLine(QPointF(0, area.height() / 2), QPointF(area.width(), area.height() / 2));
            break;
        case TLineType::ltLeft:
            painter.drawLine(QPointF(area.width() / 2, 0), QPointF(area.width() / 2, area.height()));
            break;
        case TLineType::ltDiagonal:
            if (fTurned)
                painter.drawLine(area.topRight(), area.bottomLeft());
            else
                painter.drawLine(area.topLeft(), area.bottomRight());
            break;
        }
        return;
    }
    // The stroke lies inside the shape's bounds, as the drawing's shapes put it.
    const double inset = pen.style() == Qt::NoPen ? 0 : fThickness / 2;
    // A pen is centred on its outline, so a stroke of 3 needs 1.5 on each side to avoid being cut
    // off at the widget's edge.
    const QRectF inner = area.adjusted(inset, inset, -inset, -inset);
    painter.setPen(pen);
    painter.setBrush(fFill.isValid() ? QBrush(fFill) : QBrush(Qt::NoBrush));
    if (fKind == TKind::skCircle)
        painter.drawEllipse(inner);
    else if (fRadius > 0)
        painter.drawRoundedRect(inner, fRadius, fRadius);
    else
        painter.drawRect(inner);
}

void TShape::mousePressEvent(QMouseEvent* aEvent) {
    // Pressing any other button clears the flag, so its release cannot count as a click.
    fPressed = aEvent->button() == Qt::LeftButton;
    aEvent->accept();
}

void TShape::mouseReleaseEvent(QMouseEvent* aEvent) {
    // Dragging off the shape before letting go cancels the click.
    const bool click = fPressed && aEvent->button() == Qt::LeftButton && rect().contains(aEvent->pos());
    fPressed = false;
    aEvent->accept();
    // Comes last, after the state is reset, because the handler may hide this shape or mark it for
    // deletion.
    if (click && OnClick)
        OnClick(this);
}
