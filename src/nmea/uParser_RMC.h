#pragma once

#include "uLogTypes.h"
#include "uParsedData.h"

#include <QStringList>

#include <memory>

// Recommended minimum data: 13 tokens are NMEA 2.00, 14 are 2.30 (mode), 15 are 4.10 (navigational status),
// counting the checksum token.
class TParser_RMC {
public:
    // A new object, or nullptr for a layout that is not recognised or a failure (logged).
    static std::unique_ptr<TParsedData> Parse(const QStringList& aTokens, const TLogProc& aLog);
    static QString DetermineVersion(const QStringList& aTokens, const TLogProc& aLog);
    static std::unique_ptr<TParsedRMCData> ParseV200(const QStringList& aTokens, const TLogProc& aLog);
    static std::unique_ptr<TParsedRMCData> ParseV230(const QStringList& aTokens, const TLogProc& aLog);
    static std::unique_ptr<TParsedRMCData> ParseV410(const QStringList& aTokens, const TLogProc& aLog);
};
