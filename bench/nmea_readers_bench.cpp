// The real device readers under a flood, end to end: a TCP source on 127.0.0.1 and a serial
// source on a pseudo-terminal, each started by the engine with its shipped settings, feeding
// the main queue, the distributor, the parser consumer and the main thread's notifier to a
// subscriber. The sender writes as fast as the reader takes; then it sends one good position
// and the time until that position reaches the subscriber is measured.
// Counters:
// - sentences_per_s: sentences that reached the subscriber per second of flood (target for
//   one TCP source: at least 100,000);
// - latency_ms: from the end of the flood (the sender's last write returned) until the good
//   position reached the subscriber (target: within 100 ms after a 10 s flood);
// - dropped: sentences the reader took but the main queue refused.
// The flood lasts NMEA_READER_BENCH_FLOOD_S seconds (default 2, so the short CI run stays
// brief; 10 for the full run).
#include "../tests/nmea/NMEATcpTestServer.h"
#include "BenchMain.h"
#include "TestSupport.h"
#include "uDM_NMEAEngine.h"
#include "uNMEASource.h"
#include "uNMEASource_COM.h"
#include "uNMEASource_COM_Utils.h"
#include "uNMEASource_TCP.h"
#include "uNMEAUtils.h"
#include "uRWOSubscriptionManager.h"
#include "uReadingThread.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using TClock = std::chrono::steady_clock;

QString Sealed(const QString& aBody) {
    return aBody + QStringLiteral("*%1").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper();
}

// A flood block: position fixes, each a little east of the one before, so that every
// sentence the pipeline takes changes the position the subscriber is given.
QByteArray FloodBlock() {
    QByteArray block;
    for (int i = 0; i < 1000; ++i)
        block += Sealed(QStringLiteral("$GPRMC,120000.00,A,5230.0000,N,00%1.%2,E,6.0,45.0,010624,,")
                            .arg(i / 100 + 10, 2, 10, QChar(u'0'))
                            .arg(i % 100 * 100, 4, 10, QChar(u'0')))
                     .toLatin1() +
                 "\r\n";
    return block;
}

// The position sent after the flood, far from every flood position: 52°30' S.
const QByteArray GoodPosition =
    Sealed("$GPRMC,120000.00,A,5230.0000,S,00450.0000,E,6.0,45.0,010624,,").toLatin1() + "\r\n";

int FloodSeconds() {
    const char* env = std::getenv("NMEA_READER_BENCH_FLOOD_S");
    return env ? std::max(1, std::atoi(env)) : 2;
}

// Counts the flood's positions and notes when the good one arrives (main thread).
class TWatcher : public IRWODataSubscriber {
public:
    void UpdateData(const QString&, std::int32_t, const TValue& aValue, TDateTime) override {
        if (!aValue.IsType<TPointF>())
            return;
        if (aValue.AsType<TPointF>().X > 0) {
            ++Positions;
        } else if (!GoodSeen) {
            GoodSeen = true;
            GoodAt = TClock::now();
        }
    }
    std::int64_t Positions = 0;
    bool GoodSeen = false;
    TClock::time_point GoodAt;
};

// What the sender thread reports.
struct TFloodTimes {
    std::atomic<bool> Started{false};
    std::atomic<bool> Ended{false};
    TClock::time_point StartedAt;
    TClock::time_point EndedAt;
};

// Writes blocks through aWrite (which returns false when the other side is gone) for
// aSeconds, then the good position.
void Flood(const std::function<bool(const QByteArray&)>& aWrite, int aSeconds, TFloodTimes& aTimes) {
    const QByteArray block = FloodBlock();
    aTimes.StartedAt = TClock::now();
    aTimes.Started = true;
    const auto end = aTimes.StartedAt + std::chrono::seconds(aSeconds);
    while (TClock::now() < end)
        if (!aWrite(block))
            break;
    aTimes.EndedAt = TClock::now();
    aTimes.Ended = true;
    aWrite(GoodPosition);
}

// The engine as it ships, with one subscriber for the position.
struct TEngineRig {
    TNMEAEngine Engine;
    std::shared_ptr<TWatcher> Watcher = std::make_shared<TWatcher>();
    TEngineRig() {
        NMEAEngine = &Engine;
        Engine.RWOSubscriptionManager()->Subscribe(QStringLiteral("position"), Watcher);
    }
    ~TEngineRig() {
        Engine.Stop();
        NMEAEngine = nullptr;
    }
    void Configure(TNMEASource& aSource) {
        aSource.SetDisplayName(QStringLiteral("Flood"));
        aSource.Options().SetForNavigationData(true);
        aSource.Options().SetUseChecksumValidation(true);
        Engine.Sources()->SetPreferredNavigationSourceID(aSource.ID());
    }
    std::uint32_t Dropped() {
        std::uint32_t dropped = 0;
        for (auto* reader : Engine.SourceThreads().Items())
            dropped += reader->MessagesDropped();
        return dropped;
    }
};

// Runs the event loop until aCondition holds or aTimeout passes.
bool RunUntil(const std::function<bool()>& aCondition, std::chrono::seconds aTimeout) {
    const auto end = TClock::now() + aTimeout;
    while (!aCondition()) {
        if (TClock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Reports the counters of one flood; false (with the state skipped) when it did not complete.
bool Measure(benchmark::State& aState, TEngineRig& aRig, TFloodTimes& aTimes, int aSeconds) {
    if (!RunUntil([&] { return aTimes.Started.load(); }, std::chrono::seconds(10))) {
        aState.SkipWithError("the flood did not start");
        return false;
    }
    const std::int64_t before = aRig.Watcher->Positions;
    if (!RunUntil([&] { return aTimes.Ended.load(); }, std::chrono::seconds(aSeconds + 30))) {
        aState.SkipWithError("the flood did not end");
        return false;
    }
    const std::int64_t positions = aRig.Watcher->Positions - before;
    if (!RunUntil([&] { return aRig.Watcher->GoodSeen; }, std::chrono::seconds(60))) {
        aState.SkipWithError("the good position never arrived");
        return false;
    }
    using namespace std::chrono;
    const double floodSeconds = duration<double>(aTimes.EndedAt - aTimes.StartedAt).count();
    aState.counters["sentences_per_s"] = static_cast<double>(positions) / floodSeconds;
    aState.counters["latency_ms"] =
        duration<double, std::milli>(aRig.Watcher->GoodAt - aTimes.EndedAt).count();
    aState.counters["dropped"] = aRig.Dropped();
    aState.SetItemsProcessed(positions);
    return true;
}

// A loopback server for one client that floods it.
class TFloodServer {
public:
    TFloodServer() : fServer("127.0.0.1") {}
    int Port() const { return fServer.Port(); }
    bool Listening() const { return fServer.Listening(); }
    void Start(int aSeconds, TFloodTimes& aTimes) {
        fThread = std::thread([this, aSeconds, &aTimes] {
            if (!fServer.WaitForClient(1))
                return;
            Flood([this](const QByteArray& aData) { return fServer.Send(aData); }, aSeconds, aTimes);
        });
    }
    ~TFloodServer() {
        if (fThread.joinable())
            fThread.join();
    }

private:
    TNMEATcpTestServer fServer;
    std::thread fThread;
};

} // namespace

static void BM_TcpReaderFloodThenGoodPosition(benchmark::State& state) {
    const int seconds = FloodSeconds();
    for (auto _ : state) {
        TFloodTimes times;
        TFloodServer server;
        if (!server.Listening()) {
            state.SkipWithError("no loopback listener");
            return;
        }
        TEngineRig rig;
        auto* source = rig.Engine.Sources()->AddSource<TNMEASource_TCP>();
        rig.Configure(*source);
        source->SetHost(QStringLiteral("127.0.0.1"));
        source->SetPort(server.Port());
        source->SetAutoReconnect(false);
        server.Start(seconds, times);
        rig.Engine.StartSource(source);
        const bool measured = Measure(state, rig, times, seconds);
        rig.Engine.StopSource(source, true);
        if (!measured)
            return;
    }
}
BENCHMARK(BM_TcpReaderFloodThenGoodPosition)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

static void BM_SerialReaderOnAPseudoTerminalFloodThenGoodPosition(benchmark::State& state) {
    const int seconds = FloodSeconds();
    for (auto _ : state) {
        TFloodTimes times;
        TPtyPair pty;
        TComPortAliases::Clear();
        const QString port = TComPortAliases::AddManualDevice(pty.SlaveName());
        TEngineRig rig;
        auto* source = rig.Engine.Sources()->AddSource<TNMEASource_COM>();
        rig.Configure(*source);
        source->SetCOMPort(port);
        rig.Engine.StartSource(source);
        if (!RunUntil([&] { return source->GetIsRunning(); }, std::chrono::seconds(10))) {
            state.SkipWithError("the serial source did not start");
            return;
        }
        std::thread sender(
            [&] { Flood([&](const QByteArray& aData) { return pty.WriteMaster(aData); }, seconds, times); });
        const bool measured = Measure(state, rig, times, seconds);
        rig.Engine.StopSource(source, true);
        // A sender still blocked on a full terminal ends once nobody holds the other side.
        pty.CloseSlave();
        sender.join();
        TComPortAliases::Clear();
        if (!measured)
            return;
    }
}
BENCHMARK(BM_SerialReaderOnAPseudoTerminalFloodThenGoodPosition)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

int main(int argc, char** argv) {
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
