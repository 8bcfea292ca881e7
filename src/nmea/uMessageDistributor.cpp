/*
 * Runs a worker thread that takes messages off a shared queue and pushes each to the consumers
 * registered at that moment. The consumer list belongs to the caller and is read under the
 * caller's lock. Log lines travel the other way, queued to the main thread through a gate that the
 * destructor closes.
 */
#include "uMessageDistributor.h"

#include "uFormat.h"
#include "uGuardedCall.h"
#include "uMainThread.h"

#include <pthread.h>

TMessageDistributor::TMessageDistributor(TNMEADataMessageQueue* aQueue, TNMEAConsumers* aConsumers,
                                         std::mutex* aConsumersLock, TNMEALogEvent aOnLog)
    : fQueue(aQueue), fConsumers(aConsumers), fConsumersLock(aConsumersLock), fOnLog(std::move(aOnLog)) {}

// The thread is joined before the gate closes, since its last act is to queue a log line that
// captures this object.
TMessageDistributor::~TMessageDistributor() {
    if (fThread.joinable()) {
        RequestStop();
        fThread.join();
    }
    fGate->Close();
}

void TMessageDistributor::Start() {
    if (fStarted.exchange(true))
        return;
    fThread = std::thread([this] { Execute(); });
}

void TMessageDistributor::RequestStop() {
    // Set before the queue shuts down, so a worker woken by the shutdown finds the flag on its
    // next loop test.
    fTerminated = true;
    if (fQueue != nullptr)
        fQueue->ShutDown();
}

void TMessageDistributor::WaitFor() {
    if (fThread.joinable())
        fThread.join();
}

// Taking the lock waits out a running dispatch. A consumer unlisted beforehand is in no later
// snapshot, because snapshots are taken under this same lock.
void TMessageDistributor::WaitForDispatch() {
    std::lock_guard guard(fDispatchLock);
}

std::vector<TNMEAConsumer*> TMessageDistributor::SnapshotConsumers() const {
    std::vector<TNMEAConsumer*> result;
    if (fConsumers == nullptr || fConsumersLock == nullptr)
        return result;
    std::lock_guard guard(*fConsumersLock);
    result = *fConsumers;
    return result;
}

void TMessageDistributor::DispatchToConsumers(const TNMEADataMessage& msg) {
    std::lock_guard dispatch(fDispatchLock);
    // Pushing from a copy keeps the list lock free during PushMessage.
    const auto snapshot = SnapshotConsumers();
    for (TNMEAConsumer* consumer : snapshot) {
        if (consumer == nullptr)
            continue;
        try {
            consumer->PushMessage(msg);
        } catch (const EQuillError& e) {
            QueueLog(Format(QStringLiteral("Distributor: push to %s failed: %s"),
                            {consumer->DisplayName(), e.Message()}));
        } catch (const std::exception& e) {
            QueueLog(Format(QStringLiteral("Distributor: push to %s failed: %s"),
                            {consumer->DisplayName(), QString::fromUtf8(e.what())}));
        }
    }
}

void TMessageDistributor::QueueLog(const QString& aMsg) {
    if (!fOnLog)
        return;
    // Copied so the queued call can still consult the gate after this object is gone.
    auto gate = fGate;
    auto handler = fOnLog;
    QueueToMain([gate, handler, this, aMsg] {
        gate->Run([&] { RunLogged("TMessageDistributor.QueueLog", [&] { handler(this, aMsg); }); });
    });
}

void TMessageDistributor::Execute() {
    pthread_setname_np(pthread_self(), "TMessageDistrib");
    QueueLog(QStringLiteral("Distributor starting."));
    TNMEADataMessage msg;
    while (!fTerminated.load()) {
        // A timeout merely loops to recheck the flag; a missing queue counts as abandoned and ends
        // the loop.
        const TWaitResult result = fQueue != nullptr ? fQueue->PopItem(msg) : TWaitResult::wrAbandoned;
        if (result == TWaitResult::wrSignaled)
            DispatchToConsumers(msg);
        else if (result != TWaitResult::wrTimeout)
            break;
    }
    QueueLog(QStringLiteral("Distributor stopped."));
    fFinished = true;
}
