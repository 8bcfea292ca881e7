/*
 * Adds a control's left and right outer margins to its width; null counts as 0.
 */
#include "uFMX.GraphicUtilities_Controls.h"

#include "uControlUtils.h"

#include <QWidget>

int ControlWidth(const QWidget* aControl) {
    if (!aControl || aControl->isHidden())
        return 0;
    const QMargins m = ControlMargins(aControl);
    return aControl->width() + m.left() + m.right();
}
