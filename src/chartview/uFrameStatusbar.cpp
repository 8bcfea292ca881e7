/*
 * Shows a one-line message in a bar whose fades in and out drive a single opacity effect. SetMsg
 * sets the text and restarts the single-shot timer; the timeout goes through HideBar to the
 * fade-out, and the widget is hidden when that fade ends. A new text during the fade-out turns it
 * round from the opacity reached.
 */
#include "uFrameStatusbar.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

TFrameStatusbar::TFrameStatusbar(QWidget* aOwner) : QWidget(aOwner) {
    setObjectName(QStringLiteral("FrameStatusbar"));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(500, 40);
    lblInfoBox = new QLabel(this);
    lblInfoBox->setTextFormat(Qt::RichText);
    lblInfoBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(lblInfoBox);

    fOpacity = new QGraphicsOpacityEffect(this);
    // Both animations get their start value anew from the current opacity before they run, so this
    // 0 is where the first fade-in begins.
    fOpacity->setOpacity(0);
    setGraphicsEffect(fOpacity);
    ani_Show = new QPropertyAnimation(fOpacity, "opacity", this);
    ani_Show->setDuration(cFadeMs);
    ani_Show->setStartValue(0.0);
    ani_Show->setEndValue(1.0);
    ani_Hide = new QPropertyAnimation(fOpacity, "opacity", this);
    ani_Hide->setDuration(cFadeMs);
    ani_Hide->setStartValue(1.0);
    ani_Hide->setEndValue(0.0);
    connect(ani_Hide, &QPropertyAnimation::finished, this, [this] { ani_HideFinish(); });

    Timer = new QTimer(this);
    Timer->setInterval(cHideAfterMs);
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    hide();
}

QString TFrameStatusbar::Text() const {
    return lblInfoBox->text();
}

double TFrameStatusbar::Opacity() const {
    return fOpacity->opacity();
}

bool TFrameStatusbar::Showing() const {
    // A bar that is fading out is still visible to Qt; counting it as not showing makes SetMsg
    // bring it back through ShowBar.
    return isVisible() && ani_Hide->state() != QAbstractAnimation::Running;
}

void TFrameStatusbar::SetMsg(const QString& aText) {
    if (aText.isEmpty())
        return;
    lblInfoBox->setText(aText);
    if (Showing()) {
        Timer->start();
    } else {
        Timer->start();
        ShowBar();
    }
}

void TFrameStatusbar::ShowMsg(const QString& aTitle, const QString& aBody) {
    SetMsg(aTitle + aBody);
}

void TFrameStatusbar::SetPosition(int aX, int aY, int aW, int aH) {
    setGeometry(aX, aY, aW, aH);
}

void TFrameStatusbar::ShowBar() {
    // A fade stopped midway does not emit finished, so ani_HideFinish cannot hide the bar that is
    // about to show.
    ani_Hide->stop();
    show();
    raise();
    // A bar caught at 0.4 on its way out rises from 0.4 instead of dropping to 0 first.
    ani_Show->setStartValue(fOpacity->opacity());
    ani_Show->start();
}

void TFrameStatusbar::HideBar() {
    if (!isVisible())
        return;
    Timer->stop();
    fMarker = nullptr;
    ani_Show->stop();
    ani_Hide->setStartValue(fOpacity->opacity());
    ani_Hide->start();
}

void TFrameStatusbar::TimerTimer() {
    Timer->stop();
    HideBar();
}

void TFrameStatusbar::ani_HideFinish() {
    hide();
}

void TFrameStatusbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(cFill));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}
