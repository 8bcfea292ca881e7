#pragma once

// Pictures as Base64 text (kept inside settings, note collections, marker and layer
// definitions) and colours as hexadecimal text (marker styles).

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

using TAlphaColor = std::uint32_t; // 0xAARRGGBB

QString NormalizeBase64(const QString& aS);
// "$" and eight upper-case hexadecimal digits.
QString AlphaColorToHex(TAlphaColor aColor);
// Reads "$AARRGGBB" (or "0x…") as hexadecimal and plain digits as decimal; aDefault for an
// empty or bad text or one that does not fit 32 bits.
TAlphaColor HexToAlphaColor(const QString& aValue, TAlphaColor aDefault);

// PNG as Base64 in one line; empty for null or a picture that cannot be saved.
QString FMXBitmapToBase64(const QImage* aBmp);
// Loads the decoded picture into aBitmap (nothing when either is missing); raises
// EQuillError for text that is not Base64 or bytes that are no picture.
void FMXBitmapFromBase64(const QString& aBase64, QImage* aBitmap);
// A new picture; null for an empty text or when decoding or loading fails.
std::unique_ptr<QImage> FMXBitmapFromBase64(const QString& aBase64);

// The stored form: "EMPTY_BITMAP" for a picture without pixels, else PNG as Base64 in lines
// of 76 characters separated by CR LF; empty for null or when saving fails.
QString FMXBitmapToBase64Enc(const QImage* aBmp);
bool TryFMXBitmapToBase64Enc(const QImage* aBmp, QString& aBase64, const QString& aDefault);
// Anything unreadable leaves aBitmap as a 0 x 0 picture; never raises.
void FMXBitmapFromBase64Enc(const QString& aBase64, QImage* aBitmap);
bool TryFMXBitmapFromBase64Enc(const QString& aBase64, QImage* aDest, const QImage* aDefault);
