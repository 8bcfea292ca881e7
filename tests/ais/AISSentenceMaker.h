#pragma once

// Builds "!AIVDM" sentences for the tests: the fields of a message packed MSB first into
// bits, armoured six bits to a character, cut into fragments and sealed with the NMEA
// checksum (XOR of every character between '!' and '*'). Kept independent of the decoder
// under test, so that a decoding fault is not mirrored by the encoding.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TAISBits {
public:
    // The low aCount bits of aValue (two's complement for negative values).
    TAISBits& Put(std::int64_t aValue, int aCount) {
        for (int i = aCount - 1; i >= 0; --i)
            fBits.push_back(((static_cast<std::uint64_t>(aValue) >> i) & 1U) != 0);
        return *this;
    }
    // Text in the 6-bit AIS alphabet, padded with '@' to aChars characters.
    TAISBits& Text(const QString& aText, int aChars) {
        for (int i = 0; i < aChars; ++i) {
            int c = i < aText.size() ? aText[i].toUpper().unicode() : '@';
            Put(c >= 64 ? c - 64 : c, 6);
        }
        return *this;
    }
    int Size() const { return static_cast<int>(fBits.size()); }

    // The armoured payload and its fill bits.
    QString Payload(int& aFill) const {
        std::vector<bool> bits = fBits;
        aFill = (6 - static_cast<int>(bits.size()) % 6) % 6;
        bits.resize(bits.size() + static_cast<std::size_t>(aFill), false);
        QString text;
        for (std::size_t i = 0; i < bits.size(); i += 6) {
            int v = 0;
            for (std::size_t k = 0; k < 6; ++k)
                v = (v << 1) | (bits[i + k] ? 1 : 0);
            text += QChar(v < 40 ? v + 48 : v + 56);
        }
        return text;
    }

private:
    std::vector<bool> fBits;
};

inline QString SealAIS(const QString& aBody) {
    std::uint8_t sum = 0;
    for (qsizetype i = 1; i < aBody.size(); ++i)
        sum ^= static_cast<std::uint8_t>(aBody[i].unicode() & 0xFF);
    return aBody + QStringLiteral("*%1").arg(sum, 2, 16, QChar(u'0')).toUpper();
}

// The sentences of one message: one fragment when it fits in aChunk characters, else as
// many as needed, all with the sequence id aSeq (empty for a single fragment).
inline QStringList AISSentences(const TAISBits& aBits, char aChannel, int aSeq = 1, int aChunk = 60,
                                const QString& aTalker = QStringLiteral("!AIVDM")) {
    int fill = 0;
    const QString payload = aBits.Payload(fill);
    const int parts = static_cast<int>((payload.size() + aChunk - 1) / aChunk);
    QStringList result;
    for (int p = 0; p < parts; ++p) {
        const bool last = p == parts - 1;
        result << SealAIS(QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                              .arg(aTalker)
                              .arg(parts)
                              .arg(p + 1)
                              .arg(parts > 1 ? QString::number(aSeq) : QString())
                              .arg(QChar(aChannel))
                              .arg(payload.mid(p * aChunk, aChunk))
                              .arg(last ? fill : 0));
    }
    return result;
}

// Positions in degrees to the 1/10 000 minute of the messages.
inline std::int64_t AISDeg(double aDegrees) {
    return static_cast<std::int64_t>(aDegrees * 600000.0 + (aDegrees < 0 ? -0.5 : 0.5));
}

// Class A position report (types 1, 2, 3): 168 bits.
inline TAISBits AISClassA(int aType, std::int32_t aMMSI, int aStatus, int aRoT, int aSoG10, double aLat,
                          double aLng, int aCoG10, int aHeading, int aRegional = 0) {
    TAISBits b;
    b.Put(aType, 6).Put(0, 2).Put(aMMSI, 30).Put(aStatus, 4).Put(aRoT, 8).Put(aSoG10, 10).Put(1, 1);
    b.Put(AISDeg(aLng), 28).Put(AISDeg(aLat), 27).Put(aCoG10, 12).Put(aHeading, 9).Put(30, 6);
    b.Put(aRegional, 4).Put(0, 1).Put(0, 1).Put(0, 19);
    return b;
}

// Class A position report with raw position fields (for "not available" values).
inline TAISBits AISClassARaw(int aType, std::int32_t aMMSI, int aStatus, int aSoG10, std::int64_t aRawLat,
                             std::int64_t aRawLng, int aCoG10, int aHeading) {
    TAISBits b;
    b.Put(aType, 6).Put(0, 2).Put(aMMSI, 30).Put(aStatus, 4).Put(-128, 8).Put(aSoG10, 10).Put(0, 1);
    b.Put(aRawLng, 28).Put(aRawLat, 27).Put(aCoG10, 12).Put(aHeading, 9).Put(60, 6);
    b.Put(0, 4).Put(0, 1).Put(0, 1).Put(0, 19);
    return b;
}

// Base station report (type 4): 168 bits.
inline TAISBits AISBaseStation(std::int32_t aMMSI, double aLat, double aLng) {
    TAISBits b;
    b.Put(4, 6).Put(0, 2).Put(aMMSI, 30).Put(2024, 14).Put(6, 4).Put(1, 5).Put(12, 5).Put(0, 6).Put(0, 6);
    b.Put(1, 1).Put(AISDeg(aLng), 28).Put(AISDeg(aLat), 27).Put(1, 4).Put(0, 10).Put(0, 1).Put(0, 19);
    return b;
}

// Static and voyage data (type 5): 424 bits, sent in two fragments.
inline TAISBits AISStatic5(std::int32_t aMMSI, std::int32_t aIMO, const QString& aCallsign,
                           const QString& aName, const QString& aDestination) {
    TAISBits b;
    b.Put(5, 6).Put(0, 2).Put(aMMSI, 30).Put(0, 2).Put(aIMO, 30).Text(aCallsign, 7).Text(aName, 20);
    b.Put(79, 8).Put(100, 9).Put(20, 9).Put(5, 6).Put(6, 6).Put(1, 4);
    b.Put((6 << 16) | (2 << 11) | (14 << 6) | 30, 20).Put(42, 8).Text(aDestination, 20).Put(0, 1).Put(0, 1);
    return b;
}

// Class B position report (type 18): 168 bits.
inline TAISBits AISClassB18(std::int32_t aMMSI, int aSoG10, double aLat, double aLng, int aCoG10,
                            int aHeading) {
    TAISBits b;
    b.Put(18, 6).Put(0, 2).Put(aMMSI, 30).Put(0, 8).Put(aSoG10, 10).Put(0, 1);
    b.Put(AISDeg(aLng), 28).Put(AISDeg(aLat), 27).Put(aCoG10, 12).Put(aHeading, 9).Put(15, 6);
    b.Put(0, 2).Put(1, 1).Put(0, 1).Put(1, 1).Put(1, 1).Put(1, 1).Put(0, 1).Put(0, 1).Put(1, 1).Put(0, 19);
    return b;
}

// Extended class B report (type 19): 312 bits.
inline TAISBits AISClassB19(std::int32_t aMMSI, int aSoG10, double aLat, double aLng, int aCoG10,
                            int aHeading, const QString& aName) {
    TAISBits b;
    b.Put(19, 6).Put(0, 2).Put(aMMSI, 30).Put(0, 8).Put(aSoG10, 10).Put(0, 1);
    b.Put(AISDeg(aLng), 28).Put(AISDeg(aLat), 27).Put(aCoG10, 12).Put(aHeading, 9).Put(15, 6).Put(0, 4);
    b.Text(aName, 20).Put(37, 8).Put(8, 9).Put(4, 9).Put(2, 6).Put(2, 6).Put(1, 4).Put(0, 1).Put(0, 1).Put(0,
                                                                                                           5);
    return b;
}

// Static data report (type 24) part A (160 bits) and part B (168 bits).
inline TAISBits AISStatic24A(std::int32_t aMMSI, const QString& aName) {
    TAISBits b;
    b.Put(24, 6).Put(0, 2).Put(aMMSI, 30).Put(0, 2).Text(aName, 20);
    return b;
}
inline TAISBits AISStatic24B(std::int32_t aMMSI, const QString& aCallsign) {
    TAISBits b;
    b.Put(24, 6).Put(0, 2).Put(aMMSI, 30).Put(1, 2).Put(37, 8).Text(QStringLiteral("VND1234"), 7);
    b.Text(aCallsign, 7).Put(5, 9).Put(3, 9).Put(1, 6).Put(1, 6).Put(0, 6);
    return b;
}

// Aid-to-navigation report (type 21): 272 bits. The program does not decode this type.
inline TAISBits AISAidToNavigation(std::int32_t aMMSI, const QString& aName, double aLat, double aLng) {
    TAISBits b;
    b.Put(21, 6).Put(0, 2).Put(aMMSI, 30).Put(1, 5).Text(aName, 20).Put(1, 1);
    b.Put(AISDeg(aLng), 28).Put(AISDeg(aLat), 27).Put(0, 9).Put(0, 9).Put(0, 6).Put(0, 6).Put(1, 4);
    b.Put(20, 6).Put(0, 1).Put(0, 8).Put(0, 1).Put(0, 1).Put(0, 1).Put(0, 1);
    return b;
}
