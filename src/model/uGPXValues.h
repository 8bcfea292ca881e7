#pragma once

// Values in GPX files shared by the route and the note readers and writers.
//
// Times (xsd:dateTime): a time is handled as the instant it names: "12:00:00+02:00" is 10:00 UTC. Converting
// to local time and back is left to the caller, and only where the model keeps local time, because a local
// time in the repeated hour of the autumn clock change names two instants.

#include <QString>
#include <QStringView>

#include <string_view>

// "yyyy-mm-ddThh:mm:ss", an optional fraction and an optional zone ("Z", "+hh:mm" or
// "-hh:mm"); a time without a zone is read as UTC, the zone GPX writes every time in.
// Leading and trailing white space is allowed. False for anything else, or a date or time
// that does not exist.
bool TryParseGPXTime(QStringView aText, qint64& aMSecsSinceEpoch);
// The same on the UTF-8 bytes of the text.
bool TryParseGPXTime(std::string_view aText, qint64& aMSecsSinceEpoch);

// "yyyy-mm-ddThh:mm:ssZ" of the whole seconds of the instant.
QString FormatGPXTime(qint64 aMSecsSinceEpoch);

// A longitude as GPX 1.1 allows it, in [-180, 180): aFormat's text of the value, and when
// that text reads as 180 or more (180 itself, or a value that rounds to it) the text of the
// same meridian taken 360 degrees back, so 180 is written as -180.
QString FormatGPXLongitude(double aLongitude, QString (*aFormat)(double));
