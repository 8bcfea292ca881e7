#pragma once

// Turns a published AIS value into a log entry of the AIS log viewer: the transport and the
// message type come from the value key ("ais_<type>_vdm" / "ais_<type>_vdo", any case), the
// texts from the raw fields of the decoded record. Runs on whatever thread publishes; it reads
// the process-wide format settings for the time separator and the decimal separator.

#include "uAISLogTypes.h"
#include "uRWOValue.h"

#include <QString>

// False for a key that ends neither in "_vdm" nor in "_vdo".
bool AISLogTransportFromFieldName(const QString& aFieldName, TAISTransportKind& aKind);
// False when the key does not start with "ais_" followed by a number and a "_".
bool AISLogMessageTypeFromFieldName(const QString& aFieldName, std::int32_t& aMessageType);

// True when aItem holds a complete entry. A key of a type the log does not record, or a value
// that is not the record of its key's type, gives false and an empty aItem.
bool TryDecodeAISMessage(const QString& aFieldName, std::int32_t aSourceID, const TValue& aValue,
                         TDateTime aUTCDateTime, TAISLogItemData& aItem);

// A text field of a record: up to its first NUL (or the whole array when it has none),
// trailing "@" fill removed, then leading and trailing blanks.
QString AISLogCleanupString(const char* aChars, std::size_t aSize);
template <std::size_t N> QString AISLogCleanupString(const char (&aChars)[N]) {
    return AISLogCleanupString(aChars, N);
}

// The 4-bit regional field of a class A report as older receivers send it: the two bits of the
// special manoeuvre indicator followed by the two high bits of the spare field. 8 is the blue
// sign set, 4 the blue sign not set.
int AISLogRegional(std::int16_t aManoeuvre, std::int16_t aSpare);
