/*
 * Turns file bytes into text and text into files: ReadTextFile loads all bytes and lets
 * DecodeTextWithBOM pick the encoding, WriteTextFile encodes as UTF-8 and leaves the saving to
 * SaveFileLogged.
 */
#include "uNMEATextFile.h"

#include "uFileUtils.h"
#include "uObject.h"

#include <QFile>
#include <QStringDecoder>

QString DecodeTextWithBOM(const QByteArray& aBytes) {
    if (aBytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(aBytes.mid(3));
    if (aBytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder(aBytes.mid(2));
    }
    if (aBytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return decoder(aBytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(aBytes);
    // One invalid sequence switches the whole text to Latin-1, which has a character for every
    // byte and so cannot fail.
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(aBytes);
}

QString ReadTextFile(const QString& aFileName) {
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EQuillError(file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got before an error, so without this test a partly read file would
    // pass as complete.
    if (file.error() != QFileDevice::NoError)
        throw EQuillError(file.errorString());
    return DecodeTextWithBOM(bytes);
}

void WriteTextFile(const QString& aFileName, const QString& aText) {
    QString error;
    if (!SaveFileLogged(QStringLiteral("WriteTextFile"), aFileName, aText.toUtf8(), &error))
        throw EQuillError(QStringLiteral("Cannot write %1: %2").arg(aFileName, error));
}
