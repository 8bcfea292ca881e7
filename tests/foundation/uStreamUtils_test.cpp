// Byte layout of the binary stream primitives and the version header, checked against bytes
// written out by hand, and the defences against damaged or hostile counts.
#include "TestSupport.h"
#include "uStorageUtils.h"
#include "uStreamUtils.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Runs aWrite into a fresh buffer and returns the bytes it produced.
QByteArray Written(const std::function<void(TStream&)>& aWrite) {
    // QBuffer writes straight into this array, so the result is complete without closing the
    // buffer. The array is declared first because the buffer keeps a pointer to it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    aWrite(buffer);
    return bytes;
}

// A buffer open for reading over a copy of aBytes.
struct TReader {
    explicit TReader(const QByteArray& aBytes) : Bytes(aBytes), Buffer(&Bytes) {
        Buffer.open(QIODevice::ReadOnly);
    }
    // Must stay declared before Buffer, which is constructed with its address; members are
    // initialised in order of declaration.
    QByteArray Bytes;
    QBuffer Buffer;
};

const QUuid kGuid = QUuid::fromString(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));

} // namespace

TEST(StreamUtils, ScalarsAreLittleEndianAndExact) {
    struct TCase {
        const char* Name;
        std::function<void(TStream&)> Write;
        const char* Bytes;
        std::function<bool(TStream&)> ReadsBack;
    };
    // Numbers are stored lowest byte first: -2 is FFFFFFFE and becomes FE FF FF FF. A date-time is
    // a double counting days from 30 December 1899, with the time as fraction, so 36526.25 is
    // 06:00 on 1 January 2000. Points and rectangles use four-byte singles; a rectangle is left,
    // top, right, bottom, and the one here has its bottom above its top to show that it is not
    // normalised.
    const TCase cases[] = {
        {"byte", [](TStream& s) { WriteByte(s, 0xAB); }, "AB",
         [](TStream& s) { return ReadByte(s) == 0xAB; }},
        {"false", [](TStream& s) { WriteBoolean(s, false); }, "00",
         [](TStream& s) { return !ReadBoolean(s); }},
        {"true", [](TStream& s) { WriteBoolean(s, true); }, "01", [](TStream& s) { return ReadBoolean(s); }},
        {"integer 1", [](TStream& s) { WriteInteger(s, 1); }, "01 00 00 00",
         [](TStream& s) { return ReadInteger(s) == 1; }},
        {"integer -2", [](TStream& s) { WriteInteger(s, -2); }, "FE FF FF FF",
         [](TStream& s) { return ReadInteger(s) == -2; }},
        {"integer min", [](TStream& s) { WriteInteger(s, std::numeric_limits<std::int32_t>::min()); },
         "00 00 00 80",
         [](TStream& s) { return ReadInteger(s) == std::numeric_limits<std::int32_t>::min(); }},
        {"cardinal", [](TStream& s) { WriteCardinal(s, 0xDEADBEEF); }, "EF BE AD DE",
         [](TStream& s) { return ReadCardinal(s) == 0xDEADBEEF; }},
        {"single 0.5", [](TStream& s) { WriteSingle(s, 0.5f); }, "00 00 00 3F",
         [](TStream& s) { return ReadSingle(s) == 0.5f; }},
        {"double 1.5", [](TStream& s) { WriteDouble(s, 1.5); }, "00 00 00 00 00 00 F8 3F",
         [](TStream& s) { return ReadDouble(s) == 1.5; }},
        {"double -0.1", [](TStream& s) { WriteDouble(s, -0.1); }, "9A 99 99 99 99 99 B9 BF",
         [](TStream& s) { return ReadDouble(s) == -0.1; }},
        {"date-time 2000-01-01 06:00", [](TStream& s) { WriteDateTime(s, 36526.25); },
         "00 00 00 00 C8 D5 E1 40", [](TStream& s) { return ReadDateTime(s) == 36526.25; }},
        {"point", [](TStream& s) { WritePointF(s, QPointF(1, -2)); }, "00 00 80 3F 00 00 00 C0",
         [](TStream& s) { return ReadPointF(s) == QPointF(1, -2); }},
        {"rectangle", [](TStream& s) { WriteRectF(s, QRectF(QPointF(1, 2), QPointF(4, 0.5))); },
         "00 00 80 3F 00 00 00 40 00 00 80 40 00 00 00 3F",
         [](TStream& s) { return ReadRectF(s) == QRectF(QPointF(1, 2), QPointF(4, 0.5)); }},
        {"empty polygon", [](TStream& s) { WritePolygon(s, {}); }, "00 00 00 00",
         [](TStream& s) { return ReadPolygon(s).isEmpty(); }},
        {"polygon",
         [](TStream& s) {
             // A count of 2 and four singles make 20 bytes. The coordinates are exact in single
             // precision, so reading them back can be compared with ==.
             WritePolygon(s, QPolygonF({QPointF(1, -2), QPointF(0.5, 0)}));
         },
         "02 00 00 00 00 00 80 3F 00 00 00 C0 00 00 00 3F 00 00 00 00",
         [](TStream& s) {
             return ReadPolygon(s) == QPolygonF({QPointF(1, -2), QPointF(0.5, 0)});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray bytes = Written(c.Write);
        // The bytes are held against the hand-written ones before they are read back; a round trip
        // alone would miss an error made alike in writing and reading.
        EXPECT_TRUE(BytesEqual(Hex(c.Bytes), bytes));
        TReader reader(bytes);
        EXPECT_TRUE(c.ReadsBack(reader.Buffer));
        // The reader must take exactly what the writer produced, or the next value in a file would
        // be read from the wrong place.
        EXPECT_TRUE(reader.Buffer.atEnd());
    }
}

TEST(StreamUtils, AnyNonZeroByteReadsAsTrue) {
    // Writing gives 00 or 01, but reading has to accept other values as well; testing for 1 would
    // turn 02, 80 and FF into false.
    for (const char* byte : {"01", "02", "80", "FF"}) {
        SCOPED_TRACE(byte);
        TReader reader(Hex(byte));
        EXPECT_TRUE(ReadBoolean(reader.Buffer));
    }
}

TEST(StreamUtils, ScalarsPastTheEndReadAsZero) {
    TReader reader(Hex("07 00"));
    // This read also uses up both bytes, so those below start at the end of the stream and get
    // nothing but fill. Scalars thus never report missing data, unlike strings, polygons and
    // pictures, which raise EReadError.
    EXPECT_EQ(ReadInteger(reader.Buffer), 7); // the two bytes present, zero fill for the rest
    EXPECT_EQ(ReadDouble(reader.Buffer), 0.0);
    EXPECT_FALSE(ReadBoolean(reader.Buffer));
    EXPECT_EQ(ReadPointF(reader.Buffer), QPointF(0, 0));
}

TEST(StreamUtils, StringsAreCountedUtf16CodeUnits) {
    struct TCase {
        QString Text;
        const char* Bytes;
    };
    // The count is in 16-bit units, not bytes: "Vlieland é" has 10 units, hence 0A and 20 bytes of
    // text. U+1F6A2 becomes the pair D83D DEA2, each half stored low byte first. A zero character
    // is ordinary content, since the count and not a terminator ends the text.
    const TCase cases[] = {
        {QString(), "00 00 00 00"},
        {QStringLiteral("A"), "01 00 00 00 41 00"},
        {QStringLiteral("#ver#"), "05 00 00 00 23 00 76 00 65 00 72 00 23 00"},
        {QStringLiteral("Vlieland é"),
         "0A 00 00 00 56 00 6C 00 69 00 65 00 6C 00 61 00 6E 00 64 00 20 00 E9 00"},
        // A character outside the basic plane counts as its two code units.
        {QString::fromUcs4(U"\U0001F6A2"), "02 00 00 00 3D D8 A2 DE"},
        {QString(QChar(0)), "01 00 00 00 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        const QByteArray bytes = Written([&](TStream& s) { WriteString(s, c.Text); });
        EXPECT_TRUE(BytesEqual(Hex(c.Bytes), bytes));
        TReader reader(bytes);
        // A null and an empty QString compare equal, so the first case does not tell which of them
        // comes back.
        EXPECT_EQ(ReadString(reader.Buffer), c.Text);
        EXPECT_TRUE(reader.Buffer.atEnd());
    }
}

TEST(StreamUtils, GuidIsBracedUpperCaseText) {
    const QByteArray bytes = Written([](TStream& s) { WriteGUID(s, kGuid); });
    // The text has 38 characters with its braces and hyphens: 4 bytes of count (26 hexadecimal)
    // and 76 of text.
    ASSERT_EQ(bytes.size(), 80);
    EXPECT_TRUE(BytesEqual(Hex("26 00 00 00"), bytes.left(4)));
    TReader reader(bytes);
    EXPECT_EQ(ReadString(reader.Buffer), QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
    // The same bytes are read a second time, first as plain text to see the upper-case digits, now
    // as a GUID.
    reader.Buffer.seek(0);
    EXPECT_EQ(ReadGUID(reader.Buffer), kGuid);

    // Lower-case digits in a stored text read back to the same GUID.
    const QByteArray lower =
        Written([](TStream& s) { WriteString(s, QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}")); });
    TReader lowerReader(lower);
    EXPECT_EQ(ReadGUID(lowerReader.Buffer), kGuid);
}

TEST(StreamUtils, InvalidGuidTextsRaiseConversionErrors) {
    const char* texts[] = {
        "",
        "0F8FAD5B-D9CB-469F-A165-70867728950E",    // no braces
        "{0F8FAD5B-D9CB-469F-A165-70867728950}",   // one digit short
        "{0F8FAD5B-D9CB-469F-A165-70867728950EE}", // one digit too many
        "{0F8FAD5BD-9CB-469F-A165-70867728950E}",  // hyphen moved
        "{0F8FAD5B-D9CB-469F-A165-70867728950G}",  // not hexadecimal
        "(0F8FAD5B-D9CB-469F-A165-70867728950E)",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The texts are stored as intact strings, so reading them succeeds and the conversion is
        // what fails. A string that is itself cut short gives EReadError instead, as the damaged
        // counts below show.
        TReader reader(Written([&](TStream& s) { WriteString(s, QString::fromLatin1(text)); }));
        // Written out rather than with EXPECT_THROW because the message is checked too; it quotes
        // the stored text unchanged.
        try {
            ReadGUID(reader.Buffer);
            ADD_FAILURE() << "no error raised";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid GUID value").arg(text));
        }
    }
}

TEST(StreamUtils, HandMadeRecordReadsAndWritesByteForByte) {
    const QByteArray fixture = ReadFixture(QStringLiteral("mixed_record.bin"));
    // The sum of the fields read below: 14 for the identifier, 4 for the version, 4 for the
    // integer, 1 for the boolean, 8 each for the double and the date-time, 18 for the string, 80
    // for the GUID, 4 for the single, 8 for the point and 4 for the picture's count.
    ASSERT_EQ(fixture.size(), 153);
    TReader reader(fixture);
    TStream& s = reader.Buffer;
    // Consumes the identifier and the version number, 18 bytes, so the next read starts at the
    // integer.
    EXPECT_EQ(GetStreamVersion(s), 2);
    EXPECT_EQ(ReadInteger(s), -2);
    EXPECT_TRUE(ReadBoolean(s));
    EXPECT_EQ(ReadDouble(s), 1.5);
    EXPECT_EQ(DateTimeToQt(ReadDateTime(s), Qt::UTC), QDateTime(QDate(2000, 1, 1), QTime(6, 0), Qt::UTC));
    const QString ship = QStringLiteral("Boot ") + QString::fromUcs4(U"\U0001F6A2");
    EXPECT_EQ(ReadString(s), ship);
    EXPECT_EQ(ReadGUID(s), kGuid);
    EXPECT_EQ(ReadSingle(s), 0.5f);
    EXPECT_EQ(ReadPointF(s), QPointF(1, -2));
    // Filled beforehand so that it shows if ReadBitmap touches it: the record ends in a picture
    // count of 0, which has to leave the target alone.
    QImage picture(3, 3, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ReadBitmap(s, picture);
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_TRUE(s.atEnd());

    // Has to follow the order of the reads above, because the format carries no field names or
    // tags. The null picture at the end supplies the last four zero bytes.
    const QByteArray written = Written([&](TStream& w) {
        WriteString(w, cVersionIdentifier);
        WriteInteger(w, 2);
        WriteInteger(w, -2);
        WriteBoolean(w, true);
        WriteDouble(w, 1.5);
        WriteDateTime(w, DateTimeFromQt(QDateTime(QDate(2000, 1, 1), QTime(6, 0), Qt::UTC)));
        WriteString(w, ship);
        WriteGUID(w, kGuid);
        WriteSingle(w, 0.5f);
        WritePointF(w, QPointF(1, -2));
        WriteBitmap(w, QImage());
    });
    EXPECT_TRUE(BytesEqual(fixture, written));
}

TEST(StreamUtils, PicturesArePngWithTheirByteCount) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 255));
    // One half-transparent pixel off the diagonal shows lost alpha and swapped rows and columns,
    // which an even fill would hide.
    image.setPixelColor(2, 1, QColor(200, 100, 50, 128));
    const QByteArray bytes = Written([&](TStream& s) { WriteBitmap(s, image); });
    // Four bytes of count and eight of PNG signature are inspected below, so there must be more
    // than 12.
    ASSERT_GT(bytes.size(), 12);
    TReader header(bytes);
    // The count covers the PNG data and not its own four bytes.
    EXPECT_EQ(ReadInteger(header.Buffer), bytes.size() - 4);
    EXPECT_TRUE(BytesEqual(Hex("89 50 4E 47 0D 0A 1A 0A"), bytes.mid(4, 8)));

    TReader reader(bytes);
    QImage back;
    ReadBitmap(reader.Buffer, back);
    EXPECT_TRUE(reader.Buffer.atEnd());
    ASSERT_EQ(back.size(), image.size());
    // Decoding may choose another pixel format, so the pixels are compared after converting to
    // that of the original.
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), image);

    // Nothing to store: a null and an empty picture are the count 0 alone and leave the
    // target as it was.
    for (const QImage& none : {QImage(), QImage(0, 5, QImage::Format_ARGB32)}) {
        const QByteArray zero = Written([&](TStream& s) { WriteBitmap(s, none); });
        EXPECT_TRUE(BytesEqual(Hex("00 00 00 00"), zero));
        TReader zeroReader(zero);
        // Starts as a real picture, so that clearing or replacing it would be noticed.
        QImage target = image;
        ReadBitmap(zeroReader.Buffer, target);
        EXPECT_EQ(target, image);
    }
}

// Counts come from files that may be damaged or made to harm: each one is checked against
// what the stream still holds before anything is allocated for it.
TEST(StreamUtils, DamagedCountsGiveReadErrors) {
    struct TCase {
        const char* Name;
        const char* Bytes;
        std::function<void(TStream&)> Read;
    };
    const auto readString = [](TStream& s) { ReadString(s); };
    const auto readPolygon = [](TStream& s) { ReadPolygon(s); };
    const auto readBitmap = [](TStream& s) {
        QImage target;
        ReadBitmap(s, target);
    };
    // In the first case 3 units need 6 bytes and 4 are left. A count of 2^31 units doubles to 2^32
    // bytes, which is 0 in 32-bit arithmetic, so the size has to be worked out in a wider type.
    // Two polygon points need 16 bytes and 8 are there. The picture of four bytes has a correct
    // count and fails in decoding, yet gives the same kind of error.
    const TCase cases[] = {
        {"string count beyond the data", "03 00 00 00 41 00 42 00", readString},
        {"string count near 2^32", "FF FF FF FF 41 00", readString},
        {"string count 2^31", "00 00 00 80", readString},
        {"string count alone", "01 00 00 00", readString},
        {"negative polygon count", "FF FF FF FF", readPolygon},
        {"polygon count beyond the data", "02 00 00 00 00 00 80 3F 00 00 00 C0", readPolygon},
        {"huge polygon count", "FF FF FF 7F", readPolygon},
        {"picture size beyond the data", "10 00 00 00 89 50 4E 47", readBitmap},
        {"huge picture size", "FF FF FF 7F", readBitmap},
        {"negative picture size", "FE FF FF FF", readBitmap},
        {"picture bytes that are no picture", "04 00 00 00 01 02 03 04", readBitmap},
        {"truncated GUID", "26 00 00 00 7B 00 30 00", [](TStream& s) { ReadGUID(s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReader reader(Hex(c.Bytes));
        EXPECT_THROW(c.Read(reader.Buffer), EReadError);
    }
    TReader reader(Hex("03 00 00 00 41 00"));
    try {
        ReadString(reader.Buffer);
        ADD_FAILURE() << "no error raised";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stream read error"));
    }
}

TEST(StreamUtils, ReadCountChecksWhatTheStreamHolds) {
    // The count times MinItemBytes must fit in what follows: 2 items of 5 bytes pass with 10 bytes
    // left and fail with 9. With a minimum of 0 only the sign can be checked, so 5 passes on an
    // empty rest and FF FF FF FF, which is -1, does not.
    const struct {
        const char* Bytes;
        std::int32_t MinItemBytes;
        std::int32_t Count; // -1: a read error
    } cases[] = {
        {"00 00 00 00", 12, 0},
        {"02 00 00 00 01 02 03 04 05 06 07 08 09 0A", 5, 2},
        {"02 00 00 00 01 02 03 04 05 06 07 08 09", 5, -1},
        {"FF FF FF 7F 01 02", 1, -1},
        {"FF FF FF FF", 0, -1},
        {"05 00 00 00", 0, 5}, // items of no fixed size cannot be checked here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        TReader reader(Hex(c.Bytes));
        if (c.Count < 0) {
            EXPECT_THROW(ReadCount(reader.Buffer, c.MinItemBytes), EReadError);
        } else {
            EXPECT_EQ(ReadCount(reader.Buffer, c.MinItemBytes), c.Count);
            // Checking what remains must not consume it: the position stays right behind the
            // count, where the first item begins.
            EXPECT_EQ(reader.Buffer.pos(), 4);
        }
    }
}

// On a socket the size is unknown, so a string is taken in pieces as they arrive; a peer that
// announces more than it sends gives a read error, and an honest one its text.
TEST(StreamUtils, StringsFromSequentialDevices) {
    QTcpServer server;
    // No port is given, so the system picks a free one; the client asks serverPort() for it.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    struct TCase {
        const char* Name;
        QByteArray Sent;
        bool Fails;
    };
    // The count is hexadecimal 20000000 units, which at two bytes each is 1 GiB.
    const TCase cases[] = {
        {"announces 1 GiB, sends 2 units", Hex("00 00 00 20 41 00 42 00"), true},
        {"complete", Hex("02 00 00 00 41 00 42 00"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        ASSERT_TRUE(client.waitForConnected(10000));
        // Both ends live on this thread and no event loop runs, so the waitFor calls are what
        // moves the connection and its data along.
        ASSERT_TRUE(server.waitForNewConnection(10000));
        QTcpSocket* peer = server.nextPendingConnection();
        peer->write(c.Sent);
        ASSERT_TRUE(peer->waitForBytesWritten(10000));
        // Closing after the last byte tells the client that nothing more will come, which is how
        // the short string ends in an error.
        peer->disconnectFromHost();
        // The socket may have closed at once, and waiting on one that is already unconnected would
        // fail.
        if (peer->state() != QAbstractSocket::UnconnectedState)
            peer->waitForDisconnected(10000);
        ASSERT_TRUE(client.waitForReadyRead(10000));
        if (c.Fails)
            EXPECT_THROW(ReadString(client), EReadError);
        else
            EXPECT_EQ(ReadString(client), QStringLiteral("AB"));
        // The server owns its pending connections until it is destroyed itself; deleting here ends
        // each case with its own socket gone.
        delete peer;
    }
}

TEST(StreamUtils, WritesThatCannotCompleteRaise) {
    QByteArray bytes;
    QBuffer readOnly(&bytes);
    // The device is open but accepts no writes, so failure shows up in the write itself.
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_THROW(WriteString(readOnly, QStringLiteral("x")), EWriteError);
    EXPECT_THROW(WriteInteger(readOnly, 1), EWriteError);
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::blue);
    EXPECT_THROW(WriteBitmap(readOnly, image), EWriteError);
    EXPECT_TRUE(bytes.isEmpty());
}

TEST(StreamUtils, StreamsAreIdenticalComparesEveryBlock) {
    // 5000 bytes are one block of 4096 and a rest of 904. A comparison that stopped after the
    // first block would call the case with the differing last byte identical.
    const QByteArray block(5000, 'x'); // the last byte lies in the second 4096-byte block
    QByteArray lastDiffers = block;
    lastDiffers[4999] = 'y';
    QByteArray firstDiffers = block;
    firstDiffers[0] = 'y';
    struct TCase {
        const char* Name;
        QByteArray A;
        QByteArray B;
        bool Identical;
    };
    const TCase cases[] = {
        {"two empty streams", QByteArray(), QByteArray(), true},
        {"same bytes", block, block, true},
        {"last byte differs", block, lastDiffers, false},
        {"first byte differs", block, firstDiffers, false},
        {"one byte streams differ", "a", "b", false},
        {"sizes differ", block, block.left(4999), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReader a(c.A);
        TReader b(c.B);
        // The streams start at different places, 2500 and 1666 for 5000 bytes. The case with the
        // differing first byte has its difference before both, so the comparison must cover the
        // whole streams and not just what follows the current positions.
        a.Buffer.seek(a.Bytes.size() / 2);
        b.Buffer.seek(b.Bytes.size() / 3);
        const qint64 posA = a.Buffer.pos();
        const qint64 posB = b.Buffer.pos();
        EXPECT_EQ(StreamsAreIdentical(a.Buffer, b.Buffer), c.Identical);
        // Different sizes settle the answer without moving either stream. For equal sizes the test
        // leaves open where the positions end up, so callers should not build on them.
        if (c.A.size() != c.B.size()) {
            EXPECT_EQ(a.Buffer.pos(), posA);
            EXPECT_EQ(b.Buffer.pos(), posB);
        }
    }
}

TEST(StorageUtils, StreamVersion) {
    struct TCase {
        const char* Name;
        const char* Bytes;
        std::int32_t Version;
        qint64 PositionAfter;
    };
    // A full header is 4 + 10 + 4 = 18 bytes, and the FF behind it stays unread. Any other intact
    // string is consumed but the number after it is not: 4 + 4 = 8 for "AB", 14 for the upper-case
    // identifier. Where the count exceeds the data, the result is 0 with the position behind the
    // count, and no read error gets out.
    const TCase cases[] = {
        {"header with version 2", "05 00 00 00 23 00 76 00 65 00 72 00 23 00 02 00 00 00 FF", 2, 18},
        {"another string", "02 00 00 00 41 00 42 00 02 00 00 00", 0, 8},
        {"upper-case identifier", "05 00 00 00 23 00 56 00 45 00 52 00 23 00 02 00 00 00", 0, 14},
        {"empty stream", "", 0, 0},
        {"hostile count", "FF FF FF 7F 23 00", 0, 4},
        {"identifier cut short", "05 00 00 00 23 00 76 00", 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReader reader(Hex(c.Bytes));
        EXPECT_EQ(GetStreamVersion(reader.Buffer), c.Version);
        EXPECT_EQ(reader.Buffer.pos(), c.PositionAfter);
    }
}

TEST(StorageUtils, FileVersion) {
    TTempDir dir;
    // A missing file gives -1, which keeps it apart from a file without a header, whose version is
    // 0.
    EXPECT_EQ(GetFileVersion(dir.File(QStringLiteral("missing.rte"))), -1);
    const QString v3 = dir.Write(QStringLiteral("v3.rte"), Written([](TStream& s) {
                                     WriteString(s, cVersionIdentifier);
                                     WriteInteger(s, 3);
                                     WriteString(s, QStringLiteral("Route"));
                                 }));
    EXPECT_EQ(GetFileVersion(v3), 3);
    // An older file starts directly with its text. "Route" has five letters like the identifier,
    // so the count is the same and the characters have to decide.
    const QString old =
        dir.Write(QStringLiteral("old.rte"), Hex("05 00 00 00 52 00 6F 00 75 00 74 00 65 00"));
    EXPECT_EQ(GetFileVersion(old), 0);
    EXPECT_EQ(GetFileVersion(dir.Write(QStringLiteral("empty.rte"), QByteArray())), 0);
    // A path that exists but is no readable file.
    ASSERT_TRUE(QDir(dir.Path()).mkdir(QStringLiteral("folder.rte")));
    // The folder exists, so this is not the -1 of a missing file; it cannot be read as a file, and
    // that is raised as an error.
    EXPECT_THROW(GetFileVersion(dir.File(QStringLiteral("folder.rte"))), EStreamError);
}
