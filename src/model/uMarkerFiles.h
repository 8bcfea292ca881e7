#pragma once

// Recognising marker layer files and overlay files and reading single header values of a
// marker layer file without loading its markers. The layer list and the overlays of the
// settings tree list their folders with these; the marker layers use them too.

#include "uLanguageUtils.h"

#include <QString>
#include <QStringList>

// False for a missing file; otherwise whether the file's first line, trimmed, contains
// aIdentifier (letter case respected). Read errors give false.
bool FileStartsWithID(const QString& aFilename, const QString& aIdentifier);
bool IsMarkerFile(const QString& aFilename);  // first line contains "Markers"
bool IsOverlayFile(const QString& aFilename); // first line contains "[Overlay]"

// The value of the first line whose name (before the first "=") equals aKey, letter case
// ignored; empty for a file that is no marker file, a missing key or a read error.
QString GetMarkerValue(const QString& aFilename, const QString& aKey);
QString GetGroupType(const QString& aFilename); // the "GroupType" keyword
// The layer's display name: its "Caption" for aLanguage, else the Dutch caption of its
// "GroupType" ("Onbekend" for a missing or unknown keyword).
QString GetGroupName(const QString& aFilename, TLanguage aLanguage);

// Scans the whole file (read as UTF-8) for the first line that, trimmed and lower-cased,
// starts with the lower-cased aProperty and has an "="; aValue is the trimmed text after it.
// False with an empty message for a file that is no marker file or lacks the key; false with
// "<error class>: <message>" when reading fails.
bool TryGetPropertyFromFile(const QString& aFilename, const QString& aProperty, QString& aValue,
                            QString& aErrorMessage);
// "InitialVisible": "true"/"-1" give true, "false"/"0" false (any case); another text gives
// false with the message "Invalid InitialVisible value: "<value>"". aValue is false whenever
// the result is.
bool TryGetInitialVisible(const QString& aFilename, bool& aValue, QString& aErrorMessage);

// Full names of the "*.txt" files directly in aPath (with or without a trailing delimiter)
// that are marker layer files or overlay files, sorted by name so every listing of a folder
// comes out the same.
QStringList MarkerFilesInDir(const QString& aPath);
QStringList OverlayFilesInDir(const QString& aPath);
