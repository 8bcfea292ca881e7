#include "uGroupScaling.h"

float gUserScale = 1.0f;

void _DoGetScale(double aShapeScale, double& ScaleValue) {
    ScaleValue = aShapeScale * gUserScale;
}
