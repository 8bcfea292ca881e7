/*
 * Turns raw file bytes into text by trying encodings from the most to the least certain and
 * returning the first that fits.
 */
#include "uTextDecoding.h"

#include <QStringDecoder>

QString DecodeTextBytes(const QByteArray& aBytes) {
    if (aBytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(aBytes.mid(3));
    if (aBytes.startsWith("\xFF\xFE") || aBytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16, QStringDecoder::Flag::ConvertInitialBom);
        QString text = utf16.decode(aBytes);
        // The mark only tells the byte order; left in, it would become the first character of the
        // text.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(aBytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid()) {
        const QString t = cp1252.decode(aBytes);
        if (!cp1252.hasError())
            return t;
    }
    // Latin-1 gives a character to each byte value, so this last step cannot fail.
    return QString::fromLatin1(aBytes);
}
