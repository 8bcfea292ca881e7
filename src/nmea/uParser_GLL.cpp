#include "uParser_GLL.h"

#include "uParserCommon.h"

using namespace ParserFields;

QString TParser_GLL::DetermineVersion(const QStringList& aTokens, const TLogProc&) {
    switch (aTokens.size()) {
    case 8:
        return QStringLiteral("2.00");
    case 9:
        return QStringLiteral("2.30");
    default:
        return QStringLiteral("invalid");
    }
}

std::unique_ptr<TParsedData> TParser_GLL::Parse(const QStringList& aTokens, const TLogProc& aLog) {
    const QString version = DetermineVersion(aTokens, aLog);
    return Guarded("GLL", aLog, [&]() -> std::unique_ptr<TParsedData> {
        if (version == QLatin1String("2.00"))
            return ParseV200(aTokens, aLog);
        if (version == QLatin1String("2.30"))
            return ParseV230(aTokens, aLog);
        return nullptr;
    });
}

std::unique_ptr<TParsedGLLData> TParser_GLL::ParseV200(const QStringList& t, const TLogProc&) {
    auto r = std::make_unique<TParsedGLLData>();
    Latitude(t, 1, r->fLatitude);
    Longitude(t, 3, r->fLongitude);
    // The sentence carries a UTC time of day and no date. It stays a time of day: adding
    // today's local date would give a fix moment that is off by the zone offset, or by a
    // whole day around midnight.
    Time(t, 5, r->fTimestamp);
    Char(t, 6, r->fStatus);
    return r;
}

std::unique_ptr<TParsedGLLData> TParser_GLL::ParseV230(const QStringList& t, const TLogProc& aLog) {
    auto r = ParseV200(t, aLog);
    Char(t, 7, r->fPosMode);
    return r;
}
