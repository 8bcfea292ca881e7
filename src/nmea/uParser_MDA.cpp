/*
 * Reads weather values from an MDA sentence. DetermineVersion gives the same answer for every
 * sentence, so Parse turns none away for its token count, and ParseV300 may be handed fewer tokens
 * than the indexes it asks for.
 */
#include "uParser_MDA.h"

#include "uParserCommon.h"

using namespace ParserFields;

QString TParser_MDA::DetermineVersion(const QStringList&, const TLogProc&) {
    return QStringLiteral("3.00");
}

std::unique_ptr<TParsedData> TParser_MDA::Parse(const QStringList& aTokens, const TLogProc& aLog) {
    const QString version = DetermineVersion(aTokens, aLog);
    return Guarded("MDA", aLog, [&]() -> std::unique_ptr<TParsedData> {
        if (version == QLatin1String("3.00"))
            return ParseV300(aTokens, aLog);
        return nullptr;
    });
}

std::unique_ptr<TParsedMDAData> TParser_MDA::ParseV300(const QStringList& t, const TLogProc&) {
    auto r = std::make_unique<TParsedMDAData>();
    // The unit tokens between the values are fixed by the sentence layout and not read.
    Float(t, 1, r->fBaroPressure_InHg);
    Float(t, 3, r->fBaroPressure_Bar);
    Float(t, 5, r->fAirTemp_C);
    Float(t, 7, r->fWaterTemp_C);
    // The two humidities have no unit token after them, so 9, 10 and 11 are consecutive while the
    // other values stand two apart.
    Float(t, 9, r->fRelativeHumidity);
    Float(t, 10, r->fAbsoluteHumidity);
    Float(t, 11, r->fDewPoint_C);
    Float(t, 13, r->fWindDir_True);
    Float(t, 15, r->fWindDir_Mag);
    Float(t, 17, r->fWindSpeed_Knots);
    Float(t, 19, r->fWindSpeed_Mps);
    return r;
}
