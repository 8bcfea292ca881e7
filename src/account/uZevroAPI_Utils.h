#pragma once

// Text, JSON and archive helpers of the cloud account client and its route records.

#include "uDateTime.h"

#include <QString>
#include <QUuid>

// A text of exactly 36 characters that does not start with "{" gets braces; every other text
// comes back as it is.
QString EnsureBracesForGUID(const QString& aText);

// The text between the first aStartTag and the next aEndTag after it (case-sensitive). An empty
// aStartTag starts at the beginning; a missing aStartTag gives an empty text; an empty or
// missing aEndTag runs to the end.
QString GetTagValue(const QString& aInputSt, const QString& aStartTag, const QString& aEndTag);

// The largest archive entry ReadTextFileFromZip reads into memory.
inline constexpr qint64 cMaxZipTextEntryBytes = 64LL * 1024 * 1024;

// One entry of a ZIP archive as UTF-8 text, its lines each ended by CR LF: the entry named
// aFileNameInZip, or the first one when that is empty or not found. Empty when the archive does
// not exist; raises EQuillError for a damaged archive or an entry above cMaxZipTextEntryBytes.
QString ReadTextFileFromZip(const QString& aZipFileName, const QString& aFileNameInZip = QString());

// A JSON string's inside: backslash, quote and every control character escaped, so any text
// gives valid JSON; other characters stay as they are.
QString EscapeJSONString(const QString& aValue);
// The same, with every character outside printable ASCII also written as a \u escape.
QString EscapeJSONStringASCII(const QString& aValue);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case; the empty GUID is all zeros.
QString GUIDToBracedText(const QUuid& aValue);
// The same without braces (36 characters).
QString GUIDToPlainText(const QUuid& aValue);
// A braced GUID text (braces added to a 36-character text first); the empty GUID when it
// does not parse.
QUuid GUIDFromText(const QString& aText);

// Seconds since 1970-01-01 00:00 UTC of a UTC time, and back.
qint64 DateTimeToUnixSeconds(TDateTime aUTC);
TDateTime UnixSecondsToDateTime(qint64 aSeconds);
// A decimal text with "." as separator, rounded to whole seconds (halves away from zero);
// false when the text is no such number.
bool TryUnixSecondsFromText(const QString& aText, TDateTime& aUTC);
