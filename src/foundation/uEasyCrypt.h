#pragma once

// A keyless byte shift that keeps values such as the route planners' API keys from
// standing in clear text in the main ini file. It hides, it does not protect: anything
// secret belongs in TDM_Encryption. Works on 8-bit strings; callers convert around it.

#include <QByteArray>

enum class encdec { _encode, _decode };

// The shift runs as a triangle wave between the bounds, starting at the start value. These
// values are part of every scrambled string ever stored and must never change.
constexpr int cEasyCryptStart = 7;
constexpr int cEasyCryptLower = 3;
constexpr int cEasyCryptUpper = 11;

QByteArray str_code(const QByteArray& aS, encdec aMode);
QByteArray Code(const QByteArray& aS);
QByteArray DeCode(const QByteArray& aS);
