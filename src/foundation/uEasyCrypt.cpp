/*
 * Shifts each byte by a moving amount; decoding replays the same shifts with the sign reversed.
 */
#include "uEasyCrypt.h"

QByteArray str_code(const QByteArray& aS, encdec aMode) {
    QByteArray out(aS.size(), Qt::Uninitialized);
    int shift = cEasyCryptStart;
    int step = 1;
    for (qsizetype i = 0; i < aS.size(); ++i) {
        const int byte = static_cast<unsigned char>(aS[i]);
        // The shifts run 7, 8, 9, 10, 11, 10 and so on down to 3, then up again: "AB" (65, 66)
        // becomes "HJ" (72, 74). The mask below wraps 250 + 7 to 1, and decoding turns 1 - 7 back
        // into 250.
        const int value = aMode == encdec::_encode ? byte + shift : byte - shift;
        out[i] = static_cast<char>(static_cast<unsigned char>(value & 0xFF));
        // The turn comes after the byte that used the bound.
        if (shift >= cEasyCryptUpper)
            step = -1;
        else if (shift <= cEasyCryptLower)
            step = 1;
        shift += step;
    }
    return out;
}

QByteArray Code(const QByteArray& aS) {
    return str_code(aS, encdec::_encode);
}

QByteArray DeCode(const QByteArray& aS) {
    return str_code(aS, encdec::_decode);
}
