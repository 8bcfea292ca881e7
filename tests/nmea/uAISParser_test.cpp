/*
 * Follows an AIS message from its NMEA sentences to the decoded record. AssembleVDM joins the
 * payloads of a message's fragments in a TAIS_State, and once it reports CONST_PACKAGECOMPLETE,
 * DecodeAISMessage turns that state into a TAISMessage variant that the tests open with
 * std::get_if. TAISAssembler does the joining with a separate state for each source, a limit on
 * sources and a maximum age, and its results are compared with those of TNMEAConsumer_Parser.
 * Input is either a published sentence or one built here: TPayloadWriter packs fields into bits
 * and armours them, then Vdm and Sentence add the head, fill count and checksum.
 */
#include "uAISParser.h"
#include "uNMEAConsumer_Parser.h"
#include "uParsedData.h"
#include "uParser_VDx.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Expected values of the published examples come from the AIVDM/AIVDO decoding notes of
// the gpsd project and its test corpus (test/sample.aivdm), as decoded by gpsd, pyais and
// libais; two come from the libais examples (noted at the case). The records hold raw
// values, so positions are checked as raw / 600000 against the published degrees.

namespace {
// A sentence around a payload, with its checksum.
std::string Sentence(const std::string& aBody) {
    // The checksum is the XOR of every character after the start character, so the body must come
    // without its "*". Skipping the first character needs a body that is not empty, as substr(1)
    // throws on an empty string.
    unsigned sum = 0;
    for (char c : aBody.substr(1))
        sum ^= static_cast<unsigned char>(c);
    // The XOR of bytes stays below 256, so the tail is at most "*", two hex digits and the
    // terminating NUL: four of the eight bytes.
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", sum);
    return aBody + tail;
}

// The head has to end with the comma after the channel, since the payload is appended directly.
// Vdm("", 0) therefore gives "!AIVDM,1,1,,A,,0" and a valid checksum, which the empty payload case
// relies on.
std::string Vdm(const std::string& aPayload, int aFill, const std::string& aHead = "!AIVDM,1,1,,A,") {
    return Sentence(aHead + aPayload + "," + std::to_string(aFill));
}

// Builds payloads bit by bit for the cases no published example covers.
class TPayloadWriter {
public:
    // Appends the low aBits bits with the most significant first, the order in which the decoder
    // reads them. Put(5, 6) adds 000101. Higher bits are dropped without notice, so a negative
    // field must be given as its two's complement in the field's width, and aBits may not exceed
    // 32.
    TPayloadWriter& Put(std::uint32_t aValue, int aBits) {
        for (int i = aBits - 1; i >= 0; --i)
            fBits.push_back(((aValue >> i) & 1u) != 0);
        // Returning the writer lets the calls be chained in field order; that order is the message
        // layout, so swapping two calls moves the fields.
        return *this;
    }
    // Writes exactly aChars characters of six bits: a longer text is cut and a shorter one is
    // filled with "@", which is code 0. Codes 0 to 31 are the characters from "@" to "_", and 32
    // to 63 keep their ASCII value, so "A" (65) becomes 1 and "0" (48) stays 48. Lower-case
    // letters have no code: "a" would give 33, which reads back as "!".
    TPayloadWriter& PutText(const char* aText, int aChars) {
        for (int i = 0; i < aChars; ++i) {
            const char c = i < static_cast<int>(std::strlen(aText)) ? aText[i] : '@';
            Put(static_cast<std::uint32_t>(c >= 64 ? c - 64 : c), 6);
        }
        return *this;
    }
    // The armoured text and its fill bits.
    std::string Armoured(int& aFill) const {
        // Padding works on a copy, so the writer keeps its true bit count and more fields could
        // still be added afterwards.
        std::vector<bool> bits = fBits;
        // The outer remainder turns a fill of 6 into 0 when the bits already end on a character.
        // 168 bits give 0; 160 bits leave a remainder of 4, so 2 fill bits are added and the text
        // has 27 characters.
        aFill = static_cast<int>((6 - bits.size() % 6) % 6);
        bits.resize(bits.size() + static_cast<std::size_t>(aFill), false);
        std::string text;
        for (std::size_t i = 0; i < bits.size(); i += 6) {
            int v = 0;
            for (std::size_t j = 0; j < 6; ++j)
                v = v * 2 + (bits[i + j] ? 1 : 0);
            // The armouring alphabet has a gap: 0 to 39 become "0" to "W", and 40 to 63 continue
            // at "`" and end at "w". Adding 48 throughout would yield characters from "X" on,
            // which BinFrom6bit refuses.
            text += static_cast<char>(v < 40 ? v + 48 : v + 56);
        }
        return text;
    }

private:
    // One element for each bit in sending order. The count need not be a multiple of six; Armoured
    // pads for that.
    std::vector<bool> fBits;
};

// A type 1 report with the given raw latitude, longitude and rate of turn.
std::string Type1Payload(std::uint32_t aRawLat, std::uint32_t aRawLon, std::uint32_t aRot) {
    // The widths below add up to 168 bits, exactly 28 characters. The fill is therefore 0 and is
    // not handed back, and callers pass 0 to Vdm. Changing a width here would make the decoder
    // refuse the payload for its length.
    TPayloadWriter w;
    // The fixed values 1023 (speed), 3600 (course), 511 (heading) and 60 (second) are the "not
    // available" codes of AIS. The record must hand them on unchanged, as the signed position test
    // checks.
    w.Put(1, 6).Put(0, 2).Put(244123456, 30).Put(0, 4).Put(aRot, 8).Put(1023, 10).Put(0, 1);
    w.Put(aRawLon, 28).Put(aRawLat, 27).Put(3600, 12).Put(511, 9).Put(60, 6).Put(0, 4).Put(0, 1);
    w.Put(0, 1).Put(0, 2).Put(0, 3).Put(0, 14);
    int fill = 0;
    return w.Armoured(fill);
}

// Assembles the sentences into one state; the result of the last one.
int AssembleAll(TAIS_State& aState, const std::vector<std::string>& aSentences) {
    // An empty list leaves CONST_INIT. The results of earlier sentences are overwritten, so a
    // refusal in the middle shows up just through its effect on the last result.
    int result = CONST_INIT;
    for (const auto& s : aSentences)
        result = AssembleVDM(aState, s.c_str());
    return result;
}

// Runs sentences through assembly and decoding. Without aResult the decoding itself must succeed;
// with aResult the code is handed to the caller, so a test can expect a refusal. Assembly has to
// complete in both cases, so sentences refused by AssembleVDM don't belong here. EXPECT is used
// because the ASSERT macros of GoogleTest can't be used in a function that returns a value.
TAISMessage Decode(const std::vector<std::string>& aSentences, int* aResult = nullptr) {
    // The braces zero the state, so no message is in progress before the first sentence.
    TAIS_State state{};
    EXPECT_EQ(AssembleAll(state, aSentences), CONST_PACKAGECOMPLETE);
    TAISMessage msg;
    const int result = DecodeAISMessage(state, msg);
    if (aResult != nullptr)
        *aResult = result;
    else
        EXPECT_EQ(result, AIS_DECODED);
    return msg;
}

// Raw positions count 1/10000 of a minute, and 60 * 10000 gives the divisor: -600000 is one degree
// south or west.
double Deg(std::int32_t aRaw) {
    return aRaw / 600000.0;
}

// Turns the character array into a std::string, so that EXPECT_EQ compares the contents and not
// two addresses.
std::string Text(const char* aText) {
    return std::string(aText);
}
// A decoded name without the "@" fill and trailing blanks, as a display would show it.
std::string Trimmed(const char* aText) {
    // Only the end is stripped, in any mix of "@" and blanks, so "NEW YORK" keeps its inner blank.
    // A text of nothing but fill becomes empty, and the empty check stops the loop before back()
    // would be undefined.
    std::string s(aText);
    while (!s.empty() && (s.back() == '@' || s.back() == ' '))
        s.pop_back();
    return s;
}
} // namespace

// 255 serves as the refusal because real values end at 63.
TEST(AISParser, SixBitAlphabetAndAscii) {
    EXPECT_EQ(BinFrom6bit('0'), 0);
    EXPECT_EQ(BinFrom6bit('W'), 39);
    EXPECT_EQ(BinFrom6bit('`'), 40);
    EXPECT_EQ(BinFrom6bit('w'), 63);
    // These sit at the edges of the alphabet: "/" just before "0", "X" and "_" at both ends of the
    // gap, "x" just after "w". 0xC8 is negative where char is signed, so a range check that tests
    // the upper bound alone would let it through.
    for (char c : {'X', '_', 'x', ' ', '\0', '/', static_cast<char>(0xC8)})
        EXPECT_EQ(BinFrom6bit(c), 255) << int(c);
    EXPECT_EQ(AIS2ASCII(0), '@');
    EXPECT_EQ(AIS2ASCII(1), 'A');
    EXPECT_EQ(AIS2ASCII(31), '_');
    EXPECT_EQ(AIS2ASCII(32), ' ');
    EXPECT_EQ(AIS2ASCII(63), '?');
    EXPECT_EQ(AIS2ASCII(64 + 1), 'A'); // only the low six bits count
}

// Three characters hold 18 bits, and the reads of 3, 5 and 10 bits use them all up. The second
// read takes the last three bits of "w" and the first two of "0", giving 11100.
TEST(AISParser, Get6bitReadsAcrossCharacterBoundaries) {
    TSixBit six;
    Init6bit(six);
    std::strcpy(six.bits, "w0w"); // 111111 000000 111111
    EXPECT_EQ(Get6bit(six, 3), 0b111);
    EXPECT_EQ(Get6bit(six, 5), 0b11100);
    EXPECT_EQ(Get6bit(six, 10), 0b0000111111);
    // The payload has ended: nothing more comes, and nothing is read beyond it.
    EXPECT_EQ(Get6bit(six, 6), 0);
}

// CheckNMEACheckSum returns 0 for a match in either letter case, 1 for a wrong or incomplete
// checksum, and 2 when there is nothing to check: no "*", no start character or a null pointer.
TEST(AISParser, ChecksumAndFieldHelpers) {
    std::uint8_t sum = 0;
    EXPECT_EQ(CheckNMEACheckSum("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A", sum), 0);
    EXPECT_EQ(CheckNMEACheckSum("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4a", sum), 0);
    EXPECT_EQ(CheckNMEACheckSum("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4B", sum), 1);
    EXPECT_EQ(CheckNMEACheckSum("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4", sum), 1);
    EXPECT_EQ(CheckNMEACheckSum("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0", sum), 2);
    EXPECT_EQ(CheckNMEACheckSum("AIVDM,1,1*00", sum), 2);
    EXPECT_EQ(CheckNMEACheckSum(nullptr, sum), 2);
    const char* noise = "xx!a$";
    // Both "!" and "$" can start a sentence and the first one found wins, here "!" at index 2.
    EXPECT_EQ(FindNMEAStart(noise), noise + 2);
    EXPECT_EQ(FindNMEAStart("none"), nullptr);
    EXPECT_EQ(FindNMEAStart(nullptr), nullptr);
    // The pointer after the first field stands on the second comma, at index 3. The empty field
    // there reads as 0, so NMEAUInt alone can't tell an empty field from a zero.
    const char* text = "12,,34*5";
    EXPECT_EQ(NMEAUInt(text), 12u);
    EXPECT_EQ(NMEANextField(text), text + 3);
    EXPECT_EQ(NMEAUInt(NMEANextField(text)), 0u);
    const char* last = "abc";
    EXPECT_EQ(NMEANextField(last), last + 3); // the terminating NUL, never null
    EXPECT_EQ(NMEANextField(nullptr), nullptr);
    // The length passed to NMEACopyField does not count the NUL: 3 characters need these 4 bytes.
    // A field ends at "*" as well as at a comma.
    char dest[4];
    NMEACopyField(dest, "abcdef,x", 3);
    EXPECT_STREQ(dest, "abc");
    NMEACopyField(dest, "a*b", 3);
    EXPECT_STREQ(dest, "a");
}

TEST(AISParser, AssemblyResults) {
    const std::string type1 = "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A";
    // Most altered sentences get a matching checksum from Sentence, so that the refusal comes from
    // the field being tried and not from the checksum.
    struct TCase {
        std::string Name;
        std::string Text;
        int Result;
    } cases[] = {
        {"single with empty sequence", type1, CONST_PACKAGECOMPLETE},
        {"lower-case checksum", "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4a", CONST_PACKAGECOMPLETE},
        {"own ship", Sentence("!AIVDO,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0"), CONST_PACKAGECOMPLETE},
        {"wrong checksum", "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4B", CONST_CHECKSUMFAILED},
        {"no checksum", "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0", CONST_CHECKSUMFAILED},
        {"dollar start", Sentence("$AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0"), CONST_NOT_AIS},
        {"other talker", Sentence("!BSVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0"), CONST_NOT_AIS},
        {"other sentence", Sentence("$GPRMC,1,2,3"), CONST_NOT_AIS},
        {"fill bits not a digit", Sentence("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,x"), CONST_FIELDERROR},
        {"fill bits above 5", Sentence("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,6"), CONST_FIELDERROR},
        {"fragment 2 without its start", Sentence("!AIVDM,2,2,3,A,88888888880,2"), CONST_OUTOFSEQUENCEPACKET},
        {"truncated: the checksum reads as fragment number", Sentence("!AIVDM,1"), CONST_OUTOFSEQUENCEPACKET},
        {"fragment count 0 is no message", Sentence("!AIVDM,0,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0"),
         CONST_FIELDERROR},
        {"empty fragment count reads as 0", Sentence("!AIVDM,,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0"),
         CONST_FIELDERROR},
        {"fragment count and number 0", Sentence("!AIVDM,0,0,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0"),
         CONST_FIELDERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TAIS_State state{};
        EXPECT_EQ(AssembleVDM(state, c.Text.c_str()), c.Result);
        // A total of 0 means that no message is in progress. It has to hold after a completed
        // message and after each refusal here, or the next sentence would be taken as a
        // continuation.
        EXPECT_EQ(state.total, 0u);
    }
    TAIS_State state{};
    EXPECT_EQ(AssembleVDM(state, QString::fromStdString(type1)), CONST_PACKAGECOMPLETE);
    // Completing a message resets total but leaves the payload in six_state, which is what
    // DecodeAISMessage reads next.
    EXPECT_STREQ(state.six_state.bits, "15RTgt0PAso;90TKcjM8h6g208CQ");
}

TEST(AISParser, FragmentsJoinInOrderAndOutOfOrderOnesAreDropped) {
    // The first payload has 60 characters and the second 11. Together they carry 71 * 6 = 426
    // bits, less 2 fill bits: the 424 bits of a type 5 message.
    const std::string a1 = "!AIVDM,2,1,1,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0*1C";
    const std::string a2 = "!AIVDM,2,2,1,A,88888888880,2*25";
    const std::string b1 =
        Sentence("!AIVDM,2,1,2,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0");
    const std::string b2 = Sentence("!AIVDM,2,2,2,A,88888888880,2");

    TAIS_State state{};
    EXPECT_EQ(AssembleVDM(state, a1.c_str()), CONST_PACKAGEINCOMPLETE);
    EXPECT_EQ(state.total, 2u);
    EXPECT_EQ(AssembleVDM(state, a2.c_str()), CONST_PACKAGECOMPLETE);
    EXPECT_EQ(std::strlen(state.six_state.bits), 71u);
    EXPECT_EQ(std::string(state.six_state.bits).substr(60), "88888888880");
    // The fill count of the last fragment applies to the joined payload.
    EXPECT_EQ(state.fill_bits, 2);

    // One shared state: a first fragment of another message drops the one in progress,
    // and its own second fragment is then out of sequence as well.
    TAIS_State shared{};
    EXPECT_EQ(AssembleVDM(shared, a1.c_str()), CONST_PACKAGEINCOMPLETE);
    EXPECT_EQ(AssembleVDM(shared, b1.c_str()), CONST_OUTOFSEQUENCEPACKET);
    EXPECT_EQ(AssembleVDM(shared, b2.c_str()), CONST_OUTOFSEQUENCEPACKET);
    EXPECT_EQ(shared.total, 0u);
}

// The three chunks offer 600 characters, but the state holds SIXBIT_LEN of them and a NUL. The
// excess is left out and the message still counts as complete; judging its length is left to the
// decoder.
TEST(AISParser, PayloadNeverOverrunsTheBuffer) {
    const std::string chunk(200, '0');
    TAIS_State state{};
    EXPECT_EQ(AssembleVDM(state, Vdm(chunk, 0, "!AIVDM,3,1,7,A,").c_str()), CONST_PACKAGEINCOMPLETE);
    EXPECT_EQ(AssembleVDM(state, Vdm(chunk, 0, "!AIVDM,3,2,7,A,").c_str()), CONST_PACKAGEINCOMPLETE);
    EXPECT_EQ(AssembleVDM(state, Vdm(chunk, 0, "!AIVDM,3,3,7,A,").c_str()), CONST_PACKAGECOMPLETE);
    EXPECT_EQ(std::strlen(state.six_state.bits), static_cast<std::size_t>(SIXBIT_LEN));
}

TEST(AISParser, PublishedClassAPositionReports) {
    // Values are raw: speed and course in tenths, so 123 is 12.3 knots and 2240 is 224.0 degrees.
    // A -1 in Status, PosAcc, Sync, SlotTimeout or SubMessage means that no published value is
    // compared, which works because these fields are unsigned. Rot is signed and is compared in
    // every case, so -1 there would be a real value.
    struct TCase {
        const char* Sentence;
        int Type, Mmsi, Status, Rot, Sog, PosAcc;
        double Lon, Lat;
        int Cog, Heading, Second, Sync, SlotTimeout, SubMessage;
    } cases[] = {
        // gpsd corpus: ROT raw -127, comm state sync 0, time-out 2, slot number 1249.
        {"!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A", 1, 371798000, 0, -127, 123, 1, -123.395383,
         48.381633, 2240, 215, 33, 0, 2, 1249},
        // gpsd decoding notes: moored, at 47.582833 N 122.345832 W.
        {"!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C", 1, 477553000, 5, 0, 0, 0, -122.345833, 47.582833,
         510, 181, 15, -1, -1, -1},
        // libais examples: rate of turn and heading "not available" (-128, 511).
        {"!AIVDM,1,1,,A,15N1u<PP1FJuvSRHOE6QIwwh0HQ6,0*30", 1, 367033650, 0, -128, 86, -1, -70.346905,
         42.79855, 359, 511, 56, -1, 6, 2118},
        // gpsd corpus: a type 2 report, ROT +127.
        {"!AIVDM,1,1,,B,25Cjtd0Oj;Jp7ilG7=UkKBoB0<06,0*60", 2, 356302000, -1, 127, 139, -1, -71.626143,
         40.392358, 877, 91, 41, -1, 3, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sentence);
        const TAISMessage msg = Decode({c.Sentence});
        // Types 1 and 2 share the record TAISMsg_1, and msgid tells them apart.
        const auto* m = std::get_if<TAISMsg_1>(&msg);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->msgid, c.Type);
        EXPECT_EQ(m->isrepeat, 0);
        EXPECT_EQ(m->userid, c.Mmsi);
        if (c.Status >= 0) {
            EXPECT_EQ(m->nav_status, c.Status);
        }
        EXPECT_EQ(m->rot, c.Rot);
        EXPECT_EQ(m->sog, c.Sog);
        if (c.PosAcc >= 0) {
            EXPECT_EQ(m->pos_acc, c.PosAcc);
        }
        // One raw unit is about 1.7e-6 degrees and the published figures are rounded to six
        // decimals. The tolerance covers the rounding, while a value two raw units off (3.3e-6)
        // fails.
        EXPECT_NEAR(Deg(m->longitude), c.Lon, 2e-6);
        EXPECT_NEAR(Deg(m->latitude), c.Lat, 2e-6);
        EXPECT_EQ(m->cog, c.Cog);
        EXPECT_EQ(m->true_heading, c.Heading);
        EXPECT_EQ(m->utc_sec, c.Second);
        if (c.Sync >= 0) {
            EXPECT_EQ(m->sync_state, c.Sync);
        }
        if (c.SlotTimeout >= 0) {
            EXPECT_EQ(m->slot_timeout, c.SlotTimeout);
        }
        if (c.SubMessage >= 0) {
            EXPECT_EQ(m->sub_message, c.SubMessage);
        }
    }
}

TEST(AISParser, PublishedType3) {
    // gpsd corpus: moored, ITDMA increment 0, 0 slots, keep 0.
    const TAISMessage msg = Decode({"!AIVDM,1,1,,A,38Id705000rRVJhE7cl9n;160000,0*40"});
    // Type 3 has a record of its own because its radio status is laid out differently: slot
    // increment, number of slots and keep flag take the place of slot time-out and sub message.
    const auto* m = std::get_if<TAISMsg_3>(&msg);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->msgid, 3);
    EXPECT_EQ(m->userid, 563808000);
    EXPECT_EQ(m->nav_status, 5);
    EXPECT_EQ(m->sog, 0);
    EXPECT_EQ(m->pos_acc, 1);
    EXPECT_NEAR(Deg(m->longitude), -76.327533, 2e-6);
    EXPECT_NEAR(Deg(m->latitude), 36.91, 2e-6);
    EXPECT_EQ(m->cog, 2520);
    EXPECT_EQ(m->true_heading, 352);
    EXPECT_EQ(m->utc_sec, 35);
    EXPECT_EQ(m->slot_increment, 0);
    EXPECT_EQ(m->num_slots, 0);
    EXPECT_EQ(m->keep, 0);
}

TEST(AISParser, PublishedBaseStationReports) {
    {
        // gpsd corpus: 2007-05-14 19:57:39, surveyed position (EPFD 7), time-out 4, slot 1503.
        const TAISMessage msg = Decode({"!AIVDM,1,1,,A,403OviQuMGCqWrRO9>E6fE700@GO,0*4D"});
        const auto* m = std::get_if<TAISMsg_4>(&msg);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->userid, 3669702);
        EXPECT_EQ(m->utc_year, 2007);
        EXPECT_EQ(m->utc_month, 5);
        EXPECT_EQ(m->utc_day, 14);
        EXPECT_EQ(m->utc_hour, 19);
        EXPECT_EQ(m->utc_minute, 57);
        EXPECT_EQ(m->utc_second, 39);
        EXPECT_EQ(m->pos_acc, 1);
        EXPECT_NEAR(Deg(m->longitude), -76.352362, 2e-6);
        EXPECT_NEAR(Deg(m->latitude), 36.883767, 2e-6);
        EXPECT_EQ(m->pos_type, 7);
        EXPECT_EQ(m->slot_timeout, 4);
        EXPECT_EQ(m->sub_message, 1503);
    }
    {
        // gpsd corpus: every value "not available": date 0-0-0 24:60:60, 181 E 91 N.
        const TAISMessage msg = Decode({"!AIVDM,1,1,,A,402Fha0000Htt<tSF0l4Q@000d20,0*65"});
        const auto* m = std::get_if<TAISMsg_4>(&msg);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->userid, 2470052);
        // The "not available" codes lie outside the range of a real date, time or position, and
        // the decoder passes them on without refusing the message. Code that uses the record has
        // to test for them before building a date or a position.
        EXPECT_EQ(m->utc_year, 0);
        EXPECT_EQ(m->utc_month, 0);
        EXPECT_EQ(m->utc_day, 0);
        EXPECT_EQ(m->utc_hour, 24);
        EXPECT_EQ(m->utc_minute, 60);
        EXPECT_EQ(m->utc_second, 60);
        // Compared as exact integers: 181 * 600000 = 108600000 fits a signed field of 28 bits, and
        // 91 * 600000 = 54600000 one of 27 bits.
        EXPECT_EQ(m->longitude, 181 * 600000);
        EXPECT_EQ(m->latitude, 91 * 600000);
        EXPECT_EQ(m->pos_type, 0);
        EXPECT_EQ(m->sync_state, 1);
        EXPECT_EQ(m->slot_timeout, 3);
        EXPECT_EQ(m->sub_message, 128);
    }
}

TEST(AISParser, PublishedTwoPartStaticAndVoyageData) {
    // gpsd decoding notes: EVER DIADEM, bound for NEW YORK.
    const TAISMessage msg =
        Decode({"!AIVDM,2,1,1,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0*1C",
                "!AIVDM,2,2,1,A,88888888880,2*25"});
    const auto* m = std::get_if<TAISMsg_5>(&msg);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->msgid, 5);
    EXPECT_EQ(m->userid, 351759000);
    EXPECT_EQ(m->version, 0);
    EXPECT_EQ(m->imo, 9134270);
    EXPECT_EQ(Trimmed(m->callsign), "3FOF8");
    EXPECT_EQ(Trimmed(m->name), "EVER DIADEM");
    EXPECT_EQ(std::strlen(m->name), 20u); // delivered untrimmed
    EXPECT_EQ(m->ship_type, 70);
    // The dimensions are distances from the position antenna to the ship's sides, so the length is
    // 225 + 70 = 295 m and the beam 1 + 31 = 32 m.
    EXPECT_EQ(m->dim_bow, 225);
    EXPECT_EQ(m->dim_stern, 70);
    EXPECT_EQ(m->dim_port, 1);
    EXPECT_EQ(m->dim_starboard, 31);
    EXPECT_EQ(m->pos_type, 1);
    // ETA 05-15 14:00, packed as month(4) day(5) hour(5) minute(6).
    EXPECT_EQ(m->eta, (5 << 16) | (15 << 11) | (14 << 6) | 0);
    // Draught is in tenths of a metre: 122 is 12.2 m.
    EXPECT_EQ(m->draught, 122);
    EXPECT_EQ(Trimmed(m->dest), "NEW YORK");
    EXPECT_EQ(m->dte, 0);
}

TEST(AISParser, PublishedClassBReports) {
    {
        // gpsd corpus: class B "CS" unit, DSC, whole band, message 22, RAIM; radio 917510,
        // whose selector bit is 1 (ITDMA: sync 3, increment 0, 3 slots, keep 0).
        const TAISMessage msg = Decode({"!AIVDM,1,1,,A,B52K>;h00Fc>jpUlNV@ikwpUoP06,0*4C"});
        const auto* m = std::get_if<TAISMsg_18>(&msg);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->userid, 338087471);
        EXPECT_EQ(m->sog, 1);
        EXPECT_NEAR(Deg(m->longitude), -74.072132, 2e-6);
        EXPECT_NEAR(Deg(m->latitude), 40.68454, 2e-6);
        EXPECT_EQ(m->cog, 796);
        EXPECT_EQ(m->true_heading, 511);
        EXPECT_EQ(m->utc_sec, 49);
        EXPECT_EQ(m->unit_flag, 1);
        EXPECT_EQ(m->display_flag, 0);
        EXPECT_EQ(m->dsc_flag, 1);
        EXPECT_EQ(m->band_flag, 1);
        EXPECT_EQ(m->msg22_flag, 1);
        EXPECT_EQ(m->raim, 1);
        // 917510 is 1110 0000 0000 0000 0110 in binary. The first bit selects ITDMA, the next two
        // give sync 3, thirteen zeros the increment, 011 the 3 slots and the last 0 the keep flag.
        EXPECT_EQ(m->comm_state, 1);
        EXPECT_EQ(m->itdma.sync_state, 3);
        EXPECT_EQ(m->itdma.slot_inc, 0);
        EXPECT_EQ(m->itdma.num_slots, 3);
        EXPECT_EQ(m->itdma.keep_flag, 0);
        // The selector bit decides which of the two structures is filled, and the other stays
        // zero. Zeros in sotdma thus mean nothing unless comm_state is 0.
        EXPECT_EQ(m->sotdma.sync_state, 0);
        EXPECT_EQ(m->sotdma.sub_message, 0);
    }
    {
        // gpsd decoding notes: CAPT.J.RIMES, type 70, 5/21/4/4, GPS fix.
        const TAISMessage msg =
            Decode({"!AIVDM,1,1,,B,C5N3SRgPEnJGEBT>NhWAwwo862PaLELTBJ:V00000000S0D:R220,0*0B"});
        const auto* m = std::get_if<TAISMsg_19>(&msg);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->userid, 367059850);
        EXPECT_EQ(m->sog, 87);
        EXPECT_EQ(m->pos_acc, 0);
        EXPECT_NEAR(Deg(m->longitude), -88.810392, 2e-6);
        EXPECT_NEAR(Deg(m->latitude), 29.543695, 2e-6);
        EXPECT_EQ(m->cog, 3359);
        EXPECT_EQ(m->true_heading, 511);
        EXPECT_EQ(m->utc_sec, 46);
        EXPECT_EQ(Trimmed(m->name), "CAPT.J.RIMES");
        EXPECT_EQ(m->ship_type, 70);
        EXPECT_EQ(m->dim_bow, 5);
        EXPECT_EQ(m->dim_stern, 21);
        EXPECT_EQ(m->dim_port, 4);
        EXPECT_EQ(m->dim_starboard, 4);
        EXPECT_EQ(m->pos_type, 1);
        EXPECT_EQ(m->dte, 0);
    }
}

// Type 24 sends a vessel's static data in two halves, and each decodes to a record of its own with
// the same userid. Part A has 27 * 6 - 2 = 160 bits and part B 28 * 6 = 168, so the length
// demanded depends on the part number.
TEST(AISParser, PublishedStaticDataReportParts) {
    {
        // gpsd decoding notes: part A of PROGUY (27 characters, 2 fill bits).
        const TAISMessage msg = Decode({"!AIVDM,1,1,,A,H42O55i18tMET00000000000000,2*6D"});
        const auto* m = std::get_if<TAISMsg_24>(&msg);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->userid, 271041815);
        EXPECT_EQ(m->part_number, 0);
        EXPECT_EQ(Trimmed(m->name), "PROGUY");
        // flags tells which half the record holds: 1 after part A, 2 after part B. The fields of
        // the other half stay zero or empty and must not be taken as received values.
        EXPECT_EQ(m->flags, 1);
        EXPECT_EQ(m->ship_type, 0);
        EXPECT_EQ(m->dim_bow, 0);
        EXPECT_EQ(m->dim_stern, 0);
    }
    {
        // gpsd decoding notes: part B of the same vessel; vendor text as libais reads it.
        const TAISMessage msg = Decode({"!AIVDM,1,1,,A,H42O55lti4hhhilD3nink000?050,0*40"});
        const auto* m = std::get_if<TAISMsg_24>(&msg);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->userid, 271041815);
        EXPECT_EQ(m->part_number, 1);
        EXPECT_EQ(m->ship_type, 60);
        EXPECT_EQ(Text(m->vendor_id), "1D00014");
        EXPECT_EQ(Trimmed(m->callsign), "TC6163");
        EXPECT_EQ(m->dim_bow, 0);
        EXPECT_EQ(m->dim_stern, 15);
        EXPECT_EQ(m->dim_port, 0);
        EXPECT_EQ(m->dim_starboard, 5);
        EXPECT_EQ(m->flags, 2);
        EXPECT_EQ(m->name[0], '\0');
    }
}

TEST(AISParser, SignedPositionsAndRateOfTurn) {
    // Latitude has 27 bits, longitude 28 and rate of turn 8, each in two's complement. One degree
    // south is sent as 2^27 - 600000 = 133617728 and must come back as -600000; without sign
    // extension it would be a large northern value. The last two rows try the smallest step below
    // zero and the largest positive value of each position field.
    struct TCase {
        std::uint32_t RawLat, RawLon, RawRot;
        std::int32_t Lat, Lon;
        std::int16_t Rot;
    } cases[] = {
        {(1u << 27) - 600000, (1u << 28) - 600000, 128, -600000, -600000, -128}, // 1 S, 1 W
        {91 * 600000, 181 * 600000, 0, 91 * 600000, 181 * 600000, 0},            // not available
        {(1u << 27) - 1, (1u << 28) - 1, 255, -1, -1, -1},
        {(1u << 26) - 1, (1u << 27) - 1, 127, (1 << 26) - 1, (1 << 27) - 1, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.RawLat);
        const TAISMessage msg = Decode({Vdm(Type1Payload(c.RawLat, c.RawLon, c.RawRot), 0)});
        const auto* m = std::get_if<TAISMsg_1>(&msg);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->latitude, c.Lat);
        EXPECT_EQ(m->longitude, c.Lon);
        EXPECT_EQ(m->rot, c.Rot);
        EXPECT_EQ(m->sog, 1023);
        EXPECT_EQ(m->cog, 3600);
        EXPECT_EQ(m->true_heading, 511);
        EXPECT_EQ(m->utc_sec, 60);
    }
}

TEST(AISParser, TextsKeepTheirFillCharacters) {
    TPayloadWriter w;
    // Part A without a name: 40 bits of header and 120 zero bits make 160, so the sentence needs 2
    // fill bits. The decoder must return twenty "@" and not an empty string, since trimming is up
    // to the reader.
    w.Put(24, 6).Put(0, 2).Put(244000001, 30).Put(0, 2).PutText("", 20);
    int fill = 0;
    const std::string payload = w.Armoured(fill);
    const TAISMessage msg = Decode({Vdm(payload, fill)});
    const auto* m = std::get_if<TAISMsg_24>(&msg);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Text(m->name), std::string(20, '@'));
}

TEST(AISParser, BadPayloadsGiveNoRecord) {
    const std::string type1 = "15RTgt0PAso;90TKcjM8h6g208CQ";
    TPayloadWriter part2;
    // Part number 2 does not exist. 40 + 21 * 6 = 166 bits and 2 fill bits make 28 characters, as
    // long as a part B payload, and the refusal has its own code, AIS_BADPART.
    part2.Put(24, 6).Put(0, 2).Put(244000001, 30).Put(2, 2).PutText("X", 21);
    int fill24 = 0;
    const std::string badPart = part2.Armoured(fill24);
    struct TCase {
        std::string Name;
        std::string Sentence;
        int Result;
    } cases[] = {
        {"type 1 of 27 characters", Vdm(type1.substr(0, 27), 0), AIS_BADPAYLOAD},
        {"type 1 of 29 characters", Vdm(type1 + "0", 0), AIS_BADPAYLOAD},
        {"type 1 with fill bits eating into its fields", Vdm(type1, 2), AIS_BADPAYLOAD},
        {"character outside the alphabet", Vdm("15RTgt0PAso;90TKcjM8h6g208CX", 0), AIS_BADPAYLOAD},
        {"type 5 in one short fragment",
         Vdm("55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8", 0), AIS_BADPAYLOAD},
        {"type 5 with too many fill bits",
         Vdm("55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp888888888880", 5), AIS_BADPAYLOAD},
        {"type 24 part B of 27 characters", Vdm("H42O55lti4hhhilD3nink000?05", 0), AIS_BADPAYLOAD},
        {"type 24 part number 2", Vdm(badPart, fill24), AIS_BADPART},
        {"type 4 too short", Vdm("403OviQuMGCqWrRO9>E6fE7", 0), AIS_BADPAYLOAD},
        {"type 18 too long", Vdm("B52K>;h00Fc>jpUlNV@ikwpUoP0600", 0), AIS_BADPAYLOAD},
        {"type 19 too short", Vdm("C5N3SRgPEnJGEBT>NhWAwwo862PaLELTBJ:V00000000S0D:R2", 0), AIS_BADPAYLOAD},
        {"empty payload: not even a message id", Vdm("", 0), AIS_BADPAYLOAD},
    };
    // The length must fit the type exactly: type 1 needs 168 bits, so 27 characters (162 bits), 29
    // characters (174) and 28 characters with 2 fill bits (166) are all refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int result = -99;
        // Passing &result turns off the check for AIS_DECODED inside Decode. The sentences must
        // still assemble, because these faults lie in the payload and not in the sentence.
        const TAISMessage msg = Decode({c.Sentence}, &result);
        EXPECT_EQ(result, c.Result);
        // After a refusal the variant holds std::monostate, so std::get_if finds no record.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(msg));
    }
}

TEST(AISParser, DecodersLeaveTheRecordAloneOnFailure) {
    TAIS_State state{};
    ASSERT_EQ(AssembleVDM(state, Vdm("15RTgt0PAso;90TKcjM8h6g208C", 0).c_str()), CONST_PACKAGECOMPLETE);
    // ParseAIS_1 is called directly here, so the test first takes the message id from the payload.
    // Get6bit moves the read position on by six bits, and the parser expects to continue from
    // there.
    state.msgid = static_cast<std::uint8_t>(Get6bit(state.six_state, 6));
    TAISMsg_1 msg{};
    // The marker shows that the length is checked before anything is written: 27 characters are
    // refused and 42 is still there.
    msg.userid = 42;
    EXPECT_EQ(ParseAIS_1(state, msg), AIS_BADPAYLOAD);
    EXPECT_EQ(msg.userid, 42);
}

TEST(AISParser, UndecodedTypesGiveNoRecord) {
    // gpsd corpus: a type 8 binary broadcast.
    int result = -1;
    const TAISMessage msg = Decode({"!AIVDM,1,1,,B,83aDChPj2d<dL<uM=hhhI?a@6HP0,0*40"}, &result);
    // AIS_DECODED alone does not promise a record. A type without a decoder gives this code
    // together with std::monostate, so callers have to look at the variant as well.
    EXPECT_EQ(result, AIS_DECODED);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(msg));
}

// The sources' own states: two sources interleaving the same sequential id both complete, and
// a source's sentences neither break nor complete another's message.
TEST(AISAssembler, SourcesAreKeptApart) {
    const std::string p1 = "55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8";
    const std::string p2 = "88888888880";
    auto frag = [](int aNum, int aSeq, char aChannel, const std::string& aPayload, int aFill) {
        return Sentence("!AIVDM,2," + std::to_string(aNum) + "," + std::to_string(aSeq) + "," + aChannel +
                        "," + aPayload + "," + std::to_string(aFill));
    };
    // Both sources send the same sequential id on the same channel, so nothing in the sentences
    // distinguishes them. Only the source number passed to Assemble does.
    TAISAssembler assembler;
    TAIS_State done{};
    EXPECT_EQ(assembler.Assemble(1, frag(1, 4, 'A', p1, 0).c_str(), done), CONST_PACKAGEINCOMPLETE);
    EXPECT_EQ(assembler.Assemble(2, frag(1, 4, 'A', p1, 0).c_str(), done), CONST_PACKAGEINCOMPLETE);
    // A single message of a third source in between.
    EXPECT_EQ(assembler.Assemble(3, "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A", done),
              CONST_PACKAGECOMPLETE);
    // Sources 1 and 2 are waiting. Source 3 sent a message that was complete at once and leaves
    // nothing pending.
    EXPECT_EQ(assembler.PendingCount(), 2u);
    // Completed in the reverse of the order in which they began, to show that neither source
    // depends on the other.
    for (int source : {2, 1}) {
        SCOPED_TRACE(source);
        TAIS_State complete{};
        ASSERT_EQ(assembler.Assemble(source, frag(2, 4, 'A', p2, 2).c_str(), complete),
                  CONST_PACKAGECOMPLETE);
        TAISMessage msg;
        ASSERT_EQ(DecodeAISMessage(complete, msg), AIS_DECODED);
        const auto* m = std::get_if<TAISMsg_5>(&msg);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->userid, 351759000);
    }
    EXPECT_EQ(assembler.PendingCount(), 0u);
    // The second fragment of source 1 does not complete the message source 2 began.
    EXPECT_EQ(assembler.Assemble(2, frag(1, 5, 'A', p1, 0).c_str(), done), CONST_PACKAGEINCOMPLETE);
    EXPECT_EQ(assembler.Assemble(1, frag(2, 5, 'A', p2, 2).c_str(), done), CONST_OUTOFSEQUENCEPACKET);
    // The refused fragment of source 1 leaves the message of source 2 waiting. With one shared
    // state it would have completed that message.
    EXPECT_EQ(assembler.PendingCount(), 1u);
}

TEST(AISAssembler, RefusedSentencesAndTheLimitOfSources) {
    const std::string p1 = "55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8";
    // The argument limits how many sources can have a message in progress at the same time.
    TAISAssembler assembler(4);
    TAIS_State done{};
    // The marker shows that the output state is written on completion and left alone by each kind
    // of refusal tried here.
    done.msgid = 77;
    EXPECT_EQ(assembler.Assemble(1, Sentence("!AIVDM,2,2,1,A,88888888880,2").c_str(), done),
              CONST_OUTOFSEQUENCEPACKET);
    EXPECT_EQ(assembler.Assemble(1, "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4B", done),
              CONST_CHECKSUMFAILED);
    EXPECT_EQ(assembler.Assemble(1, Sentence("$GPRMC,1,2").c_str(), done), CONST_NOT_AIS);
    EXPECT_EQ(done.msgid, 77); // untouched
    EXPECT_EQ(assembler.PendingCount(), 0u);
    // A first fragment on each of nine sources: the four most recent keep theirs.
    for (int source = 0; source < 9; ++source)
        assembler.Assemble(source, Sentence("!AIVDM,2,1,3,A," + p1 + ",0").c_str(), done);
    // Sources 0 to 8 began in turn, so 5 to 8 remain. Each new source beyond the limit pushes out
    // the one that has waited longest.
    EXPECT_EQ(assembler.PendingCount(), 4u);
    EXPECT_EQ(assembler.Assemble(8, Sentence("!AIVDM,2,2,3,A,88888888880,2").c_str(), done),
              CONST_PACKAGECOMPLETE);
    EXPECT_EQ(assembler.Assemble(0, Sentence("!AIVDM,2,2,3,A,88888888880,2").c_str(), done),
              CONST_OUTOFSEQUENCEPACKET); // pushed out
    assembler.Clear();
    EXPECT_EQ(assembler.PendingCount(), 0u);
}

// Each case feeds fragments of one source to one assembler, each at its moment after the first,
// and names the result each one must give.
TEST(AISAssembler, FragmentsCompleteOnlyWithTheirOwnMessage) {
    const std::string p1 = "55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8";
    const std::string p2 = "88888888880";
    const std::string single = "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A";
    auto frag = [](int aTotal, int aNum, int aSeq, const std::string& aPayload, int aFill,
                   char aChannel = 'A') {
        return Sentence("!AIVDM," + std::to_string(aTotal) + "," + std::to_string(aNum) + "," +
                        std::to_string(aSeq) + "," + aChannel + "," + aPayload + "," + std::to_string(aFill));
    };
    using namespace std::chrono_literals;
    // At is the time since the start of the case. It is passed to Assemble as the time of arrival,
    // so age is tested without waiting.
    struct TStep {
        std::string Sentence;
        std::chrono::milliseconds At;
        int Result;
    };
    // The cases pin down three rules. A valid AIS sentence that is not the expected next fragment
    // drops the message in progress and is itself lost, even when it is a whole single message. A
    // sentence refused for its checksum or its fragment count of 0 changes nothing. A message
    // older than AISFragmentMaxAge is forgotten first, so a new first fragment then starts cleanly
    // where it would otherwise be out of sequence.
    struct TCase {
        std::string Reason;
        std::vector<TStep> Steps;
    } cases[] = {
        {"the second fragment soon after the first completes the message",
         {{frag(2, 1, 3, p1, 0), 0ms, CONST_PACKAGEINCOMPLETE},
          {frag(2, 2, 3, p2, 2), 50ms, CONST_PACKAGECOMPLETE}}},
        {"the channel plays no part: a second fragment on the other channel completes",
         {{frag(2, 1, 3, p1, 0, 'A'), 0ms, CONST_PACKAGEINCOMPLETE},
          {frag(2, 2, 3, p2, 2, 'B'), 50ms, CONST_PACKAGECOMPLETE}}},
        {"two messages interleaved on the two channels: the second first fragment drops both",
         {{frag(2, 1, 3, p1, 0, 'A'), 0ms, CONST_PACKAGEINCOMPLETE},
          {frag(2, 1, 4, p1, 0, 'B'), 10ms, CONST_OUTOFSEQUENCEPACKET},
          {frag(2, 2, 3, p2, 2, 'A'), 20ms, CONST_OUTOFSEQUENCEPACKET},
          {frag(2, 2, 4, p2, 2, 'B'), 30ms, CONST_OUTOFSEQUENCEPACKET}}},
        {"a lost second fragment: the next message's first fragment drops the broken one and "
         "itself, so its second fragment completes nothing",
         {{frag(2, 1, 3, p1, 0), 0ms, CONST_PACKAGEINCOMPLETE},
          {frag(2, 1, 4, p1, 0), 10ms, CONST_OUTOFSEQUENCEPACKET},
          {frag(2, 2, 4, p2, 2), 20ms, CONST_OUTOFSEQUENCEPACKET},
          {frag(2, 1, 5, p1, 0), 30ms, CONST_PACKAGEINCOMPLETE},
          {frag(2, 2, 5, p2, 2), 40ms, CONST_PACKAGECOMPLETE}}},
        {"a lost second and a lost first fragment with the same id: a single message between "
         "them drops the broken one, so the two halves are never joined",
         {{frag(2, 1, 3, p1, 0), 0ms, CONST_PACKAGEINCOMPLETE},
          {single, 10ms, CONST_OUTOFSEQUENCEPACKET},
          {frag(2, 2, 3, p2, 2), 20ms, CONST_OUTOFSEQUENCEPACKET},
          {single, 30ms, CONST_PACKAGECOMPLETE}}},
        {"a fragment of another sequential id in place of the second",
         {{frag(2, 1, 3, p1, 0), 0ms, CONST_PACKAGEINCOMPLETE},
          {frag(2, 2, 4, p2, 2), 10ms, CONST_OUTOFSEQUENCEPACKET},
          {frag(2, 2, 3, p2, 2), 20ms, CONST_OUTOFSEQUENCEPACKET}}},
        {"reordered: the second fragment before the first",
         {{frag(2, 2, 3, p2, 2), 0ms, CONST_OUTOFSEQUENCEPACKET},
          {frag(2, 1, 3, p1, 0), 10ms, CONST_PACKAGEINCOMPLETE},
          {single, 20ms, CONST_OUTOFSEQUENCEPACKET}}},
        {"three fragments with the middle one lost",
         {{frag(3, 1, 6, p1.substr(0, 30), 0), 0ms, CONST_PACKAGEINCOMPLETE},
          {frag(3, 3, 6, p2, 2), 10ms, CONST_OUTOFSEQUENCEPACKET}}},
        {"three fragments in order complete",
         {{frag(3, 1, 6, p1.substr(0, 30), 0), 0ms, CONST_PACKAGEINCOMPLETE},
          {frag(3, 2, 6, p1.substr(30), 0), 10ms, CONST_PACKAGEINCOMPLETE},
          {frag(3, 3, 6, p2, 2), 20ms, CONST_PACKAGECOMPLETE}}},
        {"a fragment taken twice is out of order",
         {{frag(2, 1, 3, p1, 0), 0ms, CONST_PACKAGEINCOMPLETE},
          {frag(2, 1, 3, p1, 0), 10ms, CONST_OUTOFSEQUENCEPACKET},
          {frag(2, 2, 3, p2, 2), 20ms, CONST_OUTOFSEQUENCEPACKET}}},
        {"a second fragment just within the age still completes",
         {{frag(2, 1, 3, p1, 0), 0ms, CONST_PACKAGEINCOMPLETE},
          {frag(2, 2, 3, p2, 2), AISFragmentMaxAge, CONST_PACKAGECOMPLETE}}},
        {"a first fragment that waited too long is forgotten: a later second fragment with the "
         "same id does not complete it",
         {{frag(2, 1, 3, p1, 0), 0ms, CONST_PACKAGEINCOMPLETE},
          {frag(2, 2, 3, p2, 2), AISFragmentMaxAge + 1ms, CONST_OUTOFSEQUENCEPACKET}}},
        {"after a forgotten message a new one starts afresh",
         {{frag(2, 1, 3, p1, 0), 0ms, CONST_PACKAGEINCOMPLETE},
          {frag(2, 1, 4, p1, 0), AISFragmentMaxAge + 1ms, CONST_PACKAGEINCOMPLETE},
          {frag(2, 2, 4, p2, 2), AISFragmentMaxAge + 2ms, CONST_PACKAGECOMPLETE}}},
        {"a later fragment of a message with another fragment count does not belong to it",
         {{frag(2, 1, 3, p1, 0), 0ms, CONST_PACKAGEINCOMPLETE},
          {frag(3, 2, 3, p2, 2), 10ms, CONST_OUTOFSEQUENCEPACKET},
          {frag(2, 2, 3, p2, 2), 20ms, CONST_OUTOFSEQUENCEPACKET}}},
        {"a fragment count of 0 is refused and leaves the message in progress alone",
         {{frag(2, 1, 3, p1, 0), 0ms, CONST_PACKAGEINCOMPLETE},
          {frag(0, 2, 3, p2, 2), 10ms, CONST_FIELDERROR},
          {frag(2, 2, 3, p2, 2), 20ms, CONST_PACKAGECOMPLETE}}},
        {"a sentence with a bad checksum leaves the message in progress alone",
         {{frag(2, 1, 3, p1, 0), 0ms, CONST_PACKAGEINCOMPLETE},
          {"!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4B", 10ms, CONST_CHECKSUMFAILED},
          {frag(2, 2, 3, p2, 2), 20ms, CONST_PACKAGECOMPLETE}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reason);
        // A new assembler for each case, so nothing pending carries over from the one before.
        TAISAssembler assembler;
        const auto start = TAISAssembler::TClock::now();
        for (std::size_t i = 0; i < c.Steps.size(); ++i) {
            SCOPED_TRACE(i);
            TAIS_State done{};
            const int result =
                assembler.Assemble(1, c.Steps[i].Sentence.c_str(), done, start + c.Steps[i].At);
            EXPECT_EQ(result, c.Steps[i].Result);
            if (result != CONST_PACKAGECOMPLETE)
                continue;
            // What completes is always one whole message of its own.
            TAISMessage msg;
            ASSERT_EQ(DecodeAISMessage(done, msg), AIS_DECODED);
            EXPECT_FALSE(std::holds_alternative<std::monostate>(msg));
        }
        // The last step decides what is left: one pending message if it reported an incomplete
        // one, otherwise none. This holds because no case ends with a checksum or field error,
        // which would leave a message in progress untouched; a new case ending that way needs
        // another check.
        EXPECT_EQ(assembler.PendingCount(), c.Steps.back().Result == CONST_PACKAGEINCOMPLETE ? 1u : 0u);
    }
}

// Ageing must not depend on the same source sending again, or a source that falls silent would
// keep its half message for good.
TEST(AISAssembler, AgedFragmentsDoNotPileUp) {
    const std::string p1 = "55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8";
    TAISAssembler assembler;
    const auto start = TAISAssembler::TClock::now();
    TAIS_State done{};
    for (int source = 0; source < 5; ++source)
        assembler.Assemble(source, Sentence("!AIVDM,2,1,3,A," + p1 + ",0").c_str(), done, start);
    EXPECT_EQ(assembler.PendingCount(), 5u);
    // Any later sentence clears what has aged out, whatever its source.
    assembler.Assemble(9, Sentence("!AIVDM,2,1,9,B," + p1 + ",0").c_str(), done,
                       start + AISFragmentMaxAge + std::chrono::milliseconds(1));
    // All five old messages are gone, and the one left is the fragment source 9 has just sent.
    EXPECT_EQ(assembler.PendingCount(), 1u);
}

namespace {
// One receiver's output with losses: type 5 reports of many vessels in two fragments, with the
// sequential id counting 0 to 9 over the multi-part messages as a receiver numbers them, on
// both channels, among class A position reports; a fixed pseudo-random choice of sentences
// is lost on the way.
struct TLossyCorpus {
    struct TVessel {
        std::uint32_t MMSI;
        std::string Name, Callsign, Dest;
    };
    std::vector<TVessel> Vessels;
    std::vector<std::string> Sentences;
    // Counts the type 5 messages built, whether or not their fragments survived the loss.
    int Type5Sent = 0;
};

// The same arguments give the same corpus on every platform, because the random numbers come from
// fixed arithmetic on 32-bit values. Adding, removing or reordering a call of next() changes all
// that follows.
TLossyCorpus MakeLossyCorpus(int aMessages, int aLossPercent, std::uint32_t aSeed) {
    TLossyCorpus corpus;
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        // The fields differ for each vessel so that a splice can be recognised. The destination
        // carries the number at both ends: the first fragment ends after 360 bits, 58 bits into
        // the destination, so in "7 HARBOUR 7" the last 7 arrives with the second fragment. Halves
        // of vessels 7 and 12 would give a destination that neither of them sent.
        corpus.Vessels.push_back({244000000u + static_cast<std::uint32_t>(i) * 1117u, "VESSEL " + n, "PD" + n,
                                  n + " HARBOUR " + n});
    }
    std::uint32_t random = aSeed;
    auto next = [&random] {
        // A linear congruential generator; the unsigned overflow wraps by definition. The low bits
        // of such a generator repeat after short cycles, so the upper ones are returned, as a
        // number from 0 to 32767.
        random = random * 1103515245u + 12345u;
        return (random >> 16) & 0x7FFF;
    };
    auto keep = [&](const std::string& aSentence) {
        // One draw is made for each sentence, kept or not. With a loss of 20 the remainders 0 to
        // 19 drop the sentence.
        if (static_cast<int>(next() % 100) >= aLossPercent)
            corpus.Sentences.push_back(aSentence);
    };
    int sequence = 0;
    for (int m = 0; m < aMessages; ++m) {
        const auto& v = corpus.Vessels[next() % corpus.Vessels.size()];
        const char channel = (next() & 1) != 0 ? 'A' : 'B';
        // Every third message is a type 5, so 3000 messages contain 1000 of them, each with two
        // position reports after it.
        if (m % 3 != 0) {
            keep(Vdm(Type1Payload(0x3412140u + static_cast<std::uint32_t>(m), 0x6791AC0u, 0), 0,
                     std::string("!AIVDM,1,1,,") + channel + ","));
            continue;
        }
        TPayloadWriter w;
        // The fields add up to the 424 bits of a type 5, giving 71 characters and 2 fill bits. The
        // IMO number is derived from the MMSI, so the check can work it out again.
        w.Put(5, 6).Put(0, 2).Put(v.MMSI, 30).Put(0, 2).Put(9000000u + v.MMSI % 1000u, 30);
        w.PutText(v.Callsign.c_str(), 7).PutText(v.Name.c_str(), 20).Put(37, 8).Put(10, 9).Put(5, 9);
        w.Put(3, 6).Put(2, 6).Put(1, 4).Put(0x5A5A5, 20).Put(18, 8).PutText(v.Dest.c_str(), 20);
        w.Put(0, 1).Put(0, 1);
        int fill = 0;
        const std::string payload = w.Armoured(fill);
        const std::string seq = std::to_string(sequence);
        // The id advances even when a fragment is lost later, as the loss comes after the
        // numbering. It repeats after ten type 5 messages, so a first half and a much later second
        // half can carry the same id.
        sequence = (sequence + 1) % 10;
        const std::string head = std::string(",") + seq + "," + channel + ",";
        // Fill bits belong to the end of the whole payload, so the first fragment states 0 and the
        // second the real count.
        keep(Sentence("!AIVDM,2,1" + head + payload.substr(0, 60) + ",0"));
        keep(Sentence("!AIVDM,2,2" + head + payload.substr(60) + "," + std::to_string(fill)));
        ++corpus.Type5Sent;
    }
    return corpus;
}
} // namespace

// A lossy receiver's output, once through the assembler and once through the sentence parser
// as the parser consumer hands it the received text: every type 5 record that comes out is one
// a vessel sent, whole; none is made of two vessels' halves.
TEST(AISAssembler, LostFragmentsNeverGiveSplicedRecords) {
    for (int loss : {5, 20, 40}) {
        SCOPED_TRACE(loss);
        // The loss is added to the seed, so each rate also gets a different sequence of messages.
        const TLossyCorpus corpus = MakeLossyCorpus(3000, loss, 20240611u + static_cast<std::uint32_t>(loss));
        struct TCount {
            int Correct = 0;
            int Wrong = 0;
        };
        // Looks up the sender by MMSI, which comes from the first fragment, and compares fields
        // from both halves with what that vessel sent. An unknown MMSI counts as wrong as well.
        auto count = [&corpus](TCount& aCount, const TAISMsg_5& m) {
            const auto sent = std::find_if(corpus.Vessels.begin(), corpus.Vessels.end(), [&m](const auto& v) {
                return v.MMSI == static_cast<std::uint32_t>(m.userid);
            });
            const bool whole = sent != corpus.Vessels.end() && Trimmed(m.name) == sent->Name &&
                               Trimmed(m.callsign) == sent->Callsign && Trimmed(m.dest) == sent->Dest &&
                               m.draught == 18 &&
                               m.imo == static_cast<std::int32_t>(9000000u + sent->MMSI % 1000u);
            (whole ? aCount.Correct : aCount.Wrong) += 1;
        };

        TCount assembled;
        TAISAssembler assembler;
        for (const auto& s : corpus.Sentences) {
            TAIS_State complete{};
            if (assembler.Assemble(4, s.c_str(), complete) != CONST_PACKAGECOMPLETE)
                continue;
            TAISMessage msg;
            // Position reports complete and decode too, but they are not counted; only type 5 can
            // be spliced in this corpus.
            if (DecodeAISMessage(complete, msg) == AIS_DECODED)
                if (const auto* m = std::get_if<TAISMsg_5>(&msg))
                    count(assembled, *m);
        }
        // The lower bound below is half the share of messages that keep both fragments: at a loss
        // of 20, 1000 * 80 * 80 / 100 / 100 / 2 = 320. The halving leaves room for messages
        // dropped because a broken one came before them. Multiplying first keeps the integer
        // division from rounding to 0.
        EXPECT_EQ(assembled.Wrong, 0);
        // Messages with both fragments kept and nothing lost just before them do come out.
        EXPECT_GT(assembled.Correct, corpus.Type5Sent * (100 - loss) * (100 - loss) / 100 / 100 / 2);

        TCount parsed;
        // TParser_VDx keeps its pending fragments in static state, which outlives a test. It is
        // cleared before the pass, so that nothing left by other tests or the previous rate joins
        // in, and again afterwards.
        TParser_VDx::ClearPending();
        for (const auto& s : corpus.Sentences) {
            const auto data = TNMEAConsumer_Parser::ParseSentence(QString::fromLatin1(s), {}, 4);
            // The cast gives null for other kinds of data and for an empty result, so just the
            // type 5 records are counted.
            if (const auto* m = dynamic_cast<const TParsedVDxData_5*>(data.get()))
                count(parsed, m->Msg());
        }
        TParser_VDx::ClearPending();
        EXPECT_EQ(parsed.Wrong, 0);
        // Equal counts show that the sentence parser drops and completes the same messages as the
        // assembler used directly.
        EXPECT_EQ(parsed.Correct, assembled.Correct);
    }
}

// Types 1 to 3 carry the special manoeuvre indicator (2 bits) and 3 spare bits between the time
// stamp and the RAIM flag; type 19 the assigned mode flag between the DTE flag and 4 spare bits.
// Each case sets one field to a value its neighbours cannot take by accident.
TEST(AISParser, ManoeuvreIndicatorAndAssignedModeHaveTheirOwnFields) {
    // In the second case the bits from the manoeuvre field on are 01 101 0. A decoder reading one
    // bit too late would get 3 and 2 in place of 1 and 5.
    struct TClassACase {
        std::string Reason;
        int Type, Manoeuvre, Spare, Raim;
    } classA[] = {
        {"type 1 engaged in a special manoeuvre", 1, 2, 0, 0},
        {"type 2 not engaged, spare bits set", 2, 1, 5, 0},
        {"type 3 not available, RAIM on", 3, 0, 0, 1},
        {"type 1 reserved value with every spare bit set", 1, 3, 7, 1},
    };
    for (const auto& c : classA) {
        SCOPED_TRACE(c.Reason);
        TPayloadWriter w;
        w.Put(static_cast<std::uint32_t>(c.Type), 6).Put(0, 2).Put(244123456, 30).Put(0, 4).Put(0, 8);
        // 0x6791AC0 is 108600000 and 0x3412140 is 54600000, the "not available" 181 and 91
        // degrees. The layout totals 168 bits for all three types, as the 19 bits that end it have
        // the same length in type 3.
        w.Put(1023, 10).Put(0, 1).Put(0x6791AC0, 28).Put(0x3412140, 27).Put(3600, 12).Put(511, 9).Put(60, 6);
        w.Put(static_cast<std::uint32_t>(c.Manoeuvre), 2).Put(static_cast<std::uint32_t>(c.Spare), 3);
        w.Put(static_cast<std::uint32_t>(c.Raim), 1).Put(0, 2).Put(0, 17);
        int fill = 0;
        const std::string payload = w.Armoured(fill);
        const TAISMessage msg = Decode({Vdm(payload, fill)});
        if (c.Type == 3) {
            const auto* m = std::get_if<TAISMsg_3>(&msg);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->manoeuvre, c.Manoeuvre);
            EXPECT_EQ(m->spare, c.Spare);
            EXPECT_EQ(m->raim, c.Raim);
            // The time stamp stands directly before the manoeuvre field, so a field boundary moved
            // the other way would show here.
            EXPECT_EQ(m->utc_sec, 60);
        } else {
            const auto* m = std::get_if<TAISMsg_1>(&msg);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->manoeuvre, c.Manoeuvre);
            EXPECT_EQ(m->spare, c.Spare);
            EXPECT_EQ(m->raim, c.Raim);
            EXPECT_EQ(m->utc_sec, 60);
        }
    }

    struct TType19Case {
        std::string Reason;
        // The first two cases set exactly one of the two flags each, so reading them in the wrong
        // order would fail both.
        int Dte, Assigned, Spare;
    } type19[] = {
        {"assigned mode, nothing else set", 0, 1, 0},
        {"autonomous mode with DTE not ready", 1, 0, 0},
        {"autonomous mode, spare bits set", 0, 0, 15},
        {"every flag and spare bit set", 1, 1, 15},
    };
    for (const auto& c : type19) {
        SCOPED_TRACE(c.Reason);
        TPayloadWriter w;
        // The widths add up to 312 bits, 52 characters without fill. The three fields under test
        // are the last six bits, so a wrong width anywhere before them would shift them or change
        // the length.
        w.Put(19, 6).Put(0, 2).Put(367059850, 30).Put(0, 8).Put(87, 10).Put(0, 1).Put(0x6791AC0, 28);
        w.Put(0x3412140, 27).Put(3359, 12).Put(511, 9).Put(46, 6).Put(0, 4).PutText("TEST", 20).Put(70, 8);
        w.Put(5, 9).Put(21, 9).Put(4, 6).Put(4, 6).Put(1, 4).Put(0, 1);
        w.Put(static_cast<std::uint32_t>(c.Dte), 1).Put(static_cast<std::uint32_t>(c.Assigned), 1);
        w.Put(static_cast<std::uint32_t>(c.Spare), 4);
        int fill = 0;
        const std::string payload = w.Armoured(fill);
        const TAISMessage msg = Decode({Vdm(payload, fill)});
        const auto* m = std::get_if<TAISMsg_19>(&msg);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->dte, c.Dte);
        EXPECT_EQ(m->mode_flag, c.Assigned);
        EXPECT_EQ(m->spare, c.Spare);
        // The position type ends one bit before the DTE flag, with the RAIM flag between them, so
        // this confirms that the fields ahead are still in place.
        EXPECT_EQ(m->pos_type, 1);
    }
}
