#pragma once

#include "uLogTypes.h"
#include "uParsedData.h"

#include <QStringList>

#include <memory>

// Transducer measurements: quadruples of type, value, unit and name.
class TParser_XDR {
public:
    // A new object, or nullptr for a layout that is not recognised or a failure (logged).
    // aHasChecksum: the sentence carried a checksum, so its last token is that checksum
    // and never data.
    static std::unique_ptr<TParsedData> Parse(const QStringList& aTokens, const TLogProc& aLog,
                                              bool aHasChecksum = true);
    static QString DetermineVersion(const QStringList& aTokens, const TLogProc& aLog);
    static std::unique_ptr<TParsedXDRData> ParseV230(const QStringList& aTokens, const TLogProc& aLog,
                                                     bool aHasChecksum = true);
};
