/*
 * Paints a filled ellipse that Flash shows and a single-shot timer hides again; a repeated Flash
 * restarts the timer.
 */
#include "uFMXLEDIndicator.h"

#include <QPainter>

TFMXLEDIndicator::TFMXLEDIndicator(QWidget* aOwner) : QWidget(aOwner) {
    // Clicks go to the widget beneath, so the lamp can lie over a control without blocking it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    fTimer.setInterval(cFlashMs);
    fTimer.setSingleShot(true);
    connect(&fTimer, &QTimer::timeout, this, [this] {
        fTimer.stop();
        hide();
    });
    hide();
}

void TFMXLEDIndicator::Flash() {
    show();
    fTimer.start(); // a flash during a flash keeps the lamp on for another 100 ms
}

void TFMXLEDIndicator::SetFillColor(const QColor& aColor) {
    fFill = aColor;
    update();
}

void TFMXLEDIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fFill);
    painter.drawEllipse(rect());
}
