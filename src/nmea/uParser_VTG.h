#pragma once

#include "uLogTypes.h"
#include "uParsedData.h"

#include <QStringList>

#include <memory>

// Course and speed over ground: 10 tokens are NMEA 2.00, 11 are 2.30 (mode), counting the checksum token.
class TParser_VTG {
public:
    // A new object, or nullptr for a layout that is not recognised or a failure (logged).
    static std::unique_ptr<TParsedData> Parse(const QStringList& aTokens, const TLogProc& aLog);
    static QString DetermineVersion(const QStringList& aTokens, const TLogProc& aLog);
    static std::unique_ptr<TParsedVTGData> ParseV200(const QStringList& aTokens, const TLogProc& aLog);
    static std::unique_ptr<TParsedVTGData> ParseV230(const QStringList& aTokens, const TLogProc& aLog);
};
