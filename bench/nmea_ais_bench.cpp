// AIS decoding of what a busy receiver hears: mostly class A position reports, with
// static data (two-part type 5), class B reports and static data report parts.
#include "uAISParser.h"
#include "uNMEAConsumer_Parser.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {
// One "message" is one sentence, or the two sentences of a type 5.
struct TMessage {
    std::vector<std::string> Sentences;
};

std::vector<TMessage> RealisticMix() {
    const std::vector<TMessage> classA = {
        {{"!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A"}},
        {{"!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C"}},
        {{"!AIVDM,1,1,,A,15N1u<PP1FJuvSRHOE6QIwwh0HQ6,0*30"}},
        {{"!AIVDM,1,1,,B,25Cjtd0Oj;Jp7ilG7=UkKBoB0<06,0*60"}},
        {{"!AIVDM,1,1,,A,38Id705000rRVJhE7cl9n;160000,0*40"}},
    };
    const std::vector<TMessage> others = {
        {{"!AIVDM,2,1,1,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0*1C",
          "!AIVDM,2,2,1,A,88888888880,2*25"}},
        {{"!AIVDM,1,1,,A,B52K>;h00Fc>jpUlNV@ikwpUoP06,0*4C"}},
        {{"!AIVDM,1,1,,B,C5N3SRgPEnJGEBT>NhWAwwo862PaLELTBJ:V00000000S0D:R220,0*0B"}},
        {{"!AIVDM,1,1,,A,H42O55i18tMET00000000000000,2*6D"}},
        {{"!AIVDM,1,1,,A,H42O55lti4hhhilD3nink000?050,0*40"}},
        {{"!AIVDM,1,1,,A,403OviQuMGCqWrRO9>E6fE700@GO,0*4D"}},
    };
    // About four in five messages are class A position reports.
    std::vector<TMessage> mix;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 4; ++i)
            for (const auto& m : classA)
                mix.push_back(m);
        for (const auto& m : others)
            mix.push_back(m);
    }
    return mix;
}
} // namespace

// Assembly per source (checksum, fragments) and decoding, as the sentence parser does it.
static void BM_AssembleAndDecodeMix(benchmark::State& state) {
    const auto mix = RealisticMix();
    TAISAssembler assembler;
    std::size_t decoded = 0;
    for (auto _ : state) {
        for (const auto& m : mix) {
            TAIS_State complete;
            int result = CONST_INIT;
            for (const auto& s : m.Sentences)
                result = assembler.Assemble(3, s.c_str(), complete);
            if (result != CONST_PACKAGECOMPLETE)
                continue;
            TAISMessage msg;
            if (DecodeAISMessage(complete, msg) == AIS_DECODED)
                ++decoded;
            benchmark::DoNotOptimize(msg);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mix.size()));
    state.counters["decoded"] = static_cast<double>(decoded) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AssembleAndDecodeMix);

// The payload decoders alone, on complete payloads.
static void BM_DecodeOnlyMix(benchmark::State& state) {
    std::vector<TAIS_State> payloads;
    for (const auto& m : RealisticMix()) {
        TAIS_State s{};
        for (const auto& text : m.Sentences)
            AssembleVDM(s, text.c_str());
        payloads.push_back(s);
    }
    for (auto _ : state) {
        for (const auto& p : payloads) {
            TAIS_State s = p;
            TAISMessage msg;
            benchmark::DoNotOptimize(DecodeAISMessage(s, msg));
            benchmark::DoNotOptimize(msg);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * payloads.size()));
}
BENCHMARK(BM_DecodeOnlyMix);

// The program's own path for a sentence off the bus, as the parser consumer takes it: the type
// from its first field, assembly and decoding, the parsed record. 100,000 messages of the mix
// a run (target: at least three times gpsd's decoder on the same messages, whole process).
static void BM_ParseSentences100k(benchmark::State& state) {
    std::vector<QString> sentences;
    const auto mix = RealisticMix();
    for (std::size_t i = 0; i < 100000; ++i)
        for (const auto& s : mix[i % mix.size()].Sentences)
            sentences.push_back(QString::fromStdString(s));
    std::size_t decoded = 0;
    for (auto _ : state) {
        decoded = 0;
        for (const QString& s : sentences)
            if (TNMEAConsumer_Parser::ParseSentence(s, {}, 1))
                ++decoded;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 100000));
    state.counters["decoded"] = static_cast<double>(decoded);
}
BENCHMARK(BM_ParseSentences100k)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
