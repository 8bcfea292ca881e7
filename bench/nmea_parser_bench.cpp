// Parsed sentences per second through the parser consumer: a reader-like thread feeds its
// queue, the consumer parses on its own thread, and every copy is taken on the main thread.
#include "uNMEAConsumer_Parser.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <thread>
#include <vector>

namespace {

// A mix as a boat's bus delivers it: mostly AIS position reports and GPS sentences.
const std::vector<QString> Mix = {
    "$GPRMC,092750.000,A,5321.6802,N,00630.3372,W,0.02,31.66,280511,,,A*43",
    "$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76",
    "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A",
    "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48",
    "!AIVDM,1,1,,B,25Cjtd0Oj;Jp7ilG7=UkKBoB0<06,0*60",
    "$HEHDT,123.5,T*2A",
    "$IIXDR,C,19.52,C,TempAir,P,1.02481,B,Barometer*7E",
    "$GPGLL,4916.45,N,12311.12,W,225444,A*31",
};

void BM_ParserConsumerThroughput(benchmark::State& state) {
    const int count = 20000;
    for (auto _ : state) {
        TNMEAConsumer_Parser parser;
        int received = 0;
        parser.SetOnParsed([&](TObject*, const TParsedData*) { ++received; });
        parser.Start();
        std::thread producer([&] {
            TNMEADataMessage msg;
            msg.SourceID = 1;
            for (int i = 0; i < count; ++i) {
                msg.Sentence = Mix[static_cast<std::size_t>(i) % Mix.size()];
                msg.Generation = static_cast<std::uint64_t>(i);
                while (parser.LocalQueue().PushItem(msg) == TWaitResult::wrTimeout) {
                }
            }
        });
        while (received < count)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        producer.join();
        parser.Stop();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ParserConsumerThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parsers alone, on the calling thread.
void BM_ParseSentence(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        auto parsed = TNMEAConsumer_Parser::ParseSentence(Mix[i++ % Mix.size()], {}, 1);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseSentence);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
