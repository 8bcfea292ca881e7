// Framing of a recorded-style NMEA stream as a reader receives it (blocks of a few
// kilobytes), with the checksum test of every framed sentence.
#include "uNMEASentenceExtractor.h"

#include <QByteArray>
#include <QString>
#include <benchmark/benchmark.h>

namespace {
QByteArray RecordedStream() {
    const char* lines[] = {
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n",
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
        "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n",
        "$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75\r\n",
        "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n",
        "$HEHDT,272.5,T*2D\r\n",
        "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A\r\n",
        "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C\r\n",
        "!AIVDM,2,1,1,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0*1C\r\n",
        "!AIVDM,2,2,1,A,88888888880,2*25\r\n",
        "$IIMDA,30.1,I,1.019,B,18.5,C,,,,,,,,,,,,,,*29\r\n",
    };
    QByteArray stream;
    // The size is tested once per pass over the whole list, so the stream ends at or a little
    // above 1 MiB (1 << 20 is 1,048,576 bytes) and on a complete sentence.
    while (stream.size() < 1 << 20)
        for (const char* l : lines)
            stream += l;
    return stream;
}
} // namespace

static void BM_ExtractAndChecksum(benchmark::State& state) {
    const QByteArray stream = RecordedStream();
    constexpr qsizetype Block = 4096;
    std::int64_t sentences = 0, valid = 0;
    for (auto _ : state) {
        // A new extractor each iteration, so no text left from the previous pass joins the start
        // of this one.
        TNMEASentenceExtractor extractor;
        QString sentence, discarded;
        // A block ends wherever its 4096 bytes run out, often inside a sentence, so the extractor
        // has to keep the unfinished tail for the next Append. The minimum shortens the last
        // block: 10,000 bytes would go in as 4096, 4096 and 1808.
        for (qsizetype at = 0; at < stream.size(); at += Block) {
            extractor.Append(QLatin1StringView(stream.constData() + at, std::min(Block, stream.size() - at)));
            while (extractor.TryExtract(sentence)) {
                ++sentences;
                valid += HasValidNMEAChecksum(sentence) ? 1 : 0;
                extractor.TryTakeDiscarded(discarded);
            }
            extractor.TryTakeDiscarded(discarded);
        }
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    // kIsRate divides the total by the measured time, which gives sentences per second.
    state.counters["sentences"] =
        benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
    // Both totals cover all iterations, so the number of iterations cancels out of this share.
    state.counters["valid"] = static_cast<double>(valid) / static_cast<double>(sentences);
}
BENCHMARK(BM_ExtractAndChecksum)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
