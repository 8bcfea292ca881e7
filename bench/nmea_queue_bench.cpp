// A reader thread pushing into the bounded queue while the distributor pops, with the
// engine's capacity and time-outs.
#include "uNMEADataMessageQueue.h"

#include <benchmark/benchmark.h>

#include <thread>

static void BM_QueuePushPopTwoThreads(benchmark::State& state) {
    const int count = 100000;
    TNMEADataMessage message;
    message.Sentence = QStringLiteral("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
    message.SourceID = 1;
    for (auto _ : state) {
        TNMEADataMessageQueue queue(1000, 100, 100);
        std::thread producer([&] {
            // A push that times out is tried again with the same message: a skipped one would
            // leave the loop below waiting for a count it never reaches.
            for (int i = 0; i < count; ++i)
                while (queue.PushItem(message) == TWaitResult::wrTimeout) {
                }
        });
        TNMEADataMessage popped;
        for (int received = 0; received < count;)
            if (queue.PopItem(popped) == TWaitResult::wrSignaled)
                ++received;
        // The producer must end before the queue it refers to is destroyed.
        producer.join();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
// Real time, because the calling thread's CPU time would leave out the producer's work and the
// waits.
BENCHMARK(BM_QueuePushPopTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
