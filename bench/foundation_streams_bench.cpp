// Route, track and note files are streams of small mixed records; loading a long track reads
// hundreds of thousands of them, so the primitives must stay cheap per field.
#include "uStreamUtils.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRecords = 100000;

struct TRecord {
    QUuid Id;
    double Latitude;
    double Longitude;
    TDateTime Time;
    std::int32_t Index;
    bool Visible;
    QString Name;
};

// Values follow from the index, apart from the random Id: Time counts in days, so i / 86400.0 puts
// records one second apart, and every third record, starting at 0, is invisible.
std::vector<TRecord> MakeRecords() {
    std::vector<TRecord> records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i)
        records.push_back({QUuid::createUuid(), 52.0 + i * 1e-5, 4.0 - i * 1e-5, 45000.0 + i / 86400.0, i,
                           i % 3 != 0, QStringLiteral("Punt %1").arg(i)});
    return records;
}

// Writes the fields back to back and adds no record count or separator, so BM_StreamReadRecords
// must read the same types in this same order, kRecords times.
void WriteRecords(TStream& aStream, const std::vector<TRecord>& aRecords) {
    for (const TRecord& r : aRecords) {
        WriteGUID(aStream, r.Id);
        WriteDouble(aStream, r.Latitude);
        WriteDouble(aStream, r.Longitude);
        WriteDateTime(aStream, r.Time);
        WriteInteger(aStream, r.Index);
        WriteBoolean(aStream, r.Visible);
        WriteString(aStream, r.Name);
    }
}

} // namespace

static void BM_StreamWriteRecords(benchmark::State& state) {
    // Built before the loop, so making the ids and names is not timed.
    const std::vector<TRecord> records = MakeRecords();
    for (auto _ : state) {
        // A new empty array each round, so its growth is part of the measured cost. It is declared
        // before the buffer that points to it, and so outlives it.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        WriteRecords(buffer, records);
        benchmark::DoNotOptimize(bytes.size());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_StreamWriteRecords)->Unit(benchmark::kMillisecond);

static void BM_StreamReadRecords(benchmark::State& state) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        WriteRecords(buffer, MakeRecords());
    }
    for (auto _ : state) {
        // A new buffer starts at position 0; one kept from the previous round would already stand
        // at the end.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // Needs 64 bits: the indexes 0 to 99999 alone add up to 4,999,950,000.
        std::int64_t sum = 0;
        for (int i = 0; i < kRecords; ++i) {
            TRecord r;
            r.Id = ReadGUID(buffer);
            r.Latitude = ReadDouble(buffer);
            r.Longitude = ReadDouble(buffer);
            r.Time = ReadDateTime(buffer);
            r.Index = ReadInteger(buffer);
            r.Visible = ReadBoolean(buffer);
            r.Name = ReadString(buffer);
            sum += r.Index + r.Name.size();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_StreamReadRecords)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
