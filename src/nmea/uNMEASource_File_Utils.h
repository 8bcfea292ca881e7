#pragma once

#include "uSentenceTypes.h"
#include "uTrafficTypes.h"

#include <QString>

#include <cstdint>

// The number of lines in the file (a last line without line end counts); -1 when the file
// does not exist or cannot be read.
std::int64_t CountNMEAFileLines(const QString& aFileName);

// Reads the whole file and tells whether it holds NMEA sentences (checksums checked when
// asked), with the sentence and traffic types seen. aMessage explains a false result.
bool FileContainsNMEA(const QString& aFileName, bool aValidateChecksum, QString& aMessage,
                      TTrafficTypes& aTraffic, TSentenceTypes& aSentences);
