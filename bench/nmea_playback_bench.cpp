// Playback of a large recorded NMEA file at the fastest speed (speed 0: no pacing waits).
// - End to end: the engine's own file source and file reader → main queue → distributor →
//   parser consumer → main thread → navigation values → a subscriber; timed until the last
//   position of the file has reached the subscriber.
// - Reader to queue: the file reader alone, the main queue drained by the benchmark.
// - The whole-file NMEA probe that a file source runs before it plays.
// The readers' 10 ms wait between passes is switched off, as in the engine benchmark: with it
// a reader hands over at most about a hundred sentences a second by design, and what is
// measured here is what playback itself costs. The file size in MB comes from
// NMEA_PLAYBACK_BENCH_MB (default 4, so the short CI run stays brief; 100 for the full run).
#include "BenchMain.h"
#include "uDM_NMEAEngine.h"
#include "uNMEAFilter.h"
#include "uNMEASource_File.h"
#include "uNMEASource_File_Utils.h"
#include "uNMEAUtils.h"
#include "uParserUtils.h"
#include "uRWOSubscriptionManager.h"
#include "uReadingThread_File.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>

namespace {
QString Sealed(const QString& aBody) {
    return aBody + QStringLiteral("*%1").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper();
}

// A recording as a receiver writes it: RMC, GGA, HDT and two AIS sentences each second, and
// one last position that tells the end-to-end run that everything has arrived.
struct TPlaybackFile {
    QTemporaryDir Dir;
    QString Path;
    std::int64_t Sentences = 0;
    std::int64_t Positions = 0;

    TPlaybackFile() {
        const char* env = std::getenv("NMEA_PLAYBACK_BENCH_MB");
        const qint64 mb = env ? std::max(1, std::atoi(env)) : 4;
        Path = Dir.filePath("recording.nmea");
        QFile f(Path);
        f.open(QIODevice::WriteOnly);
        const QByteArray vdm = "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C\r\n";
        const QByteArray hdt = "$HEHDT,272.5,T*2D\r\n";
        qint64 written = 0;
        for (int second = 0; written < mb * 1024 * 1024; ++second) {
            const int t = second % 86400;
            const QString time = QStringLiteral("%1%2%3")
                                     .arg(t / 3600, 2, 10, QChar('0'))
                                     .arg(t / 60 % 60, 2, 10, QChar('0'))
                                     .arg(t % 60, 2, 10, QChar('0'));
            QByteArray block =
                Sealed("$GPRMC," + time + ",A,5230.0000,N,00450.0000,E,5.0,90.0,010624,,").toLatin1() +
                "\r\n";
            block +=
                Sealed("$GPGGA," + time + ",5230.0010,N,00450.0010,E,1,08,1.0,1.0,M,46.0,M,,").toLatin1() +
                "\r\n";
            block += hdt + vdm + vdm;
            f.write(block);
            written += block.size();
            Sentences += 5;
            Positions += 2;
        }
        f.write(Sealed("$GPRMC,235959,A,5300.0000,N,00500.0000,E,5.0,90.0,010624,,").toLatin1() + "\r\n");
        Sentences += 1;
        Positions += 1;
    }
};

TPlaybackFile& File() {
    static TPlaybackFile file;
    return file;
}

class TPositionCounter : public IRWODataSubscriber {
public:
    void UpdateData(const QString&, std::int32_t, const TValue&, TDateTime) override { ++Count; }
    std::int64_t Count = 0;
};

// Sentences the main queue refused during the last run (full for its whole push time-out).
std::atomic<std::uint32_t> gDropped{0};

class TBenchFileReader : public TFileReadingThread {
public:
    using TFileReadingThread::TFileReadingThread;
    ~TBenchFileReader() override {
        WaitFor();
        gDropped = MessagesDropped();
    }
};

void RegisterFastFileReader() {
    TNMEAEngine::RegisterReaderClass(
        QString::fromLatin1(TNMEASource_File::StaticClassName()), 30000,
        [](TNMEASource& aSource, const TReaderArgs& a) -> std::unique_ptr<TReadingThread> {
            const auto& file = static_cast<const TNMEASource_File&>(aSource);
            auto reader = std::make_unique<TBenchFileReader>(
                a.SourceID, a.ValidateChecksum, a.Queue, a.Filter, a.NMEATimeOut, a.OnNotify, a.OnLog,
                a.OnSentenceReceived, a.OnProgress, a.OnError, a.OnNMEATimeOut, file.Filename(),
                a.FilePlaybackSpeed, file.StartLine());
            reader->SetPassInterval(std::chrono::milliseconds(0));
            return reader;
        });
}
} // namespace

static void BM_PlaybackEndToEnd(benchmark::State& state) {
    TPlaybackFile& file = File();
    RegisterFastFileReader();
    std::int64_t delivered = 0;
    for (auto _ : state) {
        auto positions = std::make_shared<TPositionCounter>();
        std::int64_t progressCalls = 0;
        TNMEAEngine engine;
        NMEAEngine = &engine;
        engine.OnReadingProgress = [&](TObject*, int, std::int64_t, std::int64_t) { ++progressCalls; };
        engine.Filter()->AddSentences({TSentenceType::stHDT});
        engine.RWOSubscriptionManager()->Subscribe(QStringLiteral("position"), positions);
        engine.SetFilePlaybackSpeed(0);
        auto source = std::make_unique<TNMEASource_File>();
        source->SetFilename(file.Path);
        source->Options().SetForNavigationData(true);
        source->Options().SetForAISData(true);
        source->Options().SetUseChecksumValidation(true);
        TNMEASource* raw = source.get();
        engine.Sources()->Add(std::move(source));
        gDropped = 0;
        if (!engine.StartSource(raw)) {
            state.SkipWithError("file source did not start");
            break;
        }
        // Until the last position arrived, or the reader has gone and the queue is empty
        // (sentences the full queue refused never arrive).
        while (positions->Count < file.Positions &&
               !(engine.SourceThreads().Count() == 0 && engine.Queue()->Length() == 0))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        delivered += file.Sentences - gDropped.load();
        state.counters["dropped"] = gDropped.load();
        state.counters["positions"] = static_cast<double>(positions->Count);
        state.counters["progress_calls"] = static_cast<double>(progressCalls);
        engine.Stop();
        NMEAEngine = nullptr;
    }
    state.SetItemsProcessed(delivered);
    state.counters["file_MB"] = static_cast<double>(QFileInfo(file.Path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PlaybackEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

static void BM_PlaybackReaderToQueue(benchmark::State& state) {
    TPlaybackFile& file = File();
    std::int64_t released = 0;
    for (auto _ : state) {
        TNMEADataMessageQueue queue(1000, 100, 100);
        TFileReadingThread reader(1, true, &queue, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, file.Path, 0, 0);
        reader.SetPassInterval(std::chrono::milliseconds(0));
        reader.Start();
        TNMEADataMessage m;
        while (!(reader.Finished() && queue.Length() == 0))
            if (queue.PopItem(m) == TWaitResult::wrSignaled)
                ++released;
        reader.WaitFor();
    }
    state.SetItemsProcessed(released);
}
BENCHMARK(BM_PlaybackReaderToQueue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

static void BM_FileProbe(benchmark::State& state) {
    TPlaybackFile& file = File();
    for (auto _ : state) {
        QString message;
        TTrafficTypes traffic;
        TSentenceTypes sentences;
        benchmark::DoNotOptimize(FileContainsNMEA(file.Path, true, message, traffic, sentences));
    }
    state.SetItemsProcessed(state.iterations() * file.Sentences);
}
BENCHMARK(BM_FileProbe)->Unit(benchmark::kMillisecond);

// The time of day of each sentence, asked by the reader for every sentence it plays: the try
// form as playback uses it, and the full parse (split and a raised error for every sentence
// without a time) for comparison.
namespace {
const QStringList& TimestampSentences() {
    static const QStringList sentences{
        Sealed("$GPRMC,120000,A,5230.0000,N,00450.0000,E,5.0,90.0,010624,,"),
        Sealed("$GPGGA,120000,5230.0010,N,00450.0010,E,1,08,1.0,1.0,M,46.0,M,,"), "$HEHDT,272.5,T*2D",
        "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C", "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C"};
    return sentences;
}
} // namespace

static void BM_SentenceTimestamps(benchmark::State& state) {
    for (auto _ : state)
        for (const QString& s : TimestampSentences()) {
            TTime t = 0;
            benchmark::DoNotOptimize(TryParseNMEATimestamp(s, t));
        }
    state.SetItemsProcessed(state.iterations() * TimestampSentences().size());
}
BENCHMARK(BM_SentenceTimestamps);

static void BM_SentenceTimestamps_FullParse(benchmark::State& state) {
    for (auto _ : state)
        for (const QString& s : TimestampSentences()) {
            try {
                benchmark::DoNotOptimize(ParseNMEATimestamp(s));
            } catch (const std::exception&) {
            }
        }
    state.SetItemsProcessed(state.iterations() * TimestampSentences().size());
}
BENCHMARK(BM_SentenceTimestamps_FullParse);

int main(int argc, char** argv) {
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
