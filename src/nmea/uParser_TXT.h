#pragma once

#include "uLogTypes.h"
#include "uParsedData.h"

#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

// Text messages. A sentence reads: total number of sentences of the message, this
// sentence's number (from 1), an optional text identifier, and the text. The sentences of
// one message are joined in the order of their numbers, whatever order they arrive in.
class TParser_TXT {
public:
    // A new object when this sentence completes its message, else nullptr. aSourceID keeps
    // messages of several sources apart.
    static std::unique_ptr<TParsedData> Parse(const QStringList& aTokens, const TLogProc& aLog,
                                              int aSourceID = -1);
    // Messages waiting for their remaining sentences.
    static std::size_t PendingCount();
    static void ClearPending();

    // Incomplete messages kept at most; beyond it the one waiting longest is dropped.
    static constexpr std::size_t MaxPending = 32;
};
