#pragma once

// Sizes of controls with their outer margins, and switching the page of a stacked tab
// control with a slide. Main thread only.

#include <QMargins>
#include <QPoint>
#include <QRect>

#include <functional>

class QWidget;
class QScreen;

// A control's outer margins: the space its parent keeps around it. Qt widgets have no such
// property of their own, so it lives in the dynamic property "qfmxMargins" (a QMargins).
QMargins ControlMargins(const QWidget* aControl);
void SetControlMargins(QWidget* aControl, const QMargins& aMargins);

// 0 for null or a control that is hidden; else height + top margin + bottom margin.
int ControlHeight(const QWidget* aControl);

// Makes aTab the current page of its parent QStackedWidget. When that widget is on screen
// and shows another page, the pages slide (backwards when aTab comes before the current
// page) and aOnFinish runs when the slide has ended; otherwise the switch is immediate and
// so is aOnFinish. An exception from aOnFinish is logged, never passed on.
void GotoTabAsync(QWidget* aTab, const std::function<void()>& aOnFinish = nullptr);

// The top-left corner at which a pop-up of aSize, wanted at aWanted (global coordinates),
// lies wholly inside aWorkArea: moved in as little as it takes; a pop-up larger than the work
// area keeps its top-left corner in it.
QPoint FitIntoArea(const QPoint& aWanted, const QSize& aSize, const QRect& aWorkArea);
// Moves aPopup to aWanted, kept inside the work area (the screen less its panels) of the
// screen that shows aAnchor, and shows it. Every pop-up of the program opens through here,
// so none opens half off the screen.
void ShowPopupAt(QWidget* aPopup, const QPoint& aWanted, const QWidget* aAnchor);
