#pragma once

#include <QString>
#include <QStringList>

// True when the file exists and its first stored string is "Notes" (the oldest note
// collection files) or "#ver#" (every later one); false otherwise, also when reading fails.
bool IsNotesFile(const QString& aFileName);
// The full names of the ".nte" files directly in aPath that IsNotesFile accepts, sorted by
// name so every listing of a folder comes out the same.
QStringList NoteFilesInDir(const QString& aPath);
