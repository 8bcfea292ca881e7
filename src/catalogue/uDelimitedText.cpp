/*
 * Turns a delimited list into its values and back with one scanner and one writer. The splitter
 * walks an index through the text; the joiner quotes whatever the splitter would otherwise cut
 * apart, so both have to agree on what counts as a blank.
 */
#include "uDelimitedText.h"

namespace {

bool IsBlank(QChar aChar) {
    return aChar.unicode() >= 1 && aChar.unicode() <= u' ';
}

} // namespace

QStringList SplitDelimitedText(const QString& aText, QChar aDelimiter, QChar aQuote) {
    QStringList result;
    const qsizetype n = aText.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < n && IsBlank(aText[p]))
            ++p;
    };
    skipBlanks();
    while (p < n) {
        QString value;
        // A quote opens a quoted part just at the start of a value; within a bare value such as
        // a"b it is an ordinary character.
        if (aText[p] == aQuote) {
            ++p;
            while (p < n) {
                if (aText[p] == aQuote) {
                    if (p + 1 < n && aText[p + 1] == aQuote) {
                        value += aQuote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                value += aText[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && aText[p].unicode() > u' ' && aText[p] != aDelimiter)
                ++p;
            value = aText.mid(start, p - start);
        }
        result.append(value);
        skipBlanks();
        // A delimiter as the very last character still announces a value: "a;" gives "a" and "",
        // while "a b" gives two values without any delimiter.
        if (p < n && aText[p] == aDelimiter) {
            if (p + 1 == n)
                result.append(QString());
            do
                ++p;
            while (p < n && IsBlank(aText[p]));
        }
    }
    return result;
}

QString JoinDelimitedText(const QStringList& aValues, QChar aDelimiter, QChar aQuote) {
    // Without the quotes a list of one empty value would read back as an empty list.
    if (aValues.size() == 1 && aValues.front().isEmpty())
        return QString(2, aQuote);
    QString result;
    for (qsizetype i = 0; i < aValues.size(); ++i) {
        if (i > 0)
            result += aDelimiter;
        const QString& value = aValues[i];
        bool quote = false;
        for (QChar ch : value)
            if (ch.unicode() <= u' ' || ch == aQuote || ch == aDelimiter) {
                quote = true;
                break;
            }
        if (!quote) {
            result += value;
            continue;
        }
        QString escaped = value;
        escaped.replace(aQuote, QString(2, aQuote));
        result += aQuote + escaped + aQuote;
    }
    return result;
}
