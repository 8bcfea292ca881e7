/*
 * Turns courses, positions, distances, speeds, angles, times and depths into text of a fixed
 * layout and reads such text back. A mask selects a template, from which TMaskInfo derives two
 * texts of equal length: one with separators and units filled in, one with the editable positions
 * marked. Formatting goes from a range check to the digits; reading goes through Normalised and
 * CheckString before numbers are cut out at fixed positions. Failure is code -1 beside an empty
 * text or the value 0. Templates, the positions in IsAllowedChar and the slices in StringToValue
 * must agree, so a layout changes in all three together.
 */
#include "uMaritimeConverters.h"

#include "uFormatSettings.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Rebuild indexes this table with the numeric value of the mask, so the rows must stay in the
// order of TMask. In a template 9 stands for a digit, + for a sign and N or E for a hemisphere
// letter; the names between percent signs are filled in by MaskToInputMask. A row too few still
// compiles and leaves an empty text at the end.
const std::array<QString, cMaskCount> mMask = {
    QStringLiteral("-"),
    QStringLiteral("999 °"),
    QStringLiteral("999%DS%9 °"),
    QStringLiteral("999%DS%99 °"),
    QStringLiteral("99° 99%DS%9' N"),
    QStringLiteral("99° 99%DS%99' N"),
    QStringLiteral("99° 99' 99\" N"),
    QStringLiteral("999° 99%DS%9' E"),
    QStringLiteral("999° 99%DS%99' E"),
    QStringLiteral("999° 99' 99\" E"),
    QStringLiteral("999%DS%9 %UNITDISTANCE%"),
    QStringLiteral("999%DS%99 %UNITDISTANCE%"),
    QStringLiteral("99%TS%999%DS%99 %UNITDISTANCE%"),
    QStringLiteral("99 %UNITSPEED%"),
    QStringLiteral("99%DS%9 %UNITSPEED%"),
    QStringLiteral("99%DS%99 %UNITSPEED%"),
    QStringLiteral("+ 9 °"),
    QStringLiteral("+ 9%DS%9 °"),
    QStringLiteral("+ 99%DS%9 °"),
    QStringLiteral("+ 999%DS%9 °"),
    QStringLiteral("99%DS%99"),
    QStringLiteral("99:99"),
    QStringLiteral("99:99:99"),
    QStringLiteral("999"),
    QStringLiteral("99%DS%9"),
    QStringLiteral("99%DS%99"),
    QStringLiteral("999%DS%99"),
};

// Dutch descriptions, row for row beside mMask: a mask added to one table needs its row at the
// same place in the other.
const std::array<QString, cMaskCount> cMask = {
    QStringLiteral("-"),
    QStringLiteral("Koers (DDD °)"),
    QStringLiteral("Koers (DDD.d °)"),
    QStringLiteral("Koers (DDD.dd °)"),
    QStringLiteral("Breedte (00° 00.0' N)"),
    QStringLiteral("Breedte (00° 00.00' N)"),
    QStringLiteral("Breedte (00° 00' 00\" N)"),
    QStringLiteral("Lengte (000° 00.0' E)"),
    QStringLiteral("Lengte (000° 00.00' E)"),
    QStringLiteral("Lengte (000° 00' 00\" E)"),
    QStringLiteral("Afstand (NNN.n ')"),
    QStringLiteral("Afstand (NNN.nn ')"),
    QStringLiteral("Afstand (NN,NNN.nn ')"),
    QStringLiteral("Snelheid (CC)"),
    QStringLiteral("Snelheid (CC.c)"),
    QStringLiteral("Snelheid (CC.cc)"),
    QStringLiteral("Hoek (+ A °)"),
    QStringLiteral("Hoek (+ A.a °)"),
    QStringLiteral("Hoek (+ AA.a °)"),
    QStringLiteral("Hoek (+ AAA.a °)"),
    QStringLiteral("Tijd (HH.hh)"),
    QStringLiteral("Tijd (HH:mm)"),
    QStringLiteral("Tijd (HH:mm:ss)"),
    QStringLiteral("Diepte (MMM)"),
    QStringLiteral("Diepte (MM.s)"),
    QStringLiteral("Diepte (MM.ss)"),
    QStringLiteral("Diepte (MMM.ss)"),
};

namespace {
// What one language needs for numbers, units and compass letters. Each unit pair holds the
// nautical text at 0 and the metric one at 1, the indexes that UnitIndex returns.
struct TLanguageRow {
    char16_t DecimalSeparator;
    char16_t ThousandSeparator;
    const char16_t* UnitSpeed[2];
    const char16_t* UnitSpeedShort[2];
    const char16_t* UnitDistance[2];
    const char16_t* North;
    const char16_t* South;
    const char16_t* East;
    const char16_t* West;
};

// Rows in TLanguage order. Danish writes decimal commas, "knob" and "km/t", and the
// hemispheres as N, S, Ø (øst) and V (vest), as Danish charts do.
const std::array<TLanguageRow, cLanguageCount> cRows = {{
    {u'.', u',', {u"knots", u"km/hr"}, {u"kn", u"km/h"}, {u"NM", u"KM"}, u"N", u"S", u"E", u"W"},
    {u',', u'.', {u"knopen", u"km/uur"}, {u"kn", u"km/h"}, {u"NM", u"KM"}, u"N", u"Z", u"O", u"W"},
    {u'.', u',', {u"knots", u"km/hr"}, {u"kn", u"km/h"}, {u"NM", u"KM"}, u"N", u"S", u"E", u"W"},
    {u'.', u',', {u"knoten", u"km/h"}, {u"kn", u"km/h"}, {u"NM", u"KM"}, u"N", u"S", u"O", u"W"},
    {u'.', u',', {u"nœuds", u"km/h"}, {u"nd", u"km/h"}, {u"NM", u"KM"}, u"N", u"S", u"E", u"O"},
    {u',', u'.', {u"knob", u"km/t"}, {u"kn", u"km/t"}, {u"NM", u"KM"}, u"N", u"S", u"Ø", u"V"},
}};

// A language value outside the table gets the first row instead of reading past the end. A
// negative value is covered by the same test, as the conversion to std::size_t makes it very
// large.
const TLanguageRow& Row(TLanguage aLanguage) {
    const auto index = static_cast<std::size_t>(aLanguage);
    return cRows[index < cRows.size() ? index : 0];
}

// Anything but kilometres per hour counts as the nautical unit, so the result is 0 or 1 and fits
// the two-element arrays of TLanguageRow.
std::size_t UnitIndex(TUnitSpeed aUnit) {
    return aUnit == TUnitSpeed::suKMH ? 1 : 0;
}
std::size_t UnitIndex(TUnitDistance aUnit) {
    return aUnit == TUnitDistance::duKM ? 1 : 0;
}

// FormatFixed with the arguments ordered for the masks, which mostly need neither grouping nor a
// thousand separator. The separator given in aTS has no effect while aGrouping is false.
QString Fixed(double aValue, int aMinIntDigits, int aDecimals, QChar aDS, QChar aTS = QChar(u','),
              bool aGrouping = false) {
    return FormatFixed(aValue, aMinIntDigits, aDecimals, aGrouping, aDS, aTS);
}

// Positions count from 1, as they do throughout the mask code. Outside the text the result is a
// null character, which equals no digit, sign or letter, so callers can compare without checking
// the length first.
QChar At(const QString& aText, int aPsn) {
    return aPsn >= 1 && aPsn <= aText.size() ? aText[aPsn - 1] : QChar();
}

bool InRange(QChar aChar, char aLow, char aHigh) {
    return aChar >= QLatin1Char(aLow) && aChar <= QLatin1Char(aHigh);
}
} // namespace

// The lookups from here to clWest all go through Row, so an unknown language gives the texts of
// the first row rather than a failure.
QChar clDecimalSeparator(TLanguage aLanguage) {
    return QChar(Row(aLanguage).DecimalSeparator);
}
QChar clThousandSeparator(TLanguage aLanguage) {
    return QChar(Row(aLanguage).ThousandSeparator);
}
QString clUnitSpeed(TLanguage aLanguage, TUnitSpeed aUnit) {
    return QString::fromUtf16(Row(aLanguage).UnitSpeed[UnitIndex(aUnit)]);
}
QString clUnitSpeedShort(TLanguage aLanguage, TUnitSpeed aUnit) {
    return QString::fromUtf16(Row(aLanguage).UnitSpeedShort[UnitIndex(aUnit)]);
}
QString clUnitDistance(TLanguage aLanguage, TUnitDistance aUnit) {
    return QString::fromUtf16(Row(aLanguage).UnitDistance[UnitIndex(aUnit)]);
}
QString clNorth(TLanguage aLanguage) {
    return QString::fromUtf16(Row(aLanguage).North);
}
QString clSouth(TLanguage aLanguage) {
    return QString::fromUtf16(Row(aLanguage).South);
}
QString clEast(TLanguage aLanguage) {
    return QString::fromUtf16(Row(aLanguage).East);
}
QString clWest(TLanguage aLanguage) {
    return QString::fromUtf16(Row(aLanguage).West);
}

// ---- number text --------------------------------------------------------------------------

QString FormatFixed(double aValue, int aMinIntDigits, int aDecimals, bool aGrouping, QChar aDecimalSeparator,
                    QChar aThousandSeparator, int aPrecision) {
    // NaN and infinity are answered first because the code below expects a mantissa and an
    // exponent in the printed number. Of the masks only NoMask lets them come this far, since
    // IsValidValue refuses them for the others.
    if (std::isnan(aValue))
        return QStringLiteral("NAN");
    if (std::isinf(aValue))
        return aValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const bool negative = aValue < 0;
    const double value = std::fabs(aValue);
    // The value as decimal digits: 0.d1d2d3… × 10^exponent, taken to aPrecision digits.
    std::string digits;
    // For zero the digit string stays empty and the exponent 0; digitAt then supplies the zeros.
    // For 9.95 the digits start 995 and the exponent is 1, meaning 0.995 × 10.
    int exponent = 0;
    if (value != 0) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*e", std::max(aPrecision, 1) - 1, value);
        const std::string text(buffer);
        const auto e = text.find('e');
        for (std::size_t i = 0; i < e; ++i)
            if (text[i] != '.')
                digits += text[i];
        exponent = std::stoi(text.substr(e + 1)) + 1;
    }
    // Round at the last decimal, halves away from zero.
    const int keep = exponent + aDecimals;
    // keep is how many leading digits survive. With one decimal, 9.95 keeps two and the third, a
    // 5, rounds up. 0.06 keeps none, yet its first digit still rounds it to 0.1. For 0.004 keep is
    // -1: the value lies below a tenth of the last decimal, so nothing rounds up and the digits
    // become empty.
    if (keep < static_cast<int>(digits.size())) {
        const bool up = keep >= 0 && digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(std::max(keep, 0)));
        if (up) {
            // Carries leftwards through the nines. For 9.95 with one decimal, 99 becomes 00, a 1
            // is put in front and the exponent grows to 2, which gives 10.0. When keep was 0 the
            // loop does not run and the new 1 is the whole number.
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
                digits[static_cast<std::size_t>(i--)] = '0';
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++exponent;
            } else {
                ++digits[static_cast<std::size_t>(i)];
            }
        }
    }
    // Zeros stand in on both sides of the stored digits. 0.05 has the digit 5 and exponent -1, so
    // with two decimals the first is asked for at index -1 and gives 0, the second at index 0
    // gives 5.
    auto digitAt = [&](int i) {
        return i >= 0 && i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)] : '0';
    };
    QString intPart;
    for (int i = 0; i < exponent; ++i)
        intPart += QLatin1Char(digitAt(i));
    while (intPart.size() < std::max(aMinIntDigits, 1))
        intPart.prepend(QLatin1Char('0'));
    // Separators go in after the padding, so that leading zeros are grouped as well: 1234.5 with
    // five integer digits and two decimals becomes 01,234.50. Working from the right keeps the
    // positions still to come valid.
    if (aGrouping)
        for (qsizetype pos = intPart.size() - 3; pos > 0; pos -= 3)
            intPart.insert(pos, aThousandSeparator);
    QString frac;
    for (int j = 0; j < aDecimals; ++j)
        frac += QLatin1Char(digitAt(exponent + j));
    // Judged on the rounded digits, so that -0.04 with one decimal reads 0.0 and not -0.0.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    QString result = negative && !zero ? QStringLiteral("-") : QString();
    result += intPart;
    if (aDecimals > 0)
        result += aDecimalSeparator + frac;
    return result;
}

// ---- TMaskInfo ----------------------------------------------------------------------------

void TMaskInfo::Rebuild() {
    // fMask must be a valid row of mMask, as nothing checks the index here. MaskToInputMask also
    // writes fMaskMerged, so this one call renews both derived texts, and they stay equally long
    // with matching positions.
    fMaskStr = mMask[static_cast<std::size_t>(fMask)];
    fInputMask = MaskToInputMask(fMaskStr);
}

void TMaskInfo::SetMask(TMask aValue) {
    fMask = aValue;
    Rebuild();
}

void TMaskInfo::SetLanguage(TLanguage aValue) {
    fLanguage = aValue;
    Rebuild();
}

void TMaskInfo::SetEditPsn(QChar aValue) {
    fEditPsn = aValue;
    Rebuild();
}

// The unit is stored whatever the mask, but the texts are renewed only when the present mask is a
// speed mask. A later SetMask rebuilds anyway and then picks the stored unit up. SetUnitDistance
// works the same way for distances.
void TMaskInfo::SetUnitSpeed(TUnitSpeed aValue) {
    fUnitSpeed = aValue;
    if (SpeedMasks.Contains(fMask))
        Rebuild();
}

void TMaskInfo::SetUnitDistance(TUnitDistance aValue) {
    fUnitDistance = aValue;
    if (DistanceMasks.Contains(fMask))
        Rebuild();
}

QChar TMaskInfo::GetDecimalSeparator() const {
    return clDecimalSeparator(fLanguage);
}
QChar TMaskInfo::GetThousandSeparator() const {
    return clThousandSeparator(fLanguage);
}

QString TMaskInfo::MaskToInputMask(const QString& aMask) {
    if (aMask == mMask[static_cast<std::size_t>(TMask::NoMask)])
        return QStringLiteral("-");
    // The separators and units are looked up at each rebuild, which is why a change of language
    // has to go through Rebuild. No token is the beginning of another, so their order in this list
    // does not matter.
    const std::pair<QString, QString> placeholders[] = {
        {QStringLiteral("%UNITDISTANCE%"), clUnitDistance(fLanguage, fUnitDistance)},
        {QStringLiteral("%UNITSPEED%"), clUnitSpeed(fLanguage, fUnitSpeed)},
        {QStringLiteral("%DS%"), QString(GetDecimalSeparator())},
        {QStringLiteral("%TS%"), QString(GetThousandSeparator())},
    };
    QString merged, input;
    for (qsizetype i = 0; i < aMask.size();) {
        bool replaced = false;
        for (const auto& [token, text] : placeholders) {
            if (aMask.mid(i, token.size()) == token) {
                // Filled-in text is never editable: the capitals of "NM" are not a hemisphere.
                merged += text;
                input += text;
                i += token.size();
                replaced = true;
                break;
            }
        }
        if (replaced)
            continue;
        const QChar c = aMask[i++];
        merged += c;
        // Only characters from the template itself can become editable. With an underscore as edit
        // character, the Dutch mask DDMMm gives the merged text 99° 99,9' N and the input mask __°
        // __,_' _. Each such character is replaced by exactly one, so positions agree between the
        // two texts.
        const bool editable = c == u'+' || c == u'9' || c == u'E' || c == u'N';
        input += editable ? fEditPsn : c;
    }
    fMaskMerged = merged;
    return input;
}

bool TMaskInfo::IsValidValue(double aValue) const {
    if (fMask == TMask::NoMask)
        return true;
    // Nothing but a finite number can be shown in a fixed number of digits.
    if (!std::isfinite(aValue))
        return false;
    // The limits belong to the value before rounding. Positions, AAa and AAAa include both ends;
    // distances, speeds and depths exclude the upper bound, which would need one more integer
    // digit than the mask has.
    switch (fMask) {
    case TMask::DDD:
    case TMask::DDDd:
    case TMask::DDDdd:
        // Courses have no upper limit because ValueToString takes whole turns off.
        return aValue >= 0;
    case TMask::DDMMm:
    case TMask::DDMMmm:
    case TMask::DDMMss:
    case TMask::AAa:
        return aValue >= -90 && aValue <= 90;
    case TMask::DDDMMm:
    case TMask::DDDMMmm:
    case TMask::DDDMMss:
    case TMask::AAAa:
        return aValue >= -180 && aValue <= 180;
    case TMask::NNNn:
    case TMask::NNNnn:
    case TMask::MMM:
    case TMask::MMMss:
        return aValue >= 0 && aValue < 1000;
    case TMask::NNNNNnn:
        return aValue >= 0 && aValue < 100000;
    case TMask::CC:
    case TMask::CCc:
    case TMask::CCcc:
    case TMask::MMs:
    case TMask::MMss:
        return aValue >= 0 && aValue < 100;
    case TMask::A:
    case TMask::Aa:
        return aValue > -10 && aValue < 10;
    case TMask::HHhh:
    case TMask::HHmm:
    case TMask::HHmmss:
        return aValue >= 0 && aValue <= 24;
    case TMask::NoMask:
        break;
    }
    return true;
}

namespace {
// Whole units, whole sub-units and the rest of a sexagesimal value, with the carries of a
// rest that rounds up to a full sub-unit and of sub-units that reach 60.
struct TSexagesimal {
    double Whole;
    double Minutes;
    QString Rest;
};

// Expects a value that is not negative; FormatPosition and ValueToString pass the absolute value.
// aScale is how many units of the rest fill one minute: 10 for tenths, 100 for hundredths, 60 for
// seconds. The separators handed to FormatFixed never show, as the rest has no decimals and no
// grouping.
TSexagesimal Split(double aValue, double aScale, int aRestDigits, QChar aDS) {
    double d = std::trunc(aValue);
    const double m = (aValue - d) * 60;
    double w = m - (m - std::trunc(m));
    const double f = (m - std::trunc(m)) * aScale;
    QString rest = FormatFixed(f, aRestDigits, 0, false, aDS, aDS);
    // Both the even rounding and the shown text must stay below a full sub-unit.
    if (std::nearbyint(f) >= aScale || rest.toDouble() >= aScale) {
        // Carries into the minutes and, if those reach 60, into the whole. For 12.99999 with scale
        // 100 the minutes are 59.9994 and the rest 99.94, which would show as 100. The rest
        // becomes 00, the minutes go from 59 to 60 and then to 0, and the whole becomes 13.
        rest = FormatFixed(0, aRestDigits, 0, false, aDS, aDS);
        w += 1;
    }
    w = std::trunc(w);
    if (w >= 60) {
        w = 0;
        d += 1;
    }
    return {d, w, rest};
}
} // namespace

QString TMaskInfo::FormatPosition(double aValue) const {
    // Decides two things at once: latitudes get two degree digits and N or S, the other position
    // masks three digits and E or W. FormatPosition is meant for position masks alone, since any
    // other would be laid out as a longitude with hundredths.
    const bool latitude = LatitudeMasks.Contains(fMask);
    const QChar ds = GetDecimalSeparator();
    const bool seconds = fMask == TMask::DDMMss || fMask == TMask::DDDMMss;
    const bool tenths = fMask == TMask::DDMMm || fMask == TMask::DDDMMm;
    const double scale = seconds ? 60 : tenths ? 10 : 100;
    const int restDigits = tenths ? 1 : 2;
    // The sign is dropped before splitting and comes back as the letter at the end. 52.5083 under
    // DDMMm gives 30.498 minutes, a whole of 30 and a rest of 4.98, shown as 52° 30.5' N.
    const TSexagesimal s = Split(std::fabs(aValue), scale, restDigits, ds);
    QString text =
        Fixed(s.Whole, latitude ? 2 : 3, 0, ds) + QStringLiteral("° ") + Fixed(s.Minutes, 2, 0, ds);
    if (seconds)
        text += QStringLiteral("' ") + s.Rest + QLatin1Char('"');
    else
        text += ds + s.Rest + QLatin1Char('\'');
    text += QLatin1Char(' ');
    // The letter follows the sign of the unrounded value: zero reads N or E, while a tiny negative
    // value that rounds to zero still reads S or W.
    if (latitude)
        text += aValue < 0 ? clSouth(fLanguage) : clNorth(fLanguage);
    else
        text += aValue < 0 ? clWest(fLanguage) : clEast(fLanguage);
    return text;
}

QString TMaskInfo::ValueToString(double aValue, int& aCode) const {
    // The range check comes before any formatting, so the cases below can rely on a finite value
    // within the limits of their mask. For a refused value the caller gets an empty text and code
    // -1; code 0 marks success.
    if (!IsValidValue(aValue)) {
        aCode = -1;
        return QString();
    }
    aCode = 0;
    const QChar ds = GetDecimalSeparator(), ts = GetThousandSeparator();
    const double v = std::fabs(aValue);
    const QString degree = QStringLiteral(" °");
    const QString minutes = QStringLiteral(" '");
    switch (fMask) {
    case TMask::NoMask:
        return FormatFixed(aValue, 1, 8, false, ds, ts);
    case TMask::DDD:
    case TMask::DDDd:
    case TMask::DDDdd: {
        // 365 becomes 5 and shows as 005 °, and 720 shows as 360 °. Exactly 360 does not enter the
        // reduction and keeps its own text.
        double c = v;
        if (c > 360) {
            // Whole turns off; a multiple of 360 shows as 360, as repeated subtraction would.
            c = std::fmod(c, 360);
            if (c == 0)
                c = 360;
        }
        const int decimals = fMask == TMask::DDD ? 0 : fMask == TMask::DDDd ? 1 : 2;
        return Fixed(c, 3, decimals, ds) + degree;
    }
    case TMask::DDMMm:
    case TMask::DDMMmm:
    case TMask::DDMMss:
    case TMask::DDDMMm:
    case TMask::DDDMMmm:
    case TMask::DDDMMss:
        return FormatPosition(aValue);
    case TMask::NNNn:
    case TMask::NNNnn:
    case TMask::NNNNNnn: {
        const int decimals = fMask == TMask::NNNn ? 1 : 2;
        const bool grouping = fMask == TMask::NNNNNnn;
        // Without leading zeros 12.5 reads 12.5 ' and with them 012.5 '. The ending is the same
        // whichever distance unit is set; Normalised turns it back into the unit when the text is
        // read.
        const int minInt = fShowLeadingZero ? (grouping ? 5 : 3) : 1;
        return FormatFixed(v, minInt, decimals, grouping, ds, ts) + minutes;
    }
    case TMask::CC:
        return Fixed(v, 2, 0, ds);
    case TMask::CCc:
        // Rounds before formatting, with halves to even in the default rounding mode: 2.25 shows
        // as 02.2. FormatFixed alone, as used for the depth mask MMs, would give 02.3. Removing
        // the first step would therefore change speeds that lie exactly halfway.
        return Fixed(std::nearbyint(v * 10) / 10, 2, 1, ds);
    case TMask::CCcc:
        return Fixed(std::nearbyint(v * 100) / 100, 2, 2, ds);
    case TMask::A:
    case TMask::Aa:
    case TMask::AAa:
    case TMask::AAAa: {
        // The sign stands apart from the number, at position 1 with a space after it, where
        // IsAllowedChar and StringToValue look for it. Zero takes the plus. Fixed gets the
        // absolute value, so it adds no second minus.
        const QString prefix = aValue < 0 ? QStringLiteral("- ") : QStringLiteral("+ ");
        const int minInt = fMask == TMask::AAa ? 2 : fMask == TMask::AAAa ? 3 : 1;
        return prefix + Fixed(v, minInt, fMask == TMask::A ? 0 : 1, ds) + degree;
    }
    case TMask::HHhh:
        return Fixed(v, 2, 2, ds);
    case TMask::HHmm: {
        const double h = std::trunc(v);
        const double m = (v - h) * 60;
        // Minutes that round to 60 move to the next hour: 7.995 gives 59.7 minutes, whose text is
        // 60, so the result is 08:00 and not 07:60.
        const QString mText = Fixed(m, 2, 0, ds);
        if (std::nearbyint(m) < 60 && mText.toDouble() < 60)
            return Fixed(h, 2, 0, ds) + QLatin1Char(':') + mText;
        return Fixed(h + 1, 2, 0, ds) + QStringLiteral(":00");
    }
    case TMask::HHmmss: {
        // Hours split just as degrees do, into minutes and seconds with the same carries: 7.5125
        // becomes 07:30:45.
        const TSexagesimal s = Split(v, 60, 2, ds);
        return Fixed(s.Whole, 2, 0, ds) + QLatin1Char(':') + Fixed(s.Minutes, 2, 0, ds) + QLatin1Char(':') +
               s.Rest;
    }
    case TMask::MMM:
        return Fixed(v, 3, 0, ds);
    case TMask::MMs:
        return Fixed(v, 2, 1, ds);
    case TMask::MMss:
        return Fixed(v, 2, 2, ds);
    case TMask::MMMss:
        return Fixed(v, 3, 2, ds);
    }
    return QString();
}

bool TMaskInfo::IsEditablePsn(int aPsn) const {
    // The edit character has to be one that no mask shows as fixed text. With a space, for
    // example, the gap before a degree sign would count as editable too.
    return aPsn >= 1 && aPsn <= fInputMask.size() && fInputMask[aPsn - 1] == fEditPsn;
}

// Judges one character at one position, given the text around it. The leading digits of aInput
// narrow what may follow, which keeps 90°, 180°, 360° and 24 hours as upper ends. Changing an
// early digit does not recheck later ones; CheckString does that by walking the whole text. A
// hemisphere letter typed in lower case comes back in aChar as a capital.
bool TMaskInfo::IsAllowedChar(const QString& aInput, int aPsn, QChar& aChar) const {
    const bool editable = IsEditablePsn(aPsn);
    const bool digit = IsDigit(aChar);
    const QChar first = At(aInput, 1);
    const QString firstTwo = aInput.left(2);
    const bool nine = first == u'9';
    const bool at180 = firstTwo == QLatin1String("18");
    const bool at24 = firstTwo == QLatin1String("24");
    // Once the leading digits stand at the maximum, the remaining digits may only be 0; otherwise
    // the ordinary rule for the position applies.
    auto zeroOr = [&](bool aOnlyZero, bool aOtherwise) { return aOnlyZero ? aChar == u'0' : aOtherwise; };
    // Compares with fMaskMerged because the input mask holds the edit character at this place and
    // no longer tells a letter from a digit or a sign.
    auto hemisphereNS = [&] { return IsDirectionNS(aChar) && At(fMaskMerged, aPsn) == u'N'; };
    auto hemisphereEW = [&] { return IsDirectionEW(aChar) && At(fMaskMerged, aPsn) == u'E'; };
    auto sign = [&] { return IsSign(aChar) && At(fMaskMerged, aPsn) == u'+'; };
    // Checks position and digit only; the value that the digits form together plays no part here.
    auto oneOf = [&](std::initializer_list<int> aPositions) {
        return editable && digit && std::find(aPositions.begin(), aPositions.end(), aPsn) != aPositions.end();
    };

    switch (fMask) {
    case TMask::NoMask:
        return false;
    case TMask::DDD:
    case TMask::DDDd:
    case TMask::DDDdd:
        // 360 is a course the program writes itself, so "36" followed by zeros is allowed.
        if (aPsn == 1)
            return editable && InRange(aChar, '0', '3');
        if (aPsn == 2)
            return editable && (first == u'3' ? InRange(aChar, '0', '6') : digit);
        // After 36 only zeros are accepted, so 360 can be entered but 361 cannot. With 35 in front
        // any digit will do.
        return aPsn >= 3 && digit && (firstTwo != QLatin1String("36") || aChar == u'0');
    case TMask::DDMMm:
    case TMask::DDMMmm:
    case TMask::DDMMss: {
        const bool ss = fMask == TMask::DDMMss;
        // The letter's position depends on the length of the rest: 00° 00.0' puts it at 11, one
        // more decimal at 12, and seconds, with their own mark and space, at 13. It is handled
        // ahead of the digit rules.
        const int hemisphere = fMask == TMask::DDMMm ? 11 : fMask == TMask::DDMMmm ? 12 : 13;
        if (aPsn == hemisphere)
            return hemisphereNS();
        if (!editable)
            return false;
        switch (aPsn) {
        case 1:
            return digit;
        case 2:
        case 6:
            // A latitude beginning with 9 can only go on as 90° 00', so the second digit and all
            // later ones must be 0. With 8 in front, 89° 59' is still possible.
            return zeroOr(nine, digit);
        case 5:
            return zeroOr(nine, InRange(aChar, '0', '5'));
        case 8:
            return !ss && zeroOr(nine, digit);
        case 9:
            return ss ? zeroOr(nine, InRange(aChar, '0', '5'))
                      : fMask == TMask::DDMMmm && zeroOr(nine, digit);
        case 10:
            return ss && zeroOr(nine, digit);
        default:
            return false;
        }
    }
    case TMask::DDDMMm:
    case TMask::DDDMMmm:
    case TMask::DDDMMss: {
        const bool ss = fMask == TMask::DDDMMss;
        const int hemisphere = fMask == TMask::DDDMMm ? 12 : fMask == TMask::DDDMMmm ? 13 : 14;
        if (aPsn == hemisphere)
            return hemisphereEW();
        if (!editable)
            return false;
        switch (aPsn) {
        case 1:
            return aChar == u'0' || aChar == u'1';
        case 2:
            // After a leading 1 the second digit stops at 8; from 18 on, at180 holds every further
            // digit to 0. After a leading 0 the full range is open.
            return first == u'1' ? InRange(aChar, '0', '8') : digit;
        case 3:
        case 7:
            return zeroOr(at180, digit);
        case 6:
            return zeroOr(at180, InRange(aChar, '0', '5'));
        case 9:
            return !ss && zeroOr(at180, digit);
        case 10:
            return ss ? zeroOr(at180, InRange(aChar, '0', '5'))
                      : fMask == TMask::DDDMMmm && zeroOr(at180, digit);
        case 11:
            return ss && zeroOr(at180, digit);
        default:
            return false;
        }
    }
    case TMask::NNNn:
        return oneOf({1, 2, 3, 5});
    case TMask::NNNnn:
        return oneOf({1, 2, 3, 5, 6});
    case TMask::NNNNNnn:
        // Positions 3 and 7 are missing because the thousand and the decimal separator stand
        // there, as in 99,999.99. The other lists leave out their separators in the same way.
        return oneOf({1, 2, 4, 5, 6, 8, 9});
    case TMask::CC:
        return oneOf({1, 2});
    case TMask::CCc:
    case TMask::MMs:
        return oneOf({1, 2, 4});
    case TMask::CCcc:
    case TMask::MMss:
        return oneOf({1, 2, 4, 5});
    case TMask::A:
        return aPsn == 1 ? sign() : oneOf({3});
    case TMask::Aa:
        return aPsn == 1 ? sign() : oneOf({3, 5});
    case TMask::AAa:
        return aPsn == 1 ? sign() : oneOf({3, 4, 6});
    case TMask::AAAa:
        return aPsn == 1 ? sign() : oneOf({3, 4, 5, 7});
    case TMask::HHhh:
    case TMask::HHmm:
    case TMask::HHmmss: {
        if (!editable)
            return false;
        if (aPsn == 1)
            return InRange(aChar, '0', '2');
        // With 2 in front the hour ends at 24, and at24 then allows only zeros behind it, so 24:00
        // is accepted and 24:01 is not.
        if (aPsn == 2)
            return first == u'2' ? InRange(aChar, '0', '4') : digit;
        if (fMask == TMask::HHhh)
            return (aPsn == 4 || aPsn == 5) && zeroOr(at24, digit);
        if (aPsn == 4 || (fMask == TMask::HHmmss && aPsn == 7))
            return zeroOr(at24, InRange(aChar, '0', '5'));
        if (aPsn == 5 || (fMask == TMask::HHmmss && aPsn == 8))
            return zeroOr(at24, digit);
        return false;
    }
    case TMask::MMM:
        return oneOf({1, 2, 3});
    case TMask::MMMss:
        return oneOf({1, 2, 3, 5, 6});
    }
    return false;
}

// Brings what ValueToString writes into the full form that CheckString compares by length and
// position. Text that belongs to neither a distance nor a speed mask passes unchanged.
QString TMaskInfo::Normalised(const QString& aInput) const {
    QString text = aInput;
    if (DistanceMasks.Contains(fMask)) {
        // The display form ends in " '" and may lack leading zeros; fill in what the
        // mask expects so that a written distance reads back.
        const QString unit = QLatin1Char(' ') + clUnitDistance(fLanguage, fUnitDistance);
        if (text.endsWith(QLatin1String(" '")))
            text = text.left(text.size() - 2) + unit;
        // The filling is taken from the front of the merged mask, with zeros for its digits. Under
        // NNNNNnn, 1.50 ' first becomes 1.50 NM, five characters short of 99,999.99 NM, and the
        // prefix 00,00 makes it 00,001.50 NM.
        const qsizetype missing = fMaskMerged.size() - text.size();
        if (missing > 0 && text.endsWith(unit)) {
            QString prefix;
            for (qsizetype i = 0; i < missing; ++i)
                prefix += fMaskMerged[i] == u'9' ? QChar(u'0') : fMaskMerged[i];
            text.prepend(prefix);
        }
    } else if (SpeedMasks.Contains(fMask)) {
        // ValueToString leaves the unit off speeds, so it is added here: 12.5 becomes 12.5 knots
        // in English. An empty text stays empty, which CheckString then refuses.
        const QString unit = QLatin1Char(' ') + clUnitSpeed(fLanguage, fUnitSpeed);
        if (!text.isEmpty() && !text.endsWith(unit))
            text += unit;
    }
    return text;
}

// Requires the exact length, the fixed characters of the input mask and an allowed character at
// each editable position. A place still holding the edit character fails, provided that character
// is not itself a digit, sign or letter allowed there.
bool TMaskInfo::CheckString(const QString& aInput) const {
    if (aInput.isEmpty() || aInput.size() != fInputMask.size())
        return false;
    for (int i = 1; i <= aInput.size(); ++i) {
        if (IsEditablePsn(i)) {
            // Works on a copy, since IsAllowedChar may capitalise its argument. A lower-case
            // hemisphere letter therefore passes, but the text keeps it; StringToValue capitalises
            // it again for itself.
            QChar c = aInput[i - 1];
            if (!IsAllowedChar(aInput, i, c))
                return false;
        } else if (aInput[i - 1] != fInputMask[i - 1]) {
            return false;
        }
    }
    return true;
}

bool TMaskInfo::IsValidString(const QString& aInput) const {
    if (fMask == TMask::NoMask) {
        // The unmasked form is a plain number in the language's separators.
        TFormatSettings fs;
        fs.DecimalSeparator = GetDecimalSeparator();
        fs.ThousandSeparator = GetThousandSeparator();
        double v;
        return TryStrToFloat(aInput, v, fs);
    }
    return CheckString(Normalised(aInput));
}

double TMaskInfo::StringToValue(const QString& aInput, int& aCode) const {
    // Counts as failed until a value has been read completely. The caller must look at aCode,
    // because the 0 returned on failure is also a proper result.
    aCode = -1;
    TFormatSettings fs;
    fs.DecimalSeparator = GetDecimalSeparator();
    fs.ThousandSeparator = GetThousandSeparator();
    if (fMask == TMask::NoMask) {
        double v = 0;
        if (!TryStrToFloat(aInput, v, fs))
            return 0;
        aCode = 0;
        return v;
    }
    const QString text = Normalised(aInput);
    if (!CheckString(text))
        return 0;
    bool ok = true;
    // Cuts out a number by its first position, counted from 1, and its length. A failed piece only
    // clears ok; the sum is still worked out and is then discarded by the test at the end.
    auto slice = [&](int aStart, int aLength) {
        double v = 0;
        if (!TryStrToFloat(text.mid(aStart - 1, aLength), v, fs))
            ok = false;
        return v;
    };
    auto letter = [&](int aPsn) { return At(text, aPsn).toUpper(); };
    // South and west are whatever letter this program writes for them in any language;
    // only "O" depends on the language (east in Dutch and German, west in French).
    auto south = [&](int aPsn) { return letter(aPsn) == u'S' || letter(aPsn) == u'Z'; };
    // For French 004° 30.0' O this is true and the result is -4.5; for Dutch the same text means
    // east and gives 4.5. V is the Danish west.
    auto west = [&](int aPsn) {
        const QChar c = letter(aPsn);
        return c == u'W' || c == u'V' || (c == u'O' && clWest(fLanguage) == QLatin1String("O"));
    };
    double value = 0;
    switch (fMask) {
    case TMask::NoMask:
        break;
    case TMask::DDD:
        value = slice(1, 3);
        break;
    case TMask::DDDd:
        value = slice(1, 5);
        break;
    case TMask::DDDdd:
        value = slice(1, 6);
        break;
    case TMask::DDMMm:
    case TMask::DDMMmm:
        // The four or five characters from position 5 hold the minutes with separator and
        // decimals, hence one division by 60: 52° 30.5' N gives 52 + 30.5 / 60, about 52.5083.
        value = slice(1, 2) + slice(5, fMask == TMask::DDMMm ? 4 : 5) / 60;
        if (south(fMask == TMask::DDMMm ? 11 : 12))
            value = -value;
        break;
    case TMask::DDMMss:
        value = slice(1, 2) + slice(5, 2) / 60 + slice(9, 2) / 3600;
        if (south(13))
            value = -value;
        break;
    case TMask::DDDMMm:
    case TMask::DDDMMmm:
        value = slice(1, 3) + slice(6, fMask == TMask::DDDMMm ? 4 : 5) / 60;
        if (west(fMask == TMask::DDDMMm ? 12 : 13))
            value = -value;
        break;
    case TMask::DDDMMss:
        // Minutes and seconds are separate numbers here, at 6 and 10: 004° 30' 45" E gives 4 + 30
        // / 60 + 45 / 3600 = 4.5125.
        value = slice(1, 3) + slice(6, 2) / 60 + slice(10, 2) / 3600;
        if (west(14))
            value = -value;
        break;
    case TMask::NNNn:
        value = slice(1, 5);
        break;
    case TMask::NNNnn:
        value = slice(1, 6);
        break;
    case TMask::NNNNNnn:
        // Steps over the thousand separator at position 3, so the number parser never meets it:
        // 01,234.50 gives 1 × 1000 + 234.50.
        value = slice(1, 2) * 1000 + slice(4, 6);
        break;
    case TMask::CC:
        value = slice(1, 2);
        break;
    case TMask::CCc:
        value = slice(1, 4);
        break;
    case TMask::CCcc:
        value = slice(1, 5);
        break;
    case TMask::A:
    case TMask::Aa:
    case TMask::AAa:
    case TMask::AAAa: {
        // The length covers the digits and the decimal separator but not the degree sign. Reading
        // starts at 3, past the sign and the space, so the minus is applied separately: - 5.3 °
        // gives 5.3 and then -5.3.
        const int length = fMask == TMask::A ? 1 : fMask == TMask::Aa ? 3 : fMask == TMask::AAa ? 4 : 5;
        value = slice(3, length);
        if (At(text, 1) == u'-')
            value = -value;
        break;
    }
    case TMask::HHhh:
        value = slice(1, 5);
        break;
    case TMask::HHmm:
        value = slice(1, 2) + slice(4, 2) / 60;
        break;
    case TMask::HHmmss:
        value = slice(1, 2) + slice(4, 2) / 60 + slice(7, 2) / 3600;
        break;
    case TMask::MMM:
        value = slice(1, 3);
        break;
    case TMask::MMs:
        value = slice(1, 4);
        break;
    case TMask::MMss:
        value = slice(1, 5);
        break;
    case TMask::MMMss:
        value = slice(1, 6);
        break;
    }
    if (!ok)
        return 0;
    aCode = 0;
    return value;
}

// ---- free functions -----------------------------------------------------------------------

double NMtoMeter(double aValue) {
    return aValue * 1852;
}

// Latitude and longitude masks of the same precision share one format. TPositionFormatHelper leads
// back from a format to either mask; masks that are not positions give psnFormatNone, which leads
// back to NoMask.
TPositionFormat MaskToPositionFormat(TMask aMask) {
    switch (aMask) {
    case TMask::DDMMm:
    case TMask::DDDMMm:
        return TPositionFormat::psnFormat1;
    case TMask::DDMMmm:
    case TMask::DDDMMmm:
        return TPositionFormat::psnFormat2;
    case TMask::DDMMss:
    case TMask::DDDMMss:
        return TPositionFormat::psnFormat3;
    default:
        return TPositionFormat::psnFormatNone;
    }
}

// A missing mask is reported like an unshowable value, with code -1 and an empty text, so the
// caller needs only one test.
QString ValueToString(double aValue, const TMaskInfo* aMaskInfo, int& aCode) {
    if (!aMaskInfo) {
        aCode = -1;
        return QString();
    }
    return aMaskInfo->ValueToString(aValue, aCode);
}

QString ValueToStringEx(double aValue, TMask aMask, TLanguage aLanguage, int& aCode, bool aShowLeadingZero) {
    // The instruments format every fix of a playback this way: a mask's texts (worked out
    // from the fixed tables of the language) are made once per mask, language and leading
    // zero, not twice per value.
    struct TCached {
        TMask Mask;
        TLanguage Language;
        bool ShowLeadingZero;
        std::unique_ptr<TMaskInfo> Info;
    };
    // Each thread has its own cache, so no lock is needed and no TMaskInfo is shared between
    // threads. It grows by one entry for each combination used and is freed when the thread ends.
    thread_local std::vector<TCached> cache;
    const TMaskInfo* info = nullptr;
    for (const TCached& c : cache)
        if (c.Mask == aMask && c.Language == aLanguage && c.ShowLeadingZero == aShowLeadingZero) {
            info = c.Info.get();
            break;
        }
    // The entry is complete before it is stored and is only read afterwards. Holding it through a
    // pointer keeps info valid when the vector moves its elements. No units are set, so the
    // defaults of TMaskInfo apply; a choice of unit would have to become part of the key.
    if (info == nullptr) {
        auto made = std::make_unique<TMaskInfo>();
        made->SetMask(aMask);
        made->SetLanguage(aLanguage);
        made->SetShowLeadingZero(aShowLeadingZero);
        info = made.get();
        cache.push_back(TCached{aMask, aLanguage, aShowLeadingZero, std::move(made)});
    }
    const QString text = info->ValueToString(aValue, aCode);
    return aCode == -1 ? QString() : text;
}

QString PositionAsString(double aLat, double aLng, TMask aFormatLat, TMask aFormatLng, TLanguage aLanguage) {
    int code = 0;
    // Leading zeros are requested for both halves, though position masks have a fixed width
    // without them. If either half is refused the whole text is empty, so a caller never gets half
    // a position; otherwise two spaces separate them.
    const QString lat = ValueToStringEx(aLat, aFormatLat, aLanguage, code, true);
    if (code == -1)
        return QString();
    const QString lng = ValueToStringEx(aLng, aFormatLng, aLanguage, code, true);
    if (code == -1)
        return QString();
    return lat + QStringLiteral("  ") + lng;
}

QString PositionAsExt(double aLat, double aLng) {
    // Falls back to a point when the program's format settings hold no decimal separator. The same
    // character serves as thousand separator, which has no effect without grouping. There is no
    // range check: 52.5083 and 4.5125 give 52.50830000 4.51250000.
    const QChar ds = DefaultFormatSettings().DecimalSeparator.isNull()
                         ? QChar(u'.')
                         : DefaultFormatSettings().DecimalSeparator;
    return FormatFixed(aLat, 1, 8, false, ds, ds) + QLatin1Char(' ') + FormatFixed(aLng, 1, 8, false, ds, ds);
}

bool IsDigit(QChar aChar) {
    return aChar >= u'0' && aChar <= u'9';
}

bool IsSign(QChar aChar) {
    return aChar == u'+' || aChar == u'-';
}

// Accepts the north and south letters of all languages in the table, whichever is active. The
// argument is changed to its capital only on success, so a refused character stays as it was
// typed.
bool IsDirectionNS(QChar& aChar) {
    const QChar c = aChar.toUpper();
    if (c != u'N' && c != u'S' && c != u'Z')
        return false;
    aChar = c;
    return true;
}

bool IsDirectionEW(QChar& aChar) {
    // Letters are only recognised here, not interpreted: O passes in any language, and
    // StringToValue settles whether it means east or west.
    const QChar c = aChar.toUpper();
    if (c != u'E' && c != u'O' && c != u'W' && c != u'Ø' && c != u'V')
        return false;
    aChar = c;
    return true;
}

// ---- helpers of the enumerations ----------------------------------------------------------

QString TMaskHelper::Example(TMask aMask, TLanguage aLanguage) {
    const QString ds(clDecimalSeparator(aLanguage)), ts(clThousandSeparator(aLanguage));
    const QString n = clNorth(aLanguage), e = clEast(aLanguage);
    // Shows a mask's layout in zeros, for a reader and not for parsing: distances and speeds come
    // without their unit, unlike the input mask.
    switch (aMask) {
    case TMask::NoMask:
        return QStringLiteral("-");
    case TMask::DDD:
        return QStringLiteral("000 °");
    case TMask::DDDd:
        return QStringLiteral("000") + ds + QStringLiteral("0 °");
    case TMask::DDDdd:
        return QStringLiteral("000") + ds + QStringLiteral("00 °");
    case TMask::DDMMm:
        return QStringLiteral("00° 00.0' ") + n;
    case TMask::DDMMmm:
        return QStringLiteral("00° 00.00' ") + n;
    case TMask::DDMMss:
        return QStringLiteral("00° 00' 00\" ") + n;
    case TMask::DDDMMm:
        return QStringLiteral("000° 00.0' ") + e;
    case TMask::DDDMMmm:
        return QStringLiteral("000° 00.00' ") + e;
    case TMask::DDDMMss:
        return QStringLiteral("000° 00' 00\" ") + e;
    case TMask::NNNn:
        return QStringLiteral("000") + ds + QStringLiteral("0");
    case TMask::NNNnn:
        return QStringLiteral("000") + ds + QStringLiteral("00");
    case TMask::NNNNNnn:
        return QStringLiteral("00") + ts + QStringLiteral("000") + ds + QStringLiteral("00");
    case TMask::CC:
        return QStringLiteral("00");
    case TMask::CCc:
    case TMask::MMs:
        return QStringLiteral("00") + ds + QStringLiteral("0");
    case TMask::CCcc:
    case TMask::HHhh:
    case TMask::MMss:
        return QStringLiteral("00") + ds + QStringLiteral("00");
    case TMask::A:
        return QStringLiteral("+ 0 °");
    case TMask::Aa:
        return QStringLiteral("+ 0") + ds + QStringLiteral("0 °");
    case TMask::AAa:
        return QStringLiteral("+ 00") + ds + QStringLiteral("0 °");
    case TMask::AAAa:
        return QStringLiteral("+ 000") + ds + QStringLiteral("0 °");
    case TMask::HHmm:
        return QStringLiteral("00:00");
    case TMask::HHmmss:
        return QStringLiteral("00:00:00");
    case TMask::MMM:
        return QStringLiteral("000");
    case TMask::MMMss:
        return QStringLiteral("000") + ds + QStringLiteral("00");
    }
    return QString();
}

TUnitSpeed TUnitSpeedHelper::Next(TUnitSpeed aUnit) {
    // Steps through the two units in a circle; any value other than knots goes to knots.
    return aUnit == TUnitSpeed::suKnots ? TUnitSpeed::suKMH : TUnitSpeed::suKnots;
}

QString TUnitSpeedHelper::ToString(TUnitSpeed aUnit, TLanguage aLanguage) {
    return clUnitSpeed(aLanguage, aUnit);
}

QString TUnitSpeedHelper::ToStringShort(TUnitSpeed aUnit, TLanguage aLanguage) {
    return clUnitSpeedShort(aLanguage, aUnit);
}

QString TUnitDistanceHelper::ToString(TUnitDistance aUnit, TLanguage aLanguage) {
    return clUnitDistance(aLanguage, aUnit);
}

// Together with Longitude this turns one chosen format into the pair of masks that
// PositionAsString takes. An unknown format gives NoMask, under which a value is shown as a plain
// number with eight decimals.
TMask TPositionFormatHelper::Latitude(TPositionFormat aFormat) {
    switch (aFormat) {
    case TPositionFormat::psnFormat1:
        return TMask::DDMMm;
    case TPositionFormat::psnFormat2:
        return TMask::DDMMmm;
    case TPositionFormat::psnFormat3:
        return TMask::DDMMss;
    default:
        return TMask::NoMask;
    }
}

TMask TPositionFormatHelper::Longitude(TPositionFormat aFormat) {
    switch (aFormat) {
    case TPositionFormat::psnFormat1:
        return TMask::DDDMMm;
    case TPositionFormat::psnFormat2:
        return TMask::DDDMMmm;
    case TPositionFormat::psnFormat3:
        return TMask::DDDMMss;
    default:
        return TMask::NoMask;
    }
}

QString TPositionFormatHelper::ToString(TPositionFormat aFormat, TLanguage aLanguage) {
    // Only the letters for north and east are needed, since the sample position is zero and
    // FormatPosition gives zero those letters.
    const QString n = clNorth(aLanguage), e = clEast(aLanguage);
    switch (aFormat) {
    case TPositionFormat::psnFormat1:
        return QStringLiteral("00° 00.0' %1 - 000° 00.0' %2").arg(n, e);
    case TPositionFormat::psnFormat2:
        return QStringLiteral("00° 00.00' %1 - 000° 00.00' %2").arg(n, e);
    case TPositionFormat::psnFormat3:
        return QStringLiteral("00° 00' 00\" %1 - 000° 00' 00\" %2").arg(n, e);
    default:
        return QStringLiteral("-");
    }
}
