/*
 * Multiplies a shape's own scale by one shared factor: 2.0 at 1.5 gives 3.0.
 */
#include "uGroupScaling.h"

float gUserScale = 1.0f;

void DoGetScale(double aShapeScale, double& aScaleValue) {
    aScaleValue = aShapeScale * gUserScale;
}
