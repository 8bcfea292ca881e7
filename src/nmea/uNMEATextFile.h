#pragma once

// Reading and writing the small JSON files of the boat-data engine.

#include <QByteArray>
#include <QString>

// The text of aBytes: a byte-order mark decides the encoding (UTF-8, UTF-16 LE/BE);
// without one UTF-8, or Latin-1 when the bytes are not valid UTF-8 (files written by
// older programs in the system's 8-bit code page).
QString DecodeTextWithBOM(const QByteArray& aBytes);

// Reads a whole file as text; raises EQuillError with the system's reason when it cannot.
QString ReadTextFile(const QString& aFileName);

// Writes aText as UTF-8 without byte-order mark, replacing the file only once the whole
// text is written; raises EQuillError when it cannot.
void WriteTextFile(const QString& aFileName, const QString& aText);
