#pragma once

// The tagged value stream in which notices and other persistent objects write their
// published values: every value is a one-byte type tag followed by its bytes,
// little-endian. Only the kinds the program's objects use are written; the reader also
// takes the other string and number kinds such streams may hold.

#include "uStreamUtils.h"

#include <QString>

#include <cstdint>

// The type tags of the values.
enum class TValueType : std::uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

class TWriter {
public:
    explicit TWriter(TStream& aStream) : fStream(aStream) {}
    // From the UTF-8 form when that is shorter than twice the UTF-16 code units: ASCII text
    // below 256 bytes as vaString (tag, one length byte, the characters), longer ASCII text as
    // vaLString, anything else as vaUTF8String. Otherwise (the empty text too) vaWString: the
    // tag, the count of UTF-16 code units and the units.
    void WriteString(const QString& aValue);
    // vaDouble: the tag and the 8-byte float.
    void WriteDouble(double aValue);
    // vaDate: the tag and the 8-byte float (days since 1899-12-30).
    void WriteDate(TDateTime aValue);
    // The smallest of vaInt8, vaInt16 and vaInt32 that holds the value.
    void WriteInteger(std::int32_t aValue);
    // vaFalse or vaTrue, no payload.
    void WriteBoolean(bool aValue);

private:
    TStream& fStream;
};

// Raises EReadError when the stream ends early or holds a value of another kind.
class TReader {
public:
    explicit TReader(TStream& aStream) : fStream(aStream) {}
    QString ReadString();
    // A double; single, integer and 80-bit extended values are widened.
    double ReadDouble();
    // A date (vaDate), or any value ReadDouble takes.
    TDateTime ReadDate();
    // vaInt8, vaInt16 or vaInt32.
    std::int32_t ReadInteger();
    bool ReadBoolean();
    // The bytes the stream still holds (for checking counts before allocating).
    qint64 BytesLeft() const;

private:
    TValueType ReadValueType();
    QByteArray ReadBytes(qint64 aCount);
    TStream& fStream;
};
