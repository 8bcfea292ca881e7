#pragma once

#include "uLogTypes.h"
#include "uParsedData.h"

#include <QStringList>

#include <memory>

// Geographic position: 8 tokens are NMEA 2.00, 9 are 2.30 (mode), counting the checksum token.
class TParser_GLL {
public:
    // A new object, or nullptr for a layout that is not recognised or a failure (logged).
    static std::unique_ptr<TParsedData> Parse(const QStringList& aTokens, const TLogProc& aLog);
    static QString DetermineVersion(const QStringList& aTokens, const TLogProc& aLog);
    static std::unique_ptr<TParsedGLLData> ParseV200(const QStringList& aTokens, const TLogProc& aLog);
    static std::unique_ptr<TParsedGLLData> ParseV230(const QStringList& aTokens, const TLogProc& aLog);
};
