/*
 * Moves basic values, strings, GUIDs, shapes and pictures between memory and a stream. Scalars go
 * through one raw reader and writer that fix the byte order, and the larger values are built from
 * those scalars plus a stored count. Counts are compared with the bytes left where the device can
 * tell; on sequential devices data is taken in as it arrives. Readers must be called in the order
 * of the writers, because nothing in the stream tells one value from another.
 */
#include "uStreamUtils.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Pieces in which data of unknown length is read from sequential devices, so that a stored
// count never becomes one big allocation before the bytes are really there.
constexpr qint64 kChunk = 1 << 20;

void WriteAll(TStream& aStream, const char* aData, qint64 aSize) {
    if (aSize == 0)
        return;
    // A partial write counts as failure too, although the bytes already taken stay in the stream.
    if (aStream.write(aData, aSize) != aSize)
        throw EWriteError();
}

// Scalars of a stream that ends early read as zero fill: the stored formats never end inside
// a value, and a reader of a damaged record still fails on its next count.
template <typename T> T ReadRaw(TStream& aStream) {
    char bytes[sizeof(T)] = {};
    const qint64 got = aStream.read(bytes, sizeof(T));
    // A failed read returns -1, which is raised to 0 so that the whole value is cleared. With only
    // the bytes 34 12 left, a 32-bit read gives 0x1234.
    if (got < static_cast<qint64>(sizeof(T)))
        std::memset(bytes + std::max<qint64>(got, 0), 0, sizeof(T) - std::max<qint64>(got, 0));
    return qFromLittleEndian<T>(bytes);
}

template <typename T> void WriteRaw(TStream& aStream, T aValue) {
    char bytes[sizeof(T)];
    qToLittleEndian<T>(aValue, bytes);
    WriteAll(aStream, bytes, sizeof(T));
}

// The bytes a random-access stream has left behind its position; -1 when the device cannot
// tell (sockets, pipes).
qint64 Remaining(const TStream& aStream) {
    if (aStream.isSequential())
        return -1;
    // A position beyond the end counts as nothing left, so that -1 keeps its one meaning of
    // unknown.
    return std::max<qint64>(aStream.size() - aStream.pos(), 0);
}

// Reads exactly aCount bytes or raises; a count larger than the stream can hold is refused
// before anything is allocated for it.
QByteArray ReadExact(TStream& aStream, qint64 aCount) {
    if (aCount < 0)
        throw EReadError();
    const qint64 left = Remaining(aStream);
    if (left >= 0 && aCount > left)
        throw EReadError();
    QByteArray result;
    if (left >= 0) {
        result.resize(aCount);
        if (aStream.read(result.data(), aCount) != aCount)
            throw EReadError();
        return result;
    }
    // The buffer grows only with bytes that have arrived, at most kChunk per read. An empty read
    // waits up to 30 seconds for more before it raises; a short one is simply appended and the
    // loop goes on.
    while (result.size() < aCount) {
        const qint64 part = std::min(kChunk, aCount - result.size());
        const QByteArray got = aStream.read(part);
        if (got.isEmpty() && !aStream.waitForReadyRead(30000))
            throw EReadError();
        result.append(got);
    }
    return result;
}

bool IsHex(QChar aC) {
    // Compares plain ASCII ranges, because QChar's own digit test also accepts digits of other
    // scripts.
    return (aC >= u'0' && aC <= u'9') || (aC >= u'a' && aC <= u'f') || (aC >= u'A' && aC <= u'F');
}

} // namespace

void WriteByte(TStream& aStream, std::uint8_t aValue) {
    WriteRaw<std::uint8_t>(aStream, aValue);
}
std::uint8_t ReadByte(TStream& aStream) {
    return ReadRaw<std::uint8_t>(aStream);
}

void WriteBoolean(TStream& aStream, bool aValue) {
    WriteByte(aStream, aValue ? 1 : 0);
}
bool ReadBoolean(TStream& aStream) {
    // Any byte other than 0 reads as true, not just the 1 that WriteBoolean stores.
    return ReadByte(aStream) != 0;
}

void WriteInteger(TStream& aStream, std::int32_t aValue) {
    WriteRaw<std::int32_t>(aStream, aValue);
}
std::int32_t ReadInteger(TStream& aStream) {
    return ReadRaw<std::int32_t>(aStream);
}

void WriteCardinal(TStream& aStream, std::uint32_t aValue) {
    WriteRaw<std::uint32_t>(aStream, aValue);
}
std::uint32_t ReadCardinal(TStream& aStream) {
    return ReadRaw<std::uint32_t>(aStream);
}

void WriteSingle(TStream& aStream, float aValue) {
    // The bit pattern travels as an integer, so it gets the same byte order treatment and comes
    // back bit for bit.
    WriteRaw<std::uint32_t>(aStream, std::bit_cast<std::uint32_t>(aValue));
}
float ReadSingle(TStream& aStream) {
    return std::bit_cast<float>(ReadRaw<std::uint32_t>(aStream));
}

void WriteDouble(TStream& aStream, double aValue) {
    WriteRaw<std::uint64_t>(aStream, std::bit_cast<std::uint64_t>(aValue));
}
double ReadDouble(TStream& aStream) {
    return std::bit_cast<double>(ReadRaw<std::uint64_t>(aStream));
}

void WriteDateTime(TStream& aStream, TDateTime aValue) {
    WriteDouble(aStream, aValue);
}
TDateTime ReadDateTime(TStream& aStream) {
    return ReadDouble(aStream);
}

void WriteString(TStream& aStream, const QString& aValue) {
    // The count is in UTF-16 units, not bytes or visible characters: "AB" is stored as 02 00 00 00
    // 41 00 42 00, and a character outside the basic plane counts as two.
    WriteCardinal(aStream, static_cast<std::uint32_t>(aValue.size()));
    if (aValue.isEmpty())
        return;
    if constexpr (std::endian::native == std::endian::little) {
        WriteAll(aStream, reinterpret_cast<const char*>(aValue.utf16()), aValue.size() * 2);
    } else {
        QByteArray bytes(aValue.size() * 2, Qt::Uninitialized);
        qToLittleEndian<char16_t>(aValue.utf16(), aValue.size(), bytes.data());
        WriteAll(aStream, bytes.constData(), bytes.size());
    }
}

QString ReadString(TStream& aStream) {
    const std::uint32_t count = ReadCardinal(aStream);
    if (count == 0)
        return QString();
    // Widened to 64 bits before doubling, since a count of 0x80000000 or more would wrap to a
    // small size in 32 bits.
    const QByteArray bytes = ReadExact(aStream, static_cast<qint64>(count) * 2);
    QString result(static_cast<qsizetype>(count), Qt::Uninitialized);
    qFromLittleEndian<char16_t>(bytes.constData(), count, result.data());
    return result;
}

QString GUIDToString(const QUuid& aValue) {
    // QUuid writes lower-case digits, hence the conversion.
    return aValue.toString(QUuid::WithBraces).toUpper();
}

bool TryStringToGUID(const QString& aText, QUuid& aValue) {
    // 32 digits, 4 hyphens and 2 braces make 38. The size is tested first, as front() and back()
    // must not be called on an empty text.
    if (aText.size() != 38 || aText.front() != u'{' || aText.back() != u'}')
        return false;
    for (qsizetype i = 1; i < 37; ++i) {
        const bool hyphen = i == 9 || i == 14 || i == 19 || i == 24;
        if (hyphen ? aText[i] != u'-' : !IsHex(aText[i]))
            return false;
    }
    // Reached only after the full check, because QUuid::fromString by itself also takes text
    // without braces. On failure aValue keeps its old content.
    aValue = QUuid::fromString(aText);
    return true;
}

QUuid StringToGUID(const QString& aText) {
    QUuid result;
    if (!TryStringToGUID(aText, result))
        throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(aText));
    return result;
}

void WriteGUID(TStream& aStream, const QUuid& aValue) {
    WriteString(aStream, GUIDToString(aValue));
}
QUuid ReadGUID(TStream& aStream) {
    // An exhausted stream yields an empty string here, so this raises EConvertError and not a
    // stream error.
    return StringToGUID(ReadString(aStream));
}

void WritePointF(TStream& aStream, const QPointF& aValue) {
    WriteSingle(aStream, static_cast<float>(aValue.x()));
    WriteSingle(aStream, static_cast<float>(aValue.y()));
}

QPointF ReadPointF(TStream& aStream) {
    // Read into locals because C++ leaves the evaluation order of function arguments open; two
    // reads inside the constructor call could swap X and Y.
    const float x = ReadSingle(aStream);
    const float y = ReadSingle(aStream);
    return QPointF(x, y);
}

void WriteRectF(TStream& aStream, const QRectF& aValue) {
    WriteSingle(aStream, static_cast<float>(aValue.left()));
    WriteSingle(aStream, static_cast<float>(aValue.top()));
    // Stores the far edges, not the size: left 10 with width 5 is written as 10 and 15, and
    // ReadRectF rebuilds the width from the two corners.
    WriteSingle(aStream, static_cast<float>(aValue.right()));
    WriteSingle(aStream, static_cast<float>(aValue.bottom()));
}

QRectF ReadRectF(TStream& aStream) {
    const float left = ReadSingle(aStream);
    const float top = ReadSingle(aStream);
    const float right = ReadSingle(aStream);
    const float bottom = ReadSingle(aStream);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

void WritePolygon(TStream& aStream, const QPolygonF& aValue) {
    WriteInteger(aStream, static_cast<std::int32_t>(aValue.size()));
    for (const QPointF& p : aValue)
        WritePointF(aStream, p);
}

std::int32_t ReadCount(TStream& aStream, std::int32_t aMinItemBytes) {
    const std::int32_t count = ReadInteger(aStream);
    if (count < 0)
        throw EReadError(QStringLiteral("Stream read error: negative count %1").arg(count));
    // A count the stream cannot hold is damage, not a request for memory.
    const qint64 left = Remaining(aStream);
    // The product is formed in 64 bits so that it cannot overflow. A count of 1000 with 8 bytes
    // each needs 8000 and is refused when 100 are left. A minimum of 0 or less switches this test
    // off.
    if (left >= 0 && static_cast<qint64>(count) * std::max<std::int32_t>(aMinItemBytes, 0) > left)
        throw EReadError();
    return count;
}

QPolygonF ReadPolygon(TStream& aStream) {
    const std::int32_t count = ReadCount(aStream, 8); // each point takes 8 bytes
    const qint64 left = Remaining(aStream);
    QPolygonF result;
    // Space is reserved only when ReadCount could check the count against the stream; on a
    // sequential device it is still just a claim.
    if (left >= 0)
        result.reserve(count);
    for (std::int32_t i = 0; i < count; ++i) {
        // Without this wait, a connection that has run dry would go on delivering points of zeros,
        // since scalars do not raise at the end.
        if (aStream.isSequential() && aStream.atEnd() && !aStream.waitForReadyRead(30000))
            throw EReadError();
        result.append(ReadPointF(aStream));
    }
    return result;
}

void WriteBitmap(TStream& aStream, const QImage& aValue) {
    if (aValue.isNull() || aValue.width() == 0 || aValue.height() == 0) {
        WriteInteger(aStream, 0);
        return;
    }
    // The PNG is made in memory first, because its size has to precede it. A failed encoding thus
    // raises before anything reaches the stream.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!aValue.save(&buffer, "PNG"))
        throw EWriteError(QStringLiteral("Stream write error: the picture could not be saved as PNG"));
    WriteInteger(aStream, static_cast<std::int32_t>(png.size()));
    WriteAll(aStream, png.constData(), png.size());
}

void ReadBitmap(TStream& aStream, QImage& aTarget) {
    const std::int32_t count = ReadInteger(aStream);
    if (count == 0)
        return;
    if (count < 0)
        throw EReadError(QStringLiteral("Stream read error: negative picture size %1").arg(count));
    const QByteArray png = ReadExact(aStream, count);
    // Decoded into a local picture, so a damaged one leaves aTarget unchanged, though the stream
    // has already moved past its bytes.
    QImage image;
    if (!image.loadFromData(png))
        throw EReadError(QStringLiteral("Stream read error: the stored picture is not a valid image"));
    aTarget = image;
}

bool StreamsAreIdentical(TStream& aStream1, TStream& aStream2) {
    if (aStream1.size() != aStream2.size())
        return false;
    // Needs devices that can seek. Two empty streams skip the loop and count as identical.
    aStream1.seek(0);
    aStream2.seek(0);
    char block1[4096];
    char block2[4096];
    while (aStream1.pos() < aStream1.size()) {
        const qint64 got1 = aStream1.read(block1, sizeof block1);
        const qint64 got2 = aStream2.read(block2, sizeof block2);
        // Also keeps the loop from running forever, since a failed read does not advance the
        // position.
        if (got1 <= 0)
            return false; // the device failed before its end
        if (got2 < got1 || std::memcmp(block1, block2, got1) != 0)
            return false;
    }
    return true;
}
