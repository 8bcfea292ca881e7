// Sentences per second from four reader threads through the main queue, the distributor,
// the parser consumer and the main thread's notifier to a subscriber. The readers replay
// text sentences with their 10 ms pause between passes switched off, so what is measured
// is what the pipeline behind them can carry.
#include "../tests/nmea/ReplayReader.h"
#include "BenchMain.h"
#include "uDM_NMEAEngine.h"
#include "uNMEAFilter.h"
#include "uNMEASource.h"
#include "uNMEAUtils.h"
#include "uRWOSubscriptionManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>

namespace {

class TCounter : public IRWODataSubscriber {
public:
    void UpdateData(const QString&, std::int32_t, const TValue&, TDateTime) override { ++Count; }
    std::int64_t Count = 0;
};

// Text sentences with a different text each: every one is published (any source may send
// them), so every sentence a reader takes reaches the subscriber.
QStringList Lines(int aSource) {
    QStringList lines;
    for (int i = 0; i < 1000; ++i) {
        const QString body = QStringLiteral("$GPTXT,01,01,02,reader %1 line %2").arg(aSource).arg(i);
        lines << body + QStringLiteral("*%1").arg(CalculateChecksum(body), 2, 16, QChar(u'0')).toUpper();
    }
    return lines;
}

} // namespace

static void BM_EngineReaderToSubscriber_FourReaders(benchmark::State& state) {
    RegisterReplayReader();
    const std::int64_t perRound = 200000;
    std::int64_t total = 0;
    for (auto _ : state) {
        TNMEAEngine engine;
        NMEAEngine = &engine;
        auto counter = std::make_shared<TCounter>();
        engine.RWOSubscriptionManager()->Subscribe(QStringLiteral("message"), counter);
        engine.Filter()->AddSentences({TSentenceType::stTXT});
        std::vector<TNMEASource*> sources;
        for (int i = 0; i < 4; ++i) {
            auto s = std::make_unique<TNMEASource_Replay>();
            s->Lines = Lines(i);
            s->End = TReplayReadingThread::TEnd::Loop;
            s->PassInterval = std::chrono::milliseconds(0);
            s->Options().SetUseChecksumValidation(true);
            sources.push_back(s.get());
            engine.Sources()->Add(std::move(s));
        }
        for (auto* s : sources)
            engine.StartSource(s);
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
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
