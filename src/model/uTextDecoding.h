#pragma once

#include <QByteArray>
#include <QString>

// Text of data files that older versions of the program wrote in the Windows code page and
// newer ones write in UTF-8: a byte-order mark decides (UTF-8 or UTF-16); without one the
// bytes are UTF-8 when they are valid UTF-8, else Windows-1252 (Latin-1 where the system
// has no such codec).
QString DecodeTextBytes(const QByteArray& aBytes);
