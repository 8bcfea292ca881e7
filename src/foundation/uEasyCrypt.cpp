#include "uEasyCrypt.h"

QByteArray str_code(const QByteArray& s, encdec Mode) {
    QByteArray out(s.size(), Qt::Uninitialized);
    int shift = cEasyCryptStart;
    int step = 1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const int byte = static_cast<unsigned char>(s[i]);
        const int value = Mode == encdec::_encode ? byte + shift : byte - shift;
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

QByteArray Code(const QByteArray& s) {
    return str_code(s, encdec::_encode);
}

QByteArray DeCode(const QByteArray& s) {
    return str_code(s, encdec::_decode);
}
