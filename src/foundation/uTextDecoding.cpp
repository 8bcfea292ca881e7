/*
 * Turns file bytes into text by trying encodings from the most to the least demanding.
 */
#include "uTextDecoding.h"

#include <QStringDecoder>

QString DecodeEightBitText(const QByteArray& aBytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    // UTF-8 must come first: it rejects most text of other encodings, such as a lone E9, which
    // Windows-1252 reads as "é".
    const QString text = utf8.decode(aBytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid()) {
        const QString t = cp1252.decode(aBytes);
        if (!cp1252.hasError())
            return t;
    }
    // Latin-1 maps every byte, so this last step cannot fail.
    return QString::fromLatin1(aBytes);
}

QString DecodeTextBytes(const QByteArray& aBytes) {
    if (aBytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(aBytes.mid(3));
    if (aBytes.startsWith("\xFF\xFE") || aBytes.startsWith("\xFE\xFF")) {
        // The mark says the byte order; a decoder left to find it reads big-endian files as
        // little-endian.
        QStringDecoder utf16(aBytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                           : QStringDecoder::Utf16BE);
        return utf16.decode(aBytes.mid(2));
    }
    return DecodeEightBitText(aBytes);
}
