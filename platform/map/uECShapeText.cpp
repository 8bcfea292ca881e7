#include "uECShapeText.h"

#include <cmath>

QString EncodeShapeText(const QString& aText) {
    QString out;
    out.reserve(aText.size());
    for (const QChar c : aText) {
        if (c == u';' || c == u'=' || c == u'\r' || c == u'\n')
            out += u'#' + QString::number(c.unicode()) + u'#';
        else
            out += c;
    }
    return out;
}

QString DecodeShapeText(QString aText) {
    if (!aText.contains(u'#'))
        return aText;
    aText.replace(QLatin1String("#59#"), QLatin1String(";"));
    aText.replace(QLatin1String("#61#"), QLatin1String("="));
    aText.replace(QLatin1String("#13#"), QLatin1String("\r"));
    aText.replace(QLatin1String("#10#"), QLatin1String("\n"));
    return aText;
}

QString ShapeTextReal(double aValue) {
    return QString::number(aValue, 'g', 15); // always "." whatever the locale
}

QString ShapeTextBool(bool aValue) {
    return aValue ? QStringLiteral("true") : QStringLiteral("false");
}

QString ShapeTextColour(std::uint32_t aArgb, bool aWithAlpha) {
    if (aWithAlpha)
        return QStringLiteral("#%1").arg(aArgb, 8, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("#%1").arg(aArgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

TECTextEntries::TECTextEntries(const QString& aLine) {
    for (const QString& entry : aLine.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq <= 0)
            continue;
        fKeys.append(entry.left(eq).trimmed().toLower());
        fValues.append(entry.mid(eq + 1));
    }
}

QString TECTextEntries::Text(const char* aKey, const QString& aDefault) const {
    const qsizetype at = fKeys.lastIndexOf(QLatin1String(aKey));
    return at < 0 ? aDefault : fValues[at];
}

double TECTextEntries::Real(const char* aKey, double aDefault) const {
    bool ok = false;
    const double value = Text(aKey).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : aDefault;
}

int TECTextEntries::Int(const char* aKey, int aDefault) const {
    bool ok = false;
    const QString text = Text(aKey).trimmed();
    int value = text.toInt(&ok);
    if (!ok) { // "12.0" from a writer that wrote a real
        const double real = text.toDouble(&ok);
        value = ok && real > -2147483648.0 && real < 2147483648.0 ? static_cast<int>(real) : aDefault;
    }
    return ok ? value : aDefault;
}

bool TECTextEntries::Bool(const char* aKey, bool aDefault) const {
    const QString text = Text(aKey).trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return aDefault;
}

std::uint32_t TECTextEntries::Colour(const char* aKey, std::uint32_t aDefault) const {
    QString text = Text(aKey).trimmed();
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok || text.isEmpty() || text.size() > 8)
        return aDefault;
    return text.size() <= 6 ? (0xFF000000u | value) : value;
}
