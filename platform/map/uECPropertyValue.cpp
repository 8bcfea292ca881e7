/*
 * Keeps all properties in one string and works on it by offsets instead of parsing it into a map.
 * Reading, testing, writing and removing all go through Find, which yields where a value starts
 * and ends; getProperty decodes that stretch, setProperty overwrites it and RemoveProperty cuts
 * its whole line. The offsets hold only until fText changes. Where a key occurs twice, the first
 * line counts.
 */
#include "uECPropertyValue.h"

#include <algorithm>

namespace {

bool NeedsValueCode(QChar aChar) {
    return aChar == u'#' || aChar == u',' || aChar == u':' || aChar == u'\r' || aChar == u'\n';
}

// Works on single UTF-16 units: "a,b" becomes "a#44#b" for a value, and a "#" in a value becomes
// "#35#".
QString Encode(const QString& aText, bool (*aNeedsCode)(QChar)) {
    QString out;
    out.reserve(aText.size());
    for (const QChar c : aText) {
        if (aNeedsCode(c))
            out += u'#' + QString::number(c.unicode()) + u'#';
        else
            out += c;
    }
    return out;
}

} // namespace

QString TPropertyValue::EncodeValue(const QString& aValue) {
    return Encode(aValue, NeedsValueCode);
}

QString TPropertyValue::EncodeKey(const QString& aKey) {
    // "#" is left alone, so a key that is already encoded comes through unchanged.
    return Encode(aKey, [](QChar aChar) { return aChar == u',' || aChar == u';'; });
}

QString TPropertyValue::DecodeValue(const QString& aEncoded) {
    if (aEncoded == QLatin1String("null"))
        return {};
    QString out;
    out.reserve(aEncoded.size());
    for (qsizetype i = 0; i < aEncoded.size(); ++i) {
        if (aEncoded[i] == u'#') {
            const qsizetype close = aEncoded.indexOf(u'#', i + 1);
            // Rules out a missing partner (-1), an empty "##" and more than six characters between
            // the signs. A refused "#" is copied alone and the scan goes on right behind it, so
            // "##44#" reads as "#,".
            if (close > i + 1 && close - i <= 7) {
                bool ok = false;
                const uint code = QStringView(aEncoded).mid(i + 1, close - i - 1).toUInt(&ok);
                if (ok && code > 0 && code <= 0xFFFF) {
                    out += QChar(static_cast<char16_t>(code));
                    // The loop's own increment then steps past the closing "#".
                    i = close;
                    continue;
                }
            }
        }
        out += aEncoded[i]; // a lone "#" stays as it is
    }
    return out;
}

qsizetype TPropertyValue::Find(const QString& aKey, qsizetype& aEnd) const {
    if (aKey.isEmpty())
        return -1;
    // Keys as programs write them hold no character that is encoded: found as they stand,
    // without making a string (property reads run for every marker drawn).
    if (std::none_of(aKey.begin(), aKey.end(), [](QChar c) { return c == u',' || c == u';' || c == u'#'; }))
        return FindEncoded(aKey, aEnd);
    const QString key = EncodeKey(aKey);
    const qsizetype start = FindEncoded(key, aEnd);
    if (start >= 0)
        return start;
    // Tried only after the current spelling failed. When setProperty finds a line this way, it
    // changes the value and leaves the older key spelling in place.
    const QString older = QString(key).replace(QLatin1String("#59#"), QLatin1String("#58#"));
    return older == key ? -1 : FindEncoded(older, aEnd);
}

qsizetype TPropertyValue::FindEncoded(QStringView aKey, qsizetype& aEnd) const {
    const QStringView text(fText);
    for (qsizetype line = 0; line < text.size();) { // a key only starts a line
        const qsizetype colon = line + aKey.size();
        qsizetype end = fText.indexOf(u'\n', line);
        // The colon must sit exactly where the key ends, so "name" does not match "name2:1". The
        // size test comes first and also keeps sliced within the text.
        if (colon < text.size() && text[colon] == u':' && text.sliced(line, aKey.size()) == aKey) {
            const qsizetype start = colon + 1;
            if (end < 0)
                end = text.size();
            // The CR belongs to the line break; leaving it out lets setProperty replace a value
            // without touching the break.
            if (end > start && text[end - 1] == u'\r')
                --end;
            aEnd = end;
            return start;
        }
        if (end < 0)
            break;
        line = end + 1;
    }
    return -1;
}

QString TPropertyValue::getProperty(const QString& aKey) const {
    qsizetype end = 0;
    const qsizetype start = Find(aKey, end);
    return start < 0 ? QString() : DecodeValue(fText.mid(start, end - start));
}

bool TPropertyValue::HasProperty(const QString& aKey) const {
    qsizetype end = 0;
    return Find(aKey, end) >= 0;
}

bool TPropertyValue::setProperty(const QString& aKey, const QString& aValue) {
    if (aKey.isEmpty())
        return false;
    const QString encoded = EncodeValue(aValue);
    qsizetype end = 0;
    const qsizetype start = Find(aKey, end);
    if (start >= 0) {
        // Compares encoded forms: a raw "a:b" in a loaded text differs from "a#58#b", so it is
        // rewritten and counts as a change.
        if (QStringView(fText).mid(start, end - start) == encoded)
            return false;
        fText.replace(start, end - start, encoded);
        return true;
    }
    if (!fText.isEmpty() && !fText.endsWith(u'\n'))
        fText += QLatin1String("\r\n");
    fText += EncodeKey(aKey) + u':' + encoded;
    return true;
}

bool TPropertyValue::RemoveProperty(const QString& aKey) {
    qsizetype end = 0;
    const qsizetype start = Find(aKey, end);
    if (start < 0)
        return false;
    // start - 1 is the colon, so the search finds the break before this line; on the first line it
    // gives -1, and adding 1 makes 0.
    qsizetype lineStart = fText.lastIndexOf(u'\n', start - 1) + 1;
    qsizetype lineEnd = fText.indexOf(u'\n', end);
    if (lineEnd < 0) { // the last line: take the line break before it along
        lineEnd = fText.size();
        // Removing b from "a:1", CR LF, "b:2" moves lineStart from 5 to 3 and leaves "a:1" with no
        // trailing break.
        if (lineStart > 0) {
            lineStart -= 1;
            if (lineStart > 0 && fText[lineStart - 1] == u'\r')
                lineStart -= 1;
        }
    } else {
        lineEnd += 1;
    }
    fText.remove(lineStart, lineEnd - lineStart);
    return true;
}
