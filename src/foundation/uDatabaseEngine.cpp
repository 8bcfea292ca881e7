#include "uDatabaseEngine.h"

#include <sqlite3.h>

#include <array>

namespace {
// The characters that field texts must not hold as they are, "#" first because it opens
// every code.
constexpr std::array<char16_t, 11> cEncoded = {u'#', u'\r', u'\n', u'\'', u'=', u';',
                                               u',', u'"',  u'!',  u'<',  u'>'};

bool IsEncoded(int aCode) {
    for (char16_t c : cEncoded)
        if (c == aCode)
            return true;
    return false;
}
} // namespace

QString AlphaColorToSQL(TAlphaColor aColor) {
    return QStringLiteral("%1").arg(aColor, 8, 16, QChar(u'0')).toUpper();
}

TAlphaColor SQLToAlphaColor(const QString& aValue, TAlphaColor aDefault) {
    const QString& text = aValue;
    if (text.isEmpty() || text.size() > 8)
        return aDefault;
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return aDefault;
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    return ok ? static_cast<TAlphaColor>(value) : aDefault;
}

QString StringToSQL(const QString& aS) {
    QString out;
    out.reserve(aS.size());
    for (QChar c : aS) {
        if (IsEncoded(c.unicode()))
            out += u'#' + QString::number(c.unicode()) + u'#';
        else
            out += c;
    }
    return out;
}

QString SQLToString(const QString& aSql) {
    QString out;
    out.reserve(aSql.size());
    const qsizetype n = aSql.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (aSql[i] == u'#') {
            // "#<code>#" of one of the encoded characters; anything else is a plain "#".
            qsizetype j = i + 1;
            int code = 0;
            while (j < n && j - i <= 3 && aSql[j].isDigit() && aSql[j].unicode() < 128) {
                code = code * 10 + aSql[j].digitValue();
                ++j;
            }
            if (j > i + 1 && j < n && aSql[j] == u'#' && IsEncoded(code)) {
                out += QChar(code);
                i = j;
                continue;
            }
        }
        out += aSql[i];
    }
    return out;
}

std::optional<int> TDataSetHelper::GetFieldValue(sqlite3_stmt* aDataSet, const QString& aFieldname) {
    if (!aDataSet)
        return std::nullopt;
    const int count = sqlite3_column_count(aDataSet);
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(aDataSet, i);
        if (name && QString::fromUtf8(name).compare(aFieldname, Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

bool TDataSetHelper::HasField(sqlite3_stmt* aDataSet, const QString& aFieldname) {
    return GetFieldValue(aDataSet, aFieldname).has_value();
}

bool TDataSetHelper::HasFieldValue(sqlite3_stmt* aDataSet, const QString& aFieldname) {
    return GetFieldValue(aDataSet, aFieldname).has_value();
}
