/*
 * Turns positions, speeds, distances and dates into display texts, and typed integer lists into
 * vectors. Speeds and distances share one number formatter with Dutch separators, while bearings
 * and the date texts that take a language code follow the requested language. The combined bearing
 * and distance text is joined from the two single formatters, so a change to either shows there
 * too.
 */
#include "uSharedUtils.h"

#include "TPUMar1.h"
#include "uConversionHelpers.h"
#include "uSharedFormatSettings.h"

#include <QStringList>

namespace {
// Speeds and distances are always written with the Dutch separators.
QString DutchNumber(double aValue, int aDecimals) {
    const TFormatSettings& nl = uSharedFormatSettings::FS_Output_NL();
    // Settings without a separator fall back to the Dutch comma and point.
    const QChar ds = nl.DecimalSeparator.isNull() ? QChar(u',') : nl.DecimalSeparator;
    const QChar ts = nl.ThousandSeparator.isNull() ? QChar(u'.') : nl.ThousandSeparator;
    return FormatFixed(aValue, 1, aDecimals, true, ds, ts, 6);
}

const TFormatSettings& SettingsOfISO(const QString& aISO) {
    const TLanguage language = TLanguageHelper::FromISO(aISO);
    // No language means no names or separators at all; the design language is the
    // readable choice.
    return TLanguageHelper::FormatSettings(language == TLanguage::lngNone ? TLanguage::lngDutch : language);
}
} // namespace

TFormatSettings FS_Output_For(TLanguage aLanguage) {
    // The result is a copy, so a caller may alter it without touching the shared settings.
    return aLanguage == TLanguage::lngEnglish ? uSharedFormatSettings::FS_Output_EN()
                                              : uSharedFormatSettings::FS_Output_NL();
}

QString BearingAndDistanceString(double aFromLat, double aFromLng, double aToLat, double aToLng,
                                 TMask aFormatCourse, TUnitDistance aUnitDistance, TLanguage aLanguage) {
    // With a mask BearingToString does not know, the bearing half is empty and the text starts
    // with the blank.
    return BearingToString(LOXODROOMKOERS(aFromLat, aFromLng, aToLat, aToLng), aFormatCourse, aLanguage) +
           QLatin1Char(' ') +
           DistanceToString(LOXODROOMVERHEID(aFromLat, aFromLng, aToLat, aToLng), aUnitDistance, aLanguage);
}

QString SpeedToString(double aSpeed, TMask aMask, TUnitSpeed aUnit, TLanguage aLanguage) {
    if (aSpeed == 0)
        return QStringLiteral("-");
    // Any mask but these two, the DDD family included, gives whole numbers here, whereas
    // BearingToString answers an unknown mask with an empty text.
    const int decimals = aMask == TMask::CCc ? 1 : aMask == TMask::CCcc ? 2 : 0;
    switch (aUnit) {
    case TUnitSpeed::suKnots:
        return DutchNumber(aSpeed, decimals) + QLatin1Char(' ') +
               clUnitSpeedShort(aLanguage, TUnitSpeed::suKnots);
    case TUnitSpeed::suKMH: {
        const double kmh = aSpeed * 1.852;
        // Tested after the conversion: 0.5 knots are 0.926 km/h and show as "926 m/hr", whatever
        // decimals the mask asks for.
        if (kmh < 1)
            return DutchNumber(kmh * 1000, 0) + QStringLiteral(" m/hr");
        return DutchNumber(kmh, decimals) + QLatin1Char(' ') + clUnitSpeedShort(aLanguage, TUnitSpeed::suKMH);
    }
    }
    return QStringLiteral("?");
}

QString DistanceToString(double aDistance, TUnitDistance aUnit, TLanguage aLanguage) {
    if (aDistance == 0)
        return QStringLiteral("-");
    const double d = aUnit == TUnitDistance::duKM ? aDistance * 1.852 : aDistance;
    // Precision follows the converted value: 60 nautical miles get one decimal in miles, but none
    // as 111.12 km. The limits are exclusive, so exactly 100 keeps one decimal and exactly 10
    // keeps two.
    const int decimals = d > 100 ? 0 : d > 10 ? 1 : 2;
    switch (aUnit) {
    case TUnitDistance::duMile:
        return DutchNumber(d, decimals) + QLatin1Char(' ') + clUnitDistance(aLanguage, TUnitDistance::duMile);
    case TUnitDistance::duKM:
        // 0.25 nautical miles are 0.463 km and show as "463 mtr"; the mile unit has no such
        // smaller step.
        if (d < 1)
            return DutchNumber(d * 1000, 0) + QStringLiteral(" mtr");
        return DutchNumber(d, decimals) + QLatin1Char(' ') + clUnitDistance(aLanguage, TUnitDistance::duKM);
    }
    return QStringLiteral("?");
}

QString BearingToString(double aBearing, TMask aMask, TLanguage aLanguage) {
    int decimals;
    switch (aMask) {
    case TMask::DDD:
        decimals = 0;
        break;
    case TMask::DDDd:
        decimals = 1;
        break;
    case TMask::DDDdd:
        decimals = 2;
        break;
    default:
        return QString();
    }
    const TFormatSettings& fs = TLanguageHelper::FormatSettings(aLanguage);
    const QChar ds = fs.DecimalSeparator.isNull() ? QChar(u'.') : fs.DecimalSeparator;
    const QString number = FormatFixed(aBearing, 1, decimals, false, ds, ds);
    // Pads on the left to three characters and never cuts: a plain 5 gets two blanks, "5.2"
    // already fills the width.
    return number.rightJustified(3, QLatin1Char(' ')) + QStringLiteral(" °");
}

QString GetDateStr(TDateTime aDateTime, const QString& aISO) {
    return FormatDateTime(QStringLiteral("d mmmm yyyy"), aDateTime, SettingsOfISO(aISO));
}

QString GetTimeStr(TDateTime aDateTime, const QString& aISO) {
    return FormatDateTime(QStringLiteral("hh:nn"), aDateTime, SettingsOfISO(aISO));
}

QString GetDateTimeStr(TDateTime aDateTime, const QString& aISO, bool aShort) {
    return FormatDateTime(aShort ? QStringLiteral("d mmm yy (hh:nn)") : QStringLiteral("d mmm yyyy (hh:nn)"),
                          aDateTime, SettingsOfISO(aISO));
}

QString DT2Str(TDateTime aDateTime) {
    return FormatDateTime(QStringLiteral("d mmmm yyyy, (hh:nn)"), aDateTime);
}

std::vector<std::int32_t> ParseIntegerArray(const QString& aText) {
    QString text = aText.trimmed();
    // The size test keeps a lone quote from counting as both the opening and the closing one. Only
    // one pair of the same kind is removed.
    if (text.size() > 1 &&
        ((text.startsWith(u'"') && text.endsWith(u'"')) || (text.startsWith(u'\'') && text.endsWith(u'\''))))
        text = text.mid(1, text.size() - 2);
    for (QChar& c : text)
        if (c == u',' || c == u';' || c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    std::vector<std::int32_t> result;
    // Adjacent separators leave empty parts, which are dropped: "1,2; x 3" gives 1, 2 and 3.
    for (const QString& part : text.split(u' ', Qt::SkipEmptyParts)) {
        std::int32_t v = 0;
        if (TryStrToInt(part.trimmed(), v))
            result.push_back(v);
    }
    return result;
}
