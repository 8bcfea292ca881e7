/*
 * Turns style values into text and back in two forms, the pairs of a properties string and the
 * lines of a text block. The properties writer leaves out neutral values, so a reader must be
 * given the same neutral value to get back what was written. The block writer puts out every value
 * it is given, and the block reader indexes all lines once, in its constructor.
 */
#include "uStyleValues.h"

#include "uConversionHelpers.h"
#include "uDatabaseEngine.h"
#include "uFMX.Base64Utils.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString Key(const char* aKey) {
    return QString::fromLatin1(aKey);
}

bool ReadInt(const QString& aText, std::int64_t& aValue) {
    std::int32_t v = 0;
    if (!TryStrToInt(aText, v))
        return false;
    aValue = v;
    return true;
}

bool IsDigit(const QString& aText, qsizetype aPos) {
    return aPos < aText.size() && aText.at(aPos) >= u'0' && aText.at(aPos) <= u'9';
}

} // namespace

// Escapes "#" only before a digit, since both escapes begin that way. The text "#59#" is written
// as "#35#59#", while "#a" stays as it is.
QString EncodePropertyText(const QString& aText) {
    QString out;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar ch = aText.at(i);
        if (ch == u';')
            out += QStringLiteral("#59#");
        else if (ch == u'#' && IsDigit(aText, i + 1)) // could read back as an escape
            out += QStringLiteral("#35#");
        else
            out += ch;
    }
    return out;
}

// Makes one pass and never rescans its own output: "#35#59#" gives "#" for the first four
// characters and then the plain "59#". Replacing one escape after the other over the whole text
// would yield a ";" in either order.
QString DecodePropertyText(const QString& aText) {
    QString out;
    for (qsizetype i = 0; i < aText.size();) {
        if (aText.mid(i, 4) == QLatin1String("#59#")) {
            out += u';';
            i += 4;
        } else if (aText.mid(i, 4) == QLatin1String("#35#")) {
            out += u'#';
            i += 4;
        } else {
            out += aText.at(i++);
        }
    }
    return out;
}

void TPropertiesWriter::Set(const char* aKey, const QString& aValue) {
    TParseRecordHelper::SetValue(fRecord, Key(aKey), aValue);
}

void TPropertiesWriter::Int(const char* aKey, std::int64_t aValue, std::int64_t aNeutral) {
    if (aValue != aNeutral)
        Set(aKey, QString::number(aValue));
}

void TPropertiesWriter::Bool(const char* aKey, bool aValue, bool aNeutral) {
    if (aValue != aNeutral)
        Set(aKey, aValue ? QStringLiteral("1") : QStringLiteral("0"));
}

void TPropertiesWriter::Color(const char* aKey, TAlphaColor aValue, TAlphaColor aNeutral) {
    if (aValue != aNeutral)
        Set(aKey, AlphaColorToSQL(aValue));
}

void TPropertiesWriter::Real(const char* aKey, double aValue, double aNeutral) {
    // QString::number always uses "." whatever the locale: the shortest form up to 15 digits.
    if (aValue != aNeutral)
        Set(aKey, QString::number(aValue, 'g', 15));
}

void TPropertiesWriter::Text(const char* aKey, const QString& aValue) {
    if (!aValue.isEmpty())
        Set(aKey, EncodePropertyText(aValue));
}

QString TPropertiesReader::Raw(const char* aKey) const {
    return TParseRecordHelper::GetValue(fRecord, Key(aKey));
}

std::int64_t TPropertiesReader::Int(const char* aKey, std::int64_t aNeutral, std::int64_t aMin,
                                    std::int64_t aMax) const {
    std::int64_t v = 0;
    // A value out of range is not clamped: with the range 0 to 255, "300" gives the neutral value.
    // Byte and Enum rely on this before they narrow the result.
    return ReadInt(Raw(aKey), v) && v >= aMin && v <= aMax ? v : aNeutral;
}

bool TPropertiesReader::Bool(const char* aKey, bool aNeutral) const {
    std::int64_t v = 0;
    // Any readable number other than 0 is true, not just the "1" the writer puts out.
    return ReadInt(Raw(aKey), v) ? v != 0 : aNeutral;
}

TAlphaColor TPropertiesReader::Color(const char* aKey, TAlphaColor aNeutral) const {
    const QString raw = Raw(aKey);
    // The stored form has no "$"; one already there makes the value unreadable.
    if (raw.isEmpty() || raw.startsWith(u'$'))
        return aNeutral;
    return SQLToAlphaColor(raw, aNeutral);
}

double TPropertiesReader::Real(const char* aKey, double aNeutral) const {
    return Str2Double(Raw(aKey), aNeutral);
}

QString TPropertiesReader::Text(const char* aKey) const {
    return DecodePropertyText(Raw(aKey));
}

TTextBlockReader::TTextBlockReader(const QString& aText) {
    // CR LF comes first in the pattern so that the pair counts as one break.
    static const QRegularExpression cBreaks(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : aText.split(cBreaks)) {
        const qsizetype eq = line.indexOf(u'=');
        // Lines without "=" hold no value and are passed over.
        if (eq < 0)
            continue;
        const QString key = line.left(eq).toLower();
        // QHash::insert would overwrite, so this test is what lets the first line win. A line
        // "A=1=2" is stored as key "a" with the value "1=2".
        if (!fValues.contains(key))
            fValues.insert(key, line.mid(eq + 1));
    }
}

// Lower-cases the key just as the constructor did, or mixed-case keys would not be found. A key
// without a line gives an empty string.
QString TTextBlockReader::Text(const char* aKey) const {
    return fValues.value(Key(aKey).toLower());
}

std::int64_t TTextBlockReader::Int(const char* aKey, std::int64_t aDefault, std::int64_t aMin,
                                   std::int64_t aMax) const {
    std::int64_t v = 0;
    return ReadInt(Text(aKey), v) && v >= aMin && v <= aMax ? v : aDefault;
}

bool TTextBlockReader::Bool(const char* aKey, bool aDefault) const {
    return Str2Bool(Text(aKey), aDefault);
}

TAlphaColor TTextBlockReader::Color(const char* aKey, TAlphaColor aDefault) const {
    return HexToAlphaColor(Text(aKey), aDefault);
}

void TTextBlockWriter::Int(const char* aKey, std::int64_t aValue) {
    Line(Key(aKey) + u'=' + QString::number(aValue));
}

void TTextBlockWriter::Bool(const char* aKey, bool aValue) {
    Line(Key(aKey) + u'=' + (aValue ? QStringLiteral("True") : QStringLiteral("False")));
}

void TTextBlockWriter::Color(const char* aKey, TAlphaColor aValue) {
    Line(Key(aKey) + u'=' + AlphaColorToHex(aValue));
}

// The value goes in unescaped, so it must hold no line break; an "=" in it is harmless because the
// reader splits at the first one.
void TTextBlockWriter::Text(const char* aKey, const QString& aValue) {
    Line(Key(aKey) + u'=' + aValue);
}
