#pragma once

// Decoding of AIS radio messages carried in "!AIVDM" / "!AIVDO" sentences: checksum and
// fragment assembly, bit access to the 6-bit armoured payload and the decoders of the
// message types 1, 2, 3, 4, 5, 18, 19 and 24. The records hold the raw field values of
// ITU-R M.1371 (positions in 1/10000 minute, speed in 1/10 knot, ...): nothing is scaled
// and "not available" values are passed on unchanged.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <variant>

constexpr int SIXBIT_LEN = 255;
extern const std::uint8_t pow2_mask[7];

// Results of AssembleVDM.
constexpr int CONST_INIT = -1;
constexpr int CONST_PACKAGECOMPLETE = 0;
constexpr int CONST_PACKAGEINCOMPLETE = 1;
constexpr int CONST_CHECKSUMFAILED = 2;
constexpr int CONST_NOT_AIS = 3;
constexpr int CONST_FIELDERROR = 4;
constexpr int CONST_OUTOFSEQUENCEPACKET = 5;

// Results of the decoders.
constexpr int AIS_DECODED = 0;
constexpr int AIS_BADPAYLOAD = 2; // wrong length, characters outside the alphabet or fill bits
constexpr int AIS_BADPART = 3;    // type 24 with a part number other than 0 or 1

struct TSixBit {
    char bits[SIXBIT_LEN + 1]; // NUL-terminated payload text
    int p;                     // index of the next character not yet taken
    std::uint8_t remainder;
    std::uint8_t remainder_bits;
};

struct TAIS_State {
    std::uint8_t msgid;
    std::uint32_t sequence;
    std::uint32_t total; // 0: no assembly in progress
    std::int32_t num;
    char channel;
    // Fill bits of the last fragment taken: the number of bits at the end of the payload
    // that carry nothing. Checked against the length each message type needs.
    std::uint8_t fill_bits;
    TSixBit six_state;
};

// Position report class A (types 1, 2 and 3).
struct TAISMsg_1 {
    std::int16_t msgid;
    std::int16_t isrepeat;
    std::int32_t userid;
    std::int16_t nav_status;
    std::int16_t rot;
    std::int32_t sog;
    std::int16_t pos_acc;
    std::int32_t longitude;
    std::int32_t latitude;
    std::int32_t cog;
    std::int32_t true_heading; // "true" is a keyword here
    std::int16_t utc_sec;
    std::int16_t manoeuvre; // special manoeuvre indicator: 0 not available, 1 not engaged, 2 engaged
    std::int16_t spare;     // 3 bits
    std::int16_t raim;
    std::int16_t sync_state;
    std::int16_t slot_timeout;
    std::int32_t sub_message;
};
using TAISMsg_2 = TAISMsg_1;

struct TAISMsg_3 {
    std::int16_t msgid;
    std::int16_t isrepeat;
    std::int32_t userid;
    std::int16_t nav_status;
    std::int16_t rot;
    std::int32_t sog;
    std::int16_t pos_acc;
    std::int32_t longitude;
    std::int32_t latitude;
    std::int32_t cog;
    std::int32_t true_heading;
    std::int16_t utc_sec;
    std::int16_t manoeuvre; // special manoeuvre indicator: 0 not available, 1 not engaged, 2 engaged
    std::int16_t spare;     // 3 bits
    std::int16_t raim;
    std::int16_t sync_state;
    std::int32_t slot_increment;
    std::int16_t num_slots;
    std::int16_t keep;
};

// Base station report.
struct TAISMsg_4 {
    std::int16_t msgid;
    std::int16_t isrepeat;
    std::int32_t userid;
    std::int32_t utc_year;
    std::int16_t utc_month;
    std::int16_t utc_day;
    std::int16_t utc_hour;
    std::int16_t utc_minute;
    std::int16_t utc_second;
    std::int16_t pos_acc;
    std::int32_t longitude;
    std::int32_t latitude;
    std::int16_t pos_type;
    std::int32_t spare;
    std::int16_t raim;
    std::int16_t sync_state;
    std::int16_t slot_timeout;
    std::int32_t sub_message;
};

// Static and voyage related data.
struct TAISMsg_5 {
    std::int16_t msgid;
    std::int16_t isrepeat;
    std::int32_t userid;
    std::int16_t version;
    std::int32_t imo;
    char callsign[8];
    char name[21];
    std::uint8_t ship_type;
    std::int32_t dim_bow;
    std::int32_t dim_stern;
    std::int16_t dim_port;
    std::int16_t dim_starboard;
    std::int16_t pos_type;
    std::int32_t eta; // month, day, hour and minute packed as sent
    std::uint8_t draught;
    char dest[21];
    std::int16_t dte;
    std::int16_t spare;
};

struct Tsotdma {
    std::int16_t sync_state;
    std::int16_t slot_timeout;
    std::int32_t sub_message;
};

struct Titdma {
    std::int16_t sync_state;
    std::int32_t slot_inc;
    std::int16_t num_slots;
    std::int16_t keep_flag;
};

// Standard class B position report.
struct TAISMsg_18 {
    std::int16_t msgid;
    std::int16_t isrepeat;
    std::int32_t userid;
    std::uint8_t regional1;
    std::int32_t sog;
    std::int16_t pos_acc;
    std::int32_t longitude;
    std::int32_t latitude;
    std::int32_t cog;
    std::int32_t true_heading;
    std::int16_t utc_sec;
    std::int16_t regional2;
    std::int16_t unit_flag;
    std::int16_t display_flag;
    std::int16_t dsc_flag;
    std::int16_t band_flag;
    std::int16_t msg22_flag;
    std::int16_t mode_flag;
    std::int16_t raim;
    std::int16_t comm_state;
    Tsotdma sotdma;
    Titdma itdma;
};

// Extended class B position report.
struct TAISMsg_19 {
    std::int16_t msgid;
    std::int16_t isrepeat;
    std::int32_t userid;
    std::int16_t regional1;
    std::int32_t sog;
    std::int16_t pos_acc;
    std::int32_t longitude;
    std::int32_t latitude;
    std::int32_t cog;
    std::int32_t true_heading;
    std::int16_t utc_sec;
    std::int16_t regional2;
    char name[21];
    std::uint8_t ship_type;
    std::int32_t dim_bow;
    std::int32_t dim_stern;
    std::int16_t dim_port;
    std::int16_t dim_starboard;
    std::int16_t pos_type;
    std::int16_t raim;
    std::int16_t dte;
    std::int16_t mode_flag; // assigned mode flag, as in type 18
    std::int16_t spare;     // 4 bits
};

// Static data report; one record holds part A (name) or part B (the rest).
struct TAISMsg_24 {
    std::int16_t msgid;
    std::int16_t isrepeat;
    std::int32_t userid;
    std::int16_t part_number;
    char name[21];
    std::uint8_t ship_type;
    char vendor_id[8];
    char callsign[8];
    std::int32_t dim_bow;
    std::int32_t dim_stern;
    std::int16_t dim_port;
    std::int16_t dim_starboard;
    std::int16_t spare;
    std::int16_t flags; // bit 0: part A read, bit 1: part B read
};

// Payload access.
std::uint8_t BinFrom6bit(char C);
void Init6bit(TSixBit& State);
int Get6bit(TSixBit& State, int NumBits);
char AIS2ASCII(std::uint8_t C);

// Sentence access on NUL-terminated text.
bool IsXDigit(char C);
const char* FindNMEAStart(const char* Buffer);
const char* NMEANextField(const char* P);
std::uint32_t NMEAUInt(const char* P);
void NMEACopyField(char* Dest, const char* Src, int Len);
int NMEACheckSum(const char* Buffer, std::uint8_t& CheckSum);
int CheckNMEACheckSum(const char* Buffer, std::uint8_t& CheckSum);

// Raw values to signed ones.
void ConvPos(std::int32_t& Latitude, std::int32_t& Longitude);
void ConvRoT(std::int16_t& RoT);

// Takes one sentence into State (one message at a time, whatever its source).
int AssembleVDM(TAIS_State& State, const char* Str);
int AssembleVDM(TAIS_State& State, const QString& Str);

// The decoders; the caller has read the 6-bit message id into State.msgid first.
int ParseAIS_1(TAIS_State& State, TAISMsg_1& Msg);
int ParseAIS_2(TAIS_State& State, TAISMsg_2& Msg);
int ParseAIS_3(TAIS_State& State, TAISMsg_3& Msg);
int ParseAIS_4(TAIS_State& State, TAISMsg_4& Msg);
int ParseAIS_5(TAIS_State& State, TAISMsg_5& Msg);
int ParseAIS_18(TAIS_State& State, TAISMsg_18& Msg);
int ParseAIS_19(TAIS_State& State, TAISMsg_19& Msg);
int ParseAIS_24(TAIS_State& State, TAISMsg_24& Msg);

// One decoded message of any of the known types; monostate for a type not decoded.
// Types 1 and 2 share their layout, so the index (not the record type) tells them apart.
using TAISMessage = std::variant<std::monostate, TAISMsg_1, TAISMsg_3, TAISMsg_4, TAISMsg_5, TAISMsg_18,
                                 TAISMsg_19, TAISMsg_24>;

// Reads the message id of a complete payload into State.msgid and decodes it. Returns
// AIS_DECODED with the record (or with monostate for a type not decoded here),
// AIS_BADPAYLOAD or AIS_BADPART. A message of type 2 is returned as a TAISMsg_1 record
// whose msgid is 2.
int DecodeAISMessage(TAIS_State& State, TAISMessage& Msg);

// How long the fragments of a multi-part message may take to come together. A transmitter
// sends them in consecutive slots, well within a second; a message still incomplete after
// this long has lost a fragment and is forgotten.
constexpr std::chrono::milliseconds AISFragmentMaxAge{4000};

// Fragment assembly, one message at a time per source: each source's sentences go through
// the matching rules of AssembleVDM on that source's own state, so that a source (a port
// scan of another port, say) cannot break or complete another source's message. Within one
// source the radio channel plays no part: a fragment belongs to the message in progress only
// when it carries the same sequential id and fragment count and is the next one in order;
// any other sentence drops that message and is dropped itself. Safe to use from several
// threads. A message still incomplete AISFragmentMaxAge after its first fragment is
// forgotten, and at most aMaxPending sources keep a message in progress.
class TAISAssembler {
public:
    using TClock = std::chrono::steady_clock;

    explicit TAISAssembler(std::size_t aMaxPending = 64);

    // Takes one sentence of the source aSourceID. On CONST_PACKAGECOMPLETE aComplete holds
    // the whole payload with its read position at the start; on any other result it is
    // left as it was. The results are those of AssembleVDM on the source's state.
    int Assemble(int aSourceID, const char* aSentence, TAIS_State& aComplete);
    int Assemble(int aSourceID, const QString& aSentence, TAIS_State& aComplete);
    int Assemble(int aSourceID, const char* aSentence, TAIS_State& aComplete, TClock::time_point aNow);

    // The number of sources with a message in progress.
    std::size_t PendingCount() const;
    void Clear();

private:
    struct TPending {
        TAIS_State State;
        std::uint64_t Stamp;
        TClock::time_point Started;
    };
    void DropExpired(TClock::time_point aNow);

    std::size_t fMaxPending;
    mutable std::mutex fLock;
    std::map<int, TPending> fPending; // by source; only sources with a message in progress
    std::uint64_t fClock = 0;
};
