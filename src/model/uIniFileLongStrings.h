#pragma once

// Single values read from or written to an ini file by its name, for values that may be very
// long. They work on the file itself: a caller that shares an open ini file object for the
// same file reads and writes through that object instead, or that object's next save would
// overwrite what was written here.

#include <QString>

// Values of up to 1,048,574 characters are returned whole; a longer one raises EQuillError
// "INI value too large (>1048576 chars) for [section]\key in file". A missing key or file
// gives ADefault.
QString ReadIniStringLong(const QString& aFilename, const QString& aSection, const QString& aKey,
                          const QString& ADefault);
// Writes the value (replacing the file atomically); raises EQuillError "Failed to write
// [section]\key to file (WinAPI error n)" with the system's error code when it cannot.
void WriteIniStringLong(const QString& aFilename, const QString& aSection, const QString& aKey,
                        const QString& AValue);
