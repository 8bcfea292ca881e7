#pragma once

#include "uNMEAConsumer.h"
#include "uParsedData.h"
#include "uSentenceTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// aParsedData is valid while the handler runs; a handler that keeps data copies it.
using TNMEAParsedEvent = std::function<void(TObject* Sender, const TParsedData* aParsedData)>;

// Turns the stream of sentences into parsed data on its own thread, keeps the latest
// object per source and sentence type, and hands a copy of every result to the main
// thread, in the order the sentences came.
class TNMEAConsumer_Parser : public TNMEAConsumer {
public:
    TNMEAConsumer_Parser();
    ~TNMEAConsumer_Parser() override;

    const char* ClassName() const override { return "TNMEAConsumer_Parser"; }

    TNMEAParsedEvent GetOnParsed() const;
    void SetOnParsed(TNMEAParsedEvent aHandler);
    const TParsedDataList& ParsedDataList() const { return fParsedDataList; }

    // The parser of aSentenceType; a new object owned by the caller, or nullptr. aSourceID
    // keeps the multi-sentence messages (AIS, text) of several sources apart;
    // aHasChecksum says that the last token is the sentence's checksum.
    static std::unique_ptr<TParsedData> ParseSentence(const QStringList& aTokens, TSentenceType aSentenceType,
                                                      const TLogProc& aLog, int aSourceID = -1,
                                                      bool aHasChecksum = true);
    // Splits and parses one whole sentence; nullptr for an empty text.
    static std::unique_ptr<TParsedData> ParseSentence(const QString& aSentence, const TLogProc& aLog,
                                                      int aSourceID = -1);

protected:
    void ProcessMessage(const TNMEADataMessage& aMsg) override;

private:
    // Results wait here for the main thread; one queued call hands over all that have come
    // by the time it runs, in order, each to the handler that was set when it was parsed.
    struct TPendingParsed {
        TNMEAParsedEvent Handler;
        std::unique_ptr<TParsedData> Data;
    };
    void DeliverParsed();

    TParsedDataList fParsedDataList;
    TNMEAParsedEvent fOnParsed;
    std::mutex fPendingLock;
    std::vector<TPendingParsed> fPending;
    // Cleared first on destruction: a handler that frees the parser ends the hand-over.
    std::shared_ptr<std::atomic<bool>> fAlive = std::make_shared<std::atomic<bool>>(true);
};
