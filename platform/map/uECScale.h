#pragma once

// The legend of a scale bar: the longest round distance (1, 2 or 5 times a power of ten) whose
// bar fits in a maximum width, its width in pixels and its text ("500 m", "1 km", "0.5 nm").

#include "uECMapTypes.h"

#include <QString>

struct TScaleLegend {
    int Width = 0; // pixels
    QString Text;
};

// Metres one map pixel covers at a latitude and zoom level (Web Mercator).
double MetresPerPixel(double aLatitude, double aZoom);
TScaleLegend ComputeScaleLegend(double aMetresPerPixel, TMeasureSystem aSystem, int aMaxWidth = 100);
