#pragma once

// Opening a document of the local library: only an existing local ".pdf", ".html" or ".htm"
// file, handed to the desktop's viewer, never started as a program. Main thread only.

#include <QString>

bool IsLibraryDocumentFile(const QString& aFilename);
// False when the file is no library document or the desktop could not open it (logged).
bool OpenLibraryDocument(const QString& aFilename);
