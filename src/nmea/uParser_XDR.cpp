#include "uParser_XDR.h"

#include "uParserCommon.h"

using namespace ParserFields;

QString TParser_XDR::DetermineVersion(const QStringList&, const TLogProc&) {
    return QStringLiteral("2.30");
}

std::unique_ptr<TParsedData> TParser_XDR::Parse(const QStringList& aTokens, const TLogProc& aLog,
                                                bool aHasChecksum) {
    const QString version = DetermineVersion(aTokens, aLog);
    return Guarded("XDR", aLog, [&]() -> std::unique_ptr<TParsedData> {
        if (version == QLatin1String("2.30"))
            return ParseV230(aTokens, aLog, aHasChecksum);
        return nullptr;
    });
}

std::unique_ptr<TParsedXDRData> TParser_XDR::ParseV230(const QStringList& t, const TLogProc& aLog,
                                                       bool aHasChecksum) {
    auto r = std::make_unique<TParsedXDRData>();
    if (t.size() <= 1) {
        LogTo(aLog, QStringLiteral("XDR: sentence without data fields."));
        return r;
    }
    // The data fields end before the checksum token, so a last quadruple that lacks its
    // name is taken without one instead of being named after the checksum.
    const int lastData = static_cast<int>(t.size()) - (aHasChecksum ? 2 : 1);
    const int dataCount = lastData; // tokens 1 .. lastData
    int count = dataCount / 4;
    if (dataCount % 4 == 3)
        ++count; // type, value and unit are there; only the name is missing
    if (count == 0) {
        LogTo(aLog, QStringLiteral("XDR: not enough fields for a single measurement."));
        return r;
    }
    r->fMeasurements.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const int i = 1 + 4 * k;
        TXDRMeasurement m;
        if (i <= lastData && !t[i].isEmpty())
            Char(t, i, m.TransducerType);
        if (i + 1 <= lastData && !t[i + 1].isEmpty())
            Float(t, i + 1, m.Value);
        if (i + 2 <= lastData && !t[i + 2].isEmpty())
            Char(t, i + 2, m.UnitCode);
        if (i + 3 <= lastData && !t[i + 3].isEmpty())
            m.Name = t[i + 3];
        r->fMeasurements.push_back(std::move(m));
    }
    return r;
}
