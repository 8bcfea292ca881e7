#include "uECPropertyValue.h"

namespace {

bool NeedsValueCode(QChar aChar) {
    return aChar == u'#' || aChar == u',' || aChar == u':' || aChar == u'\r' || aChar == u'\n';
}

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
            if (close > i + 1 && close - i <= 7) {
                bool ok = false;
                const uint code = QStringView(aEncoded).mid(i + 1, close - i - 1).toUInt(&ok);
                if (ok && code > 0 && code <= 0xFFFF) {
                    out += QChar(static_cast<char16_t>(code));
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
    QString key = EncodeKey(aKey);
    const QString older = QString(key).replace(QLatin1String("#59#"), QLatin1String("#58#"));
    for (const QString& candidate : {key, older}) {
        const QString needle = candidate + u':';
        qsizetype from = 0;
        while (from <= fText.size()) {
            const qsizetype at = fText.indexOf(needle, from);
            if (at < 0)
                break;
            if (at == 0 || fText[at - 1] == u'\n') {
                const qsizetype start = at + needle.size();
                qsizetype end = fText.indexOf(u'\n', start);
                if (end < 0)
                    end = fText.size();
                if (end > start && fText[end - 1] == u'\r')
                    --end;
                aEnd = end;
                return start;
            }
            from = at + 1;
        }
        if (older == key)
            break;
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
    qsizetype lineStart = fText.lastIndexOf(u'\n', start - 1) + 1;
    qsizetype lineEnd = fText.indexOf(u'\n', end);
    if (lineEnd < 0) { // the last line: take the line break before it along
        lineEnd = fText.size();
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
