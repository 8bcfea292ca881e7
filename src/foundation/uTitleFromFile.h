#pragma once

#include <QString>

// The title shown for a document of the library: the HTML title of .html/.htm files, else
// the file name without folder and extension.
QString GetTitleFromFile(const QString& aFileName);
bool TryGetHtmlTitle(const QString& aFileName, QString& aTitle);
