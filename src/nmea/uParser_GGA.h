#pragma once

#include "uLogTypes.h"
#include "uParsedData.h"

#include <QStringList>

#include <memory>

// Fix data: 14 tokens are NMEA 2.00, 16 are 4.11 (with the differential fields), counting the checksum token.
class TParser_GGA {
public:
    // A new object, or nullptr for a layout that is not recognised or a failure (logged).
    static std::unique_ptr<TParsedData> Parse(const QStringList& aTokens, const TLogProc& aLog);
    static QString DetermineVersion(const QStringList& aTokens, const TLogProc& aLog);
    static std::unique_ptr<TParsedGGAData> ParseV200(const QStringList& aTokens, const TLogProc& aLog);
    static std::unique_ptr<TParsedGGAData> ParseV411(const QStringList& aTokens, const TLogProc& aLog);
};
