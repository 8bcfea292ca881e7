// The live log window under a flood: 10,000 lines a second from four threads for ten seconds
// while the window is open. The main thread must stay responsive: the longest gap between two
// ticks of a 5 ms timer is the longest stall (target: at most 50 ms).
#include "BenchMain.h"
#include "TestSupport.h"
#include "uFormLogInfo.h"
#include "uLogging.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

static void BM_LogWindowFlood(benchmark::State& state) {
    constexpr int kThreads = 4;
    constexpr int kLinesPerSecondPerThread = 2500;
    constexpr int kSeconds = 10;
    for (auto _ : state) {
        TTempDir dir;
        if (!TryLogStart(dir.File("Log.txt"))) {
            state.SkipWithError("the log could not be started");
            return;
        }
        QWidget owner;
        TFormLogInfo* form = TFormLogInfo::ShowFor(&owner);
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t, &stop] {
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < kLinesPerSecondPerThread * kSeconds && !stop; ++i) {
                    Log(QStringLiteral(
                            "TNMEAParserConsumer.Execute: thread %1 line %2 $GPRMC,123519,A,4807.038,N")
                            .arg(t)
                            .arg(i));
                    // Paced: line i is due at i / rate seconds.
                    std::this_thread::sleep_until(
                        start +
                        std::chrono::microseconds(std::int64_t(i) * 1000000 / kLinesPerSecondPerThread));
                }
            });
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0, longestAt = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (now - last > longest) {
                longest = now - last;
                longestAt = now;
            }
            last = now;
        });
        tick.start();
        QEventLoop loop;
        QTimer::singleShot(kSeconds * 1000 + 200, &loop, &QEventLoop::quit);
        loop.exec();
        stop = true;
        for (auto& th : threads)
            th.join();
        state.counters["max_stall_ms"] = double(longest);
        state.counters["stall_at_ms"] = double(longestAt);
        state.counters["lines_shown"] = double(form->memoLog->document()->blockCount());
        delete form;
        LogStop();
    }
    state.SetLabel("target: max_stall_ms <= 50");
}
BENCHMARK(BM_LogWindowFlood)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
