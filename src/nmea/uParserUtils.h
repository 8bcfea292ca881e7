#pragma once

// Single NMEA 0183 fields to values. Every conversion exists as a raising Parse form with
// a precise English message and a TryParse form that returns false instead; numbers are
// read with "." as decimal separator whatever the user's locale. All functions may be
// called from any thread at the same time.

#include "uNullableWrapper.h"
#include "uObject.h"

#include <QChar>
#include <QString>

// Raised for an empty sentence handed to ParseFix.
class EParseFixArgument : public EQuillError {
public:
    using EQuillError::EQuillError;
};

// A position fix as a single-precision point: X the longitude, Y the latitude, in
// signed degrees.
struct TFixPoint {
    float X = 0;
    float Y = 0;
};

TTime ParseTimestamp(const QString& aTime);
TDate ParseDatestamp(const QString& aDate);
double ParseLatitude(const QString& aValue, const QString& aDirection);
double ParseLongitude(const QString& aValue, const QString& aDirection);

bool TryParseTimestamp(const QString& aTime, TTime& aValue);
bool TryParseDatestamp(const QString& aDate, TDate& aValue);
bool TryParseLatitude(const QString& aLatitude, const QString& aHemisphere, double& aValue);
bool TryParseLongitude(const QString& aLongitude, const QString& aHemisphere, double& aValue);
// Finite decimal numbers only: "nan" and "inf" are refused, so that no range test can be
// passed by a value that compares false with everything.
bool TryParseFloat(const QString& aText, double& aValue);
bool TryParseInteger(const QString& aText, int& aValue);
bool TryParseString(const QString& aText, QString& aValue);
bool TryParseChar(const QString& aText, QChar& aValue);

// Field aFieldIndex of a sentence (0 is the address field); only the text before the first
// "*" counts. False, with aField empty, when the sentence has no such field or a line end
// comes first.
bool TryGetField(const QString& aText, int aFieldIndex, QString& aField);
bool TryGetCharField(const QString& aText, int aFieldIndex, QChar& aChar);

// UTC time of day of an RMC, GGA, ZDA or GLL sentence.
TTime ParseNMEATimestamp(const QString& Sentence);
bool TryParseNMEATimestamp(const QString& Sentence, TTime& aValue);

TFixPoint ParseFix(const QString& aSentence);
bool TryParseFix(const QString& aSentence, double& aLat, double& aLng);
