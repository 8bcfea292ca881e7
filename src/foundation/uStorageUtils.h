#pragma once

// Reading the version header with which versioned files and records begin: the string
// "#ver#" and a 32-bit version number. Whatever lacks the header is version 0.

#include "uStreamUtils.h"

#include <QString>

inline const QString cVersionIdentifier = QStringLiteral("#ver#");

// The version at the current position, or 0 when no header stands there (also for an empty
// or damaged stream); never raises. The position is not restored: a caller that accepts
// version 0 repositions the stream before reading the content.
std::int32_t GetStreamVersion(TStream& aStream);
// -1 when the file does not exist; raises EStreamError when it exists but cannot be opened.
std::int32_t GetFileVersion(const QString& aFile);
