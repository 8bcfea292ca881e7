#pragma once

// Pixel work of the marker icon editor, and the one way pictures from the user's files are
// read: a picture file can be made to claim any size, so its header is checked and the
// picture scaled down while it is decoded, before memory is spent on it.

#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>

using TAlphaColor = std::uint32_t; // 0xAARRGGBB

// Recolours in place. With aFromColor 0 every pixel whose value is not 0 (fully transparent
// black) takes aToColor; otherwise every pixel of exactly aFromColor does. The picture is
// worked on as non-premultiplied ARGB, so the values are the stored colours themselves.
void ChangeColor(QImage* aBitmap, TAlphaColor aFromColor, TAlphaColor aToColor);
// Every pixel that is not fully transparent black becomes opaque black: soft edges go hard.
void RemoveAntiAliassing(QImage* aBitmap);

// The bounds of the pixels whose alpha is not 0; the whole picture when there are none, and
// the empty rectangle for a picture without width or height.
QRect NonTransparentBounds(const QImage& aBitmap);
// aSource scaled to fit into aDest, proportions kept, centred.
QRectF FitRect(const QRectF& aSource, const QRectF& aDest);

// The largest side a picture from a user's file keeps; larger ones are scaled down to it.
constexpr int cMaxUserPictureSide = 2048;
// Files whose header claims more than this many pixels are refused before decoding.
constexpr std::int64_t cMaxUserPicturePixels = std::int64_t(30000) * 30000;
// Reads a picture file (by its content, any format Qt reads) into aImage as ARGB32: false,
// with aImage untouched, when it is no readable picture or is refused for its size.
bool LoadUserPicture(const QString& aFilename, QImage& aImage);
