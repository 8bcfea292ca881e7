/*
 * Maps a TLanguage to its codes and output format settings, and reads and writes texts that hold
 * one value per language. The lookups by language go through Row, which bounds the enum value
 * before it touches the table. GetFromString and SetToString share a path: ReadDelimited splits
 * the text, IndexOfName finds the entry by its code, and SetToString joins the list again with
 * WriteDelimited. The order of cRows and cLanguage must follow TLanguage, as its numeric value is
 * the index into both.
 */
#include "uLanguageUtils.h"

#include <QStringList>

const std::array<QString, cLanguageCount> cLanguage = {
    QStringLiteral("-"),     QStringLiteral("Nederlands"), QStringLiteral("Engels"),
    QStringLiteral("Duits"), QStringLiteral("Frans"),      QStringLiteral("Deens"),
};

namespace {

// Settings is a function rather than a record, so filling the table creates no format settings;
// they are made when first asked for.
struct TLanguageRow {
    const char16_t* ISO;
    const char16_t* Code;
    const TFormatSettings& (*Settings)();
};

const TFormatSettings& EmptySettings() {
    static const TFormatSettings empty;
    return empty;
}

// One row per language, Danish included, so that every lookup by a TLanguage stays inside
// the table.
const std::array<TLanguageRow, cLanguageCount> cRows = {{
    {u"", u"", &EmptySettings},
    {u"nl", u"NL", &uLanguageUtils::FS_Output_NL},
    {u"en", u"EN", &uLanguageUtils::FS_Output_EN},
    {u"de", u"DE", &uLanguageUtils::FS_Output_DE},
    {u"fr", u"FR", &uLanguageUtils::FS_Output_FR},
    {u"da", u"DK", &uLanguageUtils::FS_Output_DK},
}};

// A value outside the enumeration gets the row of lngNone; -1 also ends there, as the cast to an
// unsigned type makes it a huge index.
const TLanguageRow& Row(TLanguage aLanguage) {
    const auto index = static_cast<std::size_t>(aLanguage);
    return cRows[index < cRows.size() ? index : 0];
}

constexpr QChar cDelimiter = u'|';
constexpr QChar cQuote = u'"';

// A "|"-delimited list with the double quote as quote character, only "|" separating: a
// quoted part may hold "|" and doubled quotes; text behind a closing quote up to the next
// "|" counts as a part of its own.
QStringList ReadDelimited(const QString& aText) {
    // The text "a|b"c|d, quotes included, gives the three entries a|b, c and d; an empty text
    // gives none.
    QStringList list;
    const qsizetype n = aText.size();
    qsizetype p = 0;
    while (p < n) {
        QString item;
        if (aText[p] == cQuote) {
            ++p;
            while (p < n) {
                if (aText[p] == cQuote) {
                    // Two quotes in a row stand for one quote in the entry; the bound is checked
                    // first because a closing quote may be the last character.
                    if (p + 1 < n && aText[p + 1] == cQuote) {
                        item += cQuote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += aText[p++];
            }
        } else {
            // A quote opens a quoted part only as the first character of an entry; here it is an
            // ordinary character, so NL="x|y" is cut at the bar.
            const qsizetype start = p;
            while (p < n && aText[p] != cDelimiter)
                ++p;
            item = aText.mid(start, p - start);
        }
        list.append(item);
        if (p < n && aText[p] == cDelimiter) {
            // A bar at the very end is followed by one more, empty entry, which the loop would not
            // reach: a| gives "a" and "".
            if (p + 1 == n)
                list.append(QString());
            ++p;
        }
    }
    return list;
}

QString WriteDelimited(const QStringList& aList) {
    // Joined plainly, a single empty entry would be an empty text, which ReadDelimited reads as no
    // entries; two quotes read back as one empty entry.
    if (aList.size() == 1 && aList.front().isEmpty())
        return QString(2, cQuote);
    QStringList parts;
    for (const QString& item : aList) {
        if (item.contains(cDelimiter) || item.contains(cQuote) || item.contains(QChar(0))) {
            QString quoted = item;
            quoted.replace(cQuote, QStringLiteral("\"\""));
            parts.append(cQuote + quoted + cQuote);
        } else {
            parts.append(item);
        }
    }
    return parts.join(cDelimiter);
}

// Index of the first entry "name=value" whose name equals aName without regard to case.
qsizetype IndexOfName(const QStringList& aList, const QString& aName) {
    for (qsizetype i = 0; i < aList.size(); ++i) {
        const qsizetype eq = aList[i].indexOf(u'=');
        if (eq >= 0 && aList[i].left(eq).compare(aName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

const TFormatSettings& TLanguageHelper::FormatSettings(TLanguage aLanguage) {
    return Row(aLanguage).Settings();
}

QString TLanguageHelper::AsISO(TLanguage aLanguage) {
    return QString::fromUtf16(Row(aLanguage).ISO);
}

TLanguage TLanguageHelper::FromISO(const QString& aISO) {
    if (aISO.isEmpty())
        return TLanguage::lngNone;
    // Starts at 1 because row 0 belongs to lngNone. The comparison is exact, so "NL" is not found
    // where "nl" is.
    for (int i = 1; i < cLanguageCount; ++i)
        if (aISO == QString::fromUtf16(cRows[i].ISO))
            return static_cast<TLanguage>(i);
    return TLanguage::lngNone;
}

// Differs from AsISO in more than letter case: Danish is "DK" here and "da" there.
QString TLanguageHelper::ToCode(TLanguage aLanguage) {
    return QString::fromUtf16(Row(aLanguage).Code);
}

bool TLanguageHelper::IsLocalizedString(const QString& aText) {
    if (aText.trimmed().isEmpty())
        return false;
    for (const QString& rawPart : aText.split(cDelimiter)) {
        const QString part = rawPart.trimmed();
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 1)
            continue;
        const QString key = part.left(eq).trimmed().toUpper();
        // lngNone has no code: a part with a blank key is no language part.
        for (int i = 1; i < cLanguageCount; ++i)
            if (key == QString::fromUtf16(cRows[i].Code))
                return true;
    }
    return false;
}

QString TLanguageHelper::GetFromString(const QString& aFromString, TLanguage aLanguage) {
    if (aLanguage == TLanguage::lngNone || !IsLocalizedString(aFromString))
        return aFromString;
    const QStringList list = ReadDelimited(aFromString);
    const qsizetype index = IndexOfName(list, ToCode(aLanguage));
    // A text with other languages only comes back whole: German from "NL=Sluis|EN=Lock" gives that
    // same text, codes included.
    if (index < 0)
        return aFromString;
    return list[index].mid(list[index].indexOf(u'=') + 1);
}

QString TLanguageHelper::SetToString(const QString& aToString, const QString& aValue, TLanguage aLanguage) {
    // Without a language code the entry would be "=value", which no reader finds again.
    if (aLanguage == TLanguage::lngNone)
        return aToString;
    // Setting German to "Schleuse" in "NL=Sluis|EN=Lock" appends "DE=Schleuse"; an empty value for
    // English leaves "NL=Sluis". A plain text without codes stays as an entry of its own beside
    // the new one.
    QStringList list = ReadDelimited(aToString);
    const QString code = ToCode(aLanguage);
    qsizetype index = IndexOfName(list, code);
    if (aValue.isEmpty()) {
        if (index >= 0)
            list.removeAt(index);
    } else {
        if (index < 0) {
            list.append(QString());
            index = list.size() - 1;
        }
        list[index] = code + u'=' + aValue;
    }
    return WriteDelimited(list);
}

QString ToString(TLanguage aLanguage) {
    const auto index = static_cast<std::size_t>(aLanguage);
    return cLanguage[index < cLanguage.size() ? index : 0];
}

namespace uLanguageUtils {
// Made on the first call and shared from then on; C++ lets one thread build a local static while
// others wait, so no lock is needed.
const TFormatSettings& FormatSettings() {
    static const TFormatSettings s = TFormatSettings::Create();
    return s;
}
const TFormatSettings& FS_Output_NL() {
    static const TFormatSettings s = TFormatSettings::Create(QStringLiteral("nl-NL"));
    return s;
}
const TFormatSettings& FS_Output_EN() {
    static const TFormatSettings s = TFormatSettings::Create(QStringLiteral("en-US"));
    return s;
}
const TFormatSettings& FS_Output_DE() {
    static const TFormatSettings s = TFormatSettings::Create(QStringLiteral("de-DE"));
    return s;
}
const TFormatSettings& FS_Output_FR() {
    static const TFormatSettings s = TFormatSettings::Create(QStringLiteral("fr-FR"));
    return s;
}
const TFormatSettings& FS_Output_DK() {
    static const TFormatSettings s = TFormatSettings::Create(QStringLiteral("da-DK"));
    return s;
}
} // namespace uLanguageUtils
