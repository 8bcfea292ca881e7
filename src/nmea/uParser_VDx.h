#pragma once

#include "uLogTypes.h"
#include "uParsedData.h"

#include <QStringList>

#include <memory>

// AIS sentences (VDM and VDO). Fragments are assembled per source, so that multi-part
// messages of several receivers never mix; the result's sentence type is left to the
// caller, who knows whether it was VDM or VDO.
class TParser_VDx {
public:
    static std::unique_ptr<TParsedData> Parse(const QStringList& aTokens, const TLogProc& aLog,
                                              int aSourceID = -1);
    static QString DetermineVersion(const QStringList& aTokens, const TLogProc& aLog);
    static std::unique_ptr<TParsedVDxData> ParseV300(const QStringList& aTokens, const TLogProc& aLog,
                                                     int aSourceID = -1);
    // The same for a sentence whose text is what its tokens join back into (see
    // JoinsBackAsItIs): nothing is split or joined again.
    static std::unique_ptr<TParsedData> ParseText(const QString& aSentence, const TLogProc& aLog,
                                                  int aSourceID = -1);
    // Whether aSentence is the text ParseV300 joins its tokens back into: its fields separated
    // by ",", and one "*" before the last.
    static bool JoinsBackAsItIs(const QString& aSentence);
    // Multi-part messages waiting for their remaining fragments, over all sources.
    static std::size_t PendingCount();
    static void ClearPending();
};
