#pragma once

// Tolerant conversions of texts from marker settings, map shapes and planner replies: an
// empty or bad text gives the default instead of an error.

#include <QString>
#include <QUuid>

#include <cstdint>

// "True"/"False" in any letter case, or a number (true when not 0).
bool Str2Bool(const QString& aValue, bool aDefault);
bool Str2Bool(const QString& aValue);
// A 32-bit signed decimal with an optional sign, or hexadecimal with "$" or "0x".
std::int32_t Str2Int(const QString& aValue, std::int32_t aDefault);
std::int32_t Str2Int(const QString& aValue);
// Str2Int reduced to its low 8 bits (300 gives 44, −1 gives 255); so is the default.
std::uint8_t Str2Byte(const QString& aValue, std::int32_t aDefault);
// Either "," or "." as decimal separator; no thousand separators.
double Str2Double(const QString& aValue, double aDefault);
// The braced 38-character GUID text.
QUuid Str2GUID(const QString& aValue, const QUuid& aDefault);
// True when aValue converts as in Str2Int.
bool ValidInt(const QString& aValue);

// The integer conversion behind Str2Int: leading blanks allowed; hexadecimal values up to
// 32 bits wrap into the signed range as the stored masks expect ("$FFFFFFFF" is −1).
bool TryStrToInt(const QString& aText, std::int32_t& aValue);
