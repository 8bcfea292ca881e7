/*
 * Keeps keyed texts in a hash next to a list of their keys, and turns them into CR LF text and
 * back. Store and RemoveKey change hash and list together, so both hold the same keys. ToText and
 * the Translate methods walk the list, which makes the entry order decide the output and which
 * match comes first. Escapes exist only in the text form: FromText decodes, ToText encodes, and
 * look-ups work on plain values. The token and translation stores pick a language part from a
 * value, while schedules go to TOperatingTimes.
 */
#include "uMarkerServices.h"

#include "uOperatingTimes.h"

#include <QRegularExpression>

namespace {

// The characters a value cannot hold as they are: the separators of the header and of
// multi-language texts, and line breaks.
bool IsEncoded(int aCode) {
    return aCode == ';' || aCode == '=' || aCode == '|' || aCode == '\r' || aCode == '\n' || aCode == '#';
}

// Length of a "#digits#" escape starting at aPos with a code that is decoded; 0 otherwise.
qsizetype EscapeAt(const QString& aText, qsizetype aPos, int& aCode) {
    // aPos must lie inside the text. On a result of 0 aCode is left as it was.
    if (aText.at(aPos) != u'#')
        return 0;
    qsizetype i = aPos + 1;
    int code = 0;
    // At most four digits are read, so the code stays below 10000 and cannot overflow. For "#124#"
    // the loop stops at the closing "#" with code 124, and the length returned is 5.
    while (i < aText.size() && aText.at(i) >= u'0' && aText.at(i) <= u'9' && i - aPos <= 4) {
        code = code * 10 + (aText.at(i).unicode() - '0');
        ++i;
    }
    // A code that EncodeValue does not write, as in "#65#", is no escape and stays in the value as
    // plain text.
    if (i == aPos + 1 || i >= aText.size() || aText.at(i) != u'#' || !IsEncoded(code))
        return 0;
    aCode = code;
    return i - aPos + 1;
}

} // namespace

QString TService::EncodeValue(const QString& aValue) {
    QString out;
    out.reserve(aValue.size());
    for (qsizetype i = 0; i < aValue.size(); ++i) {
        const QChar ch = aValue.at(i);
        // A "#" before a digit could be read back as the start of an escape.
        const bool escapeHash =
            ch == u'#' && i + 1 < aValue.size() && aValue.at(i + 1) >= u'0' && aValue.at(i + 1) <= u'9';
        // The plain text "#35#" becomes "#35#35#": its first "#" stands before a digit and is
        // escaped, its last one is not. DecodeValue turns that back into "#35#".
        if (ch == u';' || ch == u'=' || ch == u'|' || ch == u'\r' || ch == u'\n' || escapeHash)
            out += u'#' + QString::number(ch.unicode()) + u'#';
        else
            out += ch;
    }
    return out;
}

QString TService::DecodeValue(const QString& aValue) {
    QString out;
    out.reserve(aValue.size());
    for (qsizetype i = 0; i < aValue.size();) {
        int code = 0;
        const qsizetype len = EscapeAt(aValue, i, code);
        if (len > 0) {
            out += QChar(code);
            i += len;
        } else {
            out += aValue.at(i);
            ++i;
        }
    }
    return out;
}

void TService::Store(const QString& aKey, const QString& aValue) {
    // A key that is stored again gets the new value but keeps its place in the order.
    if (!fStorage.contains(aKey))
        fOrder << aKey;
    fStorage.insert(aKey, aValue);
}

void TService::FromText(const QString& aText) {
    BeginStore();
    for (const QString& line : aText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // Only the first "=" separates, so "K=NL=a" gives key "K" and value "NL=a".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        Store(line.left(eq).trimmed(), DecodeValue(line.mid(eq + 1)).trimmed());
    }
    EndStore();
}

QString TService::ToText() const {
    QString text = u'[' + fName + QStringLiteral("]\r\n");
    for (const QString& key : fOrder)
        text += (key + u'=' + EncodeValue(fStorage.value(key))).trimmed() + QStringLiteral("\r\n");
    return text;
}

void TService::RemoveKey(const QString& aKey) {
    if (fStorage.remove(aKey))
        fOrder.removeOne(aKey);
}

void TService::SetValue(const QString& aKey, const QString& aValue) {
    // An empty value does not clear an entry; the earlier value stays until RemoveKey is called.
    if (aKey.isEmpty() || aValue.isEmpty())
        return;
    Store(aKey.toUpper(), aValue);
}

QString TTokenService::GetToken(const QString& aKey, TLanguage aLanguage) const {
    return TLanguageHelper::GetFromString(GetValue(aKey), aLanguage);
}

QString TTokenService::Translate(const QString& aText, TLanguage aLanguage) const {
    QString text = aText;
    // The keys are replaced one after another, so a token text that itself holds "[B]" is expanded
    // too when B comes later in the order.
    for (const QString& key : Keys())
        text.replace(u'[' + key + u']', GetToken(key, aLanguage), Qt::CaseInsensitive);
    return text;
}

QString TTranslationService::GetTranslation(const QString& aKey, TLanguage aLanguage) const {
    return TLanguageHelper::GetFromString(GetValue(aKey), aLanguage);
}

QString TTranslationService::Translate(const QString& aText, TLanguage aLanguage) const {
    if (aText.isEmpty())
        return aText;
    // The dot has to match line breaks as well, or a language part of several lines would not be
    // captured whole.
    static const QRegularExpression cLanguagePart(QStringLiteral("^(NL|EN|DE|FR|DK)=(.*)$"),
                                                  QRegularExpression::DotMatchesEverythingOption);
    for (const QString& key : Keys()) {
        const QString value = GetValue(key);
        bool found = value == aText;
        for (const QString& part : value.split(u'|')) {
            if (found)
                break;
            // With the value "NL=Brug|EN=Bridge" the text "Bridge" matches the second part, while
            // "Brid" matches none.
            const QRegularExpressionMatch m = cLanguagePart.match(part);
            found = m.hasMatch() && m.captured(2) == aText;
        }
        if (found)
            return GetTranslation(key, aLanguage);
    }
    return aText;
}

QString TOperatingService::GetScheduleAsHTML(const QString& aKey, TLanguage aLanguage,
                                             const TTokenService* aTokens,
                                             const TTranslationService* aTranslations) const {
    // An unknown key is not caught here; GetValue then hands on an empty string.
    return TOperatingTimes::JSONToHTML(GetValue(aKey), aLanguage, aTokens, aTranslations, QDate());
}

QString TOperatingService::GetScheduleAsTranslatedJSON(const QString& aKey, TLanguage aLanguage,
                                                       const TTokenService* aTokens,
                                                       const TTranslationService* aTranslations) const {
    return TOperatingTimes::JSONToTranslatedJSON(GetValue(aKey), aLanguage, aTokens, aTranslations, QDate());
}
