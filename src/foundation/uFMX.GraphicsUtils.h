#pragma once

#include <QImage>

// A grey copy of the picture (alpha kept): each pixel gets round(0.3 R + 0.59 G + 0.11 B),
// halves to even. A null picture gives a null picture.
QImage ConvertToGrayscale(const QImage& aSourceBitmap);
