/*
 * Reads the heading of an HDT sentence as whole degrees. Parse lets only the four-token layout
 * through to ParseV200, which leaves the heading as constructed when its token is no usable
 * number.
 */
#include "uParser_HDT.h"

#include "uParserCommon.h"

#include <cmath>

using namespace ParserFields;

QString TParser_HDT::DetermineVersion(const QStringList& aTokens, const TLogProc&) {
    return aTokens.size() == 4 ? QStringLiteral("2.00") : QStringLiteral("invalid");
}

std::unique_ptr<TParsedData> TParser_HDT::Parse(const QStringList& aTokens, const TLogProc& aLog) {
    const QString version = DetermineVersion(aTokens, aLog);
    return Guarded("HDT", aLog, [&]() -> std::unique_ptr<TParsedData> {
        if (version == QLatin1String("2.00"))
            return ParseV200(aTokens, aLog);
        return nullptr;
    });
}

std::unique_ptr<TParsedHDTData> TParser_HDT::ParseV200(const QStringList& t, const TLogProc&) {
    auto r = std::make_unique<TParsedHDTData>();
    double heading = 0;
    // The bound keeps the cast within the range of int; converting a double beyond it is
    // undefined. 84.5 becomes 84 and 85.5 becomes 86.
    if (t.size() > 1 && TryParseFloat(t[1], heading) && std::fabs(heading) < 1e9)
        r->fHeading = static_cast<int>(std::nearbyint(heading)); // halves to the even neighbour
    if (t.size() > 2 && !t[2].isEmpty())
        Char(t, 2, r->fTrue);
    return r;
}
