#pragma once

// The widget half of the graphic utilities: a control's width with its outer margins (see
// ControlMargins in uControlUtils, which also gives ControlHeight). Main thread only.

class QWidget;

// 0 for a hidden control; else its width plus its left and right outer margins.
int ControlWidth(const QWidget* aControl);
