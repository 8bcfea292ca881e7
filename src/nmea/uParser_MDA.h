#pragma once

#include "uLogTypes.h"
#include "uParsedData.h"

#include <QStringList>

#include <memory>

// Meteorological composite: any layout; every number that is there is taken.
class TParser_MDA {
public:
    // A new object, or nullptr for a layout that is not recognised or a failure (logged).
    static std::unique_ptr<TParsedData> Parse(const QStringList& aTokens, const TLogProc& aLog);
    static QString DetermineVersion(const QStringList& aTokens, const TLogProc& aLog);
    static std::unique_ptr<TParsedMDAData> ParseV300(const QStringList& aTokens, const TLogProc& aLog);
};
