/*
 * Turns the tokens of an RMC sentence into a TParsedRMCData. The token count selects one of three
 * layouts, and the readers build on one another: ParseV410 calls ParseV230, which calls ParseV200,
 * and the two newer ones add a single token each. A count outside 13 to 15 yields nullptr.
 */
#include "uParser_RMC.h"

#include "uParserCommon.h"

using namespace ParserFields;

QString TParser_RMC::DetermineVersion(const QStringList& aTokens, const TLogProc&) {
    switch (aTokens.size()) {
    case 13:
        return QStringLiteral("2.00");
    case 14:
        return QStringLiteral("2.30");
    case 15:
        return QStringLiteral("4.10");
    default:
        return QStringLiteral("invalid");
    }
}

std::unique_ptr<TParsedData> TParser_RMC::Parse(const QStringList& aTokens, const TLogProc& aLog) {
    const QString version = DetermineVersion(aTokens, aLog);
    return Guarded("RMC", aLog, [&]() -> std::unique_ptr<TParsedData> {
        if (version == QLatin1String("2.00"))
            return ParseV200(aTokens, aLog);
        if (version == QLatin1String("2.30"))
            return ParseV230(aTokens, aLog);
        if (version == QLatin1String("4.10"))
            return ParseV410(aTokens, aLog);
        return nullptr;
    });
}

// Also the base of the newer layouts, so it may read only tokens 1 to 11, which mean the same in
// all three.
std::unique_ptr<TParsedRMCData> TParser_RMC::ParseV200(const QStringList& t, const TLogProc&) {
    auto r = std::make_unique<TParsedRMCData>();
    Time(t, 1, r->fTimestamp);
    Char(t, 2, r->fStatus);
    Latitude(t, 3, r->fLatitude);
    Longitude(t, 5, r->fLongitude);
    Float(t, 7, r->fSoG);
    Float(t, 8, r->fCoG);
    Date(t, 9, r->fDatestamp);
    // Whole degrees only: "3.1" does not convert and leaves the variation absent.
    Integer(t, 10, r->fMagVar);
    Char(t, 11, r->fMagVarEW);
    return r;
}

// In the 13-token layout token 12 is the checksum, so such a sentence must not come here.
std::unique_ptr<TParsedRMCData> TParser_RMC::ParseV230(const QStringList& t, const TLogProc& aLog) {
    auto r = ParseV200(t, aLog);
    Char(t, 12, r->fPosMode);
    return r;
}

std::unique_ptr<TParsedRMCData> TParser_RMC::ParseV410(const QStringList& t, const TLogProc& aLog) {
    auto r = ParseV230(t, aLog);
    Char(t, 13, r->fNavigationStatus);
    return r;
}
