/*
 * Keeps state on the widgets themselves in dynamic properties: margins on the control, a running
 * slide on its stack. GotoTabAsync either switches pages at once or starts a 250 ms slide; the
 * stack's current page then changes only when the slide finishes, just before the caller's
 * function runs. ShowPopupAt picks a screen and leaves the arithmetic to FitIntoArea.
 */
#include "uControlUtils.h"

#include "uFormat.h"
#include "uLogging.h"

#include <QGuiApplication>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStackedWidget>
#include <QVariant>

#include <algorithm>

namespace {

const char* const cMarginsProperty = "qfmxMargins";
const char* const cSlideProperty = "qfmxSlide";
constexpr int cSlideMs = 250;

// At the end of a slide this runs inside a Qt slot, which an exception must not leave.
void RunFinish(const std::function<void()>& aOnFinish) {
    if (!aOnFinish)
        return;
    try {
        aOnFinish();
    } catch (const std::exception& e) {
        LogException(Format(QStringLiteral("GotoTabAsync: %s"), {QString::fromUtf8(e.what())}));
    }
}

// Null when no slide runs, as the property is then unset or cleared.
QParallelAnimationGroup* RunningSlide(QStackedWidget* aStack) {
    return qobject_cast<QParallelAnimationGroup*>(aStack->property(cSlideProperty).value<QObject*>());
}

} // namespace

QMargins ControlMargins(const QWidget* aControl) {
    if (!aControl)
        return {};
    const QVariant value = aControl->property(cMarginsProperty);
    return value.canConvert<QMargins>() ? value.value<QMargins>() : QMargins();
}

void SetControlMargins(QWidget* aControl, const QMargins& aMargins) {
    if (aControl)
        aControl->setProperty(cMarginsProperty, QVariant::fromValue(aMargins));
}

int ControlHeight(const QWidget* aControl) {
    if (!aControl || aControl->isHidden())
        return 0;
    const QMargins m = ControlMargins(aControl);
    return aControl->height() + m.top() + m.bottom();
}

void GotoTabAsync(QWidget* aTab, const std::function<void()>& aOnFinish) {
    auto* stack = aTab ? qobject_cast<QStackedWidget*>(aTab->parentWidget()) : nullptr;
    if (!stack || stack->indexOf(aTab) < 0) {
        RunFinish(aOnFinish);
        return;
    }
    QWidget* current = stack->currentWidget();
    if (!current || current == aTab) {
        if (!current)
            stack->setCurrentWidget(aTab);
        RunFinish(aOnFinish);
        return;
    }
    // Jumping to the end emits finished at once, so the lambda below runs here for the earlier
    // call: its page becomes current and its function is called. That is why current is read again
    // and compared with aTab once more.
    if (auto* running = RunningSlide(stack))
        running->setCurrentTime(running->totalDuration()); // ends it, with its own switch
    current = stack->currentWidget();
    if (!stack->isVisible() || current == aTab) {
        stack->setCurrentWidget(aTab);
        RunFinish(aOnFinish);
        return;
    }

    const int width = stack->width();
    // With a width of 800, a later page comes in from x 800 while the old one leaves to -800; an
    // earlier page mirrors this.
    const int direction = stack->indexOf(aTab) < stack->indexOf(current) ? -1 : 1;
    // The stack lays out only its current page, so the incoming one needs its size set here.
    aTab->setGeometry(direction * width, 0, width, stack->height());
    aTab->show();
    aTab->raise();

    auto* group = new QParallelAnimationGroup(stack);
    auto* in = new QPropertyAnimation(aTab, "pos", group);
    in->setDuration(cSlideMs);
    in->setStartValue(QPoint(direction * width, 0));
    in->setEndValue(QPoint(0, 0));
    auto* out = new QPropertyAnimation(current, "pos", group);
    out->setDuration(cSlideMs);
    out->setStartValue(QPoint(0, 0));
    out->setEndValue(QPoint(-direction * width, 0));
    group->addAnimation(in);
    group->addAnimation(out);
    stack->setProperty(cSlideProperty, QVariant::fromValue<QObject*>(group));

    // Either page may be deleted during the slide, so the lambda checks each before use.
    QPointer<QWidget> tab(aTab), old(current);
    QPointer<QStackedWidget> stackGuard(stack);
    QObject::connect(group, &QAbstractAnimation::finished, stack, [=] {
        if (stackGuard)
            stackGuard->setProperty(cSlideProperty, QVariant());
        // Slid out of view, the old page must be back in place for its next turn.
        if (old)
            old->move(0, 0);
        if (tab && stackGuard) {
            tab->move(0, 0);
            stackGuard->setCurrentWidget(tab);
        }
        // Deferred because the group is still emitting its signal. aOnFinish comes last, with the
        // property cleared and the page switched, so it can start another slide.
        group->deleteLater();
        RunFinish(aOnFinish);
    });
    group->start();
}

// QRect::right() is the last pixel inside, hence the + 1: in an area 1920 wide from x 0, a pop-up
// 300 wide wanted at 1800 moves to 1919 + 1 - 300 = 1620.
QPoint FitIntoArea(const QPoint& aWanted, const QSize& aSize, const QRect& aWorkArea) {
    if (!aWorkArea.isValid())
        return aWanted;
    // The right and bottom edges first, so that a pop-up too large for the area keeps its
    // top-left corner (and with it its title or first entries) on the screen.
    const int x = std::max(aWorkArea.left(), std::min(aWanted.x(), aWorkArea.right() + 1 - aSize.width()));
    const int y = std::max(aWorkArea.top(), std::min(aWanted.y(), aWorkArea.bottom() + 1 - aSize.height()));
    return {x, y};
}

void ShowPopupAt(QWidget* aPopup, const QPoint& aWanted, const QWidget* aAnchor) {
    if (!aPopup)
        return;
    QScreen* screen = aAnchor ? aAnchor->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::screenAt(aWanted);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    aPopup->move(screen ? FitIntoArea(aWanted, aPopup->size(), screen->availableGeometry()) : aWanted);
    aPopup->show();
    // Shown, its layout may have made it larger than the size it was fitted with.
    if (screen && !screen->availableGeometry().contains(aPopup->frameGeometry()))
        aPopup->move(FitIntoArea(aWanted, aPopup->frameGeometry().size(), screen->availableGeometry()));
}
