#pragma once

// The user's scale for map symbols: the factor by which every marker symbol is enlarged or
// shrunk. 1.0 until the map settings load; they keep it equal to their ScaleFactor. Read and
// written on the main thread only.
extern float gUserScale;

// The scale hook of the marker groups: aShapeScale is the shape's own scale; aScaleValue
// receives it times the user's scale.
void DoGetScale(double aShapeScale, double& aScaleValue);
