#pragma once

// The widget half of the graphic utilities: a control's size with its outer margins (see
// ControlMargins in uControlUtils). Main thread only.

class QWidget;

// 0 for a hidden control; else its size plus its outer margins (see ControlMargins).
int _ControlWidth(const QWidget* control);
int _ControlHeight(const QWidget* control);
