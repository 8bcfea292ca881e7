/*
 * Turns the tokens of a VTG sentence into a TParsedVTGData. The token count picks the layout;
 * ParseV230 takes the 2.00 result and adds the indicator. Any count but 10 or 11 yields nullptr.
 */
#include "uParser_VTG.h"

#include "uParserCommon.h"

using namespace ParserFields;

QString TParser_VTG::DetermineVersion(const QStringList& aTokens, const TLogProc&) {
    switch (aTokens.size()) {
    case 10:
        return QStringLiteral("2.00");
    case 11:
        return QStringLiteral("2.30");
    default:
        return QStringLiteral("invalid");
    }
}

std::unique_ptr<TParsedData> TParser_VTG::Parse(const QStringList& aTokens, const TLogProc& aLog) {
    const QString version = DetermineVersion(aTokens, aLog);
    return Guarded("VTG", aLog, [&]() -> std::unique_ptr<TParsedData> {
        if (version == QLatin1String("2.00"))
            return ParseV200(aTokens, aLog);
        if (version == QLatin1String("2.30"))
            return ParseV230(aTokens, aLog);
        return nullptr;
    });
}

// Values stand at odd indexes and the unit of each at the next even one. Only tokens 1 to 8 may be
// read here, since token 9 differs between the layouts.
std::unique_ptr<TParsedVTGData> TParser_VTG::ParseV200(const QStringList& t, const TLogProc&) {
    auto r = std::make_unique<TParsedVTGData>();
    Float(t, 1, r->fCoG_True);
    Char(t, 2, r->fCoG_TrueUnit);
    Float(t, 3, r->fCoG_Mag);
    Char(t, 4, r->fCoG_MagUnit);
    Float(t, 5, r->fSoG_Knots);
    Char(t, 6, r->fSoG_KnotsUnit);
    Float(t, 7, r->fSoG_Kph);
    Char(t, 8, r->fSoG_KphUnit);
    return r;
}

// With 10 tokens, token 9 is the checksum, so this reader needs 11.
std::unique_ptr<TParsedVTGData> TParser_VTG::ParseV230(const QStringList& t, const TLogProc& aLog) {
    auto r = ParseV200(t, aLog);
    String(t, 9, r->fFAAIndicator);
    return r;
}
