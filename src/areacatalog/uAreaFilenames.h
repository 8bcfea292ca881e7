#pragma once

// The names of the files of one area. An area's database name comes from the catalogue file,
// which is outside input (it holds what the server once said), so it is checked whole before
// it becomes a path: a name that could reach outside the areas folder, or onto a file that is
// not this area's own, is refused for that area.

#include <QString>

#include <cstdint>

// The download's temporary file is the database name with this added; the resumable part
// file adds HTTPCLIENT_PART_EXT to that.
inline const QString AREA_DOWNLOAD_TEMP_EXT = QStringLiteral(".dowlooad");
inline const QString HTTPCLIENT_PART_EXT = QStringLiteral(".parts");

// Empty when aName may be an area's database file in its folder; otherwise why it may not:
// an empty name, "." or "..", NUL, a path separator, a drive or stream prefix (":"), a
// leading "." or "-", a trailing dot or blank, a name of a temporary download file, the
// catalogue file's own name (aCatalogFilename, without folder), more than 255 bytes of UTF-8
// (no file system here takes longer names), or any character outside letters, digits, blank
// and "_-.()+,".
QString AreaFilenameError(const QString& aName, const QString& aCatalogFilename);

inline constexpr int cMaxAreaFilenameBytes = 255;

// The database name an area of id aID gets for the name the server gave it: that name when it
// passes AreaFilenameError; "area-<id>" with the name's extension when its only fault is a
// character outside the allowed ones (a server may well name an area "Zeeländ ✓"); empty when
// it is refused for anything else.
QString AreaFilenameFromServerName(std::int32_t aID, const QString& aName, const QString& aCatalogFilename);
