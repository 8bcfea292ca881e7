/*
 * Identifies each sentence by its first field, parses it on the consumer's thread and passes
 * copies of the results to the main thread in batches. ProcessMessage picks between two routes,
 * the raw text for AIS sentences that allow it and the token list for the others, then stamps the
 * result, stores it in fParsedDataList and adds a clone to fPending. DeliverParsed empties
 * fPending on the main thread. fPendingLock guards only that hand-over, while fOnParsed is guarded
 * by the consumer's own lock. The static ParseSentence overloads use neither and can be called
 * without a parser object.
 */
#include "uNMEAConsumer_Parser.h"

#include "uParser_GGA.h"
#include "uParser_GLL.h"
#include "uParser_HDT.h"
#include "uParser_MDA.h"
#include "uParser_RMC.h"
#include "uParser_TXT.h"
#include "uParser_VDx.h"
#include "uParser_VTG.h"
#include "uParser_XDR.h"

#include <exception>

TNMEAConsumer_Parser::TNMEAConsumer_Parser() {
    fDisplayName = QStringLiteral("Parser");
}

TNMEAConsumer_Parser::~TNMEAConsumer_Parser() {
    *fAlive = false;
    // The thread calls into this class, so it must end before this part of the object goes.
    Stop();
}

TNMEAParsedEvent TNMEAConsumer_Parser::GetOnParsed() const {
    // Lock and UnLock are not const, hence the casts. The handler is returned as a copy, so it can
    // be called after the lock is released.
    const_cast<TNMEAConsumer_Parser*>(this)->Lock();
    TNMEAParsedEvent handler = fOnParsed;
    const_cast<TNMEAConsumer_Parser*>(this)->UnLock();
    return handler;
}

void TNMEAConsumer_Parser::SetOnParsed(TNMEAParsedEvent aHandler) {
    Lock();
    fOnParsed = std::move(aHandler);
    UnLock();
}

namespace {

// The first field of a sentence, as GetTokens would give it.
QString FirstToken(const QString& aSentence) {
    // Stops at the first separator without building the whole list: "$GPGGA,123519" gives
    // "$GPGGA", "*00" gives an empty text, and a text without separators comes back whole.
    qsizetype end = 0;
    while (end < aSentence.size() && aSentence[end] != u',' && aSentence[end] != u'*')
        ++end;
    return aSentence.left(end);
}

bool IsVDx(TSentenceType aType) {
    return aType == TSentenceType::stVDM || aType == TSentenceType::stVDO;
}

std::unique_ptr<TParsedData> MarkedVDx(std::unique_ptr<TParsedData> aParsed, TSentenceType aSentenceType) {
    // A null result, or an object of another class, fails the cast and passes through untouched;
    // ownership moves in and out again.
    if (auto* vdx = dynamic_cast<TParsedVDxData*>(aParsed.get())) {
        if (aSentenceType == TSentenceType::stVDM)
            vdx->IsVDM();
        else
            vdx->IsVDO();
    }
    return aParsed;
}

// AIS is most of what a busy receiver delivers: its sentences go to the assembler as they
// are, not split into fields and joined again, where their text allows.
std::unique_ptr<TParsedData> ParseVDxText(const QString& aSentence, TSentenceType aSentenceType,
                                          const TLogProc& aLog, int aSourceID) {
    // For texts that passed JoinsBackAsItIs; both callers test that first and send the others
    // through GetTokens.
    return MarkedVDx(TParser_VDx::ParseText(aSentence, aLog, aSourceID), aSentenceType);
}

} // namespace

std::unique_ptr<TParsedData> TNMEAConsumer_Parser::ParseSentence(const QStringList& aTokens,
                                                                 TSentenceType aSentenceType,
                                                                 const TLogProc& aLog, int aSourceID,
                                                                 bool aHasChecksum) {
    // Only the TXT and VDM/VDO parsers take the source, and only XDR is told whether the last
    // token is a checksum. A type without a case here, stUnknown included, gives nullptr and a
    // detailed log line if aLog is set.
    switch (aSentenceType) {
    case TSentenceType::stRMC:
        return TParser_RMC::Parse(aTokens, aLog);
    case TSentenceType::stGGA:
        return TParser_GGA::Parse(aTokens, aLog);
    case TSentenceType::stVTG:
        return TParser_VTG::Parse(aTokens, aLog);
    case TSentenceType::stGLL:
        return TParser_GLL::Parse(aTokens, aLog);
    case TSentenceType::stHDT:
        return TParser_HDT::Parse(aTokens, aLog);
    case TSentenceType::stTXT:
        return TParser_TXT::Parse(aTokens, aLog, aSourceID);
    case TSentenceType::stVDM:
    case TSentenceType::stVDO:
        return MarkedVDx(TParser_VDx::Parse(aTokens, aLog, aSourceID), aSentenceType);
    case TSentenceType::stMDA:
        return TParser_MDA::Parse(aTokens, aLog);
    case TSentenceType::stXDR:
        return TParser_XDR::Parse(aTokens, aLog, aHasChecksum);
    default:
        if (aLog)
            aLog(QStringLiteral("Unsupported sentencetype encountered: %1")
                     .arg(TSentenceTypeHelper::ToString(aSentenceType)),
                 TEngineLogLevel::llDetailed);
        return nullptr;
    }
}

std::unique_ptr<TParsedData> TNMEAConsumer_Parser::ParseSentence(const QString& aSentence,
                                                                 const TLogProc& aLog, int aSourceID) {
    if (aSentence.isEmpty())
        return nullptr;
    const TSentenceType type = TSentenceTypeHelper::FromToken(FirstToken(aSentence));
    if (IsVDx(type) && TParser_VDx::JoinsBackAsItIs(aSentence))
        return ParseVDxText(aSentence, type, aLog, aSourceID);
    const QStringList tokens = GetTokens(aSentence);
    // The presence of a "*" stands for the checksum flag, as GetTokens splits there and the
    // separator itself is lost from the tokens.
    return ParseSentence(tokens, type, aLog, aSourceID, aSentence.contains(u'*'));
}

void TNMEAConsumer_Parser::ProcessMessage(const TNMEADataMessage& aMsg) {
    TNMEAConsumer::ProcessMessage(aMsg);
    const QString first = FirstToken(aMsg.Sentence);
    // Empty for an empty sentence and for one that begins with "," or "*". Leaving early here, or
    // for an unknown type below, still counts as processed in the base loop, because nothing is
    // thrown.
    if (first.isEmpty()) {
        QueueLog(QStringLiteral("Empty or malformed sentence: ") + aMsg.Sentence,
                 TEngineLogLevel::llDetailed);
        return;
    }
    const TSentenceType sentenceType = TSentenceTypeHelper::FromToken(first);
    if (sentenceType == TSentenceType::stUnknown) {
        QueueLog(QStringLiteral("Invalid sentence type: ") + first, TEngineLogLevel::llDetailed);
        return;
    }
    try {
        const TLogProc log = [this](const QString& aText, TEngineLogLevel aLevel) {
            QueueLog(aText, aLevel);
        };
        std::unique_ptr<TParsedData> parsed =
            IsVDx(sentenceType) && TParser_VDx::JoinsBackAsItIs(aMsg.Sentence)
                ? ParseVDxText(aMsg.Sentence, sentenceType, log, aMsg.SourceID)
                : ParseSentence(GetTokens(aMsg.Sentence), sentenceType, log, aMsg.SourceID,
                                aMsg.Sentence.contains(u'*'));
        if (!parsed)
            return;
        // Filled in before the clone and before AddOrUpdate, so that the handler's copy and the
        // stored object both carry the source and the time, and the list can tell sources apart.
        parsed->SetSourceID(aMsg.SourceID);
        parsed->SetGeneration(aMsg.Generation);
        parsed->SetUTCTimestamp_Read(aMsg.UTCTimestamp);
        parsed->SetPrefixType(TPrefixTypeHelper::FromToken(first));
        // mid(1) drops the start character: "$GPGGA" becomes "GPGGA".
        parsed->SetTalkerID(TalkerIDFromToken(first.mid(1)));

        // Without a handler no clone is made and nothing is queued; the list is still updated.
        TNMEAParsedEvent handler = GetOnParsed();
        std::unique_ptr<TParsedData> copy;
        if (handler)
            copy = parsed->Clone();          // before the list may merge the object away
        fParsedDataList.AddOrUpdate(parsed); // an object the list did not take is freed here
        if (copy) {
            // At full speed one queued call carries many results: a call (and a wake-up of
            // the main thread) per sentence is what the main thread would not keep up with.
            bool first;
            {
                // The test for empty and the push share one hold of the lock, so only the result
                // that finds fPending empty queues a call. If three results come before the main
                // thread runs, the first queues the call, the other two just join it, and
                // DeliverParsed takes all three.
                std::lock_guard guard(fPendingLock);
                first = fPending.empty();
                fPending.push_back(TPendingParsed{std::move(handler), std::move(copy)});
            }
            if (first)
                QueueCall([this] { DeliverParsed(); });
        }
    } catch (const std::exception& e) {
        // Caught here, so the base loop counts this sentence as processed, not failed; the log
        // line quotes the sentence instead.
        QueueLog(QStringLiteral("Error processing sentence (") + aMsg.Sentence + QStringLiteral("): ") +
                     QString::fromUtf8(e.what()),
                 TEngineLogLevel::llNormal);
    }
}

void TNMEAConsumer_Parser::DeliverParsed() {
    std::vector<TPendingParsed> batch;
    {
        std::lock_guard guard(fPendingLock);
        // The swap leaves fPending empty, so the next result queues a new call. Handlers then run
        // without the lock, and a slow one does not hold up the parsing thread.
        batch.swap(fPending);
    }
    // A local share of the flag, which stays readable even when a handler frees the parser. The
    // batch is local too, so after such a handler the loop can test the flag and return without
    // touching a member.
    const std::shared_ptr<std::atomic<bool>> alive = fAlive;
    for (const TPendingParsed& item : batch) {
        if (!*alive)
            return;
        try {
            item.Handler(this, item.Data.get());
        } catch (const std::exception& e) {
            QueueLog(QStringLiteral("Error: %1.ProcessMessage - %2")
                         .arg(QString::fromLatin1(ClassName()), QString::fromUtf8(e.what())),
                     TEngineLogLevel::llNormal);
        }
    }
}
