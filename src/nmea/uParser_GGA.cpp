/*
 * Turns the tokens of a GGA sentence into a TParsedGGAData. Parse takes the layout from the token
 * count alone and runs the matching reader inside Guarded; the 4.11 reader starts from the 2.00
 * result and adds two fields. Nothing is kept between calls.
 */
#include "uParser_GGA.h"

#include "uParserCommon.h"

using namespace ParserFields;

QString TParser_GGA::DetermineVersion(const QStringList& aTokens, const TLogProc&) {
    switch (aTokens.size()) {
    case 14:
        return QStringLiteral("2.00");
    case 16:
        return QStringLiteral("4.11");
    default:
        return QStringLiteral("invalid");
    }
}

std::unique_ptr<TParsedData> TParser_GGA::Parse(const QStringList& aTokens, const TLogProc& aLog) {
    const QString version = DetermineVersion(aTokens, aLog);
    return Guarded("GGA", aLog, [&]() -> std::unique_ptr<TParsedData> {
        if (version == QLatin1String("2.00"))
            return ParseV200(aTokens, aLog);
        if (version == QLatin1String("4.11"))
            return ParseV411(aTokens, aLog);
        return nullptr;
    });
}

// Tokens 3 and 5 are the hemisphere letters of the values before them, hence the gaps in the
// indexes.
std::unique_ptr<TParsedGGAData> TParser_GGA::ParseV200(const QStringList& t, const TLogProc&) {
    auto r = std::make_unique<TParsedGGAData>();
    Time(t, 1, r->fTimestamp);
    Latitude(t, 2, r->fLatitude);
    Longitude(t, 4, r->fLongitude);
    Integer(t, 6, r->fFixQuality);
    Integer(t, 7, r->fSatellitesInUse);
    Float(t, 8, r->fHDOP);
    Float(t, 9, r->fElevation);
    Char(t, 10, r->fElevationUnit);
    Float(t, 11, r->fSeparation);
    Char(t, 12, r->fSeparationUnit);
    return r;
}

// Needs the 16-token layout: with 14 tokens, token 13 is the checksum and not the age.
std::unique_ptr<TParsedGGAData> TParser_GGA::ParseV411(const QStringList& t, const TLogProc& aLog) {
    auto r = ParseV200(t, aLog);
    Float(t, 13, r->fDGPSAge);
    Integer(t, 14, r->fDGPSStationID);
    return r;
}
