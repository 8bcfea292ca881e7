#pragma once

#include <QString>

// Puts the text on the clipboard; nothing without a GUI application.
void CopyToClipboard(const QString& aText);
