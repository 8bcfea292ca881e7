#pragma once

// The names of the files of one area. An area's database name comes from the catalogue file,
// which is outside input (it holds what the server once said), so it is checked whole before
// it becomes a path: a name that could reach outside the areas folder, or onto a file that is
// not this area's own, is refused for that area.

#include <QString>

// The download's temporary file is the database name with this added; the resumable part
// file adds HTTPCLIENT_PART_EXT to that.
inline const QString AREA_DOWNLOAD_TEMP_EXT = QStringLiteral(".dowlooad");
inline const QString HTTPCLIENT_PART_EXT = QStringLiteral(".parts");

// Empty when aName may be an area's database file in its folder; otherwise why it may not:
// an empty name, "." or "..", NUL, a path separator, a drive or stream prefix (":"), a
// leading "." or "-", a trailing dot or blank, a name of a temporary download file, the
// catalogue file's own name (aCatalogFilename, without folder), or any character outside
// letters, digits, blank and "_-.()+,".
QString AreaFilenameError(const QString& aName, const QString& aCatalogFilename);
