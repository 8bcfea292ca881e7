// Two ways into the AIS decoder: lines of text taken as sentences by the per-source
// assembler and the shared-state assembly, and raw bytes taken as a complete payload
// with its fill bits, handed to every decoder, so that payloads the checksum would keep
// out get decoded too.
#include "uAISParser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {
void Require(bool aCondition) {
    if (!aCondition)
        __builtin_trap();
}

void DecodeComplete(TAIS_State& aState) {
    Require(std::strlen(aState.six_state.bits) <= static_cast<std::size_t>(SIXBIT_LEN));
    TAISMessage msg;
    const int result = DecodeAISMessage(aState, msg);
    Require(result == AIS_DECODED || result == AIS_BADPAYLOAD || result == AIS_BADPART);
    if (result != AIS_DECODED)
        Require(std::holds_alternative<std::monostate>(msg));
    if (const auto* m5 = std::get_if<TAISMsg_5>(&msg))
        Require(std::strlen(m5->name) == 20 && std::strlen(m5->dest) == 20 && std::strlen(m5->callsign) == 7);
    if (const auto* m1 = std::get_if<TAISMsg_1>(&msg))
        Require(m1->rot >= -128 && m1->rot <= 127);
}

void AsPayload(const std::uint8_t* aData, std::size_t aSize) {
    TAIS_State state{};
    Init6bit(state.six_state);
    state.fill_bits = static_cast<std::uint8_t>(aData[0] % 6);
    const std::size_t n = std::min<std::size_t>(aSize - 1, SIXBIT_LEN);
    for (std::size_t i = 0; i < n; ++i)
        state.six_state.bits[i] = aData[1 + i] == 0 ? '0' : static_cast<char>(aData[1 + i]);
    state.six_state.bits[n] = 0;
    const TAIS_State original = state;
    DecodeComplete(state);

    // Every decoder on the same payload, whatever its message id says.
    auto fresh = [&] {
        TAIS_State s = original;
        s.msgid = static_cast<std::uint8_t>(Get6bit(s.six_state, 6));
        return s;
    };
    TAIS_State s;
    TAISMsg_1 m1;
    s = fresh(), ParseAIS_1(s, m1);
    s = fresh(), ParseAIS_2(s, m1);
    TAISMsg_3 m3;
    s = fresh(), ParseAIS_3(s, m3);
    TAISMsg_4 m4;
    s = fresh(), ParseAIS_4(s, m4);
    TAISMsg_5 m5;
    s = fresh(), ParseAIS_5(s, m5);
    TAISMsg_18 m18;
    s = fresh(), ParseAIS_18(s, m18);
    TAISMsg_19 m19;
    s = fresh(), ParseAIS_19(s, m19);
    TAISMsg_24 m24;
    s = fresh(), ParseAIS_24(s, m24);
    // Reading past the end only ever yields what is there.
    s = original;
    for (int i = 0; i < 300; ++i)
        Get6bit(s.six_state, 1 + i % 30);
}

void AsSentences(const std::uint8_t* aData, std::size_t aSize) {
    static TAISAssembler assembler(16);
    TAIS_State shared{};
    std::string text(reinterpret_cast<const char*>(aData), aSize);
    std::size_t start = 0;
    int line = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string sentence = text.substr(start, end - start); // NUL bytes end it early
        TAIS_State complete{};
        if (assembler.Assemble(line % 3, sentence.c_str(), complete) == CONST_PACKAGECOMPLETE)
            DecodeComplete(complete);
        const int result = AssembleVDM(shared, sentence.c_str());
        Require(result >= CONST_PACKAGECOMPLETE && result <= CONST_OUTOFSEQUENCEPACKET);
        if (result == CONST_PACKAGECOMPLETE) {
            DecodeComplete(shared);
            shared = TAIS_State{};
        }
        ++line;
        start = end + 1;
    }
    Require(assembler.PendingCount() <= 16);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    if (aSize < 2)
        return 0;
    if (aData[0] & 0x80)
        AsPayload(aData + 1, aSize - 1);
    else
        AsSentences(aData + 1, aSize - 1);
    return 0;
}
