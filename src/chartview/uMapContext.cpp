/*
 * Climbs from the map to its ancestor directly under the floating area, or null.
 */
#include "uMapContext.h"

#include "uECNativeMap.h"
#include "uFloatingFrames.h"

QWidget* TMapContext::Chart() const {
    QWidget* area = FloatingFrames.Area();
    QWidget* chart = &Map;
    while (chart && chart->parentWidget() != area)
        chart = chart->parentWidget();
    return chart;
}
