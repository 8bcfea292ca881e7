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

std::unique_ptr<TParsedData> TNMEAConsumer_Parser::ParseSentence(const QStringList& aTokens,
                                                                 TSentenceType aSentenceType,
                                                                 const TLogProc& aLog, int aSourceID,
                                                                 bool aHasChecksum) {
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
    case TSentenceType::stVDO: {
        auto r = TParser_VDx::Parse(aTokens, aLog, aSourceID);
        if (auto* vdx = dynamic_cast<TParsedVDxData*>(r.get())) {
            if (aSentenceType == TSentenceType::stVDM)
                vdx->IsVDM();
            else
                vdx->IsVDO();
        }
        return r;
    }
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
    const QStringList tokens = GetTokens(aSentence);
    return ParseSentence(tokens, TSentenceTypeHelper::FromToken(tokens.first()), aLog, aSourceID,
                         aSentence.contains(u'*'));
}

void TNMEAConsumer_Parser::ProcessMessage(const TNMEADataMessage& aMsg) {
    TNMEAConsumer::ProcessMessage(aMsg);
    const QStringList tokens = GetTokens(aMsg.Sentence);
    if (tokens.isEmpty() || tokens.first().isEmpty()) {
        QueueLog(QStringLiteral("Empty or malformed sentence: ") + aMsg.Sentence,
                 TEngineLogLevel::llDetailed);
        return;
    }
    const TSentenceType sentenceType = TSentenceTypeHelper::FromToken(tokens.first());
    if (sentenceType == TSentenceType::stUnknown) {
        QueueLog(QStringLiteral("Invalid sentence type: ") + tokens.first(), TEngineLogLevel::llDetailed);
        return;
    }
    try {
        const TLogProc log = [this](const QString& aText, TEngineLogLevel aLevel) {
            QueueLog(aText, aLevel);
        };
        std::unique_ptr<TParsedData> parsed =
            ParseSentence(tokens, sentenceType, log, aMsg.SourceID, aMsg.Sentence.contains(u'*'));
        if (!parsed)
            return;
        parsed->SetSourceID(aMsg.SourceID);
        parsed->SetGeneration(aMsg.Generation);
        parsed->SetUTCTimestamp_Read(aMsg.UTCTimestamp);
        parsed->SetPrefixType(TPrefixTypeHelper::FromToken(tokens.first()));
        parsed->SetTalkerID(TalkerIDFromToken(tokens.first().mid(1)));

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
                std::lock_guard guard(fPendingLock);
                first = fPending.empty();
                fPending.push_back(TPendingParsed{std::move(handler), std::move(copy)});
            }
            if (first)
                QueueCall([this] { DeliverParsed(); });
        }
    } catch (const std::exception& e) {
        QueueLog(QStringLiteral("Error processing sentence (") + aMsg.Sentence + QStringLiteral("): ") +
                     QString::fromUtf8(e.what()),
                 TEngineLogLevel::llNormal);
    }
}

void TNMEAConsumer_Parser::DeliverParsed() {
    std::vector<TPendingParsed> batch;
    {
        std::lock_guard guard(fPendingLock);
        batch.swap(fPending);
    }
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
