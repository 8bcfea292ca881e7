/*
 * Finds a readable title for a document. GetTitleFromFile chooses by suffix and falls back to the
 * file name, while TryGetHtmlTitle reads at most the first 2000 lines of a page and looks for a
 * title element, then for a first-level heading. The page is held twice, as read and in lower
 * case: tags are searched in the lower-case copy, and the title is cut from the other at the same
 * positions.
 */
#include "uTitleFromFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Lower-cases ASCII only, so that positions in the result are positions in the original.
QString AsciiLower(const QString& aText) {
    // QString::toLower can lengthen a text (U+0130 becomes two units), which would shift the later
    // cuts.
    QString result = aText;
    for (QChar& c : result)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    return result;
}

QString _StripTags(const QString& aText) {
    QString text = aText;
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.trimmed();
    QString result;
    result.reserve(text.size());
    for (QChar c : text)
        if (!(c == QLatin1Char(' ') && result.endsWith(QLatin1Char(' '))))
            result.append(c);
    return result;
}

} // namespace

bool TryGetHtmlTitle(const QString& aFileName, QString& aTitle) {
    aTitle.clear();
    QFile file(aFileName);
    if (!QFileInfo(aFileName).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    stream.setAutoDetectUnicode(true);
    QString text, lower;
    for (int lines = 0; lines < 2000 && !stream.atEnd(); ++lines) {
        const QString line = stream.readLine() + QLatin1Char('\n');
        text += line;
        lower += AsciiLower(line);
        // "</head>" may straddle two lines: look a little before the new line too.
        if (lower.indexOf(QLatin1String("</head>"), std::max<qsizetype>(0, lower.size() - line.size() - 7)) >=
            0)
            break;
    }
    QString title;
    const qsizetype open = lower.indexOf(QLatin1String("<title>"));
    if (open >= 0) {
        const qsizetype start = open + 7;
        const qsizetype close = lower.indexOf(QLatin1String("</title>"), start);
        if (close >= 0)
            title = _StripTags(text.mid(start, close - start));
    }
    // A title of nothing but blanks is empty by now as well, so such a page still gets its
    // heading.
    if (title.isEmpty()) {
        const qsizetype h1 = lower.indexOf(QLatin1String("<h1"));
        // The heading tag may carry attributes, so its text starts after the next '>': with gt 13
        // and close 20, six characters from 14.
        const qsizetype gt = h1 >= 0 ? lower.indexOf(QLatin1Char('>'), h1) : -1;
        const qsizetype close = gt >= 0 ? lower.indexOf(QLatin1String("</h1>"), gt) : -1;
        if (close >= 0)
            title = _StripTags(text.mid(gt + 1, close - gt - 1));
    }
    aTitle = title;
    return !aTitle.isEmpty();
}

QString GetTitleFromFile(const QString& aFileName) {
    const QFileInfo info(aFileName);
    const QString suffix = info.suffix().toLower();
    QString title;
    if ((suffix == QLatin1String("html") || suffix == QLatin1String("htm")) &&
        TryGetHtmlTitle(aFileName, title))
        return title;
    // Only the last suffix goes: "kaart.v2.pdf" gives "kaart.v2".
    return info.completeBaseName();
}
