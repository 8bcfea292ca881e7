#pragma once

#include <QString>

// The first aLength characters of aString, with " ..." appended when it was longer.
QString TrimLimit(const QString& aString, int aLength);
// Puts the text on the clipboard; false when there is no clipboard (no GUI application) or
// when called off the main thread, where the clipboard must not be touched.
bool StringCopyToClipboard(const QString& aText);
