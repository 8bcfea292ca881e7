// Sentences per second from four reader threads through the main queue, the distributor,
// the parser consumer and the main thread's notifier to a subscriber. The readers replay
// RMC sentences with their 10 ms pause between passes switched off, so what is measured
// is what the pipeline behind them can carry.
#include "../tests/nmea/ReplayReader.h"
#include "uDM_NMEAEngine.h"
#include "uNMEAFilter.h"
#include "uNMEASource.h"
#include "uNMEAUtils.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>

namespace {

class TNMEASource_Replay : public TNMEASource {
public:
    static const char* StaticClassName() { return "TNMEASource_Replay"; }
    const char* ClassName() const override { return StaticClassName(); }
    QString SettingsAsString() const override {
        return QStringLiteral("replay of %1 lines").arg(Lines.size());
    }
    QStringList Lines;
};

class TCounter : public IRWODataSubscriber {
public:
    void UpdateData(const QString&, std::int32_t, const TValue&, TDateTime) override { ++Count; }
    std::int64_t Count = 0;
};

QStringList Fixes(int aSource) {
    QStringList lines;
    for (int i = 0; i < 100; ++i) {
        const QString body = QStringLiteral("$GPRMC,12%1.00,A,52%2.%3,N,004%4.0000,E,6.0,45.0,010624,,")
                                 .arg(i % 60, 4, 10, QChar(u'0'))
                                 .arg(aSource + 10, 2, 10, QChar(u'0'))
                                 .arg(i, 4, 10, QChar(u'0'))
                                 .arg(aSource + 10, 2, 10, QChar(u'0'));
        lines << body + QStringLiteral("*%1").arg(CalculateChecksum(body), 2, 16, QChar(u'0')).toUpper();
    }
    return lines;
}

} // namespace

static void BM_EngineReaderToSubscriber_FourReaders(benchmark::State& state) {
    TNMEAEngine::RegisterReaderClass(
        QStringLiteral("TNMEASource_Replay"), 0, [](TNMEASource& aSource, const TReaderArgs& a) {
            auto reader = std::make_unique<TReplayReadingThread>(
                static_cast<TNMEASource_Replay&>(aSource).Lines, TReplayReadingThread::TEnd::Loop, a.SourceID,
                a.ValidateChecksum, a.Queue, a.Filter, a.NMEATimeOut, a.OnNotify, a.OnLog,
                a.OnSentenceReceived, a.OnProgress, a.OnError, a.OnNMEATimeOut, a.Generation);
            reader->SetPassInterval(std::chrono::milliseconds(0));
            return std::unique_ptr<TReadingThread>(std::move(reader));
        });
    const std::int64_t perRound = 200000;
    std::int64_t total = 0;
    for (auto _ : state) {
        TNMEAEngine engine;
        NMEAEngine = &engine;
        auto counter = std::make_shared<TCounter>();
        engine.RWOSubscriptionManager()->Subscribe(QStringLiteral("position"), counter);
        std::vector<TNMEASource*> sources;
        for (int i = 0; i < 4; ++i) {
            auto s = std::make_unique<TNMEASource_Replay>();
            s->Lines = Fixes(i);
            // Every reader supplies navigation data so that each of its fixes is published.
            s->Options().SetForNavigationData(true);
            s->Options().SetUseChecksumValidation(true);
            sources.push_back(s.get());
            engine.Sources()->Add(std::move(s));
        }
        for (auto* s : sources) {
            engine.StartSource(s);
            s->Helpers().fDeliversNavigationData = true;
        }
        while (counter->Count < perRound)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        total += counter->Count;
        engine.Stop();
        NMEAEngine = nullptr;
    }
    state.SetItemsProcessed(total);
}
BENCHMARK(BM_EngineReaderToSubscriber_FourReaders)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
