/*
 * Turns single values into tagged bytes and back. TWriter chooses the tag from the value itself,
 * mostly to save space, then writes the payload; TReader consumes the tag first and lets it decide
 * how many bytes follow and how they are decoded. Neither side stores names or positions, so
 * values must be read in the order they were written. All reading goes through ReadBytes, which
 * delivers exactly the requested count or raises EReadError, and the decoding helpers rely on
 * that.
 */
#include "uComponentStream.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {
// Looks at the characters only; WriteString checks the length afterwards to choose between the
// one-byte and the four-byte count.
bool IsShortAscii(const QString& aValue) {
    for (QChar c : aValue)
        if (c.unicode() > 127)
            return false;
    return true;
}

// Needs at least sizeof(T) bytes in aBytes and does not check this itself. Copying with memcpy
// avoids reading a number through a misaligned pointer.
template <typename T> T FromLittleEndian(const QByteArray& aBytes) {
    T value{};
    static_assert(std::endian::native == std::endian::little,
                  "the program runs on little-endian machines only");
    std::memcpy(&value, aBytes.constData(), sizeof(T));
    return value;
}

// The 80-bit extended float: 64-bit mantissa with explicit integer bit, 15-bit exponent.
double ExtendedToDouble(const QByteArray& aBytes) {
    const auto mantissa = FromLittleEndian<std::uint64_t>(aBytes.left(8));
    const auto signExp = FromLittleEndian<std::uint16_t>(aBytes.mid(8, 2));
    const int exponent = signExp & 0x7FFF;
    const bool negative = (signExp & 0x8000) != 0;
    double value;
    // The mantissa is taken as a whole number, so 63 comes off the exponent besides the bias
    // 16383: 1.0 is stored as mantissa 2^63 with exponent 16383 and yields 2^63 × 2^-63. The
    // largest exponent marks infinity or NaN; the shift drops the explicit integer bit, so only
    // the fraction bits decide which.
    if (exponent == 0 && mantissa == 0)
        value = 0;
    else if (exponent == 0x7FFF)
        value = (mantissa << 1) == 0 ? INFINITY : NAN;
    else
        value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return negative ? -value : value;
}
} // namespace

void TWriter::WriteString(const QString& aValue) {
    const QByteArray utf8 = aValue.toUtf8();
    // Compares bytes with bytes: "é" takes 2 in either form and goes out as UTF-16, "né" takes 3
    // against 4 and goes out as UTF-8.
    if (utf8.size() >= 2 * aValue.size()) {
        WriteByte(fStream, static_cast<std::uint8_t>(TValueType::vaWString));
        ::WriteInteger(fStream, static_cast<std::int32_t>(aValue.size()));
        // Widened before doubling, so the byte count is computed in 64 bits.
        const auto bytes = static_cast<qint64>(aValue.size()) * 2;
        if (fStream.write(reinterpret_cast<const char*>(aValue.utf16()), bytes) != bytes)
            throw EWriteError();
        return;
    }
    if (IsShortAscii(aValue)) {
        const QByteArray bytes = aValue.toLatin1();
        if (bytes.size() <= 255) {
            WriteByte(fStream, static_cast<std::uint8_t>(TValueType::vaString));
            WriteByte(fStream, static_cast<std::uint8_t>(bytes.size()));
        } else {
            WriteByte(fStream, static_cast<std::uint8_t>(TValueType::vaLString));
            ::WriteInteger(fStream, static_cast<std::int32_t>(bytes.size()));
        }
        if (fStream.write(bytes) != bytes.size())
            throw EWriteError();
        return;
    }
    WriteByte(fStream, static_cast<std::uint8_t>(TValueType::vaUTF8String));
    ::WriteInteger(fStream, static_cast<std::int32_t>(utf8.size()));
    if (fStream.write(utf8) != utf8.size())
        throw EWriteError();
}

void TWriter::WriteDate(TDateTime aValue) {
    // Below, the leading :: selects the free function, which adds no tag of its own; the member
    // WriteDouble would put a second tag, vaDouble, into the stream.
    WriteByte(fStream, static_cast<std::uint8_t>(TValueType::vaDate));
    ::WriteDouble(fStream, aValue);
}

void TWriter::WriteInteger(std::int32_t aValue) {
    // The limits are inclusive: 127 takes one payload byte, 128 takes two and 32768 takes four.
    if (aValue >= -128 && aValue <= 127) {
        WriteByte(fStream, static_cast<std::uint8_t>(TValueType::vaInt8));
        WriteByte(fStream, static_cast<std::uint8_t>(static_cast<std::int8_t>(aValue)));
    } else if (aValue >= -32768 && aValue <= 32767) {
        WriteByte(fStream, static_cast<std::uint8_t>(TValueType::vaInt16));
        const auto v = static_cast<std::int16_t>(aValue);
        if (fStream.write(reinterpret_cast<const char*>(&v), 2) != 2)
            throw EWriteError();
    } else {
        // Here the :: also prevents endless recursion, as the member would call itself with the
        // same value.
        WriteByte(fStream, static_cast<std::uint8_t>(TValueType::vaInt32));
        ::WriteInteger(fStream, aValue);
    }
}

void TWriter::WriteBoolean(bool aValue) {
    WriteByte(fStream, static_cast<std::uint8_t>(aValue ? TValueType::vaTrue : TValueType::vaFalse));
}

void TWriter::WriteDouble(double aValue) {
    WriteByte(fStream, static_cast<std::uint8_t>(TValueType::vaDouble));
    ::WriteDouble(fStream, aValue);
}

TValueType TReader::ReadValueType() {
    // An unknown byte is not refused here but falls into the default branch of the calling switch.
    // The tag is consumed by then, so after such an error the stream stands behind it.
    return static_cast<TValueType>(ReadBytes(1).at(0));
}

QByteArray TReader::ReadBytes(qint64 aCount) {
    // A count read from the stream is checked against what is left before it is allocated.
    if (aCount < 0 || (!fStream.isSequential() && aCount > fStream.bytesAvailable()))
        throw EReadError();
    QByteArray bytes = fStream.read(aCount);
    // Catches a failed or short read, which on a sequential stream is the only check for an early
    // end.
    if (bytes.size() != aCount)
        throw EReadError();
    return bytes;
}

QString TReader::ReadString() {
    switch (ReadValueType()) {
    case TValueType::vaString:
        // The length byte goes through an unsigned type because char may be signed: a length of
        // 200 would otherwise turn into -56 and be rejected.
        return QString::fromLatin1(ReadBytes(static_cast<std::uint8_t>(ReadBytes(1).at(0))));
    case TValueType::vaLString:
        // The count is signed; a negative one is refused by ReadBytes.
        return QString::fromLatin1(ReadBytes(FromLittleEndian<std::int32_t>(ReadBytes(4))));
    case TValueType::vaUTF8String:
        return QString::fromUtf8(ReadBytes(FromLittleEndian<std::int32_t>(ReadBytes(4))));
    case TValueType::vaWString: {
        // Held in 64 bits so that doubling the largest 32-bit count cannot overflow.
        const qint64 units = FromLittleEndian<std::int32_t>(ReadBytes(4));
        const QByteArray bytes = ReadBytes(units * 2);
        // Allocated only after the bytes have arrived, so a false count raises first; the copy
        // then fills every unit left uninitialized here.
        QString result(static_cast<qsizetype>(units), Qt::Uninitialized);
        std::memcpy(result.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return result;
    }
    default:
        throw EReadError(QStringLiteral("Invalid property value"));
    }
}

TDateTime TReader::ReadDate() {
    return ReadDouble();
}

std::int32_t TReader::ReadInteger() {
    switch (ReadValueType()) {
    case TValueType::vaInt8:
        return FromLittleEndian<std::int8_t>(ReadBytes(1));
    case TValueType::vaInt16:
        return FromLittleEndian<std::int16_t>(ReadBytes(2));
    case TValueType::vaInt32:
        return FromLittleEndian<std::int32_t>(ReadBytes(4));
    default:
        throw EReadError(QStringLiteral("Invalid property value"));
    }
}

bool TReader::ReadBoolean() {
    switch (ReadValueType()) {
    case TValueType::vaFalse:
        return false;
    case TValueType::vaTrue:
        return true;
    default:
        throw EReadError(QStringLiteral("Invalid property value"));
    }
}

qint64 TReader::BytesLeft() const {
    // A sequential stream has no known end, so only the bytes available now are counted.
    return fStream.isSequential() ? fStream.bytesAvailable() : fStream.size() - fStream.pos();
}

double TReader::ReadDouble() {
    switch (ReadValueType()) {
    case TValueType::vaDate:
    case TValueType::vaDouble:
        return FromLittleEndian<double>(ReadBytes(8));
    case TValueType::vaSingle:
        return FromLittleEndian<float>(ReadBytes(4));
    case TValueType::vaExtended:
        return ExtendedToDouble(ReadBytes(10));
    case TValueType::vaInt8:
        return FromLittleEndian<std::int8_t>(ReadBytes(1));
    case TValueType::vaInt16:
        return FromLittleEndian<std::int16_t>(ReadBytes(2));
    case TValueType::vaInt32:
        return FromLittleEndian<std::int32_t>(ReadBytes(4));
    case TValueType::vaInt64:
        // Beyond 2^53 a double cannot hold every whole number, so large values may be rounded.
        return static_cast<double>(FromLittleEndian<std::int64_t>(ReadBytes(8)));
    default:
        throw EReadError(QStringLiteral("Invalid property value"));
    }
}
