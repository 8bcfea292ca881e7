/*
 * Builds the status bar button from a text label, a small lamp and a rectangle it paints itself.
 * SetGroupVisible swaps two colours between fill and lamp, so the lamp contrasts with the button
 * in either state. The registry callbacks for added, updated and departing targets flash the lamp,
 * while lifespan and delete-all notices are ignored.
 */
#include "uAISRectangle.h"

#include "uFMXLEDIndicator.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

TAISRectangle::TAISRectangle(QWidget* aOwner) : QWidget(aOwner) {
    setObjectName(QStringLiteral("rectAIS"));
    resize(40, 22);
    lblAIS = new QLabel(QStringLiteral("AIS"), this);
    lblAIS->setAlignment(Qt::AlignCenter);
    // The label fills the whole button, so it lets the mouse through to this widget.
    lblAIS->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblAIS);
    // Placed by hand outside the layout and created after the label, so it lies on top.
    circleAIS = new TFMXLEDIndicator(this);
    circleAIS->setGeometry(2, 2, 4, 4);
}

void TAISRectangle::SetGroupVisible(bool aValue) {
    if (aValue == fGroupVisible)
        return;
    fGroupVisible = aValue;
    SetFillColor(aValue ? fGroupVisible_Color : fGroupInVisible_Color);
    circleAIS->SetFillColor(aValue ? fGroupInVisible_Color : fGroupVisible_Color);
}

void TAISRectangle::SetFillColor(const QColor& aValue) {
    fFill = aValue;
    update();
}

void TAISRectangle::SetStrokeColor(const QColor& aValue) {
    fStroke = aValue;
    update();
}

void TAISRectangle::DoBeforeTargetDelete(TObject*, TAISTarget*) {
    circleAIS->Flash();
}

void TAISRectangle::DoTargetAdded(TObject*, TAISTarget*) {
    circleAIS->Flash();
}

void TAISRectangle::DoTargetUpdated(TObject*, TAISTarget*) {
    circleAIS->Flash();
}

void TAISRectangle::DoTargetLifespan(TObject*, TAISTarget*) {}

void TAISRectangle::DoDeleteAllTargets() {}

void TAISRectangle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(fStroke, 1));
    painter.setBrush(fFill);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void TAISRectangle::mouseReleaseEvent(QMouseEvent* aEvent) {
    // Dragging off the button before letting go cancels the click.
    if (aEvent->button() == Qt::LeftButton && rect().contains(aEvent->position().toPoint()) && OnClick)
        OnClick();
    QWidget::mouseReleaseEvent(aEvent);
}
