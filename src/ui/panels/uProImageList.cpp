/*
 * Keeps an ordered list of picture slots and converts it to and from numbered lines of Base64.
 * Bytes from a file or a text first pass Acceptable, which looks at the header; slots read from
 * text then wait undecoded until Image asks for them, while pictures from files or callers are
 * held decoded at once and stored re-encoded as PNG. Writing uses only the stored bytes, so it
 * needs no decoding.
 */
#include "uProImageList.h"

#include "uLogging.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Static, so the reference that Image returns for an index out of range stays valid.
const QImage& NoImage() {
    static const QImage none;
    return none;
}

QImage Decode(const QByteArray& aBytes) {
    QBuffer buffer;
    buffer.setData(aBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(TProImageList::cAllocationLimitMB);
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}

QByteArray AsPNG(const QImage& aImage) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    aImage.save(&buffer, "PNG");
    return bytes;
}

} // namespace

bool TProImageList::Acceptable(const QByteArray& aBytes, QSize* aSize) {
    if (aBytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(aBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(cAllocationLimitMB);
    if (!reader.canRead())
        return false;
    const QSize size = reader.size();
    // Passing here does not promise a decode: 16384 by 16384 pixels at 4 bytes each need 1024 MB,
    // over the 512 MB limit, so callers must still check for a null image.
    if (!size.isValid() || size.isEmpty() || size.width() > cMaxSide || size.height() > cMaxSide)
        return false;
    if (aSize)
        *aSize = size;
    return true;
}

// The reference points into the slot vector: adding, deleting or clearing slots can invalidate it.
const QImage& TProImageList::Image(int aIndex) const {
    if (aIndex < 0 || aIndex >= Count())
        return NoImage();
    const TSlot& slot = fItems[static_cast<size_t>(aIndex)];
    if (!slot.Tried && !slot.Stored.isEmpty()) {
        // Set before decoding, so bytes that fail are tried and logged once, not at every call.
        slot.Tried = true;
        slot.Decoded = Decode(slot.Stored);
        if (slot.Decoded.isNull())
            LogWarning(QStringLiteral("TProImageList: picture %1 could not be decoded").arg(aIndex));
    }
    return slot.Decoded;
}

QSize TProImageList::ImageSize(int aIndex) const {
    if (aIndex < 0 || aIndex >= Count())
        return QSize();
    return fItems[static_cast<size_t>(aIndex)].Size;
}

// Decodes the slot at its first use, so a slot with a valid ImageSize can still answer false.
bool TProImageList::HasImage(int aIndex) const {
    return !Image(aIndex).isNull();
}

int TProImageList::AddFromFile(const QString& aFilename) {
    QFileInfo info(aFilename);
    if (!info.exists() || !info.isFile())
        return -1;
    QFile file(aFilename);
    if (!file.open(QIODevice::ReadOnly))
        throw EPictureError(QStringLiteral("Cannot open picture file %1").arg(aFilename));
    const QByteArray bytes = file.readAll();
    QSize size;
    if (!Acceptable(bytes, &size))
        throw EPictureError(QStringLiteral("Not a picture, or too large: %1").arg(aFilename));
    const QImage image = Decode(bytes);
    if (image.isNull())
        throw EPictureError(QStringLiteral("Picture could not be read: %1").arg(aFilename));
    return AddImage(image);
}

int TProImageList::AddImage(const QImage& aImage) {
    TSlot slot;
    if (!aImage.isNull()) {
        slot.Stored = AsPNG(aImage);
        slot.Size = aImage.size();
        slot.Decoded = aImage;
        slot.Tried = true;
    }
    fItems.push_back(std::move(slot));
    return Count() - 1;
}

// Later slots move down by one. With three slots, deleting 2 returns 1, while deleting 0 returns
// 0, which is now the former second slot.
int TProImageList::DeleteImage(int aIndex) {
    if (aIndex < 0 || aIndex >= Count())
        return aIndex;
    fItems.erase(fItems.begin() + aIndex);
    if (fItems.empty())
        return -1;
    return aIndex >= Count() ? Count() - 1 : aIndex;
}

bool TProImageList::FromBase64(const QString& aText) {
    try {
        const QStringList lines =
            aText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
        QHash<QString, QString> values;
        for (const QString& line : lines) {
            // Split at the first equals sign only, as Base64 padding may put more of them at the
            // end of the value.
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            const QString name = line.left(eq);
            if (!values.contains(name))
                values.insert(name, line.mid(eq + 1));
        }
        // Slots are looked up by number, so the order of the lines does not matter, and the first
        // of two lines with the same number wins. Numbers count from 0 within the text even when
        // the list already holds slots.
        for (int i = 0; i < lines.count(); ++i) {
            TSlot slot;
            const QString value = values.value(QString::number(i)).trimmed();
            if (!value.isEmpty()) {
                // Decoding is strict: one stray character fails the whole value, which is why
                // surrounding blanks were trimmed above.
                auto decoded =
                    QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                QSize size;
                if (decoded && Acceptable(*decoded, &size)) {
                    slot.Stored = *decoded;
                    slot.Size = size;
                } else {
                    LogWarning(
                        QStringLiteral("TProImageList.FromBase64: slot %1 holds no usable picture").arg(i));
                }
            }
            fItems.push_back(std::move(slot));
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("TProImageList.FromBase64: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    return true;
}

QString TProImageList::AsBase64() const {
    QString result;
    // Numbers follow the current positions, so they stay without gaps after a delete.
    for (int i = 0; i < Count(); ++i) {
        const TSlot& slot = fItems[static_cast<size_t>(i)];
        result += QString::number(i) + QLatin1Char('=');
        if (!slot.Stored.isEmpty())
            result += QString::fromLatin1(slot.Stored.toBase64());
        result += QStringLiteral("\r\n");
    }
    return result;
}
