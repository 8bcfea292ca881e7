#pragma once

// The byte layout of every basic value in the program's binary files and streams. All values
// are little-endian and follow one another without padding or tags; a record is its fields in
// the order its writer calls these procedures. Every procedure works at the stream's current
// position and advances it by the bytes it moves.

#include "uDateTime.h"
#include "uObject.h"

#include <QIODevice>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <cstdint>

// A stream is any Qt device that is open in the right mode: a QFile, a QBuffer, a socket.
using TStream = QIODevice;

// Raised when a stream cannot deliver or take all bytes of a value, or holds a count that
// cannot be right (more data than the stream has left, a negative count).
class EStreamError : public EQuillError {
public:
    using EQuillError::EQuillError;
};
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError(QStringLiteral("Stream read error")) {}
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError(QStringLiteral("Stream write error")) {}
    using EStreamError::EStreamError;
};

void WriteByte(TStream& aStream, std::uint8_t aValue);
std::uint8_t ReadByte(TStream& aStream);
void WriteBoolean(TStream& aStream, bool aValue);
bool ReadBoolean(TStream& aStream);
void WriteInteger(TStream& aStream, std::int32_t aValue);
std::int32_t ReadInteger(TStream& aStream);
void WriteCardinal(TStream& aStream, std::uint32_t aValue);
std::uint32_t ReadCardinal(TStream& aStream);
void WriteSingle(TStream& aStream, float aValue);
float ReadSingle(TStream& aStream);
void WriteDouble(TStream& aStream, double aValue);
double ReadDouble(TStream& aStream);
void WriteDateTime(TStream& aStream, TDateTime aValue);
TDateTime ReadDateTime(TStream& aStream);

// A 32-bit count of UTF-16 code units, then the units; the empty string is the count alone.
void WriteString(TStream& aStream, const QString& aValue);
QString ReadString(TStream& aStream);

// The 38-character braced upper-case text of the GUID, stored as a string (80 bytes).
void WriteGUID(TStream& aStream, const QUuid& aValue);
QUuid ReadGUID(TStream& aStream);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, as files and keys hold it.
QString GUIDToString(const QUuid& aValue);
// Accepts only the braced form, hexadecimal digits of either case; raises EConvertError.
QUuid StringToGUID(const QString& aText);
bool TryStringToGUID(const QString& aText, QUuid& aValue);

// Points and rectangles are stored as singles: X, Y and Left, Top, Right, Bottom.
void WritePointF(TStream& aStream, const QPointF& aValue);
QPointF ReadPointF(TStream& aStream);
void WriteRectF(TStream& aStream, const QRectF& aValue);
QRectF ReadRectF(TStream& aStream);
void WritePolygon(TStream& aStream, const QPolygonF& aValue);
QPolygonF ReadPolygon(TStream& aStream);

// Reads a stored count of items (an integer) and checks it against what the stream still
// holds, each item taking at least aMinItemBytes: a negative count or one the rest of the
// stream cannot hold raises EReadError before anything is allocated for it. For the lists
// of records that the file formats store behind a count.
std::int32_t ReadCount(TStream& aStream, std::int32_t aMinItemBytes);

// An integer byte count, then the picture as PNG; a null or empty picture is the count 0.
void WriteBitmap(TStream& aStream, const QImage& aValue);
// A stored count of 0 leaves aTarget as it was.
void ReadBitmap(TStream& aStream, QImage& aTarget);

// True when both streams hold the same bytes. Both are rewound for the comparison and stay
// where it stopped; streams of different sizes are left where they were.
bool StreamsAreIdentical(TStream& aStream1, TStream& aStream2);
