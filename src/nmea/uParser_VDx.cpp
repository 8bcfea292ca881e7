/*
 * Decodes AIS sentences into the TParsedVDxData class that fits the message type. Parse rebuilds
 * the sentence text from its tokens while ParseText takes it ready-made; both end in Decode, which
 * feeds the assembler and decodes once a message is complete. The assembler is one object for the
 * process, so fragments from either entry meet there, kept apart by aSourceID. A nullptr can
 * therefore just mean that more fragments are awaited.
 */
#include "uParser_VDx.h"

#include "uAISParser.h"
#include "uParserCommon.h"

#include <variant>

using namespace ParserFields;

namespace {

TAISAssembler& AISAssembler() {
    static TAISAssembler assembler;
    return assembler;
}

// TData must derive from TParsedVDxData, as the returned pointer converts to that base.
template <typename TData, typename TMsg> std::unique_ptr<TParsedVDxData> Make(const TMsg& aMsg) {
    auto r = std::make_unique<TData>();
    r->fMsg = aMsg;
    return r;
}

std::unique_ptr<TParsedVDxData> Decode(const QString& aText, const TLogProc& aLog, int aSourceID);

} // namespace

QString TParser_VDx::DetermineVersion(const QStringList&, const TLogProc&) {
    return QStringLiteral("3.00");
}

std::unique_ptr<TParsedData> TParser_VDx::Parse(const QStringList& aTokens, const TLogProc& aLog,
                                                int aSourceID) {
    const QString version = DetermineVersion(aTokens, aLog);
    return Guarded("VDx", aLog, [&]() -> std::unique_ptr<TParsedData> {
        if (version == QLatin1String("3.00"))
            return ParseV300(aTokens, aLog, aSourceID);
        return nullptr;
    });
}

std::unique_ptr<TParsedVDxData> TParser_VDx::ParseV300(const QStringList& aTokens, const TLogProc& aLog,
                                                       int aSourceID) {
    if (aTokens.isEmpty())
        return nullptr;
    // The sentence text again; without a checksum the last field is taken as one and the
    // checksum test refuses the sentence.
    QString text;
    // Stops before the last token, which goes behind the "*": the tokens "a", "b", "5C" become
    // "a,b*5C".
    for (qsizetype i = 0; i + 1 < aTokens.size(); ++i) {
        if (i > 0)
            text += u',';
        text += aTokens[i];
    }
    text += u'*';
    text += aTokens.last();
    return Decode(text, aLog, aSourceID);
}

std::unique_ptr<TParsedData> TParser_VDx::ParseText(const QString& aSentence, const TLogProc& aLog,
                                                    int aSourceID) {
    return Guarded("VDx", aLog,
                   [&]() -> std::unique_ptr<TParsedData> { return Decode(aSentence, aLog, aSourceID); });
}

// "a,b*5C" qualifies. "a,b" has no "*", and "a*b,5C" has a comma after it, so its tokens would
// join into other text; such sentences have to go through ParseV300.
bool TParser_VDx::JoinsBackAsItIs(const QString& aSentence) {
    const qsizetype star = aSentence.indexOf(u'*');
    return star >= 0 && aSentence.indexOf(u'*', star + 1) < 0 && aSentence.indexOf(u',', star + 1) < 0;
}

namespace {

std::unique_ptr<TParsedVDxData> Decode(const QString& aText, const TLogProc& aLog, int aSourceID) {
    const QString& text = aText;
    TAIS_State complete{};
    int result = CONST_INIT;
    try {
        result = AISAssembler().Assemble(aSourceID, text, complete);
    } catch (const std::exception& e) {
        // A failed assembly is logged and ends as nullptr like an incomplete message; the
        // exception does not reach the caller.
        LogTo(aLog, QStringLiteral("Error assembling VDx-sentence: %1").arg(QString::fromUtf8(e.what())));
        result = CONST_INIT;
    }
    if (result != CONST_PACKAGECOMPLETE)
        return nullptr;

    TAISMessage msg;
    if (DecodeAISMessage(complete, msg) != AIS_DECODED)
        return nullptr;
    // The index is the position of the type in TAISMessage, not the AIS message number. Reordering
    // the variant requires the same change here, or std::get throws std::bad_variant_access.
    switch (msg.index()) {
    case 0:
        return std::make_unique<TParsedVDxData>(); // a type not decoded: message id -1
    case 1: {
        const auto& m = std::get<TAISMsg_1>(msg);
        // Message types 1 and 2 share one structure, so only msgid tells which result class to
        // build.
        if (m.msgid == 2)
            return Make<TParsedVDxData_2>(m);
        return Make<TParsedVDxData_1>(m);
    }
    case 2:
        return Make<TParsedVDxData_3>(std::get<TAISMsg_3>(msg));
    case 3:
        return Make<TParsedVDxData_4>(std::get<TAISMsg_4>(msg));
    case 4:
        return Make<TParsedVDxData_5>(std::get<TAISMsg_5>(msg));
    case 5:
        return Make<TParsedVDxData_18>(std::get<TAISMsg_18>(msg));
    case 6:
        return Make<TParsedVDxData_19>(std::get<TAISMsg_19>(msg));
    case 7:
        return Make<TParsedVDxData_24>(std::get<TAISMsg_24>(msg));
    // Also reached by a variant without a value, whose index is variant_npos.
    default:
        return nullptr;
    }
}

} // namespace

std::size_t TParser_VDx::PendingCount() {
    return AISAssembler().PendingCount();
}

void TParser_VDx::ClearPending() {
    AISAssembler().Clear();
}
