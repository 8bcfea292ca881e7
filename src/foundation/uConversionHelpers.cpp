#include "uConversionHelpers.h"

#include "uFormatSettings.h"
#include "uStreamUtils.h"

#include <limits>

bool TryStrToInt(const QString& aText, std::int32_t& aValue) {
    qsizetype i = 0;
    const qsizetype n = aText.size();
    while (i < n && aText[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (aText[i] == u'+' || aText[i] == u'-'))
        negative = aText[i++] == u'-';
    int base = 10;
    if (i < n && aText[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && aText[i] == u'0' && (aText[i + 1] == u'x' || aText[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        const int digit = aText[i].unicode() < 128 ? QChar(aText[i]).digitValue() : -1;
        int d = digit;
        if (base == 16 && d < 0) {
            const char16_t c = QChar(aText[i]).toLower().unicode();
            d = c >= u'a' && c <= u'f' ? 10 + (c - u'a') : -1;
        }
        if (d < 0 || d >= base)
            return false;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        if (value > 0xFFFFFFFFull)
            return false;
    }
    if (base == 16) {
        const auto bits = static_cast<std::uint32_t>(value);
        const auto signedValue = static_cast<std::int32_t>(bits);
        aValue = negative ? static_cast<std::int32_t>(0u - bits) : signedValue;
        return true;
    }
    const std::int64_t signedValue =
        negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    if (signedValue < std::numeric_limits<std::int32_t>::min() ||
        signedValue > std::numeric_limits<std::int32_t>::max())
        return false;
    aValue = static_cast<std::int32_t>(signedValue);
    return true;
}

bool Str2Bool(const QString& aValue, bool aDefault) {
    if (aValue.isEmpty())
        return aDefault;
    double number = 0;
    if (TryStrToFloat(aValue, number, DefaultFormatSettings()))
        return number != 0;
    if (aValue.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (aValue.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return aDefault;
}

bool Str2Bool(const QString& aValue) {
    return Str2Bool(aValue, false);
}

std::int32_t Str2Int(const QString& aValue, std::int32_t aDefault) {
    std::int32_t v = 0;
    return !aValue.isEmpty() && TryStrToInt(aValue, v) ? v : aDefault;
}

std::int32_t Str2Int(const QString& aValue) {
    return Str2Int(aValue, 0);
}

std::uint8_t Str2Byte(const QString& aValue, std::int32_t aDefault) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(Str2Int(aValue, aDefault)) & 0xFF);
}

double Str2Double(const QString& aValue, double aDefault) {
    if (aValue.isEmpty())
        return aDefault;
    TFormatSettings fs = DefaultFormatSettings();
    fs.DecimalSeparator = u'.';
    double v = 0;
    QString text = aValue;
    text.replace(u',', u'.');
    return TryStrToFloat(text, v, fs) ? v : aDefault;
}

QUuid Str2GUID(const QString& aValue, const QUuid& aDefault) {
    QUuid v;
    return !aValue.isEmpty() && TryStringToGUID(aValue, v) ? v : aDefault;
}

bool ValidInt(const QString& aValue) {
    std::int32_t v = 0;
    return !aValue.isEmpty() && TryStrToInt(aValue, v);
}
