/*
 * Writes and reads the pieces of one-line key=value texts. The constructor of TECTextEntries cuts
 * the line once into views and links them by hash bucket; the readers of numbers, Booleans and
 * colours then go through Find(), trim the value and convert it, or fall back to the caller's
 * default. No entry is added after construction, so what Find() points to stays put. Text() hands
 * the value back as written: undoing the codes of EncodeShapeText() takes a separate call to
 * DecodeShapeText().
 */
#include "uECShapeText.h"

#include <charconv>
#include <cmath>

namespace {

// A number as the files write it ("52.0912", "-4.5e-3") is read here straight from its
// characters; anything else (a leading "+", a blank, a character of another script) is read by
// Qt. Where both read a text they give the same double, the nearest one, so the quick way
// changes no value; it only spares the layer reader a conversion per number, and a marker line
// carries about ten.
double ToReal(QStringView aText, bool* aOk) {
    char buffer[40];
    const qsizetype size = aText.size();
    if (size > 0 && size < static_cast<qsizetype>(sizeof buffer)) {
        bool plain = true;
        for (qsizetype i = 0; i < size && plain; ++i) {
            const char16_t c = aText[i].unicode();
            // This test also makes the narrowing to char lossless for whatever from_chars() gets
            // to see. A "+" passes for the sake of exponents such as "1e+5".
            plain = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E';
            buffer[i] = static_cast<char>(c);
        }
        double value = 0;
        if (plain) {
            const auto [end, error] = std::from_chars(buffer, buffer + size, value);
            // The whole text must be used up: "12.3.4" stops after 12.3 and so goes on to Qt, as
            // does a value out of range.
            if (error == std::errc() && end == buffer + size) {
                *aOk = true;
                return value;
            }
        }
    }
    return aText.toDouble(aOk);
}

} // namespace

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
    // A replacement holds neither "#" nor a digit, so no pass can make a new code for a later one.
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
    // 0x80FF0000 gives "#80FF0000" with its alpha and "#FF0000" without, which Colour() reads back
    // as opaque.
    if (aWithAlpha)
        return QStringLiteral("#%1").arg(aArgb, 8, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("#%1").arg(aArgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

TECTextEntries::TECTextEntries(const QString& aLine) : fLine(aLine) {
    fFirst.fill(-1);
    fEntries.reserve(48);
    const QStringView line(aLine);
    qsizetype start = 0;
    while (start < line.size()) {
        qsizetype end = line.indexOf(u';', start);
        if (end < 0)
            end = line.size();
        const QStringView entry = line.mid(start, end - start);
        start = end + 1;
        const qsizetype eq = entry.indexOf(u'=');
        // Without a "=", or with nothing before it, the entry is skipped and the rest of the line
        // is still read.
        if (eq <= 0)
            continue;
        const QStringView key = entry.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        const std::size_t bucket = Bucket(key.size(), key.front().toLower().unicode());
        // For "a=1;A=2;" both keys fall in one bucket, and the second entry is linked ahead of the
        // first, so Find() meets the 2 first. The links are indexes, which stay right when
        // fEntries grows.
        fEntries.push_back({key, entry.mid(eq + 1), fFirst[bucket]});
        fFirst[bucket] = static_cast<int>(fEntries.size()) - 1;
    }
}

bool TECTextEntries::IsWhole() const {
    const QStringView line = fLine.trimmed();
    if (line.isEmpty() || line.back() != u';')
        return false;
    qsizetype start = 0;
    while (start < line.size()) {
        // Not negative here: the line is known to end in ";", so every entry has its end.
        const qsizetype end = line.indexOf(u';', start);
        const QStringView entry = line.mid(start, end - start);
        start = end + 1;
        const qsizetype eq = entry.indexOf(u'=');
        const QStringView key = eq < 0 ? QStringView() : entry.left(eq).trimmed();
        if (key.isEmpty())
            return false;
        // isLetterOrNumber() accepts the letters of other scripts as well, hence the limit of 127.
        for (const QChar c : key)
            if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_'))
                return false;
    }
    return true;
}

const QStringView* TECTextEntries::Find(const char* aKey) const {
    const QLatin1String key(aKey);
    const char16_t first = QChar::toLower(static_cast<char32_t>(static_cast<unsigned char>(aKey[0])));
    // The bucket must be made as in the constructor, from the key's length and its first letter in
    // lower case: "lat" gives 3 * 31 + 108 = 201, which is bucket 9.
    for (int i = fFirst[Bucket(key.size(), first)]; i >= 0; i = fEntries[static_cast<std::size_t>(i)].Next) {
        const TEntry& e = fEntries[static_cast<std::size_t>(i)];
        if (e.Key.size() == key.size() && e.Key.compare(key, Qt::CaseInsensitive) == 0)
            return &e.Value;
    }
    return nullptr;
}

QString TECTextEntries::Text(const char* aKey, const QString& aDefault) const {
    const QStringView* value = Find(aKey);
    // A key written with an empty value gives the empty text, not the default.
    return value ? value->toString() : aDefault;
}

double TECTextEntries::Real(const char* aKey, double aDefault) const {
    const QStringView* found = Find(aKey);
    if (!found)
        return aDefault;
    bool ok = false;
    const double value = ToReal(found->trimmed(), &ok);
    return ok && std::isfinite(value) ? value : aDefault;
}

int TECTextEntries::Int(const char* aKey, int aDefault) const {
    const QStringView* found = Find(aKey);
    if (!found)
        return aDefault;
    const QStringView text = found->trimmed();
    bool ok = false;
    int value = text.toInt(&ok);
    if (!ok) { // "12.0" from a writer that wrote a real
        const double real = ToReal(text, &ok);
        // The range is checked before the cast, which is undefined for a real that does not fit an
        // int. "12.7" gives 12.
        value = ok && real > -2147483648.0 && real < 2147483648.0 ? static_cast<int>(real) : aDefault;
    }
    return ok ? value : aDefault;
}

bool TECTextEntries::Bool(const char* aKey, bool aDefault) const {
    const QStringView* found = Find(aKey);
    if (!found)
        return aDefault;
    const QStringView text = found->trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return aDefault;
}

std::uint32_t TECTextEntries::Colour(const char* aKey, std::uint32_t aDefault) const {
    const QStringView* found = Find(aKey);
    if (!found)
        return aDefault;
    QStringView text = found->trimmed();
    if (text.startsWith(u'#'))
        text = text.mid(1);
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok || text.isEmpty() || text.size() > 8)
        return aDefault;
    // Up to six digits carry no alpha and are made opaque: "#FF8000" gives 0xFFFF8000, while
    // "#80FF8000" keeps its 80.
    return text.size() <= 6 ? (0xFF000000u | value) : value;
}
