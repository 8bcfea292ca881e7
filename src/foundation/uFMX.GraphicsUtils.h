#pragma once

#include <QFont>
#include <QImage>

// A grey copy of the picture (alpha kept): each pixel gets round(0.3 R + 0.59 G + 0.11 B),
// halves to even. A null picture gives a null picture.
QImage ConvertToGrayscale(const QImage& aSourceBitmap);

// aFont with its size times aFactor, in the unit its size is set in. A font sized in pixels (as
// the program's own font is) has no point size (-1): scaling that one would be refused and the
// font would keep its size. A pixel size stays at least 1.
QFont ScaledFont(const QFont& aFont, double aFactor);
