/*
 * Converts pictures to PNG in Base64 text and back, and colours to hexadecimal text and back.
 * There are two families: the plain functions write one line and can raise on bad input, while
 * those ending in Enc write wrapped lines, mark an empty picture with a word and answer bad input
 * with an empty picture. Both read through NormalizeBase64 and DecodeBase64, so line breaks and
 * blanks in a text do not matter.
 */
#include "uFMX.Base64Utils.h"

#include "uObject.h"

#include <QBuffer>

namespace {

// The underscore is outside the standard Base64 alphabet, so this marker can never be mistaken for
// picture data.
const QString cEmptyBitmap = QStringLiteral("EMPTY_BITMAP");

bool IsEmptyImage(const QImage& aImage) {
    return aImage.isNull() || aImage.width() == 0 || aImage.height() == 0;
}

QByteArray SavePng(const QImage& aImage) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!aImage.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// Strict: one character outside the alphabet fails the whole text. aBytes is written only on
// success.
bool DecodeBase64(const QString& aText, QByteArray& aBytes) {
    for (QChar c : aText)
        if (c.unicode() > 0x7F)
            return false;
    auto result = QByteArray::fromBase64Encoding(aText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return false;
    aBytes = result.decoded;
    return true;
}

} // namespace

QString NormalizeBase64(const QString& aS) {
    QString result;
    result.reserve(aS.size());
    for (QChar c : aS)
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QLatin1Char('\t') &&
            c != QLatin1Char(' '))
            result.append(c);
    return result;
}

// Padded to eight digits, so 0xFF00AB gives "$00FF00AB".
QString AlphaColorToHex(TAlphaColor aColor) {
    return QLatin1Char('$') + QStringLiteral("%1").arg(aColor, 8, 16, QLatin1Char('0')).toUpper();
}

// "$FF" and "0xFF" give 255, and so does "255". A bare "FF" is read as decimal, fails and gives
// aDefault.
TAlphaColor HexToAlphaColor(const QString& aValue, TAlphaColor aDefault) {
    const QString text = aValue.trimmed();
    bool ok = false;
    qulonglong value = 0;
    if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toULongLong(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toULongLong(&ok, 16);
    else
        value = text.toULongLong(&ok, 10);
    // toULongLong accepts a sign; a colour has none.
    if (!ok || value > 0xFFFFFFFFull || text.contains(QLatin1Char('-')) || text.contains(QLatin1Char('+')))
        return aDefault;
    return TAlphaColor(value);
}

QString FMXBitmapToBase64(const QImage* aBmp) {
    if (!aBmp)
        return {};
    return QString::fromLatin1(SavePng(*aBmp).toBase64());
}

void FMXBitmapFromBase64(const QString& aBase64, QImage* aBitmap) {
    if (aBase64.isEmpty() || !aBitmap)
        return;
    QByteArray bytes;
    if (!DecodeBase64(NormalizeBase64(aBase64), bytes))
        throw EQuillError(QStringLiteral("The picture text is not valid Base64"));
    // Loaded into a local picture first, so a text that raises leaves the caller's picture as it
    // was.
    QImage image;
    if (!image.loadFromData(bytes))
        throw EQuillError(QStringLiteral("The picture data cannot be read"));
    *aBitmap = image;
}

std::unique_ptr<QImage> FMXBitmapFromBase64(const QString& aBase64) {
    if (aBase64.isEmpty())
        return nullptr;
    auto image = std::make_unique<QImage>();
    try {
        FMXBitmapFromBase64(aBase64, image.get());
    } catch (const EQuillError&) {
        return nullptr;
    }
    return image;
}

QString FMXBitmapToBase64Enc(const QImage* aBmp) {
    if (!aBmp)
        return {};
    if (IsEmptyImage(*aBmp))
        return cEmptyBitmap;
    const QByteArray png = SavePng(*aBmp);
    if (png.isEmpty())
        return {};
    const QString flat = QString::fromLatin1(png.toBase64());
    QString lines;
    // Each 76 characters need two more for the line break, which is one in 38. For 160 characters
    // the lines hold 76, 76 and 8, with 4 characters of breaks; the reserve allows 6.
    lines.reserve(flat.size() + flat.size() / 38 + 2);
    for (qsizetype i = 0; i < flat.size(); i += 76) {
        if (i > 0)
            lines.append(QLatin1String("\r\n"));
        lines.append(QStringView(flat).mid(i, 76));
    }
    return lines;
}

// False only when a picture with pixels could not be saved; aBase64 is then aDefault. A null
// picture counts as success and gives an empty text.
bool TryFMXBitmapToBase64Enc(const QImage* aBmp, QString& aBase64, const QString& aDefault) {
    aBase64 = FMXBitmapToBase64Enc(aBmp);
    if (!aBmp || IsEmptyImage(*aBmp) || !aBase64.isEmpty())
        return true;
    aBase64 = aDefault;
    return false;
}

void FMXBitmapFromBase64Enc(const QString& aBase64, QImage* aBitmap) {
    if (!aBitmap)
        return;
    const QString text = NormalizeBase64(aBase64);
    QByteArray bytes;
    QImage image;
    // The tests run from left to right, so the marker is recognised before any decoding is tried.
    if (text.isEmpty() || text.compare(cEmptyBitmap, Qt::CaseInsensitive) == 0 ||
        !DecodeBase64(text, bytes) || bytes.isEmpty() || !image.loadFromData(bytes)) {
        *aBitmap = QImage();
        return;
    }
    *aBitmap = image;
}

// aDefault must not be the same picture as aDest, which has already been overwritten when the
// default is copied.
bool TryFMXBitmapFromBase64Enc(const QString& aBase64, QImage* aDest, const QImage* aDefault) {
    if (!aDest)
        return false;
    const QString text = NormalizeBase64(aBase64);
    FMXBitmapFromBase64Enc(text, aDest);
    // An empty text or the marker rightly yields an empty picture; for any other text an empty
    // picture means that reading failed.
    if (text.isEmpty() || text.compare(cEmptyBitmap, Qt::CaseInsensitive) == 0 || !IsEmptyImage(*aDest))
        return true;
    *aDest = aDefault ? aDefault->copy() : QImage();
    return false;
}
