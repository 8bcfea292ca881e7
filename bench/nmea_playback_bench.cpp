// Playback of a large recorded NMEA file at the fastest speed: the file read line by line,
// framed into sentences, the time stamp of each read and run through the pacing (speed 0:
// no waits), and the whole-file NMEA probe that a file source runs before it plays.
// The file size in MB comes from NMEA_PLAYBACK_BENCH_MB (default 4, so the short CI run stays
// brief; set it to 100 for the full-size run).
#include "uNMEASentenceExtractor.h"
#include "uNMEASource_File_Utils.h"
#include "uNMEAUtils.h"
#include "uParserUtils.h"
#include "uPlaybackPacing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {
QString Sealed(const QString& aBody) {
    return aBody + QStringLiteral("*%1").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper();
}

struct TPlaybackFile {
    QTemporaryDir Dir;
    QString Path;
    std::int64_t Sentences = 0;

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
        }
    }
};

TPlaybackFile& File() {
    static TPlaybackFile file;
    return file;
}
} // namespace

static void BM_PlaybackFastest(benchmark::State& state) {
    TPlaybackFile& file = File();
    std::int64_t released = 0;
    for (auto _ : state) {
        QFile f(file.Path);
        f.open(QIODevice::ReadOnly);
        TNMEASentenceExtractor extractor;
        TPlaybackPacer pacer;
        QString sentence, discarded;
        QElapsedTimer clock;
        clock.start();
        while (!f.atEnd()) {
            QByteArray line = f.readLine();
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            if (line.isEmpty())
                continue;
            extractor.Append(QLatin1StringView(line));
            while (extractor.TryExtract(sentence)) {
                TTime time = 0;
                const std::int64_t ms =
                    TryParseNMEATimestamp(sentence, time) ? std::llround(time * 86400000.0) : -1;
                benchmark::DoNotOptimize(pacer.Plan(ms, 0.0, static_cast<std::uint64_t>(clock.elapsed())));
                ++released;
            }
            extractor.TryTakeDiscarded(discarded);
        }
    }
    state.SetItemsProcessed(released);
    state.counters["file_MB"] = static_cast<double>(QFileInfo(file.Path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PlaybackFastest)->Unit(benchmark::kMillisecond);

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

BENCHMARK_MAIN();
