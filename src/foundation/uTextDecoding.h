#pragma once

#include <QByteArray>
#include <QString>

// Text of data files that older versions of the program wrote in the Windows code page and
// newer ones write in UTF-8: a byte-order mark decides (UTF-8 or UTF-16); without one the
// bytes are UTF-8 when they are valid UTF-8, else Windows-1252 (Latin-1 where the system
// has no such codec).
QString DecodeTextBytes(const QByteArray& aBytes);

// The same for 8-bit text that never carries a UTF-16 byte-order mark (a track's log, for
// one): UTF-8 when valid, else Windows-1252, else Latin-1. A UTF-8 byte-order mark is skipped.
QString DecodeEightBitText(const QByteArray& aBytes);
