#include "uFMX.GraphicUtilities_Controls.h"

#include "uControlUtils.h"

#include <QWidget>

int _ControlWidth(const QWidget* control) {
    if (!control || control->isHidden())
        return 0;
    const QMargins m = ControlMargins(control);
    return control->width() + m.left() + m.right();
}

int _ControlHeight(const QWidget* control) {
    return ControlHeight(control);
}
