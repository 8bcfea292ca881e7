/*
 * Paints the board and its light from a handful of fields; the setters store a value and ask for a
 * repaint. While flashing is on, a timer calls FlashTimerTick once a second to turn the light on
 * or off. SetBoardActive passes each change of state on to SetLightFlashing, which starts or stops
 * that timer.
 */
#include "uBlueBoardControl.h"

#include "uPalette.h"

#include <QPainter>
#include <QPainterPath>

TBlueBoardControl::TBlueBoardControl(QWidget* AOwner) : QWidget(AOwner) {
    resize(60, 70);
    setToolTip(QString());
    FFlashTimer.setInterval(1000);
    connect(&FFlashTimer, &QTimer::timeout, this, [this] { FlashTimerTick(); });
}

TBlueBoardControl::~TBlueBoardControl() {
    FFlashTimer.stop();
}

void TBlueBoardControl::SetBorderColor(TAlphaColor aValue) {
    fBorderColor = aValue;
    update();
}

void TBlueBoardControl::SetCornerRadius(float aValue) {
    fCornerRadius = aValue;
    update();
}

void TBlueBoardControl::SetFillColor(TAlphaColor aValue) {
    fFillColor = aValue;
    update();
}

void TBlueBoardControl::SetInactiveFillColor(TAlphaColor aValue) {
    fInactiveFillColor = aValue;
    update();
}

void TBlueBoardControl::SetLightColor(TAlphaColor aValue) {
    fLightColor = aValue;
    update();
}

void TBlueBoardControl::SetLightRadius(float aValue) {
    fLightRadius = aValue;
    update();
}

void TBlueBoardControl::SetBoardActive(bool aValue) {
    if (aValue == fBoardActive)
        return;
    SetLightFlashing(aValue);
    fBoardActive = aValue;
    update();
}

void TBlueBoardControl::SetLightVisible(bool aValue) {
    fLightVisible = aValue;
    update();
}

void TBlueBoardControl::SetLightFlashing(bool aValue) {
    // Starting a running QTimer begins its interval anew, so repeated calls less than a second
    // apart would keep the tick from coming. This return prevents that.
    if (aValue == fLightFlashing)
        return;
    fLightFlashing = aValue;
    if (aValue)
        FFlashTimer.start();
    else
        FFlashTimer.stop();
    update();
}

void TBlueBoardControl::FlashTimerTick() {
    FFlashState = !FFlashState;
    update();
}

void TBlueBoardControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    // At 60 by 70 the square starts at y = 10 and, with 4 taken off each side, runs from (4, 14)
    // to (56, 66). A light of radius 5 then takes x 25 to 35 and y 0 to 10, above the board.
    const QRectF board = QRectF(0, h - w, w, w).adjusted(4, 4, -4, -4);
    QPainterPath path;
    path.addRoundedRect(board, fCornerRadius, fCornerRadius);
    p.fillPath(path, QColor::fromRgba(fBoardActive ? fFillColor : fInactiveFillColor));
    p.setPen(QPen(QColor::fromRgba(fBorderColor), 2));
    p.drawPath(path);
    // A light that does not flash ignores FFlashState, which may have been left at false when the
    // timer stopped.
    if (fLightVisible && (!fLightFlashing || FFlashState)) {
        const QRectF light(w / 2 - fLightRadius, 0, 2 * fLightRadius, 2 * fLightRadius);
        p.setBrush(QColor::fromRgba(fBoardActive ? fLightColor : fInactiveFillColor));
        p.setPen(QPen(TPalette::BoardLine, 1));
        p.drawEllipse(light);
    }
}
