#include "uAISParser.h"

#include <bit>
#include <cstring>

const std::uint8_t pow2_mask[7] = {0, 1, 3, 7, 15, 31, 63};

// ---- payload access -------------------------------------------------------------------

namespace {
struct TSixBitTable {
    std::uint8_t Value[256];
    constexpr TSixBitTable() : Value() {
        for (int c = 0; c < 256; ++c)
            Value[c] = c >= 48 && c <= 87    ? static_cast<std::uint8_t>(c - 48)
                       : c >= 96 && c <= 119 ? static_cast<std::uint8_t>(c - 56)
                                             : 255;
    }
};
constexpr TSixBitTable SixBit;
} // namespace

std::uint8_t BinFrom6bit(char C) {
    return SixBit.Value[static_cast<unsigned char>(C)];
}

void Init6bit(TSixBit& State) {
    std::memset(State.bits, 0, SIXBIT_LEN);
    State.bits[SIXBIT_LEN] = 0;
    State.p = 0;
    State.remainder = 0;
    State.remainder_bits = 0;
}

int Get6bit(TSixBit& State, int NumBits) {
    std::uint32_t result = 0;
    while (NumBits > 0) {
        if (State.remainder_bits > 0) {
            if (NumBits < State.remainder_bits) {
                result = (result << NumBits) +
                         (static_cast<std::uint32_t>(State.remainder) >> (State.remainder_bits - NumBits));
                State.remainder_bits = static_cast<std::uint8_t>(State.remainder_bits - NumBits);
                State.remainder &= pow2_mask[State.remainder_bits];
                return static_cast<int>(result);
            }
            result = (result << State.remainder_bits) + State.remainder;
            NumBits -= State.remainder_bits;
            State.remainder = 0;
            State.remainder_bits = 0;
        }
        // A payload that ends early yields what has been read so far; the decoders refuse
        // such payloads before they get here.
        if (State.p < 0 || State.p >= SIXBIT_LEN || State.bits[State.p] == 0)
            break;
        State.remainder = BinFrom6bit(State.bits[State.p]);
        State.remainder_bits = 6;
        ++State.p;
    }
    return static_cast<int>(result);
}

char AIS2ASCII(std::uint8_t C) {
    C &= 0x3F;
    return static_cast<char>(C < 32 ? C + 64 : C);
}

// ---- sentence access ------------------------------------------------------------------

bool IsXDigit(char C) {
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f');
}

const char* FindNMEAStart(const char* Buffer) {
    if (Buffer == nullptr)
        return nullptr;
    for (const char* p = Buffer; *p != 0; ++p)
        if (*p == '$' || *p == '!')
            return p;
    return nullptr;
}

const char* NMEANextField(const char* P) {
    if (P == nullptr)
        return nullptr;
    while (*P != 0) {
        if (*P == ',' || *P == '*')
            return P + 1;
        ++P;
    }
    return P;
}

std::uint32_t NMEAUInt(const char* P) {
    std::uint32_t value = 0;
    if (P == nullptr)
        return 0;
    for (; *P != 0 && *P != ',' && *P != '*'; ++P)
        value = value * 10u + static_cast<std::uint32_t>(static_cast<unsigned char>(*P) - 48u);
    return value;
}

void NMEACopyField(char* Dest, const char* Src, int Len) {
    int n = 0;
    if (Src != nullptr)
        for (; n < Len && Src[n] != 0 && Src[n] != ',' && Src[n] != '*'; ++n)
            Dest[n] = Src[n];
    Dest[n] = 0;
}

int NMEACheckSum(const char* Buffer, std::uint8_t& CheckSum) {
    const char* p = FindNMEAStart(Buffer);
    if (p == nullptr)
        return 1;
    std::uint8_t sum = 0;
    for (++p; *p != 0 && *p != '*' && *p != '!' && *p != '$'; ++p)
        sum ^= static_cast<std::uint8_t>(*p);
    CheckSum = sum;
    return *p == '*' ? 0 : 1;
}

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return c - 'a' + 10;
}
} // namespace

int CheckNMEACheckSum(const char* Buffer, std::uint8_t& CheckSum) {
    if (Buffer == nullptr || NMEACheckSum(Buffer, CheckSum) != 0)
        return 2;
    const char* star = std::strchr(Buffer, '*');
    if (star == nullptr)
        return 2;
    if (!IsXDigit(star[1]) || !IsXDigit(star[2]))
        return 1;
    const int sent = HexValue(star[1]) * 16 + HexValue(star[2]);
    return sent == CheckSum ? 0 : 1;
}

void ConvPos(std::int32_t& Latitude, std::int32_t& Longitude) {
    if (Latitude & 0x04000000)
        Latitude -= 0x08000000;
    if (Longitude & 0x08000000)
        Longitude -= 0x10000000;
}

void ConvRoT(std::int16_t& RoT) {
    if (RoT & 0x80)
        RoT = static_cast<std::int16_t>(RoT - 0x100);
}

// ---- assembly -------------------------------------------------------------------------

namespace {
// The fill-bit field: one digit 0 to 5, or empty (read as 0). Anything else is refused.
bool ReadFillBits(const char* aField, std::uint8_t& aFill) {
    if (*aField == 0 || *aField == ',' || *aField == '*') {
        aFill = 0;
        return true;
    }
    if (aField[0] < '0' || aField[0] > '5')
        return false;
    if (aField[1] != 0 && aField[1] != ',' && aField[1] != '*')
        return false;
    aFill = static_cast<std::uint8_t>(aField[0] - '0');
    return true;
}

// End of the field starting at p: the position of its closing ",", "*" or NUL.
const char* FieldEnd(const char* p) {
    while (*p != 0 && *p != ',' && *p != '*')
        ++p;
    return p;
}
} // namespace

namespace {
// Steps 1 and 2 of the assembly: the checksum and the address field. The start of the
// sentence, or nullptr with the result.
const char* CheckedAISStart(const char* aStr, int& aResult) {
    std::uint8_t sum = 0;
    if (CheckNMEACheckSum(aStr, sum) != 0) {
        aResult = CONST_CHECKSUMFAILED;
        return nullptr;
    }
    const char* start = FindNMEAStart(aStr);
    if (start == nullptr ||
        (std::strncmp(start, "!AIVDM", 6) != 0 && std::strncmp(start, "!AIVDO", 6) != 0)) {
        aResult = CONST_NOT_AIS;
        return nullptr;
    }
    return start;
}

// The rest of the assembly, for a sentence that passed CheckedAISStart.
int AssembleChecked(TAIS_State& State, const char* start);
} // namespace

int AssembleVDM(TAIS_State& State, const char* Str) {
    int result = CONST_INIT;
    const char* start = CheckedAISStart(Str, result);
    return start == nullptr ? result : AssembleChecked(State, start);
}

namespace {
int AssembleChecked(TAIS_State& State, const char* start) {
    const char* p = NMEANextField(start);
    if (p == nullptr)
        return CONST_FIELDERROR;
    const std::uint32_t total = NMEAUInt(p);
    p = NMEANextField(p);
    if (p == nullptr)
        return CONST_FIELDERROR;
    const auto num = static_cast<std::int32_t>(NMEAUInt(p));
    p = NMEANextField(p);
    if (p == nullptr)
        return CONST_FIELDERROR;
    const std::uint32_t sequence = NMEAUInt(p);
    const char* channel = NMEANextField(p);
    const char* payload = NMEANextField(channel);
    if (channel == nullptr || payload == nullptr)
        return CONST_FIELDERROR;
    const char* payloadEnd = FieldEnd(payload);
    std::uint8_t fill = 0;
    if (*payloadEnd == ',' && !ReadFillBits(payloadEnd + 1, fill))
        return CONST_FIELDERROR;

    // A count of 0 fragments is no message at all (a single one says 1).
    if (total == 0)
        return CONST_FIELDERROR;
    if (State.total != 0) {
        // A later fragment belongs to the message only when it also says the same number of
        // fragments: one of another message with the same sequential id would otherwise
        // complete it into garbage.
        if (State.sequence != sequence || State.total != total || num != State.num + 1) {
            State.total = 0;
            State.sequence = 0;
            State.num = 0;
            return CONST_OUTOFSEQUENCEPACKET;
        }
        ++State.num;
    } else {
        if (num > 1)
            return CONST_OUTOFSEQUENCEPACKET;
        State.total = total;
        State.num = num;
        State.sequence = sequence;
        Init6bit(State.six_state);
    }

    State.channel = *channel;
    State.fill_bits = fill;

    // Append the payload, never beyond the buffer.
    TSixBit& six = State.six_state;
    int used = static_cast<int>(strnlen(six.bits, SIXBIT_LEN));
    for (const char* q = payload; q < payloadEnd && used < SIXBIT_LEN; ++q)
        six.bits[used++] = *q;
    six.bits[used] = 0;

    if (State.total != static_cast<std::uint32_t>(num))
        return CONST_PACKAGEINCOMPLETE;
    State.total = 0;
    State.num = 0;
    State.sequence = 0;
    six.p = 0;
    six.remainder = 0;
    six.remainder_bits = 0;
    return CONST_PACKAGECOMPLETE;
}
} // namespace

int AssembleVDM(TAIS_State& State, const QString& Str) {
    const QByteArray text = Str.toLatin1();
    return AssembleVDM(State, text.constData());
}

// ---- decoding -------------------------------------------------------------------------

namespace {
// Checks a complete payload before any field is read: its length must be one the type
// allows, every character must belong to the 6-bit alphabet, and the fill bits must leave
// at least aNeededBits of data. Anything else would read fields out of bits that are not
// there, or out of characters that carry no value.
bool PayloadFits(const TAIS_State& aState, std::initializer_list<int> aLengths, int aNeededBits) {
    const TSixBit& six = aState.six_state;
    const int length = static_cast<int>(strnlen(six.bits, SIXBIT_LEN));
    bool lengthOk = false;
    for (int l : aLengths)
        lengthOk = lengthOk || l == length;
    if (!lengthOk)
        return false;
    for (int i = 0; i < length; ++i)
        if (SixBit.Value[static_cast<unsigned char>(six.bits[i])] == 255)
            return false;
    return length * 6 - aState.fill_bits >= aNeededBits;
}

// Reads the fields of a payload that PayloadFits has accepted. The payload is packed
// into bytes once, so that each field is one load and a shift instead of a walk over
// characters; it starts where the caller's reads (the message id) left off.
class TBitReader {
public:
    explicit TBitReader(const TSixBit& aSix) {
        const int length = static_cast<int>(strnlen(aSix.bits, SIXBIT_LEN));
        std::memset(fBytes, 0, sizeof fBytes);
        int bit = 0;
        for (int i = 0; i < length; ++i, bit += 6) {
            const std::uint32_t v = SixBit.Value[static_cast<unsigned char>(aSix.bits[i])] & 0x3F;
            // Six bits land in at most two bytes.
            const int byte = bit >> 3, shift = bit & 7;
            const std::uint32_t spread = v << (10 - shift); // aligned to a 16-bit window
            fBytes[byte] |= static_cast<std::uint8_t>(spread >> 8);
            fBytes[byte + 1] |= static_cast<std::uint8_t>(spread);
        }
        fPos = aSix.p * 6 - aSix.remainder_bits;
    }
    std::uint32_t Read(int aBits) {
        const int byte = fPos >> 3, shift = fPos & 7;
        std::uint64_t window;
        std::memcpy(&window, fBytes + byte, sizeof window);
        if constexpr (std::endian::native == std::endian::little)
            window = __builtin_bswap64(window);
        fPos += aBits;
        return static_cast<std::uint32_t>((window << shift) >> (64 - aBits));
    }

private:
    // Room for the longest payload and a full window behind it.
    std::uint8_t fBytes[(SIXBIT_LEN * 6) / 8 + 16];
    int fPos = 0;
};

template <typename T> T Bits(TBitReader& aReader, int aCount) {
    return static_cast<T>(aReader.Read(aCount));
}

void Text(TBitReader& aReader, char* aDest, int aChars) {
    for (int i = 0; i < aChars; ++i)
        aDest[i] = AIS2ASCII(static_cast<std::uint8_t>(aReader.Read(6)));
    aDest[aChars] = 0;
}

// Types 1 and 2 share every field; type 3 differs only in its communication state.
template <typename TMsg> void ReadClassAHead(TAIS_State& aState, TBitReader& s, TMsg& aMsg) {
    aMsg.msgid = aState.msgid;
    aMsg.isrepeat = Bits<std::int16_t>(s, 2);
    aMsg.userid = Bits<std::int32_t>(s, 30);
    aMsg.nav_status = Bits<std::int16_t>(s, 4);
    aMsg.rot = Bits<std::int16_t>(s, 8);
    aMsg.sog = Bits<std::int32_t>(s, 10);
    aMsg.pos_acc = Bits<std::int16_t>(s, 1);
    aMsg.longitude = Bits<std::int32_t>(s, 28);
    aMsg.latitude = Bits<std::int32_t>(s, 27);
    aMsg.cog = Bits<std::int32_t>(s, 12);
    aMsg.true_heading = Bits<std::int32_t>(s, 9);
    aMsg.utc_sec = Bits<std::int16_t>(s, 6);
    aMsg.manoeuvre = Bits<std::int16_t>(s, 2);
    aMsg.spare = Bits<std::int16_t>(s, 3);
    aMsg.raim = Bits<std::int16_t>(s, 1);
    aMsg.sync_state = Bits<std::int16_t>(s, 2);
}

int ParseClassA12(TAIS_State& State, TAISMsg_1& Msg) {
    if (!PayloadFits(State, {28}, 168))
        return AIS_BADPAYLOAD;
    TBitReader s(State.six_state);
    Msg = TAISMsg_1{};
    ReadClassAHead(State, s, Msg);
    Msg.slot_timeout = Bits<std::int16_t>(s, 3);
    Msg.sub_message = Bits<std::int32_t>(s, 14);
    ConvPos(Msg.latitude, Msg.longitude);
    ConvRoT(Msg.rot);
    return AIS_DECODED;
}
} // namespace

int ParseAIS_1(TAIS_State& State, TAISMsg_1& Msg) {
    return ParseClassA12(State, Msg);
}

int ParseAIS_2(TAIS_State& State, TAISMsg_2& Msg) {
    return ParseClassA12(State, Msg);
}

int ParseAIS_3(TAIS_State& State, TAISMsg_3& Msg) {
    if (!PayloadFits(State, {28}, 168))
        return AIS_BADPAYLOAD;
    TBitReader s(State.six_state);
    Msg = TAISMsg_3{};
    ReadClassAHead(State, s, Msg);
    Msg.slot_increment = Bits<std::int32_t>(s, 13);
    Msg.num_slots = Bits<std::int16_t>(s, 3);
    Msg.keep = Bits<std::int16_t>(s, 1);
    ConvPos(Msg.latitude, Msg.longitude);
    ConvRoT(Msg.rot);
    return AIS_DECODED;
}

int ParseAIS_4(TAIS_State& State, TAISMsg_4& Msg) {
    if (!PayloadFits(State, {28}, 168))
        return AIS_BADPAYLOAD;
    TBitReader s(State.six_state);
    Msg = TAISMsg_4{};
    Msg.msgid = State.msgid;
    Msg.isrepeat = Bits<std::int16_t>(s, 2);
    Msg.userid = Bits<std::int32_t>(s, 30);
    Msg.utc_year = Bits<std::int32_t>(s, 14);
    Msg.utc_month = Bits<std::int16_t>(s, 4);
    Msg.utc_day = Bits<std::int16_t>(s, 5);
    Msg.utc_hour = Bits<std::int16_t>(s, 5);
    Msg.utc_minute = Bits<std::int16_t>(s, 6);
    Msg.utc_second = Bits<std::int16_t>(s, 6);
    Msg.pos_acc = Bits<std::int16_t>(s, 1);
    Msg.longitude = Bits<std::int32_t>(s, 28);
    Msg.latitude = Bits<std::int32_t>(s, 27);
    Msg.pos_type = Bits<std::int16_t>(s, 4);
    Msg.spare = Bits<std::int32_t>(s, 10);
    Msg.raim = Bits<std::int16_t>(s, 1);
    Msg.sync_state = Bits<std::int16_t>(s, 2);
    Msg.slot_timeout = Bits<std::int16_t>(s, 3);
    Msg.sub_message = Bits<std::int32_t>(s, 14);
    ConvPos(Msg.latitude, Msg.longitude);
    return AIS_DECODED;
}

int ParseAIS_5(TAIS_State& State, TAISMsg_5& Msg) {
    if (!PayloadFits(State, {71}, 424))
        return AIS_BADPAYLOAD;
    TBitReader s(State.six_state);
    Msg = TAISMsg_5{};
    Msg.msgid = State.msgid;
    Msg.isrepeat = Bits<std::int16_t>(s, 2);
    Msg.userid = Bits<std::int32_t>(s, 30);
    Msg.version = Bits<std::int16_t>(s, 2);
    Msg.imo = Bits<std::int32_t>(s, 30);
    Text(s, Msg.callsign, 7);
    Text(s, Msg.name, 20);
    Msg.ship_type = Bits<std::uint8_t>(s, 8);
    Msg.dim_bow = Bits<std::int32_t>(s, 9);
    Msg.dim_stern = Bits<std::int32_t>(s, 9);
    Msg.dim_port = Bits<std::int16_t>(s, 6);
    Msg.dim_starboard = Bits<std::int16_t>(s, 6);
    Msg.pos_type = Bits<std::int16_t>(s, 4);
    Msg.eta = Bits<std::int32_t>(s, 20);
    Msg.draught = Bits<std::uint8_t>(s, 8);
    Text(s, Msg.dest, 20);
    Msg.dte = Bits<std::int16_t>(s, 1);
    Msg.spare = Bits<std::int16_t>(s, 1);
    return AIS_DECODED;
}

int ParseAIS_18(TAIS_State& State, TAISMsg_18& Msg) {
    if (!PayloadFits(State, {28}, 168))
        return AIS_BADPAYLOAD;
    TBitReader s(State.six_state);
    Msg = TAISMsg_18{};
    Msg.msgid = State.msgid;
    Msg.isrepeat = Bits<std::int16_t>(s, 2);
    Msg.userid = Bits<std::int32_t>(s, 30);
    Msg.regional1 = Bits<std::uint8_t>(s, 8);
    Msg.sog = Bits<std::int32_t>(s, 10);
    Msg.pos_acc = Bits<std::int16_t>(s, 1);
    Msg.longitude = Bits<std::int32_t>(s, 28);
    Msg.latitude = Bits<std::int32_t>(s, 27);
    Msg.cog = Bits<std::int32_t>(s, 12);
    Msg.true_heading = Bits<std::int32_t>(s, 9);
    Msg.utc_sec = Bits<std::int16_t>(s, 6);
    Msg.regional2 = Bits<std::int16_t>(s, 2);
    Msg.unit_flag = Bits<std::int16_t>(s, 1);
    Msg.display_flag = Bits<std::int16_t>(s, 1);
    Msg.dsc_flag = Bits<std::int16_t>(s, 1);
    Msg.band_flag = Bits<std::int16_t>(s, 1);
    Msg.msg22_flag = Bits<std::int16_t>(s, 1);
    Msg.mode_flag = Bits<std::int16_t>(s, 1);
    Msg.raim = Bits<std::int16_t>(s, 1);
    Msg.comm_state = Bits<std::int16_t>(s, 1);
    if (Msg.comm_state == 0) {
        Msg.sotdma.sync_state = Bits<std::int16_t>(s, 2);
        Msg.sotdma.slot_timeout = Bits<std::int16_t>(s, 3);
        Msg.sotdma.sub_message = Bits<std::int32_t>(s, 14);
    } else {
        Msg.itdma.sync_state = Bits<std::int16_t>(s, 2);
        Msg.itdma.slot_inc = Bits<std::int32_t>(s, 13);
        Msg.itdma.num_slots = Bits<std::int16_t>(s, 3);
        Msg.itdma.keep_flag = Bits<std::int16_t>(s, 1);
    }
    ConvPos(Msg.latitude, Msg.longitude);
    return AIS_DECODED;
}

int ParseAIS_19(TAIS_State& State, TAISMsg_19& Msg) {
    if (!PayloadFits(State, {52}, 312))
        return AIS_BADPAYLOAD;
    TBitReader s(State.six_state);
    Msg = TAISMsg_19{};
    Msg.msgid = State.msgid;
    Msg.isrepeat = Bits<std::int16_t>(s, 2);
    Msg.userid = Bits<std::int32_t>(s, 30);
    Msg.regional1 = Bits<std::int16_t>(s, 8);
    Msg.sog = Bits<std::int32_t>(s, 10);
    Msg.pos_acc = Bits<std::int16_t>(s, 1);
    Msg.longitude = Bits<std::int32_t>(s, 28);
    Msg.latitude = Bits<std::int32_t>(s, 27);
    Msg.cog = Bits<std::int32_t>(s, 12);
    Msg.true_heading = Bits<std::int32_t>(s, 9);
    Msg.utc_sec = Bits<std::int16_t>(s, 6);
    Msg.regional2 = Bits<std::int16_t>(s, 4);
    Text(s, Msg.name, 20);
    Msg.ship_type = Bits<std::uint8_t>(s, 8);
    Msg.dim_bow = Bits<std::int32_t>(s, 9);
    Msg.dim_stern = Bits<std::int32_t>(s, 9);
    Msg.dim_port = Bits<std::int16_t>(s, 6);
    Msg.dim_starboard = Bits<std::int16_t>(s, 6);
    Msg.pos_type = Bits<std::int16_t>(s, 4);
    Msg.raim = Bits<std::int16_t>(s, 1);
    Msg.dte = Bits<std::int16_t>(s, 1);
    Msg.mode_flag = Bits<std::int16_t>(s, 1);
    Msg.spare = Bits<std::int16_t>(s, 4);
    ConvPos(Msg.latitude, Msg.longitude);
    return AIS_DECODED;
}

int ParseAIS_24(TAIS_State& State, TAISMsg_24& Msg) {
    // Part A needs 160 bits (27 characters, often padded to 28); part B needs 168, so a
    // 27-character part B is too short and refused below.
    if (!PayloadFits(State, {27, 28}, 160))
        return AIS_BADPAYLOAD;
    TBitReader s(State.six_state);
    TAISMsg_24 msg{};
    msg.msgid = State.msgid;
    msg.isrepeat = Bits<std::int16_t>(s, 2);
    msg.userid = Bits<std::int32_t>(s, 30);
    msg.part_number = Bits<std::int16_t>(s, 2);
    if (msg.part_number == 0) {
        Text(s, msg.name, 20);
        msg.flags |= 1;
    } else if (msg.part_number == 1) {
        if (!PayloadFits(State, {28}, 168))
            return AIS_BADPAYLOAD;
        msg.ship_type = Bits<std::uint8_t>(s, 8);
        Text(s, msg.vendor_id, 7);
        Text(s, msg.callsign, 7);
        msg.dim_bow = Bits<std::int32_t>(s, 9);
        msg.dim_stern = Bits<std::int32_t>(s, 9);
        msg.dim_port = Bits<std::int16_t>(s, 6);
        msg.dim_starboard = Bits<std::int16_t>(s, 6);
        msg.spare = Bits<std::int16_t>(s, 6);
        msg.flags |= 2;
    } else {
        return AIS_BADPART;
    }
    Msg = msg;
    return AIS_DECODED;
}

namespace {
// Decodes into a fresh record of the message's type and hands it over only when it decoded,
// so a failed decode leaves the caller's message as it was.
template <typename TMsg>
int DecodeInto(TAIS_State& State, TAISMessage& Msg, int (*aParse)(TAIS_State&, TMsg&)) {
    TMsg m;
    const int result = aParse(State, m);
    if (result == AIS_DECODED)
        Msg = m;
    return result;
}
} // namespace

int DecodeAISMessage(TAIS_State& State, TAISMessage& Msg) {
    // Without a single character there is not even a message id.
    if (State.six_state.bits[0] == 0)
        return AIS_BADPAYLOAD;
    State.msgid = static_cast<std::uint8_t>(Get6bit(State.six_state, 6));
    switch (State.msgid) {
    case 1:
    case 2:
        return DecodeInto<TAISMsg_1>(State, Msg, ParseClassA12);
    case 3:
        return DecodeInto<TAISMsg_3>(State, Msg, ParseAIS_3);
    case 4:
        return DecodeInto<TAISMsg_4>(State, Msg, ParseAIS_4);
    case 5:
        return DecodeInto<TAISMsg_5>(State, Msg, ParseAIS_5);
    case 18:
        return DecodeInto<TAISMsg_18>(State, Msg, ParseAIS_18);
    case 19:
        return DecodeInto<TAISMsg_19>(State, Msg, ParseAIS_19);
    case 24:
        return DecodeInto<TAISMsg_24>(State, Msg, ParseAIS_24);
    default:
        Msg = std::monostate{};
        return AIS_DECODED;
    }
}

// ---- per-source assembly --------------------------------------------------------------

TAISAssembler::TAISAssembler(std::size_t aMaxPending) : fMaxPending(aMaxPending < 1 ? 1 : aMaxPending) {}

int TAISAssembler::Assemble(int aSourceID, const char* aSentence, TAIS_State& aComplete) {
    return Assemble(aSourceID, aSentence, aComplete, TClock::now());
}

void TAISAssembler::DropExpired(TClock::time_point aNow) {
    std::erase_if(fPending,
                  [&](const auto& aEntry) { return aNow - aEntry.second.Started > AISFragmentMaxAge; });
}

int TAISAssembler::Assemble(int aSourceID, const char* aSentence, TAIS_State& aComplete,
                            TClock::time_point aNow) {
    // The checks of AssembleVDM come first, so that a refused sentence never touches a
    // message being assembled.
    int refused = CONST_INIT;
    const char* start = CheckedAISStart(aSentence, refused);
    if (start == nullptr)
        return refused;

    std::lock_guard guard(fLock);
    DropExpired(aNow);
    auto it = fPending.find(aSourceID);
    TAIS_State idle;
    TAIS_State* state = &idle;
    if (it != fPending.end()) {
        state = &it->second.State;
    } else {
        idle.total = 0;
        idle.num = 0;
        idle.sequence = 0;
        idle.msgid = 0;
    }
    const int result = AssembleChecked(*state, start);
    if (result == CONST_PACKAGECOMPLETE)
        aComplete = *state;

    if (state->total == 0) {
        // Complete, or the message in progress was dropped: nothing waits for this source.
        if (it != fPending.end())
            fPending.erase(it);
        return result;
    }
    if (it == fPending.end()) {
        it = fPending.emplace(aSourceID, TPending{idle, 0, aNow}).first;
    }
    it->second.Stamp = ++fClock;
    while (fPending.size() > fMaxPending) {
        auto oldest = fPending.begin();
        for (auto i = fPending.begin(); i != fPending.end(); ++i)
            if (i->second.Stamp < oldest->second.Stamp)
                oldest = i;
        fPending.erase(oldest);
    }
    return result;
}

int TAISAssembler::Assemble(int aSourceID, const QString& aSentence, TAIS_State& aComplete) {
    // A sentence is a few dozen characters: its Latin-1 bytes on the stack, not in a new
    // array per sentence (characters beyond Latin-1 become "?", as toLatin1() makes them).
    char bytes[256];
    if (aSentence.size() >= qsizetype(sizeof bytes)) {
        const QByteArray text = aSentence.toLatin1();
        return Assemble(aSourceID, text.constData(), aComplete);
    }
    qsizetype n = 0;
    for (const QChar c : aSentence)
        bytes[n++] = c.unicode() > 0xFF ? '?' : static_cast<char>(c.unicode());
    bytes[n] = '\0';
    return Assemble(aSourceID, bytes, aComplete);
}

std::size_t TAISAssembler::PendingCount() const {
    std::lock_guard guard(fLock);
    return fPending.size();
}

void TAISAssembler::Clear() {
    std::lock_guard guard(fLock);
    fPending.clear();
}
